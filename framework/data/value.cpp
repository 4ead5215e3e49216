/*
 * Converts between typed values, numbers and Brazilian-style text, and compares values of
 * different types. The As methods of Value switch on the stored type and hand text to the parsers,
 * which report bad input by returning false; the As methods turn that into a ConversionError
 * quoting the text. Exact numbers are integer units with a decimal scale, widened to 128 bits
 * where a product may pass 64. Dates are day numbers from 30/12/1899 and times are ticks within a
 * day, so a timestamp also reads as a double: whole days plus a fraction.
 */
#include "framework/data/value.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace fw::data {

namespace {

// Holds the largest product of an int64_t and a power in kPow10: about 9.2e18 * 10^18 = 9.2e36,
// below the limit near 1.7e38. __extension__ keeps pedantic builds from warning about the
// non-standard type.
__extension__ typedef __int128 Int128;

// 10^18 is the last power of ten an int64_t can hold, so kPow10 ends there.
constexpr int kMaxScale = 18;
constexpr int64_t kTicksPerDay = 86400 * Time::kTicksPerSecond;

constexpr int64_t kPow10[kMaxScale + 1] = {
    1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
    1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
    100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
    1000000000000000000LL};

// A scale below 0 counts as 0 and one above 18 as 18, so the result is a valid index into kPow10.
int ClampScale(int scale) { return std::clamp(scale, 0, kMaxScale); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Marked noreturn so that the As methods can end on it without a return statement.
[[noreturn]] void Invalid(std::string_view text, const char* what) {
    throw ConversionError("'" + std::string(text) + "' is not a valid " + what);
}

std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as part of the year before, which puts the leap day at the end of
    // a year that starts in March. 1970-01-01 is taken as year 1969.
    y -= m <= 2;
    // An era is the 400-year cycle of 146097 days; the adjustment makes the division round down
    // for negative years. 1969 gives era 4 and yoe 369.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: the 153/5 slope reproduces the pattern of 31 and 30 day months.
    // 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01, so that date gives 4 * 146097 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same eras and March-based years.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; otherwise the last days of an era would
    // spill into a later year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // mp counts from March, so its 10 and 11 are January and February, which belong to the next
    // calendar year.
    year = static_cast<int>(y + (month <= 2));
}

constexpr int64_t kEpochOffset = 25569;  // days from 30/12/1899 to 01/01/1970

// Parses "123", "-1.234,56" (Brazilian) or "1234.56" exactly.
bool ParseDecimalText(std::string_view text, Decimal& out) {
    std::string_view s = Trim(text);
    if (s.empty()) return false;
    bool negative = false;
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A comma is the decimal separator and dots group thousands; with no comma a
    // single dot is the decimal separator.
    const bool has_comma = s.find(',') != std::string_view::npos;
    const char decimal_sep = has_comma ? ',' : '.';
    // 1.234.567 is refused, while 1.234 reads as 1234 units at scale 3, not as a thousand.
    if (!has_comma && std::count(s.begin(), s.end(), '.') > 1) return false;
    Int128 units = 0;
    int scale = 0;
    bool in_fraction = false;
    int digits = 0;
    for (char c : s) {
        if (c == decimal_sep) {
            if (in_fraction) return false;
            in_fraction = true;
        } else if (c == '.' && has_comma) {
            // Grouping dots are skipped, but only before the comma: 1.234,5 gives 12345 units at
            // scale 1 and 1,234.5 is refused.
            if (in_fraction) return false;
        } else if (c >= '0' && c <= '9') {
            if (in_fraction) {
                if (scale == kMaxScale) continue;  // digits beyond the last place are dropped
                ++scale;
            }
            units = units * 10 + (c - '0');
            // Tested after each digit, so the 128-bit value cannot wrap. The bound is the positive
            // maximum, so the negated value fits as well.
            if (units > std::numeric_limits<int64_t>::max()) return false;
            ++digits;
        } else {
            return false;
        }
    }
    // Refuses a lone sign or separator.
    if (digits == 0) return false;
    out.units = static_cast<int64_t>(negative ? -units : units);
    out.scale = scale;
    return true;
}

bool ParseInt(std::string_view text, int64_t& out) {
    Decimal d;
    std::string_view s = Trim(text);
    // Refuses even 1.000, so the parsed scale is 0 and the units are the integer itself.
    if (s.find_first_of(".,") != std::string_view::npos) return false;
    if (!ParseDecimalText(s, d)) return false;
    out = d.units;
    return true;
}

bool ParseFloat(std::string_view text, double& out) {
    std::string s(Trim(text));
    if (s.empty()) return false;
    // 1.234,5 becomes 1234.5 for strtod. With no comma the dots stay, and a second one stops
    // strtod early, which fails the test below.
    if (s.find(',') != std::string::npos) {
        s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
        std::replace(s.begin(), s.end(), ',', '.');
    }
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be used up and the result finite: 12x and 1e999 fail. out is written
    // even on failure, so read it only after true.
    return end && *end == '\0' && std::isfinite(out);
}

// current stays -1 until a piece has a digit, which is how empty pieces (1//2, or a separator at
// either end) are refused. count restarts at 0 on each call, so TryParseDate can try several
// separators with the same array.
bool ParseNumbers(std::string_view s, char sep, int* parts, int max_parts, int& count) {
    count = 0;
    int current = -1;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            if (current < 0) current = 0;
            // Tested before the multiplication, so a piece reaches at most 100000 * 10 + 9 and
            // cannot overflow an int.
            if (current > 100000) return false;
            current = current * 10 + (c - '0');
        } else if (c == sep) {
            if (current < 0 || count == max_parts) return false;
            parts[count++] = current;
            current = -1;
        } else {
            return false;
        }
    }
    if (current < 0 || count == max_parts) return false;
    parts[count++] = current;
    return true;
}

