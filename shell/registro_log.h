#pragma once
// The program's log as an operator reads it: every line with the date, the
// time with its zone, the process id and the level in Portuguese; the level
// and an optional file from [Log].

#include <string>

namespace tolv {

//! The line format, on the standard error; before the configuration is read.
void IniciaLog();

//! Sets the level ("debug", "info", "aviso", "erro") and, when `arquivo` is
//! not empty, appends to that file too (its folder made when missing).
//! Throws std::runtime_error when the file cannot be opened.
void ConfiguraLog(const std::string& nivel, const std::string& arquivo);

}  // namespace tolv
