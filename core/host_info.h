#pragma once
// Facts about the machine the server runs on, for audit texts only.

#include <string>

namespace tolv {

//! The account that runs the process; "Unknown" when it cannot be read or
//! is longer than 19 characters.
std::string NomeUsuarioWindows();

//! The last IPv4 address of the host's own name; empty when it does not resolve.
std::string IPLocal();

//! The host name (at most 15 characters); empty when it cannot be read or is longer.
std::string NomeComputador();

}  // namespace tolv
