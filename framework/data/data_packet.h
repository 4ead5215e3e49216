#pragma once
// Rows and their column descriptions, as a query hands them to a client
// dataset and as one client dataset copies its data into another.

#include <vector>

#include "framework/data/field_def.h"
#include "framework/data/value.h"

namespace fw::data {

using Row = std::vector<Value>;

struct DataPacket {
    std::vector<FieldDef> fields;
    std::vector<Row> rows;
};

}  // namespace fw::data
