#pragma once
// The rights editor of the user and profile windows: one row per option of
// the main menu that runs an action (its path of captions), a tick that
// grants it and, for maintenance screens, the insert, change and delete
// ticks. It shows the stored PERMISSAO rows of a user or profile for one
// module and writes the ticks back into those rows; only the menu's own
// action names can be written. Each window has its own list, so ticking in
// one never changes what the other saves.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"
#include "shell/permissoes.h"

namespace tolv {

class ListaAcoes;
class Tdm;

//! An option of the list, taken from the menu.
struct OpcaoPermissao {
    std::string menu;      //!< the top item's caption without "&", trimmed
    std::string acao;      //!< the path's captions joined by " - ", without "&", trimmed
    std::string action;    //!< the action's name
    bool manutencao = true;  //!< the action's Tag is 0
};

//! The options of a menu: for each top item T and each of its items S, the
//! actionable items of S (path T, S, I), or S itself when it has none and
//! runs an action (path T, S). `tag` gives an action's Tag.
std::vector<OpcaoPermissao> OpcoesDoMenu(const std::vector<ItemMenu>& topo,
                                         const std::function<int(std::string_view acao)>& tag);

class TEditorPermissoes {
public:
    //! Builds the grid and the "Todas"/"Nenhuma" buttons inside `pagina`.
    explicit TEditorPermissoes(fw::web::Component& pagina);
    ~TEditorPermissoes();
    TEditorPermissoes(const TEditorPermissoes&) = delete;
    TEditorPermissoes& operator=(const TEditorPermissoes&) = delete;

    //! The option list from the main page's menu (every option unticked).
    void ConstroiLista(fw::web::MenuBar& Menu, const ListaAcoes& Acoes);
    //! The ticks of a user or profile `codigo` in `modulo`.
    void MostraMarcas(Tdm& dm, int codigo, std::string_view modulo);
    //! Every tick of every option "S" or "N".
    void MarcaTodas(bool marca);
    //! Writes the ticks into the stored rows of `codigo` (statement 4: this
    //! module's rows and those without a module), loaded into dm.cdsUsuPerm;
    //! rows of actions that are not options stay as they are.
    void GravaMarcas(Tdm& dm, int codigo, std::string_view modulo);
    //! Whether the list grants the action (its option ticked).
    bool Concede(std::string_view action) const;

    fw::data::ClientDataSet& Lista() { return *m_lista; }

    fw::web::DBGrid* dbgPermissoes;
    fw::web::Button* btnTodasAcoes;
    fw::web::Button* btnNenhumaAcao;

    void dbgPermissoesCellClick(int Linha, const std::string& Coluna);
    void btnTodasAcoesClick() { MarcaTodas(true); }
    void btnNenhumaAcaoClick() { MarcaTodas(false); }

private:
    std::unique_ptr<fw::data::ClientDataSet> m_lista;  //!< cdsLisAcao's shape
    std::unique_ptr<fw::data::DataSource> m_ds;
};

}  // namespace tolv
