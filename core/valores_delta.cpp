/*
 * Reads the old and new values of delta fields and writes values as display text. The first three
 * functions choose between the two sides of a change; ValorParaTexto formats one value by its
 * field type, with a fixed wording for blank and binary ones.
 */
#include "core/valores_delta.h"

#include <cstdio>

namespace tolv {

using fw::data::FieldType;
using fw::data::Value;
using fw::data::ValueType;

std::string _NewValueString(const fw::data::Field& Campo) {
    // A null new value falls back to the old one, so an unchanged column and one cleared to null
    // give the same text.
    if (!Campo.NewValue().IsNull()) return Campo.NewValue().AsString();
    if (!Campo.OldValue().IsNull()) return Campo.OldValue().AsString();
    return {};
}

std::string _OldValueString(const fw::data::Field& Campo) {
    return Campo.OldValue().IsNull() ? std::string() : Campo.OldValue().AsString();
}

Value _NewOrOldValue(const fw::data::Field& Campo) {
    if (Campo.IsAssigned() && !Campo.NewValue().IsNull()) return Campo.NewValue();
    return Campo.OldValue();
}

namespace {

std::string TwoDecimals(const Value& v) {
    const fw::data::Decimal d = v.AsDecimal(2);
    const bool negative = d.units < 0;
    // The sign is written apart, since -5 units divide to a plain 0 and must still give "-0.05".
    // Negating as unsigned also covers the lowest 64-bit value, which has no positive counterpart.
    const uint64_t mag = negative ? 0 - static_cast<uint64_t>(d.units) : static_cast<uint64_t>(d.units);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(mag / 100),
                  static_cast<unsigned long long>(mag % 100));
    return buf;
}

}  // namespace

std::string ValorParaTexto(FieldType Tipo, const Value& Valor) {
    if (Valor.IsNull()) return "Em branco";
    // Binary content is told by its size only and must be caught before the text conversions
    // below.
    if (Valor.Type() == ValueType::Bytes || Tipo == FieldType::Blob) {
        const size_t size = Valor.Type() == ValueType::Bytes ? Valor.Get<fw::data::Bytes>().size() : Valor.AsString().size();
        if (size == 0) return "Em branco";
        return "[binário de " + std::to_string(size) + " bytes]";
    }
    // Tested before the switch, so an empty text in a number or date field is not converted.
    if (Valor.AsString().empty()) return "Em branco";
    switch (Tipo) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return std::to_string(Valor.AsInteger());
    case FieldType::Boolean: return Valor.AsBoolean() ? "True" : "False";
    case FieldType::Float:
    case FieldType::Decimal: return TwoDecimals(Valor);
    case FieldType::Date: return fw::data::FormatDate(Valor.AsDate());
    case FieldType::Time: return fw::data::FormatTime(Valor.AsTime());
    case FieldType::Timestamp: {
        const auto ts = Valor.AsTimestamp();
        return fw::data::FormatDate(ts.date) + " " + fw::data::FormatTime(ts.time);
    }
    default: return Valor.AsString();
    }
}

}  // namespace tolv
