// Display formats with Brazilian settings, and settings passed per call.

#include <gtest/gtest.h>

#include "framework/report/display_format.h"

using namespace fw::report;
using fw::data::Decimal;
using fw::data::Value;

namespace {

// Checks how FormatValue turns typed values into text under Brazilian and altered settings, and
// that calendar dates and day numbers convert both ways. DateOf and StampOf build their values
// through DaysFromCivil, which counts days from 30/12/1899. The Brazilian cases sit in one table
// of value, format and expected text.
Value DateOf(int y, int m, int d) {
    fw::data::Date date;
    date.days = static_cast<int32_t>(DaysFromCivil(y, m, d));
    return Value(date);
}

Value StampOf(int y, int m, int d, int hh, int nn, int ss, int ms = 0) {
    fw::data::Timestamp ts;
    ts.date.days = static_cast<int32_t>(DaysFromCivil(y, m, d));
    // Ticks are tenths of a millisecond since midnight: 14:05:09.123 is 50,709,123 ms, so
    // 507,091,230 ticks. A full day is 864,000,000, which still fits an int.
    ts.time.ticks = (((hh * 60 + nn) * 60 + ss) * 1000 + ms) * 10;
    return Value(ts);
}

}  // namespace

TEST(DisplayFormat, BrazilianValues) {
    const FormatSettings br = FormatSettings::Brazil();
    struct Case {
        Value value;
        const char* format;
        const char* expected;
    };
    // Decimal{n, s} is n divided by 10 to the power s: {123456, 2} is 1234.56, and {1995, 3} is
    // 1.995, which rounds to 2,00. An empty format gives the type's default text. Semicolons split
    // a format into positive, negative and zero sections, or true and false.
    const Case cases[] = {
        {Value(), "", ""},
        {Value(1234567), "", "1234567"},
        {Value(1234567), "#,##0", "1.234.567"},
        {Value(Decimal{123456, 2}), "#,##0.00", "1.234,56"},
        {Value(Decimal{123456, 2}), "", "1234,56"},
        {Value(Decimal{125000, 4}), "", "12,5"},
        {Value(Decimal{-5, 1}), "#,##0.00", "-0,50"},
        {Value(Decimal{-4, 3}), "0.00", "0,00"},  // rounds to zero: no sign
        {Value(Decimal{1995, 3}), "0.00", "2,00"},
        {Value(Decimal{-1005, 3}), "0.00", "-1,01"},  // half away from zero
        {Value(9.999), "R$ #,##0.00", "R$ 10,00"},
        {Value(0.5), "#.##", ",5"},
        {Value(42), "0000", "0042"},
        {Value(-3), "0;(0)", "(3)"},
        {Value(0), "0.00;-0.00;\"zero\"", "zero"},
        {Value(1.25), "0.0#", "1,25"},
        {Value(1.2), "0.0#", "1,2"},
        {DateOf(2026, 3, 7), "", "07/03/2026"},
        {DateOf(2026, 3, 7), "d/m/yy", "7/3/26"},
        {DateOf(2026, 3, 7), "dddd, d 'de' mmmm 'de' yyyy", "sábado, 7 de março de 2026"},
        {DateOf(2024, 2, 29), "ddd dd/mmm", "qui 29/fev"},
        {DateOf(1899, 12, 30), "dd/mm/yyyy", "30/12/1899"},
        {StampOf(2026, 12, 12, 14, 5, 9, 123), "", "12/12/2026 14:05:09"},
        {StampOf(2026, 12, 12, 0, 0, 0), "", "12/12/2026"},
        {StampOf(2026, 12, 12, 14, 5, 9, 123), "hh:mm:ss.zzz", "14:05:09.123"},
        {StampOf(2026, 12, 12, 14, 5, 9), "h:nn am/pm", "2:05 pm"},
        {Value(true), "Sim;Não", "Sim"},
        {Value(false), "Sim;Não", "Não"},
        {Value("SÃO JOSÉ"), "", "SÃO JOSÉ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.value, c.format, br), c.expected) << "format \"" << c.format << "\"";
}

TEST(DisplayFormat, SettingsArePerCall) {
    // us is a copy, so its changed separators don't touch what Brazil() returns later. A "/" in a
    // format stands for the date separator, hence 02-01-2026.
    FormatSettings us = FormatSettings::Brazil();
    us.decimal_separator = '.';
    us.thousand_separator = ',';
    us.date_separator = '-';
    const Value amount(Decimal{123456789, 2});
    EXPECT_EQ(FormatValue(amount, "#,##0.00", us), "1,234,567.89");
    EXPECT_EQ(FormatValue(amount, "#,##0.00", FormatSettings::Brazil()), "1.234.567,89");
    EXPECT_EQ(FormatValue(DateOf(2026, 1, 2), "dd/mm/yyyy", us), "02-01-2026");
}

TEST(DisplayFormat, CivilDaysRoundTrip) {
    // Days on both sides of 0 are covered; 60 is 28/02/1900 and 61 is 01/03/1900, as 1900 has no
    // 29 February.
    for (int64_t days : {-700000LL, -1LL, 0LL, 1LL, 59LL, 60LL, 61LL, 36525LL, 46000LL, 2958465LL}) {
        CivilDate d = CivilFromDays(days);
        EXPECT_EQ(DaysFromCivil(d.year, d.month, d.day), days);
    }
    EXPECT_EQ(DaysFromCivil(1900, 1, 1), 2);
    EXPECT_EQ(DaysFromCivil(2000, 1, 1), 36526);
}
