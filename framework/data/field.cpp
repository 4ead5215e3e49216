/*
 * Turns values into a column's type on the way in and into text on the way out. A field holds no
 * record value: reads and writes go to its dataset, and both write paths pass through Convert
 * first. Column settings are read through m_def, which may point at the dataset's own definition
 * until a setter asks OwnDef for a private copy. DisplayText picks between the two mask functions
 * at the end, which keep no state and can be used without a field.
 */
#include "framework/data/field.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/data/client_dataset.h"
#include "framework/data/errors.h"

namespace fw::data {

// NewValue returns a reference, so its null needs an object that outlives the call.
const data::Value Field::kNull;

namespace {

// Cuts a UTF-8 text to `chars` characters.
std::string CutChars(std::string text, int chars) {
    // A character takes at least one byte, so a text of at most `chars` bytes fits without a scan.
    // Zero or less means no limit.
    if (chars <= 0 || text.size() <= size_t(chars)) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other starts one. Cutting only at a
        // start never splits a sequence: "ação" cut to 2 stops at byte 3 and leaves "aç".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == chars) {
                text.resize(i);
                return text;
            }
            ++count;
        }
    }
    return text;
}

// An empty text counts as blank too; a value that is not text never does.
bool IsBlank(const Value& v) {
    if (v.Type() != ValueType::Text) return false;
    for (char c : v.Get<std::string>())
        if (c != ' ' && c != '\t') return false;
    return true;
}

int64_t WholeNumber(const Value& v) {
    switch (v.Type()) {
    case ValueType::Float: {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        const double d = std::round(v.Get<double>());
        // Keeps the cast below inside the range of int64_t, where it is defined. The test is
        // negated so that NaN, which fails every comparison, is refused as well.
        if (!(d > -9.2e18 && d < 9.2e18)) throw ConversionError("'" + v.AsString() + "' is not a valid integer value");
        return static_cast<int64_t>(d);
    }
    case ValueType::Decimal: return v.Get<Decimal>().Rescaled(0).units;
    default: return v.AsInteger();
    }
}

}  // namespace

Field::Field(ClientDataSet& dataset, FieldDef def)
    : m_dataset(&dataset), m_own_def(std::make_unique<FieldDef>(std::move(def))) {
    // Set here and not in the initializer list: m_def is declared before m_own_def, so it would be
    // initialized while that pointer is still empty.
    m_def = m_own_def.get();
}

Field::Field(ClientDataSet& dataset, const FieldDef& def, Borrowed) : m_dataset(&dataset), m_def(&def) {}

// Copies on first write. From then on m_def reads the private copy, so the dataset's definition
// stays unchanged and later changes to it no longer reach this field.
FieldDef& Field::OwnDef() {
    if (!m_own_def) {
        m_own_def = std::make_unique<FieldDef>(*m_def);
        m_def = m_own_def.get();
    }
    return *m_own_def;
}

Field::Extra& Field::OwnExtra() {
    if (!m_extra) m_extra = std::make_unique<Extra>();
    return *m_extra;
}

const std::string& Field::ExtraText(std::string Extra::*text) const {
    // Static because the result is a reference, which must stay valid when there are no extras to
    // point into.
    static const std::string empty;
    return m_extra ? (*m_extra).*text : empty;
}

void Field::SetExtraText(std::string Extra::*text, std::string value) {
    // Once extras exist, an empty text is stored like any other, since it may have to clear an
    // earlier one.
    if (!m_extra && value.empty()) return;
    OwnExtra().*text = std::move(value);
}

void Field::SetSize(int size) {
    if (m_dataset->Active()) throw DataSetError("Cannot perform this operation on an open dataset");
    OwnDef().size = size;
}

// The looked-up dataset is kept as a plain pointer; the field does not own it.
void Field::SetLookup(ClientDataSet* dataset, std::string key_fields, std::string lookup_key_fields, std::string result_field) {
    Extra& x = OwnExtra();
    x.lookup_dataset = dataset;
    x.key_fields = std::move(key_fields);
    x.lookup_key_fields = std::move(lookup_key_fields);
    x.lookup_result_field = std::move(result_field);
}

const data::Value& Field::GetValue() const { return m_dataset->ReadValue(*this); }

Decimal Field::AsDecimal(int scale) const {
    return GetValue().AsDecimal(m_def->type == FieldType::Decimal ? m_def->scale : scale);
}

// Convert runs before the dataset is called, so a value it refuses changes nothing there. Only the
// last argument differs from SetNewValue.
void Field::SetValue(const data::Value& value) { m_dataset->WriteValue(*this, Convert(value), false); }

void Field::SetNewValue(const data::Value& value) { m_dataset->WriteValue(*this, Convert(value), true); }

