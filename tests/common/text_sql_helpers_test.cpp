/*
 * Exercises the functions that turn values into SQL text, convert and clean strings, cut fields
 * out of a postal-code reply and read the names of the host. They are called directly, without a
 * session or a database, and the tests share no state, so they can run in any order. Most rules
 * are kept as rows of input and expected text. Bad input is handled differently by each helper:
 * date literals throw, integer conversion gives 0, and an unknown SQL type gives an empty string.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/host_info.h"
#include "common/sql_helpers.h"
#include "common/text_helpers.h"

namespace tolv {
namespace {

using fw::data::Date;
using fw::data::Decimal;
using fw::data::Time;
using fw::data::Timestamp;
using fw::data::Value;

TEST(SqlHelpers, DateLiterals) {
    // The literal puts the month first, while DataTextoSQL reads its text day first; 31/05/2024
    // thus becomes 05/31/2024. A timestamp loses its time of day here.
    EXPECT_EQ(DataSQL(Date::FromYmd(2024, 5, 31)), "'05/31/2024'");
    EXPECT_EQ(DataSQL(Timestamp{Date::FromYmd(2024, 1, 2), Time::FromHms(13, 4, 5)}), "'01/02/2024'");
    EXPECT_EQ(DataTextoSQL(" 31/05/2024 "), "'05/31/2024'");
    EXPECT_THROW(DataTextoSQL("31/02/2024"), fw::data::ConversionError);
    EXPECT_THROW(DataTextoSQL(""), fw::data::ConversionError);
}

TEST(SqlHelpers, AdicionaFiltroBuildsWhereThenAnd) {
    std::string f = AdicionaFiltro("", "A = 1");
    EXPECT_EQ(f, " WHERE A = 1");
    EXPECT_EQ(AdicionaFiltro(f, "B = 2"), " WHERE A = 1 AND B = 2");
    // A filter without an upper-case WHERE is not extended but replaced: the text passed in is
    // absent from the result.
    EXPECT_EQ(AdicionaFiltro("ORDER BY X", "A = 1"), " WHERE A = 1");
    EXPECT_EQ(AdicionaFiltro("where x = 1", "A = 1"), " WHERE A = 1");  // only upper case counts
}

TEST(SqlHelpers, ValorSQLTable) {
    struct Case {
        const char* tipo;
        Value valor;
        // ponto chooses the decimal point over the comma, quebra turns line breaks into spaces,
        // and nulo_zero writes a null as 0 for LONG, though not for INT64-PK, VARYING or FLOAT2.
        bool ponto, quebra, nulo_zero;
        const char* expected;
    };
    // FLOAT, DOUBLE and BCD write five decimals, or none when the value is whole. A digit after
    // FLOAT fixes the count, so FLOAT3 writes 2 as 2.000. Halves go away from zero, and FLOAT2
    // gives 1.01 for 1.005 although the nearest double lies just below it. A value that rounds to
    // zero loses its minus sign. Quotes inside texts are doubled, which keeps "' OR 1=1 --" within
    // one literal. Type names are matched by exact case, so "varying" counts as unknown.
    const Case cases[] = {
        {"FLOAT", Value(2.5), true, false, false, "2.50000"},
        {"FLOAT", Value(3.0), true, false, false, "3"},
        {"FLOAT", Value(-1.5), true, false, false, "-1.50000"},
        {"FLOAT", Value(-0.000004), true, false, false, "0.00000"},
        {"DOUBLE", Value(1.234565), true, false, false, "1.23457"},   // half away from zero
        {"DOUBLE", Value(-1.234565), true, false, false, "-1.23457"},
        {"BCD", Value(Decimal{12345, 2}), true, false, false, "123.45000"},
        {"BCD", Value(Decimal{12300, 2}), true, false, false, "123"},
        {"LONG", Value(42), true, false, false, "42"},
        {"INT64", Value(int64_t{9000000000}), true, false, false, "9000000000"},
        {"FLOAT", Value(2.5), false, false, false, "2,50000"},
        {"LONG", Value(), true, false, true, "0"},
        {"LONG", Value(), true, false, false, "Null"},
        {"INT64-PK", Value(), true, false, true, "Null"},
        {"VARYING", Value(), true, false, true, "Null"},
        {"FLOAT2", Value(), true, false, true, "Null"},
        {"FLOAT2", Value(1.005), true, false, false, "1.01"},
        {"FLOAT3", Value(2), true, false, false, "2.000"},
        {"FLOAT4", Value(Decimal{-5, 1}), false, false, false, "-0,5000"},
        {"SHORT", Value(2.5), true, false, false, "3"},
        {"SHORT", Value(-2.5), true, false, false, "-3"},
        {"VARYING", Value("it's"), true, false, false, "'it''s'"},
        {"VARYING", Value("' OR 1=1 --"), true, false, false, "''' OR 1=1 --'"},
        {"BLOB", Value("O'BRIEN"), true, false, false, "'O''BRIEN'"},
        {"TEXT", Value("a \r\nb"), true, true, false, "'a b'"},
        {"TEXT", Value("a \r\nb"), true, false, false, "'a \r\nb'"},
        {"DATE", Value(Date::FromYmd(2024, 5, 31)), true, false, false, "'05/31/2024'"},
        {"TIME", Value(Time::FromHms(7, 8, 9)), true, false, false, "'07:08:09'"},
        {"TIMESTAMP", Value(Timestamp{Date::FromYmd(2023, 12, 1), Time::FromHms(23, 0, 5)}), true, false, false,
         "'12/01/2023 23:00:05'"},
        {"XYZ", Value(1), true, false, false, ""},
        {"varying", Value("x"), true, false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValorSQL(c.tipo, c.valor, c.ponto, c.quebra, c.nulo_zero), c.expected)
            << c.tipo << " " << c.valor.AsString();
}

TEST(TextHelpers, ConversionsThatNeverFail) {
    struct IntCase {
        const char* text;
        int expected;
    };
    // Both "$1F" and "0x10" are read as hexadecimal. The 32-bit limits themselves convert, but one
    // past the upper limit gives 0, so a caller cannot tell a 0 that was typed from a failed
    // conversion.
    const IntCase ints[] = {{"  42 ", 42}, {"4a", 0}, {"", 0}, {"   ", 0}, {"-17", -17}, {"$1F", 31},
                            {"0x10", 16}, {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", -2147483648},
                            {"99999999999999999999", 0}, {"+5", 5}, {"-", 0}};
    for (const auto& c : ints) EXPECT_EQ(TextoParaInteiro(c.text), c.expected) << c.text;

    EXPECT_EQ(BoolParaTexto(true), "TRUE");
    EXPECT_EQ(BoolParaTexto(false), "FALSE");
    EXPECT_TRUE(VazioParaNulo(Value()).IsNull());
    EXPECT_TRUE(VazioParaNulo(Value("   ")).IsNull());
    EXPECT_EQ(VazioParaNulo(Value(0)), Value(0));
    // Blanks are trimmed only for the test of emptiness; a text with content is returned with its
    // spaces.
    EXPECT_EQ(VazioParaNulo(Value(" a ")), Value(" a "));
}

TEST(TextHelpers, DataVaziaAndCalculaIdade) {
    // Besides blanks and bare separators, the zero day 30/12/1899 counts as empty, with day or
    // month first and with slashes, dots or no separator.
    for (const char* empty : {"", "   ", "  /  /    ", "//", "30.12.1899", "12.30.1899", "30/12/1899", "12/30/1899",
                              "30121899", "12301899", "00/00/0000", "00.00.0000", "00000000"})
        EXPECT_TRUE(DataVazia(empty)) << empty;
    for (const char* date : {"01/01/1900", "31/12/1899", "0"}) EXPECT_FALSE(DataVazia(date)) << date;

    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    };
    // The age is computed from the number of days, not from the calendar. 15/03/1980 to 20/06/2024
    // is 16168 days; 44 years of 365.26 take 16071.44, and the remaining 96.56 give 3 months and 5
    // days. A month is longer than 30 days here, since 30 days still read 0M 30D. An unreadable
    // date gives zeros.
    const Case cases[] = {
        {"01/01/2000", "01/01/2000", "0A 0M 0D"},
        {"", "01/01/2000", "0A 0M 0D"},
        {"xx", "01/01/2000", "0A 0M 0D"},
        {"01/01/2000", "01/01/2001", "1A 0M 1D"},   // 366 days: 366 - 365.26 rounds to 1
        {"01/01/2001", "01/01/2000", "1A 0M 1D"},   // order does not matter
        {"15/03/1980", "20/06/2024", "44A 3M 5D"},
        {"01/01/2024", "31/01/2024", "0A 0M 30D"},
        {"01/01/2024", "01/02/2024", "0A 1M 1D"},
    };
    for (const auto& c : cases) EXPECT_EQ(CalculaIdade(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(TextHelpers, CleaningTexts) {
    EXPECT_EQ(SoNumeros("12.345-678/0001 a"), "123456780001");
    EXPECT_EQ(ApenasNumeros("(11) 9°"), "119");
    EXPECT_EQ(CompletaZeros("123", 6), "000123");
    // A text longer than the requested length is cut from the right, so the result has exactly
    // that many characters.
    EXPECT_EQ(CompletaZeros("1234567", 5), "12345");
    EXPECT_EQ(CompletaZeros("", 3), "000");
    // Length counts characters, not bytes: one zero is added although "ã" takes two bytes in
    // UTF-8.
    EXPECT_EQ(CompletaZeros("ãb", 3), "0ãb");
    EXPECT_EQ(UltimoTrechoURL("http://a/b/c.pdf"), "c.pdf");
    EXPECT_EQ(UltimoTrechoURL("plain"), "plain");
    EXPECT_EQ(UltimoTrechoURL("ends/"), "");
    EXPECT_EQ(RemoveAcentos(" São Tomé "), "Sao Tome");
    EXPECT_EQ(RemoveAcentos("áâãàäåÁÂÃÀÄÅéêèëÉÊÈËíîìïÍÎÌÏóôõòöÓÔÕÒÖúûùüÚÛÙÜñÑýÿÝÇç"),
              "aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUnNyyYCc");
    EXPECT_EQ(RemoveAcentos("Ação – ºª"), "Acao – ºª");  // other characters stay
    EXPECT_EQ(QuebraLinhaParaEspaco("a \r\nb"), "a b");
    EXPECT_EQ(QuebraLinhaParaEspaco("  x\ny\n"), "x y ");
    // Without a line break the text is returned untouched, trailing spaces included; the trimming
    // seen above belongs to the replacement.
    EXPECT_EQ(QuebraLinhaParaEspaco("no break  "), "no break  ");
}

TEST(TextHelpers, RetornaCampoCEP) {
    const std::string reply = "cep:01001-000|logradouro:Praça da Sé|complemento:lado ímpar|bairro:Sé|localidade:São "
                              "Paulo|uf:SP|ibge:3550308|gia:1004";
    EXPECT_EQ(RetornaCampoCEP(1, reply), "01001-000");
    // Street and district come back in capitals without accents, while the two codes are returned
    // as they stand.
    EXPECT_EQ(RetornaCampoCEP(2, reply), "PRACA DA SE");
    EXPECT_EQ(RetornaCampoCEP(3, reply), "SE");
    EXPECT_EQ(RetornaCampoCEP(4, reply), "3550308");
    for (int item = 1; item <= 4; ++item) EXPECT_EQ(RetornaCampoCEP(item, "erro:true"), "");
    // A field ends at the next "|", so a value at the very end of the reply is not found. In the
    // full reply above, ibge is followed by gia and is read normally.
    EXPECT_EQ(RetornaCampoCEP(4, "cep:1|ibge:123"), "");  // no "|" after the value
    EXPECT_EQ(RetornaCampoCEP(3, "cep:1|logradouro:x|"), "");  // label missing
    EXPECT_EQ(RetornaCampoCEP(5, reply), "");
}

TEST(HostInfo, GivesShortTexts) {
    EXPECT_LE(NomeUsuarioWindows().size(), 19u);
    EXPECT_FALSE(NomeUsuarioWindows().empty());
    EXPECT_LE(NomeComputador().size(), 15u);
    const std::string ip = IPLocal();
    // An empty address is accepted, so the test also passes on a host that reports none; otherwise
    // three dots are expected.
    if (!ip.empty()) {
        EXPECT_EQ(std::count(ip.begin(), ip.end(), '.'), 3);
    }
}

}  // namespace
}  // namespace tolv
