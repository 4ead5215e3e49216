#pragma once
// Rows and their column descriptions, as a query hands them to a client
// dataset and as one client dataset copies its data into another.

#include <cstdint>
#include <vector>

#include "framework/data/field_def.h"
#include "framework/data/value.h"

namespace fw::data {

using Row = std::vector<Value>;

//! What a pending change did to a record.
enum class UpdateStatus : uint8_t { Unmodified, Modified, Inserted, Deleted };

//! Numbered as the update kinds of the platform: modify 0, insert 1, delete 2.
enum class UpdateKind { Modify = 0, Insert = 1, Delete = 2 };

//! Pending change of one row of a packet: how the row stood before it was
//! changed, and which columns were assigned since (set to null included).
struct RowChange {
    uint32_t row = 0;              //!< index into DataPacket::rows
    UpdateStatus status = UpdateStatus::Modified;
    Row original;                  //!< values as loaded; empty for inserted rows
    std::vector<bool> assigned;    //!< per column; empty when none was assigned
    uint64_t sequence = 0;         //!< order of the change within the log
};

struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<Row> rows;
    //! Pending change log; empty for query results. Deleted rows are kept in
    //! `rows` (after the live ones) and marked deleted here.
    std::vector<RowChange> changes;
};

}  // namespace fw::data
