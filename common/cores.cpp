/*
 * Converts colours between their stored text and 0xRRGGBB integers, and integers into CSS. Reading
 * tries the constants' names first and a number second; writing looks in the same table, so a
 * colour that has a name there is stored by name. Numbers in text carry red in the low byte, so
 * both directions pass through one byte swap.
 */
#include "common/cores.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/text_helpers.h"

namespace tolv {

const CorNomeada kCoresNomeadas[20] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x800000}, {"clGreen", 0x008000},      {"clOlive", 0x808000},
    {"clNavy", 0x000080},   {"clPurple", 0x800080}, {"clTeal", 0x008080},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},    {"clLime", 0x00FF00},       {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},      {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xA6CAF0}, {"clCream", 0xFFFBF0}, {"clMedGray", 0xA4A0A0},
};

namespace {

bool MesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

//! 0x00BBGGRR <-> 0xRRGGBB (the same swap both ways).
int Troca(int cor) { return ((cor & 0xFF) << 16) | (cor & 0xFF00) | ((cor >> 16) & 0xFF); }

}  // namespace

std::optional<int> CorDoTexto(std::string_view texto) {
    const std::string t = Trim(std::string(texto));
    if (t.empty()) return std::nullopt;
    for (const CorNomeada& c : kCoresNomeadas)
        if (MesmoNome(t, c.nome)) return c.rgb;
    // These two names are read but never written: 0xC0C0C0 goes back out as "clSilver", the
    // table's own entry.
    if (MesmoNome(t, "clLtGray")) return 0xC0C0C0;
    if (MesmoNome(t, "clDkGray")) return 0x808080;
    const bool hexa = t[0] == '$';
    const char* ini = t.data() + (hexa ? 1 : 0);
    const char* fim = t.data() + t.size();
    long long n = 0;
    const auto [p, ec] = std::from_chars(ini, fim, n, hexa ? 16 : 10);
    // The number must fill the rest of the text: "12x" stops short of the end, and a lone "$"
    // leaves no digits.
    if (ec != std::errc() || p != fim || ini == fim) return std::nullopt;
    if (n < 0 || n > 0xFFFFFF) return std::nullopt;  // system colours and the like
    // "255" and "$000000FF" both arrive as 0x0000FF and leave as 0xFF0000, red.
    return Troca(int(n));
}

std::string TextoDaCor(int rgb) {
    rgb &= 0xFFFFFF;
    for (const CorNomeada& c : kCoresNomeadas)
        if (c.rgb == rgb) return c.nome;
    // An unnamed 0x123456 becomes "$00563412", which CorDoTexto turns back into 0x123456.
    return fmt::format("${:08X}", Troca(rgb));
}

std::string CorCss(int rgb) { return fmt::format("#{:06x}", rgb & 0xFFFFFF); }

}  // namespace tolv
