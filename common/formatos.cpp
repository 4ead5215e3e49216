/*
 * Builds the Brazilian format settings and writes numbers and dates with them. FormatoGlobal
 * builds the settings once, on its first call, and hands out that same object from then on. It is
 * also the default argument of both formatting functions, so a later change of the host's locale
 * does not reach them.
 */
#include "common/formatos.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

namespace tolv {

TFormatSettings FormatoBrasileiro() {
    TFormatSettings fs;
    fs.ShortMonthNames = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    fs.LongMonthNames = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                         "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    // Day names and the list separator stay the host's.
    locale_t host = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // newlocale fails when the environment names a locale that is not installed; "C" then gives
    // nl_langinfo_l a valid handle.
    if (host == static_cast<locale_t>(0)) host = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[size_t(i)] = nl_langinfo_l(ABDAY_1 + i, host);
        fs.LongDayNames[size_t(i)] = nl_langinfo_l(DAY_1 + i, host);
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, host);
    fs.ListSeparator = radix && radix[0] == ',' ? ';' : ',';
    freelocale(host);
    return fs;
}

const TFormatSettings& FormatoGlobal() {
    static const TFormatSettings fs = FormatoBrasileiro();
    return fs;
}

std::string FormataNumero(double valor, int decimais, const TFormatSettings& fs) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimais < 0 ? 0 : decimais, std::fabs(valor));
    std::string texto = buf;
    const size_t ponto = texto.find('.');
    std::string inteiro = texto.substr(0, ponto);
    std::string out;
    for (size_t i = 0; i < inteiro.size(); ++i) {
        // A separator goes before a digit when a multiple of three digits is left: "1234567"
        // becomes "1.234.567". A NUL separator turns grouping off.
        if (i > 0 && (inteiro.size() - i) % 3 == 0 && fs.ThousandSeparator) out += fs.ThousandSeparator;
        out += inteiro[i];
    }
    if (ponto != std::string::npos) out += fs.DecimalSeparator + texto.substr(ponto + 1);
    // The sign is decided on the rounded text, so -0.001 with two decimals gives "0,00" and not
    // "-0,00".
    const bool zero = out.find_first_of("123456789") == std::string::npos;
    return (valor < 0 && !zero ? "-" : "") + out;
}

std::string FormataData(int ano, int mes, int dia, const TFormatSettings& fs) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", dia, fs.DateSeparator, mes, fs.DateSeparator, ano);
    return buf;
}

}  // namespace tolv
