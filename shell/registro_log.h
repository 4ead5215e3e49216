#pragma once
// The program's log as an operator reads it: every line with the date, the
// time with its zone, the process id and the level in Portuguese; the level
// and an optional file from [Log], written through line by line and opened
// again on request (a rotation renames it and asks for a new one). Each
// message is one line, its own breaks folded.

#include <cstddef>
#include <string>

namespace tolv {

//! The line format, on the standard error; before the configuration is read.
void IniciaLog();

//! Sets the level ("debug", "info", "aviso", "erro") and, when `arquivo` is
//! not empty, appends to that file too (it and its folder made when missing,
//! unless `cria` is false: a check run as another account, root say, must
//! not leave a file the service cannot write). Throws std::runtime_error,
//! naming [Log] Arquivo, when the account could not write it.
void ConfiguraLog(const std::string& nivel, const std::string& arquivo, bool cria = true);

struct ContagemDoLog {
    size_t avisos = 0;
    size_t erros = 0;  //!< errors and critical ones
};

//! The warnings and errors logged since IniciaLog (those below the level
//! set are not).
ContagemDoLog Contagem();

//! Opens the log file again at its path (a rotation moved the old one
//! away) and logs that it did; a file that cannot be opened is logged and
//! the old one kept. Without a file only the line.
void ReabreLog();

}  // namespace tolv
