#pragma once
// What the user and profile windows share: the module's access action, the
// check that keeps an administrator from taking away his own access to the
// user administration, and the opener that hands a window the main menu.

#include <string>
#include <string_view>

namespace tolv {

class TEditorPermissoes;

//! The row that lets a user or profile into the module (kept by the portal).
inline constexpr std::string_view kAcessoModulo = "acModulo_Tol";
//! The users window's action.
inline constexpr std::string_view kAcaoUsuarios = "acUsuarios_Tolv";
inline constexpr const char* kSemAutoRemocao =
    "Você não pode retirar o seu próprio acesso ao cadastro de usuários!";

//! Whether saving `editor`'s ticks for `titular` would take the logged
//! user's own right to the users window away (no option ticked leaves him
//! unrestricted).
bool RetiraProprioAcesso(const TEditorPermissoes& editor, int titular);

}  // namespace tolv
