#pragma once
// The embedded engine of the module's databases: beside the files, shared by
// every process on them.

#include <string>

#include "core/database_files.h"

namespace tolv {

//! The one folder of the embedded databases among `paths`, or "" when every
//! one is on a server; std::runtime_error when they lie in several, naming them.
std::string EmbeddedFolder(const DatabasePaths& paths);

//! Sets up the embedded engine for the embedded ones among `paths`: its root
//! lies beside them (<their folder>/engine), so every process on the same
//! files shares its locks whatever else its settings say. They must lie in one
//! folder (std::runtime_error otherwise, naming the folders). Returns that
//! folder, or "" when every database is on a server.
std::string PrepareEmbeddedEngine(const DatabasePaths& paths);

}  // namespace tolv
