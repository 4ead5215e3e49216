#include <gtest/gtest.h>

#include <set>

#include "common/cripto.h"

namespace tolv {
namespace {

// Vectors worked out apart from this code (a second implementation of the
// same rules). "ação€" keeps the euro sign's high byte in the binary form
// and loses it in the hex form.
struct Vetor {
    std::string key;
    std::string text;
    std::u16string bin;
    std::string hex;
};

const Vetor kVetores[] = {
    {"#$%&", "", u"", ""},
    {"#$%&", "1", u"\x14", "14"},
    {"#$%&", "AB", u"gf", "6766"},
    {"#$%&", "Tolvarinda", u"DCGN[J[GB{", "4443474E5B4A5B47427B"},
    {"#$%&", "João da Conceição", u"J\u00C4\u00CENLHCDn\x0FPK\x11\\\u00D6\\\x7F", "4AC4CE4E4C4843446E0F504B115CD65C7F"},
    {"TOLVDEMO", "[{\"CODIGO\":\"2\"}]", u"\r3{zhit\x13\x1F\x1F%\x1F\x11y%?", "0D337B7A686974131F1F251F1179253F"},
    {"saude", "senha123", u"QEV\x08\x10\x09\x19\x1F", "514556081009191F"},
    {"saude", "a\u00E7\u00E3o\u20AC", u"\u20CE\x18\x84\x8E\x19", "CE18848E19"},
};

TEST(Cripto, VectorsOfTheBinaryAndHexForms) {
    for (const auto& v : kVetores) {
        SCOPED_TRACE(v.key + " / " + v.text);
        TEvCriptografa c(v.key);
        EXPECT_EQ(c.TextToCriptoBin16(ParaUtf16(v.text)), v.bin);
        EXPECT_EQ(c.TextToCriptoBin(v.text), ParaUtf8(v.bin));
        EXPECT_EQ(c.TextToCriptoHex(v.text), v.hex);
        EXPECT_EQ(c.CriptoBinToText(ParaUtf8(v.bin)), v.text);
        if (v.text.find("\u20AC") == std::string::npos) {
            EXPECT_EQ(c.CriptoHexToText(v.hex), v.text);
        }
    }
}

TEST(Cripto, RoundTrips) {
    std::string longo;  // positions past 255 wrap the mask
    for (int i = 0; i < 700; ++i) longo += static_cast<char>('A' + i % 26);
    const std::string textos[] = {
        "", "x", "admin", "Ação, coração e pão — “aspas” ½ €", "日本語のテキスト", "emoji 😀 e 𝄞 fora do plano básico",
        std::string("nul\0e controle\x01\x1F", 17), longo,
    };
    for (const std::string key : {"#$%&", "K", "TOLVDEMO", "chave com ç e ü", "€uro"}) {
        TEvCriptografa c(key);
        for (const auto& t : textos) {
            SCOPED_TRACE(key + " / " + t);
            const std::string bin = c.TextToCriptoBin(t);
            EXPECT_EQ(ParaUtf16(bin).size(), ParaUtf16(t).size());
            EXPECT_EQ(c.CriptoBinToText(bin), t);
            const std::string hex = c.TextToCriptoHex(t);
            EXPECT_EQ(hex.size(), 2 * ParaUtf16(t).size());
            const bool latin1 = [&] {
                for (char16_t u : ParaUtf16(t))
                    if (u > 255) return false;
                return true;
            }();
            if (latin1) {
                EXPECT_EQ(c.CriptoHexToText(hex), t);
                EXPECT_EQ(c.CriptoHexToText(c.TextToCriptoHex(t)), t);
            }
        }
    }
}

TEST(Cripto, HexInputIsReadLeniently) {
    TEvCriptografa c("#$%&");
    EXPECT_EQ(c.CriptoHexToText("6766"), "AB");
    EXPECT_EQ(c.CriptoHexToText("6766"), c.CriptoHexToText("6766F"));  // odd last digit ignored
    EXPECT_EQ(c.CriptoHexToText("abcd"), c.CriptoHexToText("ABCD"));  // digits in either case
    // Characters outside the digits still yield some byte and never throw.
    for (const char* junk : {"ZZ", "G1", "--", "é9", "\xFF\xFE", "0x12"}) {
        EXPECT_NO_THROW(c.CriptoHexToText(junk)) << junk;
    }
    // "ZZ": (-1 x 16 - 1) mod 256 = 239, deciphered at position 1 (mask 0x25) to 0xCA.
    EXPECT_EQ(c.CriptoHexToText("ZZ"), "\u00CA");
    EXPECT_EQ(c.CriptoHexToText("0Z"), "\u00DA");
}

TEST(Cripto, EmptyKey) {
    TEvCriptografa c("");
    for (const auto& t : {"", "   "}) {
        EXPECT_EQ(c.TextToCripto128(t), "");
        EXPECT_EQ(c.Cripto128ToText(t), "");
    }
    EXPECT_EQ(c.TextToCriptoBin(""), "");
    EXPECT_EQ(c.CriptoHexToText(""), "");
    EXPECT_THROW(c.TextToCriptoBin("a"), CriptoError);
    EXPECT_THROW(c.CriptoBinToText("a"), CriptoError);
    EXPECT_THROW(c.TextToCriptoHex("a"), CriptoError);
    EXPECT_THROW(c.CriptoHexToText("6766"), CriptoError);
    EXPECT_EQ(c.TextToCripto128("abc"), "");
    EXPECT_EQ(c.Cripto128ToText("00AA"), "");
}

TEST(Cripto, PropertiesFillEachOther) {
    TEvCriptografa c;
    EXPECT_EQ(c.Key(), TEvCriptografa::kChavePadrao);
    c.SetText("AB");
    EXPECT_EQ(c.CriptoBin(), "gf");
    EXPECT_EQ(c.CriptoHex(), "6766");
    c.SetKey("#$%&");  // the same key keeps everything
    EXPECT_EQ(c.Text(), "AB");
    EXPECT_EQ(c.CriptoHex(), "6766");
    c.SetKey("saude");  // another key clears all three
    EXPECT_EQ(c.Text(), "");
    EXPECT_EQ(c.CriptoBin(), "");
    EXPECT_EQ(c.CriptoHex(), "");
    c.SetCriptoBin("QEV\x08\x10\x09\x19\x1F");
    EXPECT_EQ(c.Text(), "senha123");
    EXPECT_EQ(c.CriptoHex(), "514556081009191F");
    c.SetCriptoHex("514556081009191f");  // lower-case digits read the same
    EXPECT_EQ(c.Text(), "senha123");
    EXPECT_EQ(c.CriptoBin(), "QEV\x08\x10\x09\x19\x1F");
    EXPECT_EQ(c.CriptoHex(), "514556081009191f");  // kept as given
}

TEST(Cripto, Form128) {
    TEvCriptografa c("saude");
    std::string texto;
    for (int code = 1; code <= 255; ++code) texto += ParaUtf8(std::u16string(1, static_cast<char16_t>(code)));
    std::set<std::string> vistos;
    for (int i = 0; i < 40; ++i) {
        const std::string cifra = c.TextToCripto128(texto);
        ASSERT_EQ(cifra.size(), 2 + 2 * 255u);
        EXPECT_EQ(cifra.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(c.Cripto128ToText(cifra), texto);  // codes 1..255 come back unchanged
        vistos.insert(cifra);
    }
    EXPECT_GT(vistos.size(), 1u);  // a random first byte
    // Code 0 comes back as 255 unless the byte before it was 255: seed 10
    // gives (0x10 mod 255) xor 0x73 = 0x63; seed FF gives 0 xor 0x73.
    EXPECT_EQ(c.Cripto128ToText("1063"), "\u00FF");
    EXPECT_EQ(c.Cripto128ToText("FF73"), std::string(1, '\0'));
    // A hand-made vector: seed 00, key "saude" ('s' = 0x73), text "A" (0x41):
    // ((0 + 0x41) mod 255) xor 0x73 = 0x32.
    EXPECT_EQ(c.Cripto128ToText("0032"), "A");
    EXPECT_EQ(c.Cripto128ToText("0032F"), "A");  // a short tail is not read
    EXPECT_THROW(c.Cripto128ToText("00"), CriptoError);
    EXPECT_THROW(c.Cripto128ToText("00ZZ"), CriptoError);
    EXPECT_THROW(c.Cripto128ToText("G032"), CriptoError);
}

TEST(Cripto, Utf8Conversions) {
    EXPECT_EQ(ParaUtf16("a\u00E7\u20AC\U0001F600"), (std::u16string{u'a', 0x00E7, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(ParaUtf8(std::u16string{0xDE00, 0xD83D}), "\xED\xB8\x80\xED\xA0\xBD");  // reversed pair kept
    EXPECT_EQ(ParaUtf16("\xED\xB8\x80\xED\xA0\xBD"), (std::u16string{0xDE00, 0xD83D}));
    EXPECT_EQ(ParaUtf16("a\xFF" "b"), (std::u16string{u'a', 0xFFFD, u'b'}));
    EXPECT_EQ(ParaUtf16("\xC0\x80"), (std::u16string{0xFFFD, 0xFFFD}));  // overlong
}

}  // namespace
}  // namespace tolv
