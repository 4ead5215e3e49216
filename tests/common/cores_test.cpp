/*
 * Checks that colour texts, by name or by number, become RGB values and back, and that RGB becomes
 * a CSS colour.
 */
#include "common/cores.h"

#include <gtest/gtest.h>

namespace tolv {
namespace {

TEST(CoresTest, ColoursAreReadFromNamesAndNumbersAndWrittenBack) {
    const struct {
        const char* texto;
        std::optional<int> rgb;
    } casos[] = {
        {"clMoneyGreen", 0xC0DCC0}, {"CLRED", 0xFF0000},   {" clSkyBlue ", 0xA6CAF0}, {"clLtGray", 0xC0C0C0},
        {"$000080FF", 0xFF8000},    {"33023", 0xFF8000},   {"", std::nullopt},       {"clBtnFace", std::nullopt},
        {"-16777201", std::nullopt}, {"$1000000", std::nullopt}, {"12ab", std::nullopt}, {"$", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(CorDoTexto(c.texto), c.rgb) << c.texto;
    EXPECT_EQ(TextoDaCor(0xC0DCC0), "clMoneyGreen");
    // The numbered form holds blue, green, red from high byte to low: $000080FF has red FF, green
    // 80, blue 00, hence 0xFF8000.
    EXPECT_EQ(TextoDaCor(0xFF8000), "$000080FF");
    EXPECT_EQ(CorDoTexto(TextoDaCor(0x123456)), 0x123456);
    EXPECT_EQ(CorCss(0xA6CAF0), "#a6caf0");
}

}  // namespace
}  // namespace tolv
