/*
 * Changes letter case byte by byte in a copy of the text, whose length never changes; characters
 * outside ASCII and the C3 block pass through as they are.
 */
#include "framework/web/components/text_case.h"

namespace fw::web {

namespace {
std::string Convert(std::string_view text, bool upper) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z') out[i] = char(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') out[i] = char(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE and U+00E0..U+00FE differ by 0x20, except the signs × and ÷.
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // "é" is C3 A9 and becomes C3 89, "É". The range stops before BF, as the capital of
            // "ÿ" lies outside this block.
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = char(d - 0x20);
            if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);
            // Steps over the second byte, already dealt with. A lone C3 at the end never gets
            // here.
            ++i;
        }
    }
    return out;
}
}  // namespace

std::string Utf8Upper(std::string_view text) { return Convert(text, true); }
std::string Utf8Lower(std::string_view text) { return Convert(text, false); }

std::string ApplyCharCase(std::string text, CharCase c) {
    switch (c) {
        case CharCase::Upper: return Utf8Upper(text);
        case CharCase::Lower: return Utf8Lower(text);
        case CharCase::Normal: break;
    }
    return text;
}

}  // namespace fw::web
