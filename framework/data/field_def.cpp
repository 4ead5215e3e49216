/*
 * Classifies column types and gives their names, from the enumerator alone and without any state.
 * Field::DisplayText relies on the numeric test to decide when a number mask applies.
 */
#include "framework/data/field_def.h"

namespace fw::data {

bool IsTextType(FieldType t) { return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo; }

bool IsNumericType(FieldType t) {
    switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Decimal:
    case FieldType::Float: return true;
    // Boolean, date and time types end here as well, so a number mask is not applied on account of
    // the field's type.
    default: return false;
    }
}

const char* FieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::SmallInt: return "SmallInt";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt: return "LargeInt";
    case FieldType::Decimal: return "Decimal";
    case FieldType::Float: return "Float";
    case FieldType::String: return "String";
    case FieldType::FixedChar: return "FixedChar";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::Timestamp: return "Timestamp";
    case FieldType::Boolean: return "Boolean";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new type has no name.
    return "Unknown";
}

}  // namespace fw::data
