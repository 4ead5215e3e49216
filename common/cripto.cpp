/*
 * Turns text into a masked, reversed binary form and its hex form, and into the chained 128 form,
 * and back. The string operations convert UTF-8 to 16-bit units, do the work on those and convert
 * the result back. The setters run the same operations to keep Text, CriptoBin and CriptoHex in
 * step under the current key, so the key has to be set before any of them.
 */
#include "common/cripto.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

namespace tolv {

std::u16string ParaUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    // Tests the bound before reading, so a sequence cut off at the end of the text is refused
    // without reading past it.
    auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // A byte that no branch below accepts keeps this value and length 1, so decoding resumes
        // at the very next byte. Stray continuation bytes, C0, C1 and everything from F5 up end
        // here.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
            cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
            // Only overlong forms are refused; D800 to DFFF pass, which is how a lone surrogate
            // written by ParaUtf8 comes back as the same unit.
            if (cp < 0x800) cp = 0xFFFD;  // overlong form
        } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string ParaUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    auto put = [&](char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // Only a high unit directly followed by a low one is joined. ParaUtf16 splits such a pair
        // into the same two units, so a binary form survives the trip however its surrogates fall.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            put(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00));
            ++i;
        } else {
            put(c);  // a lone surrogate keeps its three-byte form
        }
    }
    return out;
}

namespace {

constexpr std::u16string_view kDigitos = u"0123456789ABCDEF";

//! Position of a digit in "0123456789ABCDEF" counted from 1, 0 when absent.
int PosicaoDigito(char16_t c) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    const auto p = kDigitos.find(c);
    return p == std::u16string_view::npos ? 0 : static_cast<int>(p) + 1;
}

//! Removes characters up to the blank from both ends.
std::u16string_view Apara(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

//! The value of a pair of hex digits; throws like the platform's conversion.
int ValorPar(std::u16string_view par) {
    if (par.size() != 2 || PosicaoDigito(par[0]) == 0 || PosicaoDigito(par[1]) == 0)
        throw CriptoError("'$" + ParaUtf8(par) + "' is not a valid integer value");
    // "3F" has positions 4 and 16, giving 3 * 16 + 15 = 63.
    return (PosicaoDigito(par[0]) - 1) * 16 + PosicaoDigito(par[1]) - 1;
}

}  // namespace

TEvCriptografa::TEvCriptografa() : TEvCriptografa(std::string(kChavePadrao)) {}

// m_key16 is built from m_key because key has already been moved from; this relies on m_key being
// declared first.
TEvCriptografa::TEvCriptografa(std::string key) : m_key(std::move(key)), m_key16(ParaUtf16(m_key)) {}

void TEvCriptografa::SetKey(std::string key) {
    if (key == m_key) return;
    m_key = std::move(key);
    m_key16 = ParaUtf16(m_key);
    // These forms belong to the old key. If they stayed, SetText with the same text would return
    // early and leave them in place under the new key.
    m_text.clear();
    m_cripto_bin.clear();
    m_cripto_hex.clear();
}

void TEvCriptografa::SetText(std::string text) {
    if (text == m_text) return;
    m_text = std::move(text);
    m_cripto_bin = TextToCriptoBin(m_text);
    m_cripto_hex = TextToCriptoHex(m_text);
}

void TEvCriptografa::SetCriptoBin(std::string cripto_bin) {
    if (cripto_bin == m_cripto_bin) return;
    m_cripto_bin = std::move(cripto_bin);
    m_text = CriptoBinToText(m_cripto_bin);
    m_cripto_hex = TextToCriptoHex(m_text);
}

void TEvCriptografa::SetCriptoHex(std::string cripto_hex) {
    if (cripto_hex == m_cripto_hex) return;
    // The hex text is kept as given, so lower-case digits stay visible in CriptoHex, while the
    // other two properties come from what it deciphers to.
    m_cripto_hex = std::move(cripto_hex);
    m_text = CriptoHexToText(m_cripto_hex);
    m_cripto_bin = TextToCriptoBin(m_text);
}

// XOR with the same mask undoes itself, so this one pass serves both ciphering and deciphering.
// With the key "AB", position 1 takes "B" (0x42), its mask is 0x43, and "x" (0x78) becomes 0x3B.
// The high byte of each unit is left as it is.
std::u16string TEvCriptografa::Mascara(std::u16string_view text) const {
    // An empty key would make p % L a division by zero; an empty text never gets that far and
    // simply gives an empty result.
    if (!text.empty() && m_key16.empty()) throw CriptoError("Division by zero");
    std::u16string out(text);
    const size_t L = m_key16.size();
    for (size_t p = 1; p <= out.size(); ++p) {
        // Position p uses key character (p mod L) + 1, counted from 1.
        const unsigned key_byte = m_key16[p % L] & 0xFFu;
        const unsigned mask = (key_byte + p) & 0xFFu;
        out[p - 1] = static_cast<char16_t>(out[p - 1] ^ mask);
    }
    return out;
}

