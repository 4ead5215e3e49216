#pragma once
// What the databases hold of the establishments the fault tests saved:
// their detail rows, the key counter, and the audit rows that name them.

#include <cstdint>
#include <map>
#include <string>

#include "core/database_files.h"

namespace tolv::faults {

struct Retrato {
    //! Key of every establishment the tests saved (named kPrefixo...), with
    //! its activity and technician rows.
    std::map<int64_t, int> atividades, tecnicos;
    //! Detail rows whose establishment does not exist.
    int64_t orfas = 0;
    //! The establishments' key counter and the largest key in the table.
    int64_t contador = 0, maior_chave = 0;
    //! "INCLUIU" audit rows of `usuarios` per establishment key they name,
    //! one map per table.
    std::map<int64_t, int> log_estab, log_atividades, log_tecnicos;
};

//! Reads it on fresh attachments; `usuarios` is a LIKE pattern of the
//! logins whose audit rows count.
Retrato LeRetrato(const DatabasePaths& paths, const std::string& usuarios);

//! Sum of the map's counts.
int Total(const std::map<int64_t, int>& m);

}  // namespace tolv::faults
