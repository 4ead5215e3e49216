#pragma once
// A database value as the data layer carries it: typed, nullable, exact for
// NUMERIC/DECIMAL (scaled 64-bit integers, never doubles).

#include <compare>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fw::data {

enum class ValueType { Null, Integer, Decimal, Float, Text, Date, Time, Timestamp, Boolean, Bytes };

//! Exact decimal: units / 10^scale (scale 0..18).
struct Decimal {
    int64_t units = 0;
    int scale = 0;
    //! Same number with another scale, rounding half away from zero when it shrinks.
    Decimal Rescaled(int new_scale) const;
    double ToDouble() const;
    static Decimal FromDouble(double v, int scale);
    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }
};

//! Calendar date as days since 30/12/1899, the day an empty date reads as.
struct Date {
    int32_t days = 0;
    static Date FromYmd(int year, int month, int day);
    void ToYmd(int& year, int& month, int& day) const;
    //! 1 = Sunday .. 7 = Saturday.
    int DayOfWeek() const;
    Date AddDays(int n) const { return Date{days + n}; }
    auto operator<=>(const Date&) const = default;
};

//! Time of day in ten-thousandths of a second (the database's own precision).
struct Time {
    int64_t ticks = 0;
    static constexpr int64_t kTicksPerSecond = 10000;
    static Time FromHms(int hour, int minute, int second, int msec = 0);
    void ToHms(int& hour, int& minute, int& second, int& msec) const;
    auto operator<=>(const Time&) const = default;
};

struct Timestamp {
    Date date;
    Time time;
    //! The local clock now.
    static Timestamp Now();
    //! Days since 30/12/1899 with the time as the fraction of a day.
    double ToDouble() const;
    static Timestamp FromDouble(double v);
    Timestamp AddDays(int days) const;
    auto operator<=>(const Timestamp&) const = default;
};

using Bytes = std::vector<uint8_t>;

class Value {
public:
    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(int v) : m_v(int64_t{v}) {}
    Value(int64_t v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(bool v) : m_v(v) {}
    Value(Decimal v) : m_v(v) {}
    Value(Date v) : m_v(v) {}
    Value(Time v) : m_v(v) {}
    Value(Timestamp v) : m_v(v) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(std::string_view v) : m_v(std::string(v)) {}
    Value(const char* v) : m_v(std::string(v)) {}
    Value(Bytes v) : m_v(std::move(v)) {}

    ValueType Type() const { return static_cast<ValueType>(m_v.index()); }
    bool IsNull() const { return m_v.index() == 0; }

    //! Text as the user sees it, in Brazilian format (dates dd/mm/yyyy,
    //! comma as decimal separator); null gives "".
    std::string AsString() const;
    //! Whole number; text is parsed, a decimal or float is truncated, null is 0.
    //! Throws ConversionError when the text is not a number.
    int64_t AsInteger() const;
    double AsFloat() const;
    Decimal AsDecimal(int scale) const;
    bool AsBoolean() const;
    Date AsDate() const;
    Time AsTime() const;
    Timestamp AsTimestamp() const;
    Bytes AsBytes() const;

    //! Direct access when the type is known.
    template <class T> const T& Get() const { return std::get<T>(m_v); }

    //! Exact equality: same type and same value (a null equals only a null).
    //! Numbers of different kinds compare by value.
    bool operator==(const Value& other) const;
    //! Total order for indexes: null first, then by value; texts by bytes.
    std::weak_ordering Compare(const Value& other) const;

private:
    std::variant<std::monostate, int64_t, Decimal, double, std::string, Date, Time, Timestamp, bool, Bytes> m_v;
};

bool IsValidDate(int year, int month, int day);
//! dd/mm/yyyy
std::string FormatDate(Date d);
//! hh:nn:ss
std::string FormatTime(Time t);
//! "dd/mm/yyyy hh:nn:ss", only the date when the time is 00:00:00.
std::string FormatTimestamp(const Timestamp& ts);
//! Comma as decimal separator, no thousands grouping; trailing zeros dropped on request.
std::string FormatDecimal(const Decimal& d, bool trim_zeros = true);
//! Up to 15 significant digits, comma as decimal separator.
std::string FormatFloat(double v);
//! dd/mm/yyyy (two-digit years allowed), dd.mm.yyyy or yyyy-mm-dd.
bool TryParseDate(std::string_view text, Date& out);
//! hh:nn[:ss[.zzz]]
bool TryParseTime(std::string_view text, Time& out);
//! A date, optionally followed by a blank (or T) and a time.
bool TryParseTimestamp(std::string_view text, Timestamp& out);
//! "1234", "-1.234,56" (comma decimal, dots grouping) or "1234.56"; exact.
bool TryParseDecimal(std::string_view text, Decimal& out);

//! Thrown when a value cannot be converted to the type asked of it.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace fw::data
