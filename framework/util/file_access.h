#pragma once
// What the process's own account may do with a file or a folder, told in
// Portuguese for the operator: a start checks the folders it will write to
// without making them, and names the account a file refused.

#include <filesystem>
#include <optional>
#include <string>

namespace fw::util {

//! The name of the account the process runs as ("uid N" when it has none).
std::string AccountName();

//! Why the account cannot read `file` ("não existe", "sem permissão de
//! leitura para a conta X", ...); nothing when it can.
std::optional<std::string> ReadProblem(const std::filesystem::path& file);

//! Why `folder` cannot serve as a folder the account writes into: it exists
//! and is not a folder or not writable, or it is missing and the nearest
//! folder above it that exists does not let the account make it. Nothing
//! when it can; nothing is made.
std::optional<std::string> FolderProblem(const std::filesystem::path& folder);

//! Why the account cannot append to `file`: it exists and is not a file or
//! not writable, or it is missing and could not be made in its folder
//! (FolderProblem). Nothing when it can; nothing is made.
std::optional<std::string> WriteProblem(const std::filesystem::path& file);

}  // namespace fw::util
