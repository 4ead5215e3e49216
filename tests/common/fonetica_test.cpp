// Phonetic keys of names: stored keys must come out the same, odd rules included.
#include <gtest/gtest.h>

#include "common/fonetica.h"

namespace tolv {
namespace {

TEST(Fonetica, KeysOfNames) {
    struct Case {
        const char* nome;
        bool sem_final;
        const char* chave;
    };
    const Case cases[] = {
        {"José da Silva", false, "JOZESILVA"},
        {"MARIA DAS DORES", false, "MARIADORES"},
        {"MARIA DAS DORES", true, "MARIADORE"},
        {"João de Souza e Silva", false, "JOAOSOUZASILVA"},
        {"Luiz Carlos", false, "LUISKARLOS"},
        {"Luiz Carlos", true, "LUISKARLO"},
        {"Thiago Wellington", false, "TIAGOVELINGTON"},
        {"Philippe", false, "FILIPE"},
        {"Sheila dos Santos", false, "XEILASANTOS"},
        {"Cecília Gonçalves", false, "SESILIAGONKALVES"},
        {"Queiroz", false, "KUEIROS"},
        {"Ygor", false, "IGOR"},
        {"Anna", false, "ANA"},
        {"Ana Maria D", false, "ANAMARIA"},
        {"Beatriz%", false, "BEATRIS%"},
        {"Kaaaren", false, "KAAREN"},
        {"Kaaaaren", false, "KAAREN"},  // four keep two
        {"123-45/.", false, ""},
        {"", false, ""},
        {"ÿvone æther", false, "IVONETER"},  // ÿ to Ÿ to I; Æ becomes a blank
        {"GEORGE GIL", false, "JEORJEGIL"},
        {"ANA DA DA SILVA", false, "ANASILVA"},
        {"PEDRO DO", false, "PEDRO"},
        {std::string_view("ANA\0XYZ", 7).data(), false, "ANA"},
    };
    for (const auto& c : cases) EXPECT_EQ(GeraFonetica(c.nome, c.sem_final), c.chave) << c.nome;
    EXPECT_EQ(GeraFonetica(std::string_view("ANA\0XYZ", 7), false), "ANA");  // up to a NUL
    EXPECT_EQ(GeraFonetica("\xff\xfe", false), "I");  // bytes that are not UTF-8 read as Latin-1: ÿ and þ
}

}  // namespace
}  // namespace tolv
