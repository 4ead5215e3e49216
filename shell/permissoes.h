#pragma once
// Rights of users and profiles (table PERMISSAO) turned into visible menu
// actions at session start and into visible insert, change and delete
// buttons of a registry form. The rules are pure functions over plain data
// (actions, a menu tree, permission rows); the readers fetch that data from
// the main data module. The web main page maps its components onto these
// structures and back.

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

class Tdm;

//! The code under which this module's rights are stored.
inline constexpr std::string_view kModuloTolv = "TOLV";

//! Actions of other modules of the family that rows never hide.
inline constexpr std::string_view kAcoesSempreVisiveis[] = {"acSobre", "acLogout"};

// ---- Data ------------------------------------------------------------------------

//! An action of the main page's action list.
struct AcaoMenu {
    std::string nome;     //!< component name ("acEstabelecimento")
    int tag = 0;          //!< 2 and above: hidden whenever rows decide
    bool visivel = true;
};

//! An item of the main menu: a group (with items), an action's entry, or a
//! separator (caption "-"). Three levels are looked at.
struct ItemMenu {
    std::string caption;
    std::string acao;     //!< the bound action's name; empty when none
    bool visivel = true;
    std::vector<ItemMenu> itens;
};

//! What decides the menu: the rows of the effective holder for one module.
struct DireitosMenu {
    //! No row at all (or no logged user): every action is visible.
    bool sem_restricao = true;
    //! The upper-cased OPCAO of every row.
    std::set<std::string> opcoes;
};

//! One PERMISSAO row as the buttons read it.
struct LinhaPermissao {
    std::string modulo;
    std::string inc, alt, exc;
};

//! Which of a registry form's buttons are shown.
struct DireitosBotoes {
    bool incluir = false;
    bool alterar = false;
    bool excluir = false;
};

// ---- Rules (pure) ------------------------------------------------------------------

//! The rights of a user are his profile's when his CD_PERFIL is not blank.
int TitularEfetivo(int usuario, std::string_view cd_perfil);

//! ASCII upper case, as action names are compared.
std::string MaiusculasAcao(std::string_view nome);

//! The menu rights from the upper-cased option names of the holder's rows.
DireitosMenu DireitosDeOpcoes(std::vector<std::string> opcoes_upper);

//! An action is visible when nothing restricts, when it is one of the
//! actions rows never hide, or when a row names it (any letter case) and
//! its tag is below 2.
bool AcaoVisivel(const DireitosMenu& direitos, std::string_view nome, int tag);

//! Every action's visibility by the rules above.
void AplicaDireitosAcoes(std::vector<AcaoMenu>& acoes, const DireitosMenu& direitos);

//! Makes every item visible down to the third level.
void MostraMenus(std::vector<ItemMenu>& topo);

//! Items bound to an action take its visibility (`visivel_acao` answers
//! nullopt for an action it does not know: the item keeps its own); then a
//! top-level item, and a second-level item with sub-items, stay only while
//! they hold a visible entry that is not a separator.
void AplicaVisibilidadeMenu(std::vector<ItemMenu>& topo,
                            const std::function<std::optional<bool>(std::string_view acao)>& visivel_acao);

//! The session-start rules over plain data: every action by the rights,
//! then the menu made visible and narrowed to the visible actions.
void AplicaPermissoesMenu(std::vector<ItemMenu>& topo, std::vector<AcaoMenu>& acoes, const DireitosMenu& direitos);

//! The buttons from the rows of the holder for one action name (any
//! module): the row of `modulo` when there is one, else the first; nullopt
//! without rows (the buttons then keep their state).
std::optional<DireitosBotoes> EscolheDireitosBotoes(std::span<const LinhaPermissao> linhas,
                                                    std::string_view modulo = kModuloTolv);

// ---- Readers (main database, through the main data module's runners) ----------------

//! What the session start reads: the menu rights and whether postcodes were imported.
struct LeituraMenu {
    DireitosMenu direitos;
    bool importou_cep = false;  //!< table CEP holds rows
};

//! The effective holder of `usuario` (his profile when he has one).
int LeTitularEfetivo(Tdm& dm, int usuario);

//! The menu rights of `usuario` in `modulo`: a code of 0 or below leaves
//! everything visible. Query errors reach the caller.
LeituraMenu LeDireitosMenu(Tdm& dm, int usuario, std::string_view modulo = kModuloTolv);

//! The button rights of `usuario` for the action `acao` (compared upper-cased).
std::optional<DireitosBotoes> LeDireitosBotoes(Tdm& dm, int usuario, std::string_view acao);

}  // namespace tolv