std::u16string TEvCriptografa::TextToCriptoBin16(std::u16string_view text) const {
    std::u16string reversed(text.rbegin(), text.rend());
    return Mascara(reversed);
}

std::u16string TEvCriptografa::CriptoBinToText16(std::u16string_view bin) const {
    // The mask was laid over the reversed text, so it has to come off before the order is turned
    // back; the other way round, each character would meet the mask of a different position.
    std::u16string out = Mascara(bin);
    std::reverse(out.begin(), out.end());
    return out;
}

std::u16string TEvCriptografa::TextToCriptoHex16(std::u16string_view text) const {
    const std::u16string bin = TextToCriptoBin16(text);
    std::u16string out;
    out.reserve(bin.size() * 2);
    for (char16_t c : bin) {
        // A unit's high byte is dropped here, so characters above U+00FF do not come back from the
        // hex form.
        out += kDigitos[(c >> 4) & 0x0F];
        out += kDigitos[c & 0x0F];
    }
    return out;
}

std::u16string TEvCriptografa::CriptoHexToText16(std::u16string_view hex) const {
    std::u16string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int a = PosicaoDigito(hex[i]);
        const int b = PosicaoDigito(hex[i + 1]);
        // An absent digit has position 0 and so counts as -1: "G1" gives -16 + 1 = -15, which the
        // mask turns into 0xF1.
        bytes += static_cast<char16_t>(((a - 1) * 16 + (b - 1)) & 0xFF);  // an absent digit still yields a byte
    }
    return CriptoBinToText16(bytes);
}

std::string TEvCriptografa::TextToCriptoBin(std::string_view SText) const {
    return ParaUtf8(TextToCriptoBin16(ParaUtf16(SText)));
}

std::string TEvCriptografa::CriptoBinToText(std::string_view SText) const {
    return ParaUtf8(CriptoBinToText16(ParaUtf16(SText)));
}

std::string TEvCriptografa::TextToCriptoHex(std::string_view SText) const {
    return ParaUtf8(TextToCriptoHex16(ParaUtf16(SText)));
}

std::string TEvCriptografa::CriptoHexToText(std::string_view SText) const {
    return ParaUtf8(CriptoHexToText16(ParaUtf16(SText)));
}

std::string TEvCriptografa::TextToCripto128(std::string_view SText) const {
    const std::u16string text = ParaUtf16(SText);
    if (Apara(text).empty() || Apara(m_key16).empty()) return {};
    std::random_device rd;
    unsigned s = std::uniform_int_distribution<unsigned>(0, 255)(rd);
    std::string out = fmt::format("{:02X}", s);
    const size_t L = m_key16.size();
    size_t k = 0;
    for (char16_t c : text) {
        k = k < L ? k + 1 : 1;
        // Each byte depends on the one before it, starting from the seed. With seed 10, key "AB"
        // and text "x" (120): (10 + 120) % 255 = 130, XOR 65 gives 195, and the output is "0AC3".
        // Unlike Mascara, the first character here meets the first key character.
        s = ((s + c) % 255) ^ m_key16[k - 1];
        out += fmt::format("{:02X}", s);
    }
    return out;
}

std::string TEvCriptografa::Cripto128ToText(std::string_view SText) const {
    const std::u16string text = ParaUtf16(SText);
    if (Apara(text).empty() || Apara(m_key16).empty()) return {};
    const size_t L = m_key16.size();
    auto par = [&](size_t pos) {  // pos counted from 1; a short tail gives a short pair
        return pos - 1 < text.size() ? std::u16string_view(text).substr(pos - 1, 2) : std::u16string_view();
    };
    int a = ValorPar(par(1));
    std::u16string out;
    size_t pos = 3;
    size_t k = 0;
    // One pair is read in any case, so an input of the seed alone meets an empty pair and ValorPar
    // throws. After that, a single leftover digit ends the loop unread: with 5 characters, pos
    // goes from 3 to 5, which is not below 5.
    do {
        const int c = ValorPar(par(pos));
        k = k < L ? k + 1 : 1;
        const int d = c ^ m_key16[k - 1];
        // Takes the previous byte off again, adding 255 where the sum had wrapped: after 200, the
        // character 100 gave 300 % 255 = 45, and 45 - 200 + 255 = 100. Equal values give 255, not
        // 0.
        out += static_cast<char16_t>(a < d ? d - a : d - a + 255);
        a = c;
        pos += 2;
    } while (pos < text.size());
    return ParaUtf8(out);
}

}  // namespace tolv
