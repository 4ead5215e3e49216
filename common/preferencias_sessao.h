#pragma once
// The session's user preferences (`Preferencias`): made on first use on the
// session's main data module and wired as that module's own datasets are.

#include "core/preferencias.h"

namespace fw::web {
class Session;
}

namespace tolv {

TPreferencias& Preferencias(fw::web::Session& s);

}  // namespace tolv
