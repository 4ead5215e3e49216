#pragma once
// The session's list module (`dmLista`): made on first use, destroyed with the session.

#include "core/dm_lista.h"
#include "framework/web/session.h"

namespace tolv {

TdmLista& dmLista();
TdmLista& dmLista(fw::web::Session& s);

}  // namespace tolv
