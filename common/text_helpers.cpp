/*
 * Cleans and converts text that users type or a postcode service returns. Input that cannot be
 * converted yields a neutral result such as 0, an empty text or a zero interval, so callers that
 * must tell bad input from a real zero have to check it themselves. Most functions start from
 * Trim, and those that count or replace characters advance by Utf8Length, so accented letters are
 * not split.
 */
#include "common/text_helpers.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tolv {

using fw::data::Value;

namespace {

// The parameter is unsigned on purpose: as signed chars, the bytes of accented UTF-8 letters could
// be negative and would be trimmed as blanks.
bool IsBlank(unsigned char c) { return c <= ' '; }

//! Decodes the UTF-8 sequence at `pos`; returns its length (1 for a broken byte).
size_t Utf8Length(std::string_view s, size_t pos) {
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    size_t n = 1;
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    // A sequence cut short by the end of the text counts as one byte, so callers always advance
    // and never step past the end.
    if (pos + n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 1;
    return n;
}

// The two tables run in parallel: character n of the first maps to byte n of the second, so a new
// letter must go into both at the same position. "é" is character 12, and byte 12 is "e".
constexpr std::string_view kAccented = "áâãàäåÁÂÃÀÄÅéêèëÉÊÈËíîìïÍÎÌÏóôõòöÓÔÕÒÖúûùüÚÛÙÜñÑýÿÝÇç";
constexpr std::string_view kPlain = "aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUnNyyYCc";

char PlainOf(std::string_view ch) {
    size_t index = 0;
    for (size_t pos = 0; pos < kAccented.size(); ++index) {
        const size_t n = Utf8Length(kAccented, pos);
        if (kAccented.substr(pos, n) == ch) return kPlain[index];
        pos += n;
    }
    return 0;
}

}  // namespace

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

int TextoParaInteiro(std::string_view texto) {
    const std::string t = Trim(texto);
    std::string_view s = t;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return 0;
    int64_t v = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return 0;
        v = v * base + digit;
        // Stopping here keeps long digit strings from overflowing the 64-bit total. The extra 1
        // lets 2147483648 through, because with a minus sign it is the valid minimum; the range
        // test after the sign is applied refuses it when positive.
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return 0;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int>(v);
}

std::string BoolParaTexto(bool valor) { return valor ? "TRUE" : "FALSE"; }

// A value that is kept is returned as it came, with its surrounding blanks.
Value VazioParaNulo(const Value& valor) {
    if (valor.IsNull()) return Value();
    if (Trim(valor.AsString()).empty()) return Value();
    return valor;
}

bool DataVazia(std::string_view data) {
    static constexpr std::array<std::string_view, 11> kEmpty = {
        "/  /", "//", "30.12.1899", "12.30.1899", "30/12/1899", "12/30/1899",
        "30121899", "12301899", "00/00/0000", "00.00.0000", "00000000"};
    // Trimming comes first, so a blank mask such as "  /  /    " shrinks to the listed "/  /".
    const std::string t = Trim(data);
    if (t.empty()) return true;
    for (auto e : kEmpty)
        if (t == e) return true;
    return false;
}

std::string CalculaIdade(std::string_view inicio, std::string_view fim) {
    const std::string a = Trim(inicio), b = Trim(fim);
    fw::data::Date d1, d2;
    if (a.empty() || b.empty() || !fw::data::TryParseDate(a, d1) || !fw::data::TryParseDate(b, d2)) return "0A 0M 0D";
    constexpr int64_t kMsPerDay = 86'400'000;
    const int64_t ms = std::abs(int64_t{d2.days} - int64_t{d1.days}) * kMsPerDay;
    const int64_t y = ms / std::llround(365.25 * kMsPerDay);
    int64_t m = ms / std::llround(30.4375 * kMsPerDay);
    const int64_t t = ms / kMsPerDay;
    // Twelve average months of 30.4375 days make exactly one average year of 365.25, so this
    // leaves 0 to 11. For 400 days: 1 year, 13 - 12 = 1 month, and 400 - 365.26 - 30.4375 = 4.3
    // days, giving "1A 1M 4D". The order of the two dates does not matter.
    m -= 12 * y;
    // Ties to even, and 365.26 rather than 365.25, as the figures were always computed.
    const int64_t d = static_cast<int64_t>(std::nearbyint(double(t) - double(y) * 365.26 - double(m) * 30.4375));
    return std::to_string(y) + "A " + std::to_string(m) + "M " + std::to_string(d) + "D";
}

std::string SoNumeros(std::string_view texto) {
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string CompletaZeros(std::string_view texto, int tamanho) {
    if (tamanho <= 0) return {};
    // Counted in characters, so an accented letter is one.
    std::string head;
    int count = 0;
    for (size_t pos = 0; pos < texto.size() && count < tamanho; ++count) {
        const size_t n = Utf8Length(texto, pos);
        head.append(texto.substr(pos, n));
        pos += n;
    }
    // Longer texts were already cut on the right, so no zeros are added: "123" at 5 gives "00123",
    // "123456" at 4 gives "1234".
    return std::string(static_cast<size_t>(tamanho - count), '0') + head;
}

std::string UltimoTrechoURL(std::string_view texto) {
    const size_t slash = texto.rfind('/');
    return std::string(slash == std::string_view::npos ? texto : texto.substr(slash + 1));
}

std::string RemoveAcentos(std::string_view texto) {
    const std::string t = Trim(texto);
    std::string out;
    out.reserve(t.size());
    for (size_t pos = 0; pos < t.size();) {
        const size_t n = Utf8Length(t, pos);
        const std::string_view ch = std::string_view(t).substr(pos, n);
        // Single bytes skip the table search; longer characters missing from the table are copied
        // unchanged.
        const char plain = n > 1 ? PlainOf(ch) : 0;
        if (plain) out += plain;
        else out.append(ch);
        pos += n;
    }
    return out;
}

std::string QuebraLinhaParaEspaco(std::string_view texto) {
    std::string out;
    for (char c : texto) {
        // Trimming the text gathered so far makes "\r\n" leave one blank, since the "\n" removes
        // the blank the "\r" added. It also drops blanks at the start of the text, while those
        // after a break stay.
        if (c == '\r' || c == '\n') out = Trim(out) + " ";
        else out += c;
    }
    return out;
}

std::string RetornaCampoCEP(int item, std::string_view resposta) {
    if (resposta == "erro:true") return {};
    // Accents go first because toupper works byte by byte and cannot be relied on for multi-byte
    // letters; the labels below match only upper case.
    std::string reply = RemoveAcentos(resposta);
    for (auto& c : reply) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 4> kLabels = {"CEP:", "|LOGRADOURO:", "|BAIRRO:", "|IBGE:"};
    if (item < 1 || item > 4) return {};
    const std::string_view label = kLabels[static_cast<size_t>(item - 1)];
    const size_t at = reply.find(label);
    if (at == std::string::npos) return {};
    const size_t start = at + label.size();
    // An item counts only when a bar closes it, the last one included: "|bairro:Estação|" gives
    // "ESTACAO" for item 3, but without the final bar the result is empty.
    const size_t bar = reply.find('|', start);
    if (bar == std::string::npos) return {};
    return reply.substr(start, bar - start);
}

}  // namespace tolv
