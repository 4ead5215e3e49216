// The search list that holds only its page: every move reads the database.
#include "core/lista_paginada.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

class ListaPaginadaTest : public DmTest {
protected:
    ListaPaginadaTest() {
        // 23 measures besides the demo's, two of them with one description.
        for (int i = 1; i <= 23; ++i)
            ExecMain("INSERT INTO ZQ_TBPROV VALUES (" + std::to_string(100 + i) + ", 'TESTE " +
                     (i == 7 ? std::string("GEMEO") : i == 8 ? std::string("GEMEO") : std::to_string(100 - i)) + "')");
    }

    //! The keys of the page held, in its order.
    std::vector<int64_t> Pagina() const {
        std::vector<int64_t> r;
        const int col = lista.FieldByName("PV_CODIGO").Index();
        for (int i = 1; i <= lista.RecordCount(); ++i) r.push_back(lista.ValueAt(i, col).AsInteger());
        return r;
    }
    //! Every key of the search, in the list's order, through the whole result.
    std::vector<int64_t> Todas() {
        std::vector<int64_t> r;
        for (const auto& linha : paginas.Tudo().rows) r.push_back(linha[0].AsInteger());
        return r;
    }
    void AbreTeste(int linhas, const std::string& sql = "SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI LIKE :PV_DESCRI ") {
        fw::data::Params p;
        p.Set("PV_DESCRI", Value("TESTE%"));
        paginas.Abre(sql, std::move(p), linhas);
    }

    ClientDataSet lista{"cdsLista"};
    ListaPaginada paginas{lista, [this]() -> ClientDataSet& { return *dm->cdsGet_Data; }, "PV_CODIGO"};
};

TEST_F(ListaPaginadaTest, HoldsOnlyThePageAndCountsAll) {
    AbreTeste(10);
    ASSERT_TRUE(lista.Window());
    EXPECT_EQ(lista.Window()->first, 0);
    EXPECT_EQ(lista.Window()->total, 23);
    EXPECT_EQ(paginas.Total(), 23);
    EXPECT_EQ(Pagina(), (std::vector<int64_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));  // the key's order

    // The grid asks for the third page: the last three rows.
    lista.OnWindowWanted(20, 10);
    EXPECT_EQ(lista.Window()->first, 20);
    EXPECT_EQ(Pagina(), (std::vector<int64_t>{121, 122, 123}));
    EXPECT_EQ(paginas.Posicao(), 20);
    // Beyond the end: the last page.
    paginas.Pagina(500, 10);
    EXPECT_EQ(lista.Window()->first, 20);

    // A search that finds nothing is an empty page with its columns.
    fw::data::Params nada;
    nada.Set("PV_DESCRI", Value("NADA%"));
    paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI LIKE :PV_DESCRI", std::move(nada), 10);
    EXPECT_TRUE(lista.Active());
    EXPECT_TRUE(lista.IsEmpty());
    EXPECT_EQ(paginas.Total(), 0);
    EXPECT_EQ(paginas.Posicao(), -1);
}

TEST_F(ListaPaginadaTest, TheNavigatorCrossesPagesAndTheSortCoversTheWholeResult) {
    AbreTeste(5);
    paginas.VaiPara(4);
    paginas.Proximo();  // from the last row of page one to the first of page two
    EXPECT_EQ(lista.Window()->first, 5);
    EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), 106);
    paginas.Anterior();
    EXPECT_EQ(lista.Window()->first, 0);
    EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), 105);
    paginas.Ultimo();
    EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), 123);
    EXPECT_EQ(paginas.Posicao(), 22);
    paginas.Primeiro();
    EXPECT_EQ(paginas.Posicao(), 0);

    // A title click: the database sorts all rows; the page is the first of that order.
    lista.OnWindowSort("PV_DESCRI", false);
    const std::vector<int64_t> todas = Todas();
    ASSERT_EQ(todas.size(), 23u);
    EXPECT_EQ(todas[2], 101);  // the two 'TESTE GEMEO', then 'TESTE 99', descending
    EXPECT_EQ(Pagina(), std::vector<int64_t>(todas.begin(), todas.begin() + 5));
    // Pages follow one another without a gap or a repeat, the tied descriptions too.
    std::vector<int64_t> lidas;
    for (int primeira = 0; primeira < 23; primeira += 5) {
        paginas.Pagina(primeira, 5);
        for (int64_t k : Pagina()) lidas.push_back(k);
    }
    EXPECT_EQ(lidas, todas);
    // A column the result lacks changes nothing.
    paginas.Ordena("NAO_EXISTE", true);
    EXPECT_EQ(Todas(), todas);
}

