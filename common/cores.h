#pragma once
// Colours kept as text by the family's screens (a profile's COR_GRID): a
// colour constant's name ("clMoneyGreen") or the colour's number, decimal or
// "$00BBGGRR" (blue in the high byte). Colours here are 0xRRGGBB.

#include <optional>
#include <string>
#include <string_view>

namespace tolv {

//! The colour a text names; nullopt for a blank, unknown or system colour.
std::optional<int> CorDoTexto(std::string_view texto);
//! The text stored for a colour: its constant's name, else "$00BBGGRR".
std::string TextoDaCor(int rgb);
//! "#rrggbb", as pages draw it.
std::string CorCss(int rgb);

//! The named colours, in the order a palette offers them.
struct CorNomeada {
    const char* nome;
    int rgb;
};
extern const CorNomeada kCoresNomeadas[20];

}  // namespace tolv
