/*
 * Counts ended commits per table in one process-wide record, guarded by its mutex. Committed
 * raises the counters and Of adds them up; a write to unknown tables goes into a counter that is
 * part of each sum.
 */
#include "framework/data/table_changes.h"

#include <mutex>
#include <unordered_map>

namespace fw::data {
namespace {

// Process-wide: every connection of the program writes through here.
struct Counts {
    std::mutex mutex;
    std::unordered_map<std::string, uint64_t> by_table;
    uint64_t any = 0;    //!< writes of unknown tables
    uint64_t total = 0;  //!< every write
};

Counts& TheCounts() {
    static Counts counts;
    return counts;
}

}  // namespace

void TableChanges::Committed(const std::vector<std::string>& tables) {
    if (tables.empty()) return;
    Counts& c = TheCounts();
    std::lock_guard lock(c.mutex);
    // Once per commit, however many tables it lists.
    ++c.total;
    for (const std::string& t : tables) {
        if (t == kAnyTable)
            ++c.any;
        else
            ++c.by_table[t];
    }
}

uint64_t TableChanges::Of(const std::vector<std::string>& tables) {
    Counts& c = TheCounts();
    std::lock_guard lock(c.mutex);
    uint64_t n = c.any;
    for (const std::string& t : tables) {
        // The total moves with each non-empty commit, whichever tables it names.
        if (t == kAnyTable) return c.total;
        if (const auto it = c.by_table.find(t); it != c.by_table.end()) n += it->second;
    }
    return n;
}

}  // namespace fw::data