TEST_F(ListaPaginadaTest, LocatesAndReadsRowsOnOtherPages) {
    AbreTeste(5);
    ASSERT_TRUE(paginas.Localiza(Value(int64_t{118})));
    EXPECT_EQ(lista.Window()->first, 15);
    EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), 118);
    EXPECT_EQ(paginas.Posicao(), 17);
    EXPECT_FALSE(paginas.Localiza(Value(int64_t{1})));  // a demo measure the search leaves out
    EXPECT_EQ(paginas.Posicao(), 17);

    // Rows ticked on other pages are read where they are.
    EXPECT_EQ(paginas.Valor(0, "PV_CODIGO").AsInteger(), 101);
    EXPECT_EQ(paginas.Valor(22, "pv_descri").AsString(), "TESTE 77");
    EXPECT_TRUE(paginas.Valor(23, "PV_CODIGO").IsNull());
    EXPECT_EQ(lista.Window()->first, 15);  // reading them moved nothing

    // In a title click's order, ties included.
    lista.OnWindowSort("PV_DESCRI", false);
    const std::vector<int64_t> todas = Todas();
    auto onde = [&](int64_t chave) { return int(std::find(todas.begin(), todas.end(), chave) - todas.begin()); };
    for (int64_t chave : {107, 108, 101, 123}) {
        paginas.Primeiro();
        ASSERT_TRUE(paginas.Localiza(Value(chave))) << chave;
        EXPECT_EQ(paginas.Posicao(), onde(chave)) << chave;
        EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), chave);
    }
}

TEST_F(ListaPaginadaTest, ASearchThatFitsInItsFirstPageIsCountedByIt) {
    for (int linhas : {22, 23, 24, 40}) {
        AbreTeste(linhas);
        EXPECT_EQ(paginas.Total(), 23) << linhas;
        EXPECT_EQ(lista.Window()->total, 23) << linhas;
        EXPECT_EQ(lista.RecordCount(), std::min(linhas, 23)) << linhas;
    }
}

TEST_F(ListaPaginadaTest, KeepsTheStatementsOwnOrderAndBindsItsValues) {
    AbreTeste(4, "SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI LIKE :PV_DESCRI ORDER BY PV_DESCRI");
    EXPECT_EQ(Todas().front(), 123);  // 'TESTE 77'
    EXPECT_EQ(Pagina().front(), 123);
    ASSERT_TRUE(paginas.Localiza(Value(int64_t{101})));  // 'TESTE 99', before the twins
    EXPECT_EQ(paginas.Posicao(), 20);
    EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), 101);

    // Rows deleted since the count: the page asked for past them is the new last one.
    paginas.Pagina(20, 4);
    ExecMain("DELETE FROM ZQ_TBPROV WHERE PV_CODIGO > 110");
    paginas.Pagina(20, 4);
    EXPECT_EQ(paginas.Total(), 10);
    EXPECT_EQ(lista.Window()->first, 8);
    EXPECT_EQ(lista.RecordCount(), 2);
}

TEST_F(ListaPaginadaTest, ASavedRowIsReadAgainWithItsPageAlone) {
    AbreTeste(5);
    paginas.VaiPara(7);
    ExecMain("UPDATE ZQ_TBPROV SET PV_DESCRI = 'TESTE MUDADO' WHERE PV_CODIGO = 108");
    ExecMain("INSERT INTO ZQ_TBPROV VALUES (200, 'TESTE NOVO')");
    paginas.Atualiza();
    EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), 108);
    EXPECT_EQ(lista.FieldByName("PV_DESCRI").AsString(), "TESTE MUDADO");
    EXPECT_EQ(paginas.Posicao(), 7);
    EXPECT_EQ(paginas.Total(), 23);  // no count: the new row waits for the next search
}

TEST_F(ListaPaginadaTest, AnOrderGivenWithTheSearchIsTheListsAndTiesFollowTheKey) {
    fw::data::Params p;
    p.Set("PV_DESCRI", Value("TESTE%"));
    paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI LIKE :PV_DESCRI ORDER BY PV_CODIGO DESC", std::move(p), 5,
                 "PV_DESCRI");
    const std::vector<int64_t> todas = Todas();
    ASSERT_EQ(todas.size(), 23u);
    EXPECT_EQ(todas.front(), 123);  // 'TESTE 77'
    EXPECT_EQ(std::vector<int64_t>(todas.end() - 2, todas.end()), (std::vector<int64_t>{107, 108}));  // the twins
    EXPECT_EQ(Pagina(), std::vector<int64_t>(todas.begin(), todas.begin() + 5));
    paginas.Pagina(20, 5);
    EXPECT_EQ(Pagina(), std::vector<int64_t>(todas.begin() + 20, todas.end()));
}

