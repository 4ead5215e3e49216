#pragma once
// A database failure as the log tells it to an administrator, in
// Portuguese: the engine's own words are English and, for a lost
// connection or transaction, say nothing more than the kind of failure.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "framework/data/firebird/database.h"

namespace fw::data::fb {

//! What went wrong, in Portuguese, by the engine's error code; the engine's
//! text follows as "(motor: ...)" only where it holds a detail the kind
//! does not (the network's cause, the file and the operation). The texts
//! this layer writes itself (a server that did not answer) are kept.
std::string ErrorText(const DatabaseError& e);
//! The same for a database failure caught among others; the data layer's
//! row changed by another user (kRowChanged) in Portuguese; any other
//! exception's own text, on one line.
std::string ErrorText(const std::exception& e);
//! The same for a failure known by the engine's code and text only, as a
//! refused record is reported (code 0: the data layer's own refusal, or a
//! rule of the module's whose text is its own).
std::string ErrorText(int64_t code, std::string_view text);

}  // namespace fw::data::fb
