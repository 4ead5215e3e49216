#pragma once
// The process's format settings: how every session writes numbers, dates
// and times. Brazilian Portuguese over the host locale's day names and list
// separator; built once, at server start, and only read afterwards.

#include <array>
#include <string>

namespace tolv {

struct TFormatSettings {
    char ThousandSeparator = '.';
    char DecimalSeparator = ',';
    int CurrencyDecimals = 2;
    std::string CurrencyString = "R$ ";
    char DateSeparator = '/';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dd/mm/yyyy";
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortTimeFormat = "hh:mm";
    std::string LongTimeFormat = "hh:mm:ss";
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;  //!< Sunday first; the host's
    std::array<std::string, 7> LongDayNames;
    char ListSeparator = ',';                  //!< the host's
};

//! The Brazilian settings over the host locale's.
TFormatSettings FormatoBrasileiro();
//! The process's settings (FormatoBrasileiro, built on first use).
const TFormatSettings& FormatoGlobal();

//! A number with `decimais` decimals and thousands grouping ("1.234,50").
std::string FormataNumero(double valor, int decimais, const TFormatSettings& fs = FormatoGlobal());
//! A date in the short date format ("05/03/2024").
std::string FormataData(int ano, int mes, int dia, const TFormatSettings& fs = FormatoGlobal());

}  // namespace tolv
