#pragma once
// The session's inspection data module, reached as the module's code
// expects (`dmTolv`): made on first use in the running session, on the
// session's main data module, with its messages shown in that session, and
// listed among the data modules the main data module wires.

#include "inspection/u_dm_tolvarinda.h"

namespace fw::web {
class Session;
}

namespace tolv {

TdmTolv& dmTolv();
TdmTolv& dmTolv(fw::web::Session& s);

}  // namespace tolv
