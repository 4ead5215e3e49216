// The readers of the two company-registry services' replies: the keys each
// one reads, the containers that change how the following keys read, the
// phones, and the error details under both spellings of their key.

#include <gtest/gtest.h>

#include <string>

#include "inspection/leitura_cnpj.h"
#include "tests/inspection/respostas_cnpj.h"

namespace tolv {
namespace {

TEST(LeituraCnpj, FirstServiceReplyFillsTheBoxesByItsRules) {
    DadosEmpresa d;
    LeRespostaA(kRespostaA, d);
    EXPECT_EQ(d.razao_social, "PADARIA BOM PAO LTDA");  // double quotes dropped; the partner's "nome" ignored
    EXPECT_EQ(d.nome_fantasia, "BOM PÃO");
    EXPECT_EQ(d.tipo, "MATRIZ");
    EXPECT_EQ(d.abertura, "02/01/2001");
    EXPECT_EQ(d.situacao, "ATIVA");
    EXPECT_EQ(d.cnae, "Padaria e confeitaria");  // only the main activity
    EXPECT_EQ(d.endereco, "TIRADENTES");
    EXPECT_EQ(d.numero, "120");
    EXPECT_EQ(d.complemento, "LOJA 2");
    EXPECT_EQ(d.municipio, "LAVRAS");
    EXPECT_EQ(d.uf, "MG");
    EXPECT_EQ(d.telefone, "(35) 3821-0000");

    // A "nome" after the partners' list and before "abertura" or "logradouro"
    // is a partner's; one after "logradouro" fills the company name again.
    DadosEmpresa e;
    LeRespostaA(R"({"nome": "A", "qsa": [{"nome": "B"}], "x": {"nome": "C"}, "logradouro": "X", "y": {"nome": "D"}})", e);
    EXPECT_EQ(e.razao_social, "D");
    DadosEmpresa g;
    LeRespostaA(R"({"nome": "A", "qsa": [{"nome": "B"}], "x": {"nome": "C"}})", g);
    EXPECT_EQ(g.razao_social, "A");
    EXPECT_THROW(LeRespostaA("[1, 2]", g), std::exception);
    EXPECT_THROW(LeRespostaA("<html>", g), std::exception);
    EXPECT_TRUE(RespostaAComErro(R"({"status": "ERROR", "message": "CNPJ inválido"})"));
    EXPECT_FALSE(RespostaAComErro(kRespostaA));
}

TEST(LeituraCnpj, SecondServiceReplyFillsTheBoxesByItsRules) {
    DadosEmpresa d;
    EXPECT_EQ(LeRespostaB(kRespostaB, d), "");
    EXPECT_EQ(d.razao_social, "MERCADO DO ZE LTDA");
    EXPECT_EQ(d.endereco, "AVENIDA BRASIL");
    EXPECT_EQ(d.telefone, "(35)32120000");  // no first phone: the second one
    EXPECT_EQ(d.municipio, "Varginha");     // the city's name, not the state's
    EXPECT_EQ(d.uf, "MG");
    EXPECT_EQ(d.cnae, "Comércio varejista - supermercados");
    EXPECT_EQ(d.abertura, "2010-05-03");
    EXPECT_EQ(d.complemento, "");  // none in the reply

    struct Caso {
        const char* json;
        const char* telefone;
    };
    const Caso casos[] = {
        {R"({"ddd1": "35", "telefone1": "38210000", "ddd2": "11", "telefone2": "40040000"})", "(35)38210000"},
        {R"({"ddd1": "", "telefone1": "38210000", "ddd2": "11", "telefone2": "40040000"})", "38210000"},
        {R"({"ddd2": "11", "telefone2": "40040000"})", "(11)40040000"},
        {R"({"ddd1": null, "ddd2": null})", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.json);
        DadosEmpresa t;
        LeRespostaB(c.json, t);
        EXPECT_EQ(t.telefone, c.telefone);
    }
    // The error detail, under either spelling of its key.
    DadosEmpresa t;
    EXPECT_EQ(LeRespostaB(R"({"status": 429, "detahes": "Excedido o limite"})", t), "Excedido o limite");
    EXPECT_EQ(LeRespostaB(R"({"status": 429, "detalhes": "Excedido o limite"})", t), "Excedido o limite");
    EXPECT_EQ(DetalheErroB(R"({"status": 400, "titulo": "x", "detalhes": "CNPJ inválido"})"), "CNPJ inválido");
    EXPECT_EQ(DetalheErroB("Internal Server Error"), "");
}

}  // namespace
}  // namespace tolv