Decimal DecimalOf(int64_t v) { return Decimal{v, 0}; }

// Brings two decimals to one scale for exact comparison.
std::strong_ordering CompareDecimals(const Decimal& a, const Decimal& b) {
    // 1.5 (15 at scale 1) against 1.50 (150 at scale 2) becomes 150 against 150.
    const int scale = std::max(a.scale, b.scale);
    const Int128 x = Int128(a.units) * kPow10[scale - ClampScale(a.scale)];
    const Int128 y = Int128(b.units) * kPow10[scale - ClampScale(b.scale)];
    return x < y ? std::strong_ordering::less : x > y ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// weak_ordering has no unordered value, so a comparison with NaN comes out as equivalent.
std::weak_ordering FromPartial(std::partial_ordering p) {
    if (p == std::partial_ordering::less) return std::weak_ordering::less;
    if (p == std::partial_ordering::greater) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

bool IsNumber(ValueType t) { return t == ValueType::Integer || t == ValueType::Decimal || t == ValueType::Float; }

}  // namespace

// ---- Decimal ---------------------------------------------------------------

Decimal Decimal::Rescaled(int new_scale) const {
    new_scale = ClampScale(new_scale);
    const int from = ClampScale(scale);
    if (new_scale == from) return {units, new_scale};
    // A larger scale multiplies the units and may not fit: 10 at scale 0 cannot go to scale 18, as
    // it would need 10^19 units.
    if (new_scale > from) {
        const Int128 v = Int128(units) * kPow10[new_scale - from];
        if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
            throw ConversionError("decimal overflow");
        return {static_cast<int64_t>(v), new_scale};
    }
    // A smaller scale rounds halves away from zero: 125 from scale 2 to 1 leaves q 12 and r 5, and
    // 5 * 2 >= 10 makes it 13; -125 becomes -13. r stays below 10^18, so doubling it cannot
    // overflow.
    const int64_t div = kPow10[from - new_scale];
    int64_t q = units / div;
    const int64_t r = units % div;
    if (r * 2 >= div) ++q;
    else if (r * 2 <= -div) --q;
    return {q, new_scale};
}

double Decimal::ToDouble() const { return static_cast<double>(units) / static_cast<double>(kPow10[ClampScale(scale)]); }

Decimal Decimal::FromDouble(double v, int scale) {
    scale = ClampScale(scale);
    if (!std::isfinite(v)) throw ConversionError("decimal overflow");
    // Through 15 significant digits, so 1.005 rounds as written, not as stored.
    char buf[64];
    // For 1.005 at scale 2 the text parses to 1005 units at scale 3 and rescales to 101. The
    // stored double lies just under 1.005 and would have given 100.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    Decimal d;
    // Very large and very small values print with an exponent, which ParseDecimalText does not
    // take; these are scaled and rounded as doubles.
    if (std::string_view(buf).find('e') != std::string_view::npos || !ParseDecimalText(buf, d)) {
        const double scaled = std::round(v * static_cast<double>(kPow10[scale]));
        // Just below the int64_t maximum of about 9.22e18, so the cast stays defined.
        if (std::fabs(scaled) >= 9.2e18) throw ConversionError("decimal overflow");
        return {static_cast<int64_t>(scaled), scale};
    }
    return d.Rescaled(scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const { return CompareDecimals(*this, other); }

// ---- Date and time ---------------------------------------------------------

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, so the index is in range. February has 28 days in 1900 and 29
    // in 2000.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

Date Date::FromYmd(int year, int month, int day) {
    if (!IsValidDate(year, month, day))
        throw ConversionError("'" + Two(day) + "/" + Two(month) + "/" + std::to_string(year) + "' is not a valid date");
    // Days since 1970 plus the offset: 01/01/1970 is stored as 25569 and 30/12/1899 as 0.
    return Date{static_cast<int32_t>(DaysFromCivil(year, unsigned(month), unsigned(day)) + kEpochOffset)};
}

void Date::ToYmd(int& year, int& month, int& day) const { CivilFromDays(int64_t(days) - kEpochOffset, year, month, day); }

int Date::DayOfWeek() const {
    // 30/12/1899 was a Saturday (7).
    int r = static_cast<int>(((int64_t(days) % 7) + 7) % 7);
    // Sunday is 1. Day 0 gives 6 + 1 = 7; day 1 gives 1; day -1 has r 6 and gives 6, a Friday.
    return (r + 6) % 7 + 1;
}

Time Time::FromHms(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw ConversionError("'" + Two(hour) + ":" + Two(minute) + ":" + Two(second) + "' is not a valid time");
    // A tick is a tenth of a millisecond, hence msec * 10. ToHms divides by 10 again and drops any
    // remainder.
    return Time{((int64_t(hour) * 60 + minute) * 60 + second) * kTicksPerSecond + int64_t(msec) * 10};
}

void Time::ToHms(int& hour, int& minute, int& second, int& msec) const {
    int64_t t = ticks;
    msec = static_cast<int>((t % kTicksPerSecond) / 10);
    t /= kTicksPerSecond;
    second = static_cast<int>(t % 60);
    t /= 60;
    minute = static_cast<int>(t % 60);
    hour = static_cast<int>(t / 60);
}

Timestamp Timestamp::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // Local time. A leap second may be reported as 60, which FromHms would refuse, so it is held
    // at 59.
    return Timestamp{Date::FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     Time::FromHms(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), static_cast<int>(ms))};
}

double Timestamp::ToDouble() const { return double(date.days) + double(time.ticks) / double(kTicksPerDay); }

Timestamp Timestamp::FromDouble(double v) {
    // The bound keeps the day well inside int32_t for the cast below; 31/12/9999 is day 2958465.
    if (!std::isfinite(v) || std::fabs(v) > 3e6) throw ConversionError("invalid date and time");
    const double day = std::floor(v);
    int64_t ticks = std::llround((v - day) * double(kTicksPerDay));
    Timestamp ts{Date{static_cast<int32_t>(day)}, Time{0}};
    // A fraction just under 1 can round up to a full day; it is carried to midnight of the next
    // date.
    if (ticks >= kTicksPerDay) {
        ts.date.days += 1;
        ticks -= kTicksPerDay;
    }
    ts.time.ticks = ticks;
    return ts;
}

Timestamp Timestamp::AddDays(int days) const { return Timestamp{Date{date.days + days}, time}; }

// ---- Formatting and parsing --------------------------------------------------

std::string FormatDate(Date d) {
    int y, m, dd;
    d.ToYmd(y, m, dd);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dd, m, y);
    return buf;
}