void Field::SetAsString(std::string_view text) { SetValue(data::Value(text)); }

const data::Value& Field::OldValue() const { return m_dataset->ReadOldValue(*this); }

bool Field::IsAssigned() const { return m_dataset->ReadAssigned(*this); }

data::Value Field::Convert(const data::Value& value) const {
    // Null skips every conversion and is accepted for all types; whether the column is required is
    // not checked here.
    if (value.IsNull()) return value;
    switch (m_def->type) {
    case FieldType::String:
    // Blank texts are kept here, while the number, date, time and boolean cases below turn them
    // into null.
    case FieldType::FixedChar: return data::Value(CutChars(value.AsString(), m_def->size));
    case FieldType::Memo: return value.Type() == ValueType::Text ? value : data::Value(value.AsString());
    case FieldType::Blob: return value.Type() == ValueType::Bytes ? value : data::Value(value.AsBytes());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (IsBlank(value)) return data::Value();
        const int64_t v = WholeNumber(value);
        // The limits follow the declared type: 40000 is refused by a SmallInt and accepted by an
        // Integer. For LargeInt they are those of int64_t itself, so the test below never fails.
        const int64_t low = m_def->type == FieldType::SmallInt ? -32768 : m_def->type == FieldType::Integer ? INT32_MIN : INT64_MIN;
        const int64_t high = m_def->type == FieldType::SmallInt ? 32767 : m_def->type == FieldType::Integer ? INT32_MAX : INT64_MAX;
        if (v < low || v > high)
            throw DataSetError(std::to_string(v) + " is not a valid value for field '" + DisplayName() +
                               "'. The allowed range is " + std::to_string(low) + " to " + std::to_string(high));
        return data::Value(v);
    }
    case FieldType::Decimal:
        if (IsBlank(value)) return data::Value();
        return data::Value(value.AsDecimal(m_def->scale));
    case FieldType::Float:
        if (IsBlank(value)) return data::Value();
        return value.Type() == ValueType::Float ? value : data::Value(value.AsFloat());
    case FieldType::Date:
        if (IsBlank(value)) return data::Value();
        return data::Value(value.AsDate());
    case FieldType::Time:
        if (IsBlank(value)) return data::Value();
        return data::Value(value.AsTime());
    case FieldType::Timestamp:
        if (IsBlank(value)) return data::Value();
        return data::Value(value.AsTimestamp());
    case FieldType::Boolean:
        if (IsBlank(value)) return data::Value();
        return data::Value(value.AsBoolean());
    case FieldType::Unknown: break;
    }
    return value;
}

std::string Field::Text() const {
    std::string text = AsString();
    // The handler gets the default text by reference and may replace it or leave it.
    if (OnGetText) OnGetText(*this, text, false);
    return text;
}

std::string Field::DisplayText() const {
    const data::Value& v = GetValue();
    std::string text;
    if (!v.IsNull()) {
        // The value's own type counts too, so a Decimal or Float in a field of Unknown type is
        // still formatted as a number.
        const bool numeric = IsNumericType(m_def->type) || v.Type() == ValueType::Decimal || v.Type() == ValueType::Float;
        // The order matters: a display format wins over the currency flag, which alone shows
        // 1234.5 as "R$ 1.234,50".
        if (numeric && !m_def->display_format.empty()) text = FormatNumber(v.AsFloat(), m_def->display_format.str());
        else if (numeric && m_currency) text = "R$ " + FormatNumber(v.AsFloat(), "#,0.00");
        else if ((v.Type() == ValueType::Date || v.Type() == ValueType::Timestamp || v.Type() == ValueType::Time) &&
                 !m_def->display_format.empty())
            text = FormatDateTimeMask(v.AsTimestamp(), m_def->display_format.str());
        else text = v.AsString();
    }
    // Runs for null values too, with an empty text, so a handler can supply a caption for them.
    if (OnGetText) OnGetText(*this, text, true);
    return text;
}

void Field::SetText(std::string_view text) {
    // A handler replaces the default store: unless it sets the value itself, nothing is written.
    if (OnSetText) OnSetText(*this, text);
    else SetAsString(text);
}

// ---- Display formats -----------------------------------------------------------

