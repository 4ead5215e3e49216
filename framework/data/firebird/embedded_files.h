#pragma once
// The embedded engine kept beside the database files: every process that
// opens them must use the same engine root (its lock folder is where their
// engines coordinate), or each thinks it is alone and saves are lost.

#include <string>

namespace fw::data::fb {

//! Makes the engine's root in `files_folder`/engine (as
//! Environment::PrepareEmbedded does under its folder), so every process on
//! those files shares it whatever its own folders are; from then on an
//! embedded file of any other folder is refused (DatabaseError). Runs before
//! the first connection.
void PrepareEmbeddedBeside(const std::string& files_folder);

}  // namespace fw::data::fb
