#pragma once
// What this program has written, counted by table: a reader that kept
// something it read of a table (a list's count of rows) compares the number
// it saw then with the number now, and reads again only when it moved. The
// numbers move when a transaction that wrote to the table ends its commit,
// whether or not the commit went through (a failed one only costs a read).
//
// Tables are named as the database names them: unquoted names in capitals,
// quoted ones as written. kAnyTable stands for a write whose tables are not
// known (a procedure, a script): it moves every table's number.
#include <cstdint>
#include <string>
#include <vector>

namespace fw::data {

inline constexpr const char* kAnyTable = "*";

class TableChanges {
public:
    //! A commit that wrote these tables ended.
    static void Committed(const std::vector<std::string>& tables);
    //! A number that moves whenever a write to any of `tables` is
    //! committed; kAnyTable among them: a write to any table at all.
    static uint64_t Of(const std::vector<std::string>& tables);
};

}  // namespace fw::data