std::string FormatNumber(double value, std::string_view mask) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    // Goes one step past the end to close the last section, so even an empty mask yields one and
    // sections[0] exists.
    for (size_t i = 0; i <= mask.size(); ++i) {
        if (i == mask.size() || mask[i] == ';') {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view section = sections[0];
    bool add_sign = value < 0;
    // A negative section carries its own sign marks: -1234.5 under "#,0.00;(#,0.00)" gives
    // "(1.234,50)". When it is missing or empty, the first section serves with a minus added.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        add_sign = false;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }
    const size_t first = section.find_first_of("#0");
    // A section without digit places is literal text: zero under "#,0;;none" shows "none".
    if (first == std::string_view::npos) return std::string(section);
    const size_t last = section.find_last_of("#0");
    const std::string_view prefix = section.substr(0, first);
    const std::string_view body = section.substr(first, last - first + 1);
    const std::string_view suffix = section.substr(last + 1);
    // One comma anywhere among the digit places turns on grouping by thousands; its position does
    // not matter.
    const bool group = body.find(',') != std::string_view::npos;
    const size_t point = body.find('.');
    int min_int = 0, min_dec = 0, max_dec = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        // Splits the places at the point: '0' forces a digit, while '#' after it only allows one.
        // "0.0##" gives min_int 1, min_dec 1 and max_dec 3.
        const bool after = point != std::string_view::npos && i > point;
        if (body[i] == '0') {
            if (after) ++min_dec, ++max_dec;
            else ++min_int;
        } else if (body[i] == '#' && after) {
            ++max_dec;
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", max_dec, std::fabs(value));
    std::string digits(buf);
    std::string int_part = digits.substr(0, digits.find('.'));
    // Trailing zeros beyond the forced places are dropped next: 2.5 under "0.0##" is printed as
    // 2.500 and ends as "2,5".
    std::string dec_part = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
    while (int(dec_part.size()) > min_dec && dec_part.back() == '0') dec_part.pop_back();
    // Without a '0' before the point a lone zero disappears: 0.5 under "#.00" gives ",50".
    if (int_part == "0" && min_int == 0) int_part.clear();
    while (int(int_part.size()) < min_int) int_part.insert(0, "0");
    if (group) {
        std::string grouped;
        for (size_t i = 0; i < int_part.size(); ++i) {
            // Counts the digits still to come, so groups align from the right: 1234567 gets its
            // dots before the 2 and the 5.
            if (i > 0 && (int_part.size() - i) % 3 == 0) grouped += '.';
            grouped += int_part[i];
        }
        int_part = grouped;
    }
    std::string out(prefix);
    // Tested on the rounded digits, so -0.001 under "0.00" shows "0,00" and not "-0,00". The sign
    // goes after the prefix, as in "R$ -5,00".
    const bool all_zero = int_part.find_first_not_of("0.") == std::string::npos && dec_part.find_first_not_of('0') == std::string::npos;
    if (add_sign && !all_zero) out += '-';
    out += int_part;
    if (!dec_part.empty()) out += "," + dec_part;
    // A mask of only '#' would otherwise show nothing for zero.
    if (int_part.empty() && dec_part.empty()) out += "0";
    out += suffix;
    return out;
}

std::string FormatDateTimeMask(const Timestamp& ts, std::string_view mask) {
    int y, mo, d, h, mi, s, ms;
    ts.date.ToYmd(y, mo, d);
    ts.time.ToHms(h, mi, s, ms);
    std::string out;
    // Tells the two meanings of 'm' apart: minutes after an hour, month elsewhere. Separators
    // leave it set, so "dd/mm hh:mm" prints the month first and the minutes last.
    bool after_hour = false;
    auto put = [&out](int v, int width) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, v);
        out += buf;
    };
    size_t i = 0;
    while (i < mask.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(mask[i])));
        size_t run = 1;
        while (i + run < mask.size() && std::tolower(static_cast<unsigned char>(mask[i + run])) == c) ++run;
        if (c == '\'' || c == '"') {
            // Quoted text is copied without its quotes and its letters are not read as codes; an
            // unclosed quote runs to the end of the mask.
            const size_t end = mask.find(mask[i], i + 1);
            out += mask.substr(i + 1, (end == std::string_view::npos ? mask.size() : end) - i - 1);
            i = end == std::string_view::npos ? mask.size() : end + 1;
            continue;
        }
        switch (c) {
        case 'd': put(d, run >= 2 ? 2 : 1); break;
        // One or two letters give the last two digits of the year, three or more give four: 2024
        // becomes "24" or "2024".
        case 'y': run >= 3 ? put(y, 4) : put(y % 100, 2); break;
        case 'm': after_hour ? put(mi, run >= 2 ? 2 : 1) : put(mo, run >= 2 ? 2 : 1); break;
        case 'h': put(h, run >= 2 ? 2 : 1); break;
        case 'n': put(mi, run >= 2 ? 2 : 1); break;
        case 's': put(s, run >= 2 ? 2 : 1); break;
        case 'z': put(ms, 3); break;
        // Copied from the mask itself, not from `c`, so other letters keep their case.
        default: out.append(mask.substr(i, run)); break;
        }
        if (c == 'h') after_hour = true;
        else if (c == 'm' || c == 'd' || c == 'y') after_hour = false;
        i += run;
    }
    return out;
}

}  // namespace fw::data
