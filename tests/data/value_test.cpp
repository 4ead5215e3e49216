/*
 * Pins the rules by which a Value is printed, converted and compared, and those of the Date, Time,
 * Timestamp and Decimal types it may hold. Text follows Brazilian habits in both directions, day
 * first and a comma before the decimals. A Decimal is a whole number of units and a scale, so 1250
 * at scale 2 is 12,5. Text that cannot be read throws ConversionError, while a null reads as the
 * integer 0. The tests share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include "framework/data/field_def.h"
#include "framework/data/value.h"

namespace fw::data {
namespace {

TEST(Value, AsStringUsesBrazilianFormats) {
    struct Case {
        Value value;
        const char* text;
    };
    // Trailing zeros of the scale are dropped, and the comma with them when nothing follows: 300
    // at scale 2 gives 3. INT64_MIN is here because its magnitude does not fit an int64_t, so
    // negating it before printing would overflow. The sum 0.1 + 0.2 is not exactly 0.3 as a
    // double, yet the stray last digits must not show. A timestamp at midnight prints its date
    // alone.
    const Case cases[] = {
        {Value(), ""},
        {Value(42), "42"},
        {Value(int64_t{-9000000000}), "-9000000000"},
        {Value(Decimal{1250, 2}), "12,5"},
        {Value(Decimal{300, 2}), "3"},
        {Value(Decimal{-5, 2}), "-0,05"},
        {Value(Decimal{0, 4}), "0"},
        {Value(Decimal{INT64_MIN, 0}), "-9223372036854775808"},
        {Value(1.5), "1,5"},
        {Value(0.1 + 0.2), "0,3"},
        {Value(true), "True"},
        {Value(false), "False"},
        {Value("Maçã"), "Maçã"},
        {Value(Date::FromYmd(2024, 2, 29)), "29/02/2024"},
        {Value(Date{0}), "30/12/1899"},
        {Value(Time::FromHms(7, 5, 3)), "07:05:03"},
        {Value(Timestamp{Date::FromYmd(2023, 12, 31), Time::FromHms(23, 59, 58)}), "31/12/2023 23:59:58"},
        {Value(Timestamp{Date::FromYmd(2023, 1, 2), Time{0}}), "02/01/2023"},
        {Value(Bytes{'a', 'b'}), "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsString(), c.text);
}

TEST(Value, DatesCountDaysFromTheEmptyDate) {
    struct Case {
        // dow runs from 1 for Sunday to 7 for Saturday.
        int y, m, d, days, dow;
    };
    // 1900 was no leap year, so its 1 March is day 61, not 62. The 1800 row has a negative count,
    // where a plain remainder by 7 would also go negative and give no valid weekday.
    const Case cases[] = {
        {1899, 12, 30, 0, 7}, {1900, 1, 1, 2, 2}, {1900, 3, 1, 61, 5}, {2000, 1, 1, 36526, 7},
        {2024, 2, 29, 45351, 5}, {1800, 1, 1, -36522, 4}, {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        const Date d = Date::FromYmd(c.y, c.m, c.d);
        EXPECT_EQ(d.days, c.days) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(d.DayOfWeek(), c.dow) << c.y << "-" << c.m << "-" << c.d;
        int y, m, dd;
        d.ToYmd(y, m, dd);
        // Packs the three parts into one number, 20240229 for 29 February 2024, so a single check
        // covers them all.
        EXPECT_EQ(y * 10000 + m * 100 + dd, c.y * 10000 + c.m * 100 + c.d);
    }
    EXPECT_EQ(FormatDate(Date::FromYmd(2024, 2, 28).AddDays(2)), "01/03/2024");
    EXPECT_THROW(Date::FromYmd(2023, 2, 29), ConversionError);
    EXPECT_THROW(Time::FromHms(24, 0, 0), ConversionError);
    const Timestamp noon{Date::FromYmd(2000, 1, 1), Time::FromHms(12, 0, 0)};
    // The whole part counts days and the fraction is the share of the day gone by. A half is exact
    // in binary, so the way back can be compared for equality.
    EXPECT_DOUBLE_EQ(noon.ToDouble(), 36526.5);
    EXPECT_EQ(Timestamp::FromDouble(36526.5), noon);
}

TEST(Value, DecimalsStayExact) {
    EXPECT_EQ(Decimal({12345, 3}).Rescaled(2), (Decimal{1235, 2}));    // half away from zero
    EXPECT_EQ(Decimal({-12345, 3}).Rescaled(2), (Decimal{-1235, 2}));
    EXPECT_EQ(Decimal({-12344, 3}).Rescaled(2).units, -1234);
    EXPECT_EQ(Decimal({5, 1}).Rescaled(4).units, 5000);
    // The double nearest to 1.005 lies just below it, so rounding its exact binary value would
    // give 100; the digits as written decide.
    EXPECT_EQ(Decimal::FromDouble(1.005, 2).units, 101);
    EXPECT_EQ(Decimal::FromDouble(-2.675, 2).units, -268);
    EXPECT_TRUE((Decimal{10, 1}) == (Decimal{100, 2}));
    EXPECT_TRUE((Decimal{1, 18}) < (Decimal{1, 17}));
    // Two more decimals would need INT64_MAX times 100, which must throw rather than wrap.
    EXPECT_THROW(Decimal({INT64_MAX, 0}).Rescaled(2), ConversionError);

    struct Case {
        const char* text;
        int scale;
        int64_t units;
    };
    // With a comma present, dots group thousands; a single dot without a comma, as in 1234.56,
    // marks the decimals. Surplus digits round: 0,125 at scale 2 becomes 13 units.
    const Case cases[] = {
        {"1.234,56", 2, 123456}, {"1234.56", 2, 123456}, {"-0,5", 1, -5}, {" 7 ", 2, 700},
        {"0,125", 2, 13},        {"10", 0, 10},           {"+3,10", 2, 310},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.text).AsDecimal(c.scale).units, c.units) << c.text;
    for (const char* bad : {"", "abc", "1,2,3", "1.2.3", "--1", "1e5", ","})
        EXPECT_THROW(Value(bad).AsDecimal(2), ConversionError) << bad;
}

TEST(Value, ConversionsBetweenKinds) {
    EXPECT_EQ(Value("  -12 ").AsInteger(), -12);
    // Numbers lose their fraction toward zero, so -19.99 gives -19, whereas the text 1,5 is
    // refused further down.
    EXPECT_EQ(Value(Decimal{-1999, 2}).AsInteger(), -19);
    EXPECT_EQ(Value(3.99).AsInteger(), 3);
    EXPECT_EQ(Value().AsInteger(), 0);
    EXPECT_DOUBLE_EQ(Value("1.234,5").AsFloat(), 1234.5);
    EXPECT_DOUBLE_EQ(Value("2.5").AsFloat(), 2.5);
    EXPECT_TRUE(Value("True").AsBoolean());
    EXPECT_TRUE(Value("S").AsBoolean());
    EXPECT_FALSE(Value("false").AsBoolean());
    EXPECT_TRUE(Value(2).AsBoolean());
    EXPECT_EQ(Value("05/03/2021").AsDate(), Date::FromYmd(2021, 3, 5));
    EXPECT_EQ(Value("2021-03-05").AsDate(), Date::FromYmd(2021, 3, 5));
    // A two-digit year of 21 is read as 2021.
    EXPECT_EQ(Value("05/03/21").AsDate(), Date::FromYmd(2021, 3, 5));
    EXPECT_EQ(Value("05/03/2021 10:20").AsTimestamp(),
              (Timestamp{Date::FromYmd(2021, 3, 5), Time::FromHms(10, 20, 0)}));
    EXPECT_EQ(Value("10:20:30").AsTime(), Time::FromHms(10, 20, 30));
    EXPECT_EQ(Value(Date::FromYmd(2021, 3, 5)).AsTimestamp().time.ticks, 0);
    EXPECT_EQ(Value("xy").AsBytes(), (Bytes{'x', 'y'}));

    try {
        Value("12a").AsInteger();
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
    for (const char* bad : {"31/02/2021", "2021-13-01", "1/2", "abc", ""})
        EXPECT_THROW(Value(bad).AsDate(), ConversionError) << bad;
    EXPECT_THROW(Value("1,5").AsInteger(), ConversionError);
    EXPECT_THROW(Value("talvez").AsBoolean(), ConversionError);
    EXPECT_THROW(Value("x").AsFloat(), ConversionError);
}

TEST(Value, EqualityAndOrder) {
    EXPECT_EQ(Value(), Value(nullptr));
    // Null is a value apart, equal neither to zero nor to empty text.
    EXPECT_NE(Value(), Value(0));
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value(2), Value(Decimal{200, 2}));
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value("2"), Value(2));
    EXPECT_EQ(Value(Decimal{10, 1}), Value(Decimal{1, 0}));

    // Ascending order the indexes rely on: null first, numbers by value across kinds.
    const Value ordered[] = {Value(), Value(-1.5), Value(Decimal{-1, 0}), Value(0), Value(Decimal{5, 1}), Value(1),
                             Value(int64_t{1} << 60)};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
        EXPECT_TRUE(ordered[i].Compare(ordered[i + 1]) < 0) << i;
    EXPECT_TRUE(Value("B").Compare(Value("a")) < 0);  // by bytes
    // Against a timestamp, a date stands for midnight of its day: one second later is greater,
    // midnight itself is equal.
    EXPECT_TRUE(Value(Date::FromYmd(2020, 1, 1)).Compare(Value(Timestamp{Date::FromYmd(2020, 1, 1), Time::FromHms(0, 0, 1)})) < 0);
    EXPECT_TRUE(Value(Date::FromYmd(2020, 1, 1)).Compare(Value(Timestamp{Date::FromYmd(2020, 1, 1), Time{0}})) == 0);
    EXPECT_TRUE(Value(false).Compare(Value(true)) < 0);
}

TEST(FieldDef, TypeGroups) {
    EXPECT_TRUE(IsTextType(FieldType::String));
    EXPECT_TRUE(IsTextType(FieldType::Memo));
    EXPECT_FALSE(IsTextType(FieldType::Blob));
    EXPECT_TRUE(IsNumericType(FieldType::Decimal));
    EXPECT_FALSE(IsNumericType(FieldType::Date));
    EXPECT_STREQ(FieldTypeName(FieldType::Timestamp), "Timestamp");
}

}  // namespace
}  // namespace fw::data
