#pragma once
// Display formats of printed values, in the format-string syntax the module's
// layouts use ("#,##0.00", "dd/mm/yyyy hh:nn:ss", "Sim;Não"). Separators and
// names come from a FormatSettings handed to each render: no process-wide
// setting is read or changed.

#include <array>
#include <string>
#include <string_view>

#include "framework/data/value.h"

namespace fw::report {

struct FormatSettings {
    char thousand_separator = '.';
    char decimal_separator = ',';
    char date_separator = '/';
    char time_separator = ':';
    std::string short_date_format = "dd/mm/yyyy";
    std::string long_date_format = "dddd, d 'de' mmmm 'de' yyyy";
    std::string short_time_format = "hh:nn";
    std::string long_time_format = "hh:nn:ss";
    std::string currency_string = "R$";
    int currency_decimals = 2;
    std::string time_am = "";
    std::string time_pm = "";
    std::array<std::string, 12> short_month_names;
    std::array<std::string, 12> long_month_names;
    std::array<std::string, 7> short_day_names;   //!< Sunday first
    std::array<std::string, 7> long_day_names;
    std::string true_text = "Verdadeiro";
    std::string false_text = "Falso";

    //! Brazilian Portuguese, as the server installs at start.
    static FormatSettings Brazil();
};

struct CivilDate {
    int year = 1899, month = 12, day = 30;
};
//! Days since 30/12/1899 to a calendar date and back (proleptic Gregorian).
CivilDate CivilFromDays(int64_t days);
int64_t DaysFromCivil(int year, int month, int day);

//! Formats a number given as its decimal digits: `digits` holds the absolute
//! value as text with '.' as decimal point ("1234.5").
std::string FormatNumber(std::string_view format, bool negative, std::string_view digits, const FormatSettings& fs);
//! Date/time format; `days` since 30/12/1899, `ticks` ten-thousandths of a second of the day.
std::string FormatDateTime(std::string_view format, int64_t days, int64_t ticks, const FormatSettings& fs);

//! A value as printed with a display format; an empty format gives the
//! type's plain form (decimals with their scale, dates short, timestamps
//! with the long time when it is not midnight). Null prints as "".
std::string FormatValue(const fw::data::Value& value, std::string_view format, const FormatSettings& fs);

}  // namespace fw::report
