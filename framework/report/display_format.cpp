/*
 * Turns typed values into display text under a format string and a set of locale settings.
 * FormatValue picks the route by value type: numbers become unsigned digits plus a sign flag and
 * go through FormatNumber, or GeneralNumber when the format is empty; dates and times reach
 * FormatDateTime as a day number and a tick count. Rounding to a format's decimals works on the
 * digit characters, so a decimal stays exact. No state is kept between calls.
 */
#include "framework/report/display_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace fw::report {

namespace {

using fw::data::Value;
using fw::data::ValueType;

//! Splits a format into its ';' sections, quotes respected.
std::vector<std::string_view> Sections(std::string_view format) {
    std::vector<std::string_view> out;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char ch = format[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == ';') {
            out.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(format.substr(start));
    return out;
}

//! Rounds a plain decimal text ("123.456") to `places` decimals, half away from zero.
std::string RoundDigits(std::string_view digits, int places, bool& is_zero) {
    std::string whole(digits.substr(0, digits.find('.')));
    std::string frac;
    if (size_t dot = digits.find('.'); dot != std::string_view::npos)
        frac = std::string(digits.substr(dot + 1));
    if (whole.empty())
        whole = "0";
    // The first dropped digit decides alone: to 2 places, 2.345 sees the 5 and rounds up, 2.3449
    // sees the 4 and does not. This must run before the resize cuts that digit off.
    bool round_up = static_cast<int>(frac.size()) > places && frac[static_cast<size_t>(places)] >= '5';
    frac.resize(static_cast<size_t>(places), '0');
    // Whole and fraction are joined so that a carry can cross the point: 9.995 to 2 places becomes
    // 999, then 000, then 1000 with the inserted 1, and splits back into 10.00.
    std::string all = whole + frac;
    if (round_up) {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
            } else {
                ++all[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0)
            all.insert(all.begin(), '1');
    }
    is_zero = all.find_first_not_of('0') == std::string::npos;
    std::string out = all.substr(0, all.size() - frac.size());
    if (places > 0)
        out += "." + all.substr(all.size() - frac.size());
    return out;
}

// One parsed section of a number format. int_zeros is the least number of whole digits shown,
// dec_zeros the least number of decimals, and dec_zeros plus dec_hashes the most.
struct NumberPattern {
    std::string prefix, suffix;
    int int_zeros = 0;
    int dec_zeros = 0;
    int dec_hashes = 0;
    bool thousands = false;
    bool has_placeholders = false;
};

// Reads a section character by character: "R$ #,##0.00" gives the prefix "R$ ", int_zeros 1,
// dec_zeros 2 and thousands set. A # before the point adds to no count.
NumberPattern ParsePattern(std::string_view section) {
    NumberPattern p;
    bool after_point = false;
    char quote = 0;
    for (char ch : section) {
        if (quote) {
            if (ch == quote)
                quote = 0;
            else
                (p.has_placeholders ? p.suffix : p.prefix) += ch;
            continue;
        }
        switch (ch) {
            case '"':
            case '\'':
                quote = ch;
                break;
            case '0':
            case '#':
                p.has_placeholders = true;
                if (after_point)
                    (ch == '0' ? p.dec_zeros : p.dec_hashes)++;
                else if (ch == '0')
                    ++p.int_zeros;
                break;
            case '.':
                if (p.has_placeholders || !after_point) {
                    after_point = true;
                    p.has_placeholders = true;
                }
                break;
            case ',':
                // The comma's place among the whole digits does not matter; grouping is by threes.
                if (!after_point)
                    p.thousands = true;
                break;
            default:
                (p.has_placeholders ? p.suffix : p.prefix) += ch;
        }
    }
    return p;
}

std::string ApplyPattern(const NumberPattern& p, const std::string& rounded, const FormatSettings& fs) {
    size_t dot = rounded.find('.');
    std::string whole = rounded.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : rounded.substr(dot + 1);
    // Leading zeros go first, then int_zeros puts back as many as the pattern demands, so 0.5
    // under "#.00" starts with the decimal separator while "0.00" keeps one 0.
    size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "" : whole.substr(nz);
    if (static_cast<int>(whole.size()) < p.int_zeros)
        whole.insert(0, static_cast<size_t>(p.int_zeros) - whole.size(), '0');
    // Only the # decimals may vanish: 1.50 under "0.0#" ends with one decimal, since dec_zeros is
    // 1 and stops the loop.
    while (static_cast<int>(frac.size()) > p.dec_zeros && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    std::string out = p.prefix;
    if (p.thousands && fs.thousand_separator) {
        for (size_t i = 0; i < whole.size(); ++i) {
            // A break falls where the count of digits left is a multiple of three: 1234567 gets
            // one before the 2 and one before the 5. The i > 0 test keeps 123456 from starting
            // with a separator.
            if (i > 0 && (whole.size() - i) % 3 == 0)
                out += fs.thousand_separator;
            out += whole[i];
        }
    } else {
        out += whole;
    }
    if (!frac.empty()) {
        out += fs.decimal_separator;
        out += frac;
    }
    out += p.suffix;
    return out;
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

//! The digits of a value's absolute amount, '.' as decimal point.
std::string DigitsOf(const Value& v, bool& negative) {
    switch (v.Type()) {
        case ValueType::Integer: {
            int64_t i = v.Get<int64_t>();
            negative = i < 0;
            // Negating in unsigned arithmetic gives the right magnitude even for the smallest
            // int64_t, where -i would overflow.
            uint64_t a = negative ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
            return std::to_string(a);
        }
        case ValueType::Decimal: {
            const auto& d = v.Get<fw::data::Decimal>();
            negative = d.units < 0;
            uint64_t a = negative ? 0 - static_cast<uint64_t>(d.units) : static_cast<uint64_t>(d.units);
            std::string s = std::to_string(a);
            if (d.scale <= 0)
                return s + std::string(static_cast<size_t>(-d.scale), '0');
            // Pads so that at least one digit stands before the point: units 5 at scale 3 becomes
            // 0005, then 0.005.
            if (s.size() <= static_cast<size_t>(d.scale))
                s.insert(0, static_cast<size_t>(d.scale) + 1 - s.size(), '0');
            s.insert(s.size() - static_cast<size_t>(d.scale), ".");
            return s;
        }
        case ValueType::Float: {
            double f = v.Get<double>();
            negative = f < 0;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", std::fabs(f));
            std::string s = buf;
            if (s.find_first_of("eE") != std::string::npos) {
                // RoundDigits needs plain digits, so an exponent form is printed again with ten
                // fixed decimals; a value such as 1e-12 becomes all zeros there.
                std::snprintf(buf, sizeof buf, "%.10f", std::fabs(f));
                s = buf;
            }
            return s;
        }
        default:
            negative = false;
            return "0";
    }
}

//! Plain form of a number: its digits, trailing decimal zeros dropped.
std::string GeneralNumber(bool negative, std::string digits, const FormatSettings& fs) {
    if (size_t dot = digits.find('.'); dot != std::string::npos) {
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
        else
            digits[dot] = fs.decimal_separator;
    }
    // Tested after trimming, when a zero has no point left in it, so a negative amount with digits
    // 0.00 comes out as 0 without a minus.
    bool zero = digits.find_first_not_of("0") == std::string::npos;
    return (negative && !zero ? "-" : "") + digits;
}

}  // namespace

// Day names start at Sunday and month names at January, because FormatDateTime indexes them by
// weekday 0..6 and by month - 1.
FormatSettings FormatSettings::Brazil() {
    FormatSettings fs;
    fs.short_month_names = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
    fs.long_month_names = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                           "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    fs.short_day_names = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    fs.long_day_names = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                         "quinta-feira", "sexta-feira", "sábado"};
    return fs;
}

// Converts a day number into year, month and day. Years are counted from 1 March, so the leap day
// falls last and one formula covers the month lengths; the calendar repeats every 146097 days, or
// 400 years. Day 0 gives era 4, yoe 299, doy 304, mp 9 and d 30, which is 30/12/1899.
CivilDate CivilFromDays(int64_t days) {
    // Days since 1970-01-01 first; 30/12/1899 is 25569 days before it.
    int64_t z = days - 25569 + 719468;
    // Division truncates toward zero, so a negative z is shifted first to round the era down,
    // which keeps doe in 0..146096.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Inverse of CivilFromDays, on the same March-based year. Nothing is validated: the day is simply
// added, so 32 January gives 1 February, but month must be 1..12.
int64_t DaysFromCivil(int year, int month, int day) {
    int64_t y = year - (month <= 2);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

// Formats unsigned digits plus a sign flag under up to three sections: positive, negative, zero. A
// missing or empty second or third section falls back to the first.
std::string FormatNumber(std::string_view format, bool negative, std::string_view digits, const FormatSettings& fs) {
    std::vector<std::string_view> sections = Sections(format);
    NumberPattern p = ParsePattern(sections[0]);
    bool zero = false;
    std::string rounded = RoundDigits(digits, p.dec_zeros + p.dec_hashes, zero);
    // Zero is judged after rounding to the first section's decimals, so 0.004 under
    // "0.00;-0.00;none" prints none.
    if (zero && sections.size() >= 3 && !sections[2].empty()) {
        NumberPattern zp = ParsePattern(sections[2]);
        if (!zp.has_placeholders)
            return zp.prefix;
        return ApplyPattern(zp, RoundDigits(digits, zp.dec_zeros + zp.dec_hashes, zero), fs);
    }
    if (negative && !zero && sections.size() >= 2 && !sections[1].empty()) {
        NumberPattern np = ParsePattern(sections[1]);
        if (!np.has_placeholders)
            return np.prefix;
        // No minus is added here; the negative section shows its own sign or brackets, as "(0.00)"
        // does.
        return ApplyPattern(np, RoundDigits(digits, np.dec_zeros + np.dec_hashes, zero), fs);
    }
    if (!p.has_placeholders)
        return p.prefix;
    // A negative that rounds to zero loses its minus, as -0.004 does under "0.00".
    return (negative && !zero ? "-" : "") + ApplyPattern(p, rounded, fs);
}

// Walks the format once, replacing runs of code letters, in either case, with parts of the date or
// time. Some codes expand through a nested call on a format from fs, so short_date_format must not
// itself hold an unquoted c or five d's, or the calls would never end.
std::string FormatDateTime(std::string_view format, int64_t days, int64_t ticks, const FormatSettings& fs) {
    CivilDate date = CivilFromDays(days);
    int64_t secs = ticks / fw::data::Time::kTicksPerSecond;
    int hour = static_cast<int>(secs / 3600), minute = static_cast<int>(secs / 60 % 60), second = static_cast<int>(secs % 60);
    // Ticks are tenths of a millisecond, so 5678 leftover ticks give 567, cut and not rounded.
    int msec = static_cast<int>(ticks % fw::data::Time::kTicksPerSecond / 10);
    // Index 0 is Sunday: day 0 gives 6 and day 1 gives 0. The added 7 keeps negative day numbers
    // in range.
    int weekday = static_cast<int>(((days % 7) + 7 + 6) % 7);  // 30/12/1899 was a Saturday
    bool twelve_hour = false;
    // The marker can stand after the hour it affects, so it is looked for before any output.
    for (size_t i = 0; i + 1 < format.size(); ++i)
        if ((format[i] == 'a' || format[i] == 'A') && (format.substr(i, 5) == "am/pm" || format.substr(i, 5) == "AM/PM"))
            twelve_hour = true;

    std::string out;
    // Lets m mean minutes after an hour: in "hh:mm" the colon leaves the flag set, while in
    // "dd/mm" the d clears it and m is the month.
    bool last_was_hour = false;
    size_t i = 0;
    // Counts the repeats of one letter and moves i past them, so a case that calls it must not
    // advance i again.
    auto run = [&](char lower) {
        size_t n = 0;
        while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == lower)
            ++n;
        i += n;
        return n;
    };
    while (i < format.size()) {
        char ch = format[i];
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ch == '"' || ch == '\'') {
            size_t end = format.find(ch, i + 1);
            if (end == std::string_view::npos)
                end = format.size();
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lower == 'a' && (format.substr(i, 5) == "am/pm" || format.substr(i, 5) == "AM/PM")) {
            out += hour < 12 ? "am" : "pm";
            i += 5;
            continue;
        }
        switch (lower) {
            case 'd': {
                size_t n = run('d');
                if (n == 1)
                    out += std::to_string(date.day);
                else if (n == 2)
                    out += TwoDigits(date.day);
                else if (n == 3)
                    out += fs.short_day_names[static_cast<size_t>(weekday)];
                else if (n == 4)
                    out += fs.long_day_names[static_cast<size_t>(weekday)];
                else if (n == 5)
                    out += FormatDateTime(fs.short_date_format, days, 0, fs);
                else
                    out += FormatDateTime(fs.long_date_format, days, 0, fs);
                last_was_hour = false;
                break;
            }
            case 'm': {
                size_t n = run('m');
                if (last_was_hour && n <= 2) {
                    out += n == 1 ? std::to_string(minute) : TwoDigits(minute);
                } else if (n == 1) {
                    out += std::to_string(date.month);
                } else if (n == 2) {
                    out += TwoDigits(date.month);
                } else if (n == 3) {
                    out += fs.short_month_names[static_cast<size_t>(date.month - 1)];
                } else {
                    out += fs.long_month_names[static_cast<size_t>(date.month - 1)];
                }
                last_was_hour = false;
                break;
            }
            case 'y': {
                size_t n = run('y');
                char buf[16];
                if (n <= 2)
                    std::snprintf(buf, sizeof buf, "%02d", date.year % 100);
                else
                    std::snprintf(buf, sizeof buf, "%04d", date.year);
                out += buf;
                last_was_hour = false;
                break;
            }
            case 'h': {
                size_t n = run('h');
                // On the twelve-hour clock hours 0 and 12 both read 12, and 13 reads 1.
                int h = twelve_hour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                out += n == 1 ? std::to_string(h) : TwoDigits(h);
                last_was_hour = true;
                break;
            }
            case 'n': {
                size_t n = run('n');
                out += n == 1 ? std::to_string(minute) : TwoDigits(minute);
                last_was_hour = false;
                break;
            }
            case 's': {
                size_t n = run('s');
                out += n == 1 ? std::to_string(second) : TwoDigits(second);
                last_was_hour = false;
                break;
            }
            case 'z': {
                size_t n = run('z');
                char buf[16];
                std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", msec);
                out += buf;
                break;
            }
            case 'c': {
                // Takes one letter, not a run. The time follows only when it is not midnight.
                ++i;
                out += FormatDateTime(fs.short_date_format, days, 0, fs);
                if (ticks != 0)
                    out += " " + FormatDateTime(fs.long_time_format, days, ticks, fs);
                break;
            }
            case 't': {
                size_t n = run('t');
                out += FormatDateTime(n >= 2 ? fs.long_time_format : fs.short_time_format, days, ticks, fs);
                break;
            }
            case '/':
                out += fs.date_separator;
                ++i;
                break;
            case ':':
                out += fs.time_separator;
                ++i;
                break;
            default:
                out += ch;
                ++i;
        }
    }
    return out;
}

std::string FormatValue(const Value& value, std::string_view format, const FormatSettings& fs) {
    switch (value.Type()) {
        case ValueType::Null:
            return {};
        case ValueType::Integer:
        case ValueType::Decimal:
        case ValueType::Float: {
            bool negative = false;
            std::string digits = DigitsOf(value, negative);
            if (format.empty())
                return GeneralNumber(negative, std::move(digits), fs);
            return FormatNumber(format, negative, digits, fs);
        }
        case ValueType::Text:
            return value.Get<std::string>();
        case ValueType::Date: {
            int64_t days = value.Get<fw::data::Date>().days;
            return FormatDateTime(format.empty() ? std::string_view(fs.short_date_format) : format, days, 0, fs);
        }
        case ValueType::Time: {
            int64_t ticks = value.Get<fw::data::Time>().ticks;
            // Day 0 fills in for the missing date, so date codes in the format print 30/12/1899.
            return FormatDateTime(format.empty() ? std::string_view(fs.long_time_format) : format, 0, ticks, fs);
        }
        case ValueType::Timestamp: {
            const auto& ts = value.Get<fw::data::Timestamp>();
            return FormatDateTime(format.empty() ? std::string_view("c") : format, ts.date.days, ts.time.ticks, fs);
        }
        case ValueType::Boolean: {
            bool b = value.Get<bool>();
            std::vector<std::string_view> parts = Sections(format);
            // "Sim;Não" gives the text for true first; a format with fewer than two sections is
            // ignored and the settings' texts are used.
            if (!format.empty() && parts.size() >= 2)
                return std::string(b ? parts[0] : parts[1]);
            return b ? fs.true_text : fs.false_text;
        }
        case ValueType::Bytes:
            return {};
    }
    return {};
}

}  // namespace fw::report
