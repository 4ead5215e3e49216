// Taxpayer numbers: check digits of CPF and CNPJ (numeric and alphanumeric),
// their punctuation, and the checkers that guard a box on exit.
#include <gtest/gtest.h>

#include "common/check_digits.h"
#include "common/ev_check_documento.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

namespace tolv {
namespace {

TEST(CheckDigits, ValidaCPF) {
    const std::pair<const char*, bool> cases[] = {
        {"11144477735", true},
        {"111.444.777-35", false},  // a point among the first nine characters
        {"11111111111", false},     // nine equal leading digits
        {"1114447773500", true},    // characters after the eleventh are ignored
        {"111444777", false},       // too short
        {"1114447773", false},
        {"11144477736", false},
        {"52998224725", true},
        {"00000000191", true},
        {"", false},
        {"abcdefghijk", false},
    };
    for (const auto& [cpf, ok] : cases) EXPECT_EQ(ValidaCPF(cpf), ok) << cpf;
}

TEST(CheckDigits, ValidaCNPJNumericAndAlphanumeric) {
    const std::pair<const char*, bool> cases[] = {
        {"11222333000181", true},
        {"00000000000000", true},       // no equal-digits test here
        {"11.222.333/0001-81", false},  // punctuation is not stripped
        {"11222333000182", false},
        {"1122233300018", false},
        {"1122233300018199", true},     // extra characters ignored
        {"12ABC34501DE35", true},       // alphanumeric
        {"12ABC34501DE36", false},
        {"12abc34501de35", false},      // letters are upper case
        {"12ABC34501DEAB", false},      // check digits are digits
        {"12AB-34501DE35", false},
    };
    for (const auto& [cnpj, ok] : cases) EXPECT_EQ(ValidaCNPJ(cnpj), ok) << cnpj;
    EXPECT_EQ(SoCaracteresCNPJ("12.abc.345/01DE-35"), "12ABC34501DE35");
    EXPECT_TRUE(ValidaCNPJ(SoCaracteresCNPJ("12.ABC.345/01DE-35")));
}

TEST(CheckDigits, FormataCPFCNPJ) {
    const std::pair<const char*, const char*> cases[] = {
        {"11144477735", "111.444.777-35"},
        {" 11222333000181 ", "11.222.333/0001-81"},
        {"123", "123"},
        {"  ", "  "},
        {"", ""},
        {"111.444.777-35", "111.444.777-35"},
        {" 12 ", " 12 "},  // any other count: as given, untrimmed
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35"},
        {"12ABC34501DEXY", "12ABC34501DEXY"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FormataCPFCNPJ(in), out) << in;
}

TEST(CheckDigits, CheckerIsValid) {
    TEvCheckCPF cpf;
    const std::pair<const char*, bool> cpfs[] = {
        {"111.444.777-35", true}, {"", true}, {"___.___.___-__", true}, {"11111111111", false},
        {"111.444.777-3", false}, {"111,444,777-35", false}, {"111.444.777-36", false},
    };
    for (const auto& [s, ok] : cpfs) EXPECT_EQ(cpf.IsValid(s), ok) << s;
    TEvCheckCNPJ cnpj;
    const std::pair<const char*, bool> cnpjs[] = {
        {"11.222.333/0001-81", true}, {"00000000000000", false}, {"12.ABC.345/01DE-35", true},
        {"12.ABC.345/01DE-34", false}, {"__.___.___/____-__", true}, {"11.222.333/0001-8A", false},
    };
    for (const auto& [s, ok] : cnpjs) EXPECT_EQ(cnpj.IsValid(s), ok) << s;

    // The component form gives the function form's digits for every base.
    for (int i = 0; i < 2000; ++i) {
        const std::string base = std::to_string(100000000 + i * 7919);
        const auto d = CalculaDigitos(base, false);
        const std::string num = base + char('0' + d.dv1) + char('0' + d.dv2);
        EXPECT_EQ(ValidaCPF(num), cpf.IsValid(num)) << num;
    }
}

TEST(CheckDigits, CheckerValidFollowsTheNumber) {
    TEvCheckCPF c;
    c.SetCPF("1");
    c.SetValid(true);
    EXPECT_FALSE(c.Valid());
    c.SetCPF("111.444.777-35");
    EXPECT_TRUE(c.Valid());
}

using namespace fw::web;

class TfrmDoc : public Form {
public:
    explicit TfrmDoc(Session& s) : Form(s) {
        edCPF = Add<Edit>();
        edCPF->SetEditMask(std::string(kMascaraCPF));
        edOutro = Add<Edit>();
    }
    void edCPFExit(TextControl&) { ++saidas; }
    Edit* edCPF;
    Edit* edOutro;
    int saidas = 0;
};

TEST(CheckDigits, CheckerGuardsTheBoxOnExit) {
    TestSession s;
    auto& f = s.Open<TfrmDoc>();
    int erros = 0;
    {
        TEvCheckCPF check;
        check.OnExit.Connect(&f, &TfrmDoc::edCPFExit);
        check.OnError.Connect([&](TextControl&) { ++erros; });
        check.SetAssociate(f.edCPF);
        s.Type(f.edCPF, "111.444.777-36");
        EXPECT_EQ(s.Fire(f.edCPF, "exit"), 200);
        EXPECT_EQ(erros, 1);
        EXPECT_EQ(f.saidas, 0);  // the exit handling waits for a valid number
        EXPECT_NE(s.Sent().ToJson().dump().find("selecionaTexto"), std::string::npos);
        s.Type(f.edCPF, "111.444.777-35");
        s.Fire(f.edCPF, "exit");
        EXPECT_EQ(f.saidas, 1);
        s.Type(f.edCPF, "");
        s.Fire(f.edCPF, "exit");  // empty is valid
        EXPECT_EQ(f.saidas, 2);
        EXPECT_EQ(erros, 1);
        EXPECT_EQ(check.Associate(), f.edCPF);

        // Moved to another edit, the first is no longer checked.
        check.SetAssociate(f.edOutro);
        s.Type(f.edCPF, "1");
        s.Fire(f.edCPF, "exit");
        EXPECT_EQ(erros, 1);
        s.Type(f.edOutro, "1");
        s.Fire(f.edOutro, "exit");
        EXPECT_EQ(erros, 2);
    }
    // The checker gone, nothing runs on exit.
    s.Type(f.edOutro, "2");
    s.Fire(f.edOutro, "exit");
    EXPECT_EQ(erros, 2);

    // An edit destroyed under the checker clears its association.
    TEvCheckCNPJ cnpj;
    cnpj.SetAssociate(f.edCPF);
    s.Run([&] { f.Destroy(f.edCPF); });
    EXPECT_EQ(cnpj.Associate(), nullptr);
}

}  // namespace
}  // namespace tolv
