#pragma once
// What the lists of every session counted, kept for the next list that runs
// the same count on the same database: a thousand clerks searching the same
// registry need one count between two writes to its tables, not one each.
// A count stays good while no write this program committed moved the
// numbers of its tables (fw::data::TableChanges) and, for other programs'
// writes, for a while after it was taken. Only counts read outside a
// transaction that writes are kept: rows not yet committed are nobody
// else's to see.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/data/params.h"

namespace tolv {

struct Contagem {
    int total = 0;
    uint64_t escritas = 0;  //!< fw::data::TableChanges::Of its tables, read before it was taken
    std::chrono::steady_clock::time_point quando;
};

class ContagensCompartilhadas {
public:
    //! The count of `sql` with `params` on `banco` taken when its tables'
    //! number was `escritas` (as now), later than `desde`.
    static std::optional<Contagem> Le(const std::string& banco, const std::string& sql,
                                      const fw::data::Params& params, uint64_t escritas,
                                      std::chrono::steady_clock::time_point desde);
    static void Guarda(const std::string& banco, const std::string& sql, const fw::data::Params& params,
                       const Contagem& contagem);
};

}  // namespace tolv
