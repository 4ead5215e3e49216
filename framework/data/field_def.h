#pragma once
// Description of one column of a dataset: what a query reports about it plus
// what the module sets on it (captions, masks, provider flags).

#include <cstdint>
#include <string>

#include "framework/data/compact_text.h"

namespace fw::data {

enum class FieldType : uint8_t {
    Unknown, SmallInt, Integer, LargeInt, Decimal, Float, String, FixedChar, Memo, Blob,
    Date, Time, Timestamp, Boolean
};

//! How a provider uses a column when it writes the table (combinable).
enum ProviderFlags : uint8_t {
    pfNone = 0,
    pfInUpdate = 1,  //!< written by INSERT and UPDATE
    pfInWhere = 2,   //!< finds the row in UPDATE and DELETE
    pfInKey = 4,     //!< part of the key
    pfHidden = 8,
};
inline ProviderFlags operator|(ProviderFlags a, ProviderFlags b) { return ProviderFlags(uint8_t(a) | uint8_t(b)); }

enum class FieldKind : uint8_t { Data, Calculated, InternalCalc, Aggregate, Lookup };

// A session holds hundreds of these (its datasets' columns): the members are
// laid out without padding holes, and the texts a module sets on some
// columns only take room when set.
struct FieldDef {
    std::string name;            //!< unique within its dataset (a repeated column becomes NAME_1)
    FieldType type = FieldType::Unknown;
    int size = 0;                //!< characters for texts, 0 otherwise
    int precision = 0;           //!< digits of a decimal
    int scale = 0;               //!< decimal places of a decimal
    bool required = false;       //!< NOT NULL in the table
    bool read_only = false;
    FieldKind kind = FieldKind::Data;
    uint8_t provider_flags = pfInUpdate | pfInWhere;
    bool visible = true;
    int display_width = 0;
    std::string origin_table;    //!< relation the column comes from ("" for expressions)
    std::string origin_field;    //!< column name in that relation
    CompactText display_label;   //!< caption; the name when empty
    CompactText edit_mask;
    CompactText display_format;
};

bool IsTextType(FieldType t);
bool IsNumericType(FieldType t);
const char* FieldTypeName(FieldType t);

}  // namespace fw::data
