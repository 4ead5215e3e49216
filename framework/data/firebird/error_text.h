#pragma once
// A database failure as the log tells it to an administrator, in
// Portuguese: the engine's own words are English and, for a lost
// connection or transaction, say nothing more than the kind of failure.

#include <exception>
#include <string>

#include "framework/data/firebird/database.h"

namespace fw::data::fb {

//! What went wrong, in Portuguese, by the engine's error code; the engine's
//! text follows as "(motor: ...)" only where it holds a detail the kind
//! does not (the network's cause, the file and the operation). The texts
//! this layer writes itself (a server that did not answer) are kept.
std::string ErrorText(const DatabaseError& e);
//! The same for a database failure caught among others; any other
//! exception's own text, on one line.
std::string ErrorText(const std::exception& e);

}  // namespace fw::data::fb
