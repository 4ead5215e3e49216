#pragma once
// The permission rules applied to the web page: the main page's menu bar
// and action list at session start, and the insert, change and delete
// buttons of a registry form when it is prepared.

#include <string_view>

#include "framework/web/component.h"
#include "framework/web/components/menu.h"
#include "shell/lista_acoes.h"
#include "shell/permissoes.h"

namespace tolv {

//! Makes every item of the menu visible, down to the third level.
void MostraMenus(fw::web::MenuBar& Menu);

//! Session-start visibility: every action by the rights of `Usuario`'s
//! effective holder in `Modulo` (0 or below: everything visible), then the
//! menu narrowed to the visible actions (a group goes with its last visible
//! entry). Also records whether postcodes were imported.
//! Returns the rights read, which the page keeps to check every action again.
DireitosMenu AplicaPermissoesMenu(fw::web::MenuBar& Menu, ListaAcoes& Acoes, int Usuario,
                                  std::string_view Modulo = kModuloTolv);

//! The buttons "btnIncluir", "btnAlterar" and "btnExcluir" of a form (each
//! when present) shown by the session user's rights for the action `Acao`;
//! without a row they keep their state.
void AplicaPermissaoBotoes(fw::web::Component& Form, std::string_view Acao);

//! What a registry button does.
enum class OperacaoCadastro { Incluir, Alterar, Excluir };

//! Whether the session user may do `op` in the window of action `Acao`, by
//! the same rows that show its buttons (no row: he may). Read again at
//! every call: a handler that changes data asks before it acts, so a
//! button left showing by mistake still cannot pass the user's rights.
//! A refusal is logged.
bool PermiteOperacao(std::string_view Acao, OperacaoCadastro op);

}  // namespace tolv