std::string FormatTime(Time t) {
    int h, n, s, ms;
    t.ToHms(h, n, s, ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
    return buf;
}

std::string FormatTimestamp(const Timestamp& ts) {
    // Midnight is written as the date alone, which TryParseTimestamp reads back as midnight.
    if (ts.time.ticks == 0) return FormatDate(ts.date);
    return FormatDate(ts.date) + " " + FormatTime(ts.time);
}

std::string FormatDecimal(const Decimal& d, bool trim_zeros) {
    const int scale = ClampScale(d.scale);
    const bool negative = d.units < 0;
    // Through unsigned so the most negative value has a magnitude.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(d.units) : uint64_t(d.units);
    std::string digits = std::to_string(mag);
    // Leaves at least one digit before the comma: 5 units at scale 2 become 005, split into 0 and
    // 05, giving 0,05.
    if (int(digits.size()) <= scale) digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
    std::string int_part = digits.substr(0, digits.size() - size_t(scale));
    std::string frac = digits.substr(digits.size() - size_t(scale));
    // Only the fraction is trimmed: 1,50 becomes 1,5 and 100 stays 100. A fraction left empty
    // loses its comma too.
    if (trim_zeros) {
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
    }
    std::string out;
    if (negative && (mag != 0)) out += '-';
    out += int_part;
    if (!frac.empty()) {
        out += ',';
        out += frac;
    }
    if (out == "-0") out = "0";
    return out;
}

std::string FormatFloat(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0,3.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s(buf);
    std::replace(s.begin(), s.end(), '.', ',');
    for (char& c : s)
        if (c == 'e') c = 'E';
    if (s == "-0") s = "0";
    return s;
}

// The separator decides the order: day, month, year with slashes or dots, and year, month, day
// with dashes. out is untouched on failure.
bool TryParseDate(std::string_view text, Date& out) {
    std::string_view s = Trim(text);
    int p[3];
    int n = 0;
    int y, m, d;
    if (ParseNumbers(s, '/', p, 3, n) && n == 3) {
        d = p[0];
        m = p[1];
        y = p[2];
        // Goes by the characters after the last slash: 1/2/49 is 2049, 1/2/50 is 1950, and
        // 1/2/0049 stays in year 49.
        if (s.size() - s.rfind('/') - 1 <= 2) y += y < 50 ? 2000 : 1900;  // two-digit year
    } else if (ParseNumbers(s, '-', p, 3, n) && n == 3) {
        y = p[0];
        m = p[1];
        d = p[2];
    } else if (ParseNumbers(s, '.', p, 3, n) && n == 3) {
        d = p[0];
        m = p[1];
        y = p[2];
    } else {
        return false;
    }
    // FromYmd throws on a bad date, so it is tested first to keep this function to returning
    // false.
    if (!IsValidDate(y, m, d)) return false;
    out = Date::FromYmd(y, m, d);
    return true;
}

bool TryParseTime(std::string_view text, Time& out) {
    std::string_view s = Trim(text);
    int msec = 0;
    const size_t dot = s.find_first_of(".,");
    if (dot != std::string_view::npos) {
        int64_t frac = 0;
        std::string_view f = s.substr(dot + 1);
        if (f.empty() || f.size() > 3 || !ParseInt(f, frac) || frac < 0) return false;
        // Fewer than three digits are scaled up to milliseconds: .5 is 5 * 100 = 500 and .05 is 5
        // * 10 = 50.
        msec = static_cast<int>(frac * kPow10[3 - f.size()]);
        s = s.substr(0, dot);
    }
    int p[3];
    int n = 0;
    // Hours and minutes are required; seconds default to 0.
    if (!ParseNumbers(s, ':', p, 3, n) || n < 2) return false;
    const int sec = n == 3 ? p[2] : 0;
    if (p[0] > 23 || p[1] > 59 || sec > 59) return false;
    out = Time::FromHms(p[0], p[1], sec, msec);
    return true;
}

bool TryParseTimestamp(std::string_view text, Timestamp& out) {
    std::string_view s = Trim(text);
    // Needs the trimmed text: a leading space would otherwise split off an empty date.
    size_t sp = s.find_first_of(" T");
    Date d;
    if (sp == std::string_view::npos) {
        if (!TryParseDate(s, d)) return false;
        out = Timestamp{d, Time{0}};
        return true;
    }
    Time t;
    if (!TryParseDate(s.substr(0, sp), d) || !TryParseTime(s.substr(sp + 1), t)) return false;
    out = Timestamp{d, t};
    return true;
}

bool TryParseDecimal(std::string_view text, Decimal& out) { return ParseDecimalText(text, out); }

// ---- Value -----------------------------------------------------------------

std::string Value::AsString() const {
    switch (Type()) {
    case ValueType::Null: return {};
    case ValueType::Integer: return std::to_string(std::get<int64_t>(m_v));
    // Trimmed, so the stored scale does not show: 1.50 gives 1,5.
    case ValueType::Decimal: return FormatDecimal(std::get<Decimal>(m_v), true);
    case ValueType::Float: return FormatFloat(std::get<double>(m_v));
    case ValueType::Text: return std::get<std::string>(m_v);
    case ValueType::Date: return FormatDate(std::get<Date>(m_v));
    case ValueType::Time: return FormatTime(std::get<Time>(m_v));
    case ValueType::Timestamp: return FormatTimestamp(std::get<Timestamp>(m_v));
    case ValueType::Boolean: return std::get<bool>(m_v) ? "True" : "False";
    case ValueType::Bytes: {
        const Bytes& b = std::get<Bytes>(m_v);
        return std::string(b.begin(), b.end());
    }
    }
    return {};
}

int64_t Value::AsInteger() const {
    switch (Type()) {
    case ValueType::Null: return 0;
    case ValueType::Integer: return std::get<int64_t>(m_v);
    case ValueType::Decimal: {
        const Decimal& d = std::get<Decimal>(m_v);
        // Truncates toward zero: 1.99 gives 1 and -1.99 gives -1, where AsDecimal(0) rounds to 2
        // and -2.
        return d.units / kPow10[ClampScale(d.scale)];
    }
    case ValueType::Float: {
        const double v = std::trunc(std::get<double>(m_v));
        // Written as a negated range test so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(v > -9.2e18 && v < 9.2e18)) Invalid(AsString(), "integer value");
        return static_cast<int64_t>(v);
    }
    case ValueType::Text: {
        int64_t v = 0;
        // Text must be a whole number: 1,5 throws, and so does empty text, although Null gives 0.
        if (!ParseInt(std::get<std::string>(m_v), v)) Invalid(std::get<std::string>(m_v), "integer value");
        return v;
    }
    case ValueType::Date: return std::get<Date>(m_v).days;
    case ValueType::Time: return 0;
    case ValueType::Timestamp: return std::get<Timestamp>(m_v).date.days;
    case ValueType::Boolean: return std::get<bool>(m_v) ? 1 : 0;
    case ValueType::Bytes: break;
    }
    Invalid(AsString(), "integer value");
}

double Value::AsFloat() const {
    switch (Type()) {
    case ValueType::Null: return 0;
    case ValueType::Integer: return static_cast<double>(std::get<int64_t>(m_v));
    case ValueType::Decimal: return std::get<Decimal>(m_v).ToDouble();
    case ValueType::Float: return std::get<double>(m_v);
    case ValueType::Text: {
        double v = 0;
        if (!ParseFloat(std::get<std::string>(m_v), v)) Invalid(std::get<std::string>(m_v), "floating point value");
        return v;
    }
    case ValueType::Date: return std::get<Date>(m_v).days;
    case ValueType::Time: return double(std::get<Time>(m_v).ticks) / double(kTicksPerDay);
    case ValueType::Timestamp: return std::get<Timestamp>(m_v).ToDouble();
    case ValueType::Boolean: return std::get<bool>(m_v) ? 1 : 0;
    case ValueType::Bytes: break;
    }
    Invalid(AsString(), "floating point value");
}

Decimal Value::AsDecimal(int scale) const {
    switch (Type()) {
    case ValueType::Null: return Decimal{0, ClampScale(scale)};
    case ValueType::Integer: return DecimalOf(std::get<int64_t>(m_v)).Rescaled(scale);
    case ValueType::Decimal: return std::get<Decimal>(m_v).Rescaled(scale);
    case ValueType::Float: return Decimal::FromDouble(std::get<double>(m_v), scale);
    case ValueType::Text: {
        Decimal d;
        if (!ParseDecimalText(std::get<std::string>(m_v), d)) Invalid(std::get<std::string>(m_v), "floating point value");
        return d.Rescaled(scale);
    }
    case ValueType::Boolean: return DecimalOf(std::get<bool>(m_v) ? 1 : 0).Rescaled(scale);
    case ValueType::Date:
    case ValueType::Time:
    // Goes through the day number: noon of day 2 is 2.5, which is 250 units at scale 2.
    case ValueType::Timestamp: return Decimal::FromDouble(AsFloat(), scale);
    case ValueType::Bytes: break;
    }
    Invalid(AsString(), "floating point value");
}

bool Value::AsBoolean() const {
    switch (Type()) {
    case ValueType::Null: return false;
    case ValueType::Boolean: return std::get<bool>(m_v);
    case ValueType::Integer: return std::get<int64_t>(m_v) != 0;
    case ValueType::Decimal: return std::get<Decimal>(m_v).units != 0;
    case ValueType::Float: return std::get<double>(m_v) != 0;
    case ValueType::Text: {
        std::string s(Trim(std::get<std::string>(m_v)));
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (s == "TRUE" || s == "T" || s == "S" || s == "SIM" || s == "Y" || s == "YES" || s == "1") return true;
        // Blank text is false, but a word in neither list throws rather than counting as false.
        if (s == "FALSE" || s == "F" || s == "N" || s == "NAO" || s == "NÃO" || s == "NO" || s == "0" || s.empty()) return false;
        Invalid(std::get<std::string>(m_v), "boolean value");
    }
    default: break;
    }
    Invalid(AsString(), "boolean value");
}

Date Value::AsDate() const {
    switch (Type()) {
    // Day 0 is also a real date, 30/12/1899, so the result alone does not tell a Null from it.
    case ValueType::Null: return Date{0};
    case ValueType::Date: return std::get<Date>(m_v);
    case ValueType::Timestamp: return std::get<Timestamp>(m_v).date;
    case ValueType::Time: return Date{0};
    case ValueType::Integer: return Date{static_cast<int32_t>(std::get<int64_t>(m_v))};
    case ValueType::Decimal:
    case ValueType::Float: return Timestamp::FromDouble(AsFloat()).date;
    case ValueType::Text: {
        Timestamp ts;
        if (!TryParseTimestamp(std::get<std::string>(m_v), ts)) Invalid(std::get<std::string>(m_v), "date");
        return ts.date;
    }
    default: break;
    }
    Invalid(AsString(), "date");
}

Time Value::AsTime() const {
    switch (Type()) {
    case ValueType::Null: return Time{0};
    case ValueType::Time: return std::get<Time>(m_v);
    case ValueType::Timestamp: return std::get<Timestamp>(m_v).time;
    case ValueType::Date: return Time{0};
    case ValueType::Decimal:
    case ValueType::Float: return Timestamp::FromDouble(AsFloat()).time;
    case ValueType::Text: {
        Time t;
        Timestamp ts;
        // A plain time is tried first, then a date with a time; a date alone ends up as midnight.
        if (TryParseTime(std::get<std::string>(m_v), t)) return t;
        if (TryParseTimestamp(std::get<std::string>(m_v), ts)) return ts.time;
        Invalid(std::get<std::string>(m_v), "time");
    }
    default: break;
    }
    Invalid(AsString(), "time");
}

Timestamp Value::AsTimestamp() const {
    switch (Type()) {
    case ValueType::Null: return Timestamp{};
    case ValueType::Timestamp: return std::get<Timestamp>(m_v);
    case ValueType::Date: return Timestamp{std::get<Date>(m_v), Time{0}};
    case ValueType::Time: return Timestamp{Date{0}, std::get<Time>(m_v)};
    case ValueType::Integer: return Timestamp{Date{static_cast<int32_t>(std::get<int64_t>(m_v))}, Time{0}};
    case ValueType::Decimal:
    case ValueType::Float: return Timestamp::FromDouble(AsFloat());
    case ValueType::Text: {
        Timestamp ts;
        if (!TryParseTimestamp(std::get<std::string>(m_v), ts)) Invalid(std::get<std::string>(m_v), "date and time");
        return ts;
    }
    default: break;
    }
    Invalid(AsString(), "date and time");
}

Bytes Value::AsBytes() const {
    switch (Type()) {
    case ValueType::Null: return {};
    case ValueType::Bytes: return std::get<Bytes>(m_v);
    default: {
        // Other types give the bytes of their text form: Integer 12 is the two characters 1 and 2,
        // not a binary number.
        const std::string s = AsString();
        return Bytes(s.begin(), s.end());
    }
    }
}

bool Value::operator==(const Value& other) const {
    const ValueType a = Type();
    const ValueType b = other.Type();
    // Decimals fall back to Compare so that 1.5 and 1.50, whose units and scales differ, are
    // equal.
    if (a == b) return m_v == other.m_v || (a == ValueType::Decimal && Compare(other) == 0);
    if (IsNumber(a) && IsNumber(b)) return Compare(other) == 0;
    // Other mixed types are unequal, even a Date and the Timestamp of its midnight, which Compare
    // calls equivalent.
    return false;
}

std::weak_ordering Value::Compare(const Value& other) const {
    const ValueType a = Type();
    const ValueType b = other.Type();
    // Null sorts before any other value, and two Nulls are equivalent.
    if (a == ValueType::Null || b == ValueType::Null) {
        if (a == b) return std::weak_ordering::equivalent;
        return a == ValueType::Null ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    if (IsNumber(a) && IsNumber(b)) {
        // One Float turns the comparison into one of doubles. Integers and decimals are otherwise
        // compared exactly, so large values keep all their digits.
        if (a == ValueType::Float || b == ValueType::Float) return FromPartial(AsFloat() <=> other.AsFloat());
        const Decimal x = a == ValueType::Integer ? DecimalOf(Get<int64_t>()) : Get<Decimal>();
        const Decimal y = b == ValueType::Integer ? DecimalOf(other.Get<int64_t>()) : other.Get<Decimal>();
        return CompareDecimals(x, y);
    }
    const bool a_dt = a == ValueType::Date || a == ValueType::Timestamp;
    const bool b_dt = b == ValueType::Date || b == ValueType::Timestamp;
    // A Date stands for its midnight here.
    if (a_dt && b_dt) return AsTimestamp() <=> other.AsTimestamp();
    // The remaining mixed pairs are ordered by type alone, as ValueType ranks them; the contents
    // are not looked at, so Text 5 and Integer 5 are not equivalent.
    if (a != b) return a <=> b;
    switch (a) {
    case ValueType::Text: return Get<std::string>().compare(other.Get<std::string>()) <=> 0;
    case ValueType::Time: return Get<Time>() <=> other.Get<Time>();
    case ValueType::Boolean: return Get<bool>() <=> other.Get<bool>();
    case ValueType::Bytes: return Get<Bytes>() <=> other.Get<Bytes>();
    default: return std::weak_ordering::equivalent;
    }
}

}  // namespace fw::data
