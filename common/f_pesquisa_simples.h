#pragma once
// The generic lookup: a modal list of one table searched by its name column
// ("Começando com" or "Contendo" the typed text), from which the user picks
// a row with Ok, Enter or a double click. The launchers put the picked code
// into a field (whose own change handler then fills the descriptions) or an
// edit. When the caller names a registry form, "Novo" opens that registry
// with Tag 10 to add the missing record and searches again when it closes.
// Each launch gets a fresh form, so a nested lookup (opened from a registry
// that "Novo" opened) never disturbs the one below it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace fw::data {
class Field;
}

namespace tolv {

class PesquisaPaginada;

//! A registry form a lookup may open to add a record: its class name
//! ("TfrmAgentes") and the session's instance of it.
struct ClasseFormulario {
    std::string nome;
    std::function<fw::web::Form&(fw::web::Session&)> instancia;
};

//! The class reference of form class F, named as the module names it.
template <class F>
ClasseFormulario ClasseDe(std::string nome) {
    return {std::move(nome), [](fw::web::Session& s) -> fw::web::Form& { return s.FormInstance<F>(); }};
}

class TfrmPesquisa_Simples : public fw::web::Form {
public:
    explicit TfrmPesquisa_Simples(fw::web::Session& s);
    ~TfrmPesquisa_Simples() override;

    // What is searched, set by the launchers before the form is shown.
    std::string Descricao;     //!< shown in the caption
    std::string Tabela;        //!< table, or joined tables
    std::string Campo_Codigo;  //!< code column, possibly "T.COLUNA"
    //! Display column(s), comma-separated, possibly prefixed; reduced on show
    //! to the first one without its prefix.
    std::string Campo_Nome;
    std::string Filtro;        //!< fixed condition ("FLG_ATIVO = 'T'" or a whole WHERE); from code only
    std::string Minusculo;     //!< kept for callers that set it; nothing reads it
    std::unique_ptr<ClasseFormulario> Classe_Novo;  //!< the registry "Novo" opens; none: no "Novo"

    //! Runs the search with the option and text typed.
    void btnPesquisaClick();
    //! The statement and its text parameter the search runs (for callers and tests).
    std::string ComandoPesquisa(fw::data::Params& params);

    fw::web::Panel* UniPanel3;
    fw::web::Label* lblDescricao;
    fw::web::ComboBox* cmbOpcao;
    fw::web::Edit* edConteudo;
    fw::web::Button* btnPesquisa;
    fw::web::DBGrid* dbgLista;
    fw::web::Panel* UniPanel2;
    fw::web::Button* btnnovo;
    fw::web::Label* pnRecNo;
    fw::web::Button* btnok;
    fw::web::Button* btncancel;
    std::unique_ptr<fw::data::ClientDataSet> cdsPesquisa;
    std::unique_ptr<fw::data::DataSource> dsPesquisa;

private:
    void UniFormShow();
    void UniFormClose(fw::web::CloseAction& Action);
    void btnnovoClick();
    void dbgListaDblClick();
    void edConteudoKeyDown(int Key);
    void MontaColunas();
    //! Runs a statement into the list, sorted by the display column.
    void AbreLista(const std::string& sql, fw::data::Params params);
    //! "PESQ_" + the table: the preference screen of this lookup.
    std::string Tela() const;
    int Usuario() const;

    std::string vCampos_Mostrar;  //!< the display columns as given, used in the statement
    std::unique_ptr<PesquisaPaginada> m_paginas;  //!< the page in view of cdsPesquisa
};

//! Picks a code of `Tabela` into `Campo` (its dataset put into edit when browsing).
void PesquisaSimples_Campo(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                           std::string_view Campo_Nome, fw::data::Field& Campo);
void PesquisaSimples_Campo_Novo(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                                std::string_view Campo_Nome, fw::data::Field& Campo,
                                const ClasseFormulario* Classe_Novo);
void PesquisaSimples_Campo_Filtro(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                                  std::string_view Campo_Nome, std::string_view Filtro, fw::data::Field& Campo);
void PesquisaSimples_Campo_Filtro_Novo(std::string_view Descricao, std::string_view Tabela,
                                       std::string_view Campo_Codigo, std::string_view Campo_Nome,
                                       std::string_view Filtro, fw::data::Field& Campo,
                                       const ClasseFormulario* Classe_Novo);
//! Picks a code into an edit; closed without Ok says "Nenhum Registro foi Selecionado!".
void PesquisaSimples_Edit(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                          std::string_view Campo_Nome, fw::web::Edit& Edit);

}  // namespace tolv
