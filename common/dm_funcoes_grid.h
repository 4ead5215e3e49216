#pragma once
// Grid services: a grid of a form gets the user's saved column layout when
// it is attached, can save it or go back to the layout it was designed
// with, and offers its tools by menu caption: "Localizar", "Localizar
// Próximo", "Somar", "Salvar Grid", "Restaurar Grid" and "Imprimir".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_grid.h"
#include "framework/web/components/db_grid.h"
#include "framework/web/components/form.h"
#include "framework/web/components/grid_menu.h"

namespace tolv {

class Tdm;

class TdmFuncoesGrid : public fw::web::Trackable {
public:
    explicit TdmFuncoesGrid(Tdm& dm);
    ~TdmFuncoesGrid();

    fw::web::DBGrid* DBGrid = nullptr;  //!< the grid served; set before CarregaDBGrid
    std::string NomeFormulario;         //!< name of the form holding it
    std::string Tela_Grid;              //!< screen name in the store

    //! Keeps the grid's design-time layout and applies the user's saved one.
    void CarregaDBGrid();
    //! Stores the grid's present layout for the user.
    void SalvarColunasDBGRID();
    //! With a saved layout: the design-time layout again, every column
    //! sortable, and the saved row deleted.
    void RestaurarColunasDBGRID();

    //! The captions of the grid menu, in order ("-" separates).
    static const std::vector<std::string>& ItensMenu();
    //! Prepares a grid's context menu once (a menu holding "Localizar" is
    //! prepared): a separator when it already has two items or more, then
    //! the grid tools, each running MenuGridClick on the column clicked.
    void AbrePopupDBGrid(fw::web::GridMenu& pmGrid);
    //! Runs the menu item of that caption ("&" ignored) on the grid's column
    //! of index `Coluna`.
    void MenuGridClick(std::string_view Caption, int Coluna);

    //! The municipality's name (MUNICIPIO of the municipality settings), for listings.
    std::string MunicipioCliente();

private:
    void MenuItemClick(const std::string& caption, int coluna) { MenuGridClick(caption, coluna); }
    void TornaColunasOrdenaveis();
    void Localizar(const fw::data::Field& campo, const std::string& titulo);
    void LocalizarProximo(const fw::data::Field& campo);
    void Somar(const fw::data::Field& campo);
    //! The first record from `inicio` on (0-based) whose field matches the
    //! last pattern; -1 for none.
    int ProximoPadrao(fw::data::ClientDataSet& ds, int inicio) const;

    Tdm& m_dm;
    std::string m_colunas_anteriores;      //!< the layout as designed
    std::unique_ptr<TConfigGrid> KVBGrid;  //!< the user's row in the store
    std::string m_campo_filtro;            //!< field of the last pattern search
    std::string m_ultimo_filtro;           //!< its LIKE pattern
};

//! SQL LIKE: "%" any run of characters, "_" one character; case counts.
bool CombinaPadrao(std::string_view texto, std::string_view padrao);

}  // namespace tolv
