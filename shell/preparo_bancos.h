#pragma once
// What the program does to its databases before it serves: the embedded
// engine beside the embedded files, and the missing demo databases.

#include "shell/configuration.h"

namespace tolv {

//! Makes the embedded databases' folder, the embedded engine's root beside
//! them (shared by every process on them, whatever their `Pasta`) and, with
//! `create_demo`, the missing databases; nothing with databases on a server
//! only. Throws std::runtime_error when the embedded databases lie in
//! different folders.
void PreparaBancos(const Configuration& config);

}  // namespace tolv
