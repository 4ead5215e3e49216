#pragma once
// What the program does to its databases before it serves: the embedded
// engine beside the embedded files, and the missing demo databases.

#include "shell/configuration.h"

namespace tolv {

//! Makes the session cache's parent folder, the embedded engine's root beside
//! the embedded databases (shared by every process on them, whatever their
//! `Pasta`) and, with `create_demo`, the missing databases. Throws
//! std::runtime_error when the embedded databases lie in different folders.
void PreparaBancos(const Configuration& config);

}  // namespace tolv
