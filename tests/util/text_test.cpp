/*
 * Pins two string helpers: one raises ASCII letters and leaves accented text and digits as they
 * are, the other strips white space from both ends.
 */
#include <gtest/gtest.h>

#include "framework/util/text.h"

namespace fw::util {
namespace {

TEST(Text, UpperTouchesOnlyAsciiLetters) {
    EXPECT_EQ(AsciiUpper("cd_unidade çã é 9z"), "CD_UNIDADE çã é 9Z");
    EXPECT_EQ(AsciiUpper(""), "");
}

TEST(Text, TrimTakesWhiteSpaceOnly) {
    EXPECT_EQ(TrimBlanks(" \t\r\n ação \v\f"), "ação");
    EXPECT_EQ(TrimBlanks("\x01x\x02"), "\x01x\x02");  // control bytes are data (cipher texts)
    EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace fw::util
