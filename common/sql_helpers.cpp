/*
 * Renders typed values as the literal text pasted into SQL statements, and chains conditions into
 * a filter. ValorSQL picks the format by column type name: numbers pass through ExactNumber and
 * FormatFixed, texts through SqlLiteral, dates and times through the month-first formatters that
 * DataSQL also uses. The functions share no state.
 */
#include "common/sql_helpers.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "common/text_helpers.h"

namespace tolv {

using fw::data::ConversionError;
using fw::data::Date;
using fw::data::Decimal;
using fw::data::Timestamp;
using fw::data::Value;
using fw::data::ValueType;

namespace {

std::string MonthDayYear(Date d) {
    int y, m, day;
    d.ToYmd(y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, day, y);
    return buf;
}

// Milliseconds are cut off, not rounded: 10:20:30.999 gives 10:20:30.
std::string HourMinuteSecond(fw::data::Time t) {
    int h, n, s, ms;
    t.ToHms(h, n, s, ms);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
    return buf;
}

bool IsOneOf(std::string_view tipo, std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (tipo == n) return true;
    return false;
}

//! The value as an exact decimal with at least `scale` places kept.
Decimal ExactNumber(const Value& v) {
    switch (v.Type()) {
    case ValueType::Decimal: return v.Get<Decimal>();
    case ValueType::Integer: return Decimal{v.Get<int64_t>(), 0};
    case ValueType::Boolean: return Decimal{v.Get<bool>() ? 1 : 0, 0};
    default: return v.AsDecimal(9);
    }
}

// The last `scale` digits of `units` are the decimals: 12.50, held as 1250 with scale 2, leaves
// 1250 % 100 = 50, while 12.00 leaves 0.
bool HasFraction(const Decimal& d) {
    int64_t p = 1;
    for (int i = 0; i < d.scale; ++i) p *= 10;
    return d.units % p != 0;
}

//! Fixed `places` decimals, rounded half away from zero, with `separator`.
std::string FormatFixed(const Decimal& d, int places, char separator) {
    const Decimal r = d.Rescaled(places);
    const bool negative = r.units < 0;
    // Subtracting from zero in unsigned arithmetic also works for the smallest int64, whose signed
    // negation would overflow.
    const uint64_t mag = negative ? 0 - static_cast<uint64_t>(r.units) : static_cast<uint64_t>(r.units);
    uint64_t p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    std::string out = negative ? "-" : "";
    out += std::to_string(mag / p);
    if (places > 0) {
        std::string frac = std::to_string(mag % p);
        out += separator;
        // The remainder loses its leading zeros as a number, so they are put back: 1.05 at two
        // places leaves 5, written "05".
        out += std::string(static_cast<size_t>(places) - frac.size(), '0') + frac;
    }
    return out;
}

}  // namespace

std::string DataSQL(Date data) { return "'" + MonthDayYear(data) + "'"; }

std::string DataSQL(const Timestamp& data) { return DataSQL(data.date); }

std::string DataTextoSQL(std::string_view data) {
    const std::string t = Trim(data);
    Date d;
    if (!fw::data::TryParseDate(t, d)) throw ConversionError("'" + t + "' is not a valid date");
    return DataSQL(d);
}

// The backslash is escaped too, or a typed one would act as the escape character. Apostrophes pass
// unchanged, so the result still has to be quoted or bound.
std::string LiteralLike(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    for (char c : texto) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Feeding each result back in builds the clause: "" with "A = 1" gives " WHERE A = 1", then "B =
// 2" appends " AND B = 2". The keyword is recognised only in capitals.
std::string AdicionaFiltro(std::string_view filtro, std::string_view condicao) {
    if (filtro.find("WHERE") != std::string_view::npos) return std::string(filtro) + " AND " + std::string(condicao);
    return " WHERE " + std::string(condicao);
}

std::string ValorSQL(std::string_view tipo, const Value& valor, bool ponto_decimal, bool quebra_para_espaco,
                     bool nulo_como_zero) {
    const bool numeric = IsOneOf(tipo, {"LONG", "FLOAT", "DOUBLE", "FTMBCD", "BCD", "INT64"});
    // Nulls are settled before the type is looked at, so even an unknown type name gives "Null"
    // here. `nulo_como_zero` acts only on the names listed above, not on "INT64-PK", "SHORT" or
    // "FLOAT2" to "FLOAT4".
    if (valor.IsNull()) return numeric && nulo_como_zero ? "0" : "Null";
    const char separator = ponto_decimal ? '.' : ',';
    if (IsOneOf(tipo, {"VARYING", "BLOB", "TEXT"})) {
        std::string text = valor.AsString();
        if (tipo == "TEXT" && quebra_para_espaco) text = QuebraLinhaParaEspaco(text);
        return SqlLiteral(text);
    }
    if (numeric || tipo == "INT64-PK") {
        const Decimal d = ExactNumber(valor);
        // A whole value is written without decimals and any other with five: 3.00 gives "3", 2.5
        // gives "2.50000".
        return FormatFixed(d, HasFraction(d) ? 5 : 0, separator);
    }
    if (tipo == "FLOAT2") return FormatFixed(ExactNumber(valor), 2, separator);
    if (tipo == "FLOAT3") return FormatFixed(ExactNumber(valor), 3, separator);
    if (tipo == "FLOAT4") return FormatFixed(ExactNumber(valor), 4, separator);
    if (tipo == "SHORT") return FormatFixed(ExactNumber(valor), 0, separator);
    if (tipo == "DATE") return "'" + MonthDayYear(valor.AsDate()) + "'";
    if (tipo == "TIME") return "'" + HourMinuteSecond(valor.AsTime()) + "'";
    if (tipo == "TIMESTAMP") {
        const Timestamp ts = valor.AsTimestamp();
        return "'" + MonthDayYear(ts.date) + " " + HourMinuteSecond(ts.time) + "'";
    }
    return {};
}

}  // namespace tolv
