#pragma once
// What the registry windows take from the running session: the buttons the
// user's rights allow.

#include <string_view>

#include "framework/web/component.h"

namespace tolv {

//! "btnIncluir", "btnAlterar" and "btnExcluir" of the form (those it has)
//! visible only as the user's permission row for `Acao` allows; without a
//! row they keep their state.
void AplicaPermissaoCadastro(fw::web::Component& Form, std::string_view Acao);

}  // namespace tolv