// Texts follow the Portuguese alphabet: C and Ç, E and É, capitals and small
// letters are one letter each, ties follow the key, and descending is the
// ascending order read backwards; the statement's own order (a column of one
// of its tables), a title's both ways, an expression's column (its text
// made inside the statement, compared as a table's), the located row's
// place and the whole result agree. An expression that cannot be told apart
// in the statement is compared in Unicode, where an accent orders words
// alike but for it.
TEST_F(ListaPaginadaTest, TextsFollowThePortugueseAlphabetInEveryOrder) {
    for (const char* linha : {"201, 'TESTE ÇB'", "202, 'TESTE CA'", "203, 'TESTE ÉA'", "204, 'TESTE EB'",
                              "205, 'teste cc'", "206, 'TESTE EA'"})
        ExecMain(std::string("INSERT INTO ZQ_TBPROV VALUES (") + linha + ")");
    paginas.Abre("SELECT P.PV_CODIGO, P.PV_DESCRI, CASE WHEN P.PV_CODIGO > 0 THEN P.PV_DESCRI || '' END AS TEXTO "
                 "FROM ZQ_TBPROV P WHERE P.PV_CODIGO > 200 ORDER BY P.PV_DESCRI",
                 {}, 2);
    const std::vector<int64_t> crescente{202, 201, 205, 203, 206, 204};
    const std::vector<int64_t> decrescente(crescente.rbegin(), crescente.rend());
    const std::vector<int64_t>& expressao = crescente;
    const std::vector<int64_t>& expressao_decrescente = decrescente;
    struct Caso {
        const char* campo;  //!< a title clicked; none: the statement's own order
        bool crescente;
        const std::vector<int64_t>& ordem;
    };
    for (const Caso& c : {Caso{"", true, crescente}, Caso{"PV_DESCRI", true, crescente},
                          Caso{"PV_DESCRI", false, decrescente}, Caso{"TEXTO", true, expressao},
                          Caso{"TEXTO", false, expressao_decrescente}}) {
        SCOPED_TRACE(std::string(c.campo) + (c.crescente ? " ascending" : " descending"));
        if (*c.campo) lista.OnWindowSort(c.campo, c.crescente);
        EXPECT_EQ(Todas(), c.ordem);
        EXPECT_EQ(Pagina(), std::vector<int64_t>(c.ordem.begin(), c.ordem.begin() + 2));
        for (size_t i = 0; i < c.ordem.size(); ++i) {
            paginas.Primeiro();
            ASSERT_TRUE(paginas.Localiza(Value(c.ordem[i]))) << c.ordem[i];
            EXPECT_EQ(paginas.Posicao(), int(i)) << c.ordem[i];
        }
    }
    // DISTINCT hides which expression a column is: EA before ÉA, not their keys' order.
    paginas.Abre("SELECT DISTINCT P.PV_CODIGO, CASE WHEN P.PV_CODIGO > 0 THEN P.PV_DESCRI || '' END AS TEXTO "
                 "FROM ZQ_TBPROV P WHERE P.PV_CODIGO > 200",
                 {}, 2, "TEXTO");
    EXPECT_FALSE(paginas.PeloTexto());
    EXPECT_EQ(Todas(), (std::vector<int64_t>{202, 201, 205, 206, 203, 204}));
}

TEST(SeparaOrdem, SplitsTheClosingOrderOnly) {
    struct Caso {
        const char* sql;
        const char* base;
        const char* ordem;
    };
    const Caso casos[] = {
        {"SELECT * FROM T", "SELECT * FROM T", ""},
        {"SELECT * FROM T ORDER BY NOME", "SELECT * FROM T ", "NOME"},
        {"SELECT * FROM T order  by A DESC, B ", "SELECT * FROM T ", "A DESC, B"},
        {"SELECT * FROM (SELECT * FROM U ORDER BY X ROWS 5) V", "SELECT * FROM (SELECT * FROM U ORDER BY X ROWS 5) V", ""},
        {"SELECT 'ORDER BY' AS T FROM R", "SELECT 'ORDER BY' AS T FROM R", ""},
        {"SELECT BORDER BY_X FROM R", "SELECT BORDER BY_X FROM R", ""},
    };
    for (const Caso& c : casos) {
        const auto [base, ordem] = SeparaOrdem(c.sql);
        EXPECT_EQ(base, c.base) << c.sql;
        EXPECT_EQ(ordem, c.ordem) << c.sql;
    }
}

}  // namespace
}  // namespace tolv
