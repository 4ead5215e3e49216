// A list of many rows read along the index of its order: every page of a
// column whose values repeat (alike but for case, accents or trailing
// blanks), stepped through, jumped to, read from the end or around a located
// row, holds exactly its rows of the whole order, and the statements that
// read the pages walk an index (their plan says so).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/lista_paginada.h"
#include "framework/data/data_provider.h"
#include "framework/data/firebird/script.h"
#include "tests/core/dm_fixture.h"
#include "tests/support/firebird_server.h"

namespace tolv {
namespace {

constexpr int kLinhas = 25;
constexpr int kMedidas = 960;
// Inserted in this order, so that the rows' places in the table do not
// follow their keys.
int64_t Chave(int i) { return 1000 + (int64_t{i} * 397) % kMedidas; }

// 11 of every 16 start with "M" as stored; the others only to the eye, or not at all.
const char* const kDescricoes[] = {"MULTA",    "multa", "MULTA  ", "MÚLTIPLA", "MULTIPLA", "MAÇÃ",
                                   "MACA",     "MAÇA",  "MÉDIA",   "MEDIA",    "M",        "M A",
                                   "ÁGUA",     "agua",  nullptr,   ""};

class ListaPeloIndiceTest : public DmTest {
protected:
    ListaPeloIndiceTest() {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fb::Statement insere(att, tr, "INSERT INTO ZQ_TBPROV VALUES (:K, :D)");
        for (int i = 0; i < kMedidas; ++i) {
            const char* d = kDescricoes[i % std::size(kDescricoes)];
            insere.Execute({{"K", Value(Chave(i))}, {"D", d ? Value(d) : Value()}});
        }
        tr.Commit();
        dm->cdsGet_Data->BeforeOpen = [this](ClientDataSet& d) { comandos.push_back(d.CommandText()); };
    }

    //! The keys of `condicao`'s rows in the order asked, as the database sorts them.
    std::vector<int64_t> Esperadas(const std::string& condicao, bool crescente, fw::data::Params p = {}) {
        std::vector<int64_t> r;
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        for (const auto& l : fb::Query(att, tr,
                                       "SELECT PV_CODIGO FROM ZQ_TBPROV WHERE " + condicao +
                                           " ORDER BY PV_DESCRI COLLATE WIN_PTBR, PV_CODIGO",
                                       p)
                                 .rows)
            r.push_back(l[0].AsInteger());
        if (!crescente) std::reverse(r.begin(), r.end());
        return r;
    }
    std::vector<int64_t> Pagina() const {
        std::vector<int64_t> r;
        const int col = lista.FieldByName("PV_CODIGO").Index();
        for (int i = 1; i <= lista.RecordCount(); ++i) r.push_back(lista.ValueAt(i, col).AsInteger());
        return r;
    }
    static std::vector<int64_t> Trecho(const std::vector<int64_t>& v, int primeira) {
        return {v.begin() + primeira, v.begin() + std::min<size_t>(v.size(), size_t(primeira + kLinhas))};
    }
    //! Every page, as it is reached in `ordem`, against the whole order.
    void ConfereLidas(const std::vector<int64_t>& todas, const std::vector<int>& ordem) {
        for (int pagina : ordem) {
            paginas.Pagina(pagina * kLinhas, kLinhas);
            ASSERT_EQ(lista.Window()->first, pagina * kLinhas) << pagina;
            ASSERT_EQ(Pagina(), Trecho(todas, pagina * kLinhas)) << "page " << pagina;
        }
    }
    //! The pager's next (1) or previous (-1) page.
    void Vai(int passo) { paginas.Passo(passo, kLinhas); }
    //! Commits `sql` on an attachment of its own, as another session does.
    void Executa(const std::string& sql) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fb::Statement(att, tr, sql).Execute();
        tr.Commit();
    }
    //! Every page read since the last call walked an index.
    void ConferePlanos() {
        fw::data::DataProvider* provedor = dm->cdsGet_Data->Provider();
        ASSERT_NE(provedor, nullptr);
        int lidas = 0;
        for (const std::string& sql : comandos) {
            if (sql.find(" ROWS ") == std::string::npos) continue;
            ++lidas;
            const std::string plano = provedor->GetPlan(sql);
            const std::string principal = plano.substr(plano.rfind("PLAN "));
            EXPECT_NE(principal.find(" ORDER "), std::string::npos) << sql << "\n" << plano;
            EXPECT_EQ(principal.find("SORT"), std::string::npos) << sql << "\n" << plano;
        }
        EXPECT_GT(lidas, 0);
        comandos.clear();
    }

    ClientDataSet lista{"cdsLista"};
    ListaPaginada paginas{lista, [this]() -> ClientDataSet& { return *dm->cdsGet_Data; }, "PV_CODIGO"};
    std::vector<std::string> comandos;  //!< every statement the list ran, in turn
};

TEST_F(ListaPeloIndiceTest, EveryPageOfEveryOrderHoldsItsRowsExactly) {
    paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY PV_DESCRI", {}, kLinhas);
    const int ultima = (kMedidas - 1) / kLinhas;
    std::vector<int> adiante, de_tras;
    for (int p = 0; p <= ultima; ++p) adiante.push_back(p), de_tras.insert(de_tras.begin(), p);
    const std::vector<int> saltos{13, 2, ultima, 0, 19, 7, ultima - 1, 12, 13};

    struct Caso {
        const char* campo;  //!< a title clicked; none: the statement's own order
        bool crescente;
        const char* chave_da_ordem;  //!< the key's own order
    };
    for (const Caso& c : {Caso{"", true, nullptr}, Caso{"PV_DESCRI", false, nullptr},
                          Caso{"PV_CODIGO", false, "desc"}, Caso{"PV_DESCRI", true, nullptr},
                          Caso{"PV_CODIGO", true, "asc"}}) {
        SCOPED_TRACE(std::string(c.campo) + (c.crescente ? " ascending" : " descending"));
        if (*c.campo) lista.OnWindowSort(c.campo, c.crescente);
        EXPECT_TRUE(paginas.PeloIndice());
        EXPECT_EQ(paginas.Total(), kMedidas);
        std::vector<int64_t> todas = Esperadas("PV_CODIGO >= 1000", c.crescente);
        if (c.chave_da_ordem) {
            std::sort(todas.begin(), todas.end());
            if (!c.crescente) std::reverse(todas.begin(), todas.end());
        }
        EXPECT_EQ(Pagina(), Trecho(todas, 0));
        ConfereLidas(todas, adiante);
        ConfereLidas(todas, de_tras);
        ConfereLidas(todas, saltos);

        // A row located from the first page: its place, its page, the row current.
        for (int i : {0, 1, kLinhas - 1, kLinhas, 333, 334, 335, 600, kMedidas - 2, kMedidas - 1}) {
            paginas.Primeiro();
            ASSERT_TRUE(paginas.Localiza(Value(todas[size_t(i)]))) << i;
            EXPECT_EQ(paginas.Posicao(), i);
            EXPECT_EQ(lista.Window()->first, i / kLinhas * kLinhas);
            EXPECT_EQ(Pagina(), Trecho(todas, i / kLinhas * kLinhas)) << i;
            EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), todas[size_t(i)]);
            // Its neighbours across the page's edges, by the navigator.
            if (i + 1 < kMedidas) {
                paginas.Proximo();
                EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), todas[size_t(i + 1)]);
                paginas.Anterior();
            }
            if (i > 0) {
                paginas.Anterior();
                EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), todas[size_t(i - 1)]);
            }
        }
        // Rows ticked on other pages are read where they are.
        for (int i : {3, 401, kMedidas - 1}) EXPECT_EQ(paginas.Valor(i, "PV_CODIGO").AsInteger(), todas[size_t(i)]);
        // The listing print, read whole, in the same order.
        std::vector<int64_t> impressas;
        for (const auto& l : paginas.Tudo().rows) impressas.push_back(l[0].AsInteger());
        EXPECT_EQ(impressas, todas);
        ConferePlanos();
    }
}

// A search whose rows start with a typed text: the list asks the same of the
// order's text, case and accents aside, and keeps only what the statement's
// own condition keeps, along the index (many rows) or sorted (a few).
TEST_F(ListaPeloIndiceTest, ASearchByItsStartKeepsExactlyTheStatementsRows) {
    for (const char* texto : {"M", "MU", "MA", "ÁG", "multa"}) {
        SCOPED_TRACE(texto);
        fw::data::Params p;
        p.Set("P", Value(texto));
        const std::vector<int64_t> todas = Esperadas("PV_DESCRI STARTING WITH :P", true, p);
        paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI STARTING WITH :P ORDER BY PV_DESCRI", p, kLinhas, {},
                     {"PV_DESCRI", texto});
        EXPECT_EQ(paginas.Total(), int(todas.size()));
        // Ordered by the column whose start it asks: the index reads the
        // search's rows alone, however few.
        EXPECT_TRUE(paginas.PeloIndice());
        std::vector<int> adiante;
        for (int pagina = 0; pagina * kLinhas < int(todas.size()); ++pagina) adiante.push_back(pagina);
        ConfereLidas(todas, adiante);
        if (todas.empty()) continue;
        ASSERT_TRUE(paginas.Localiza(Value(todas.back())));
        EXPECT_EQ(paginas.Posicao(), int(todas.size()) - 1);
        EXPECT_FALSE(paginas.Localiza(Value(Chave(14))));  // no description: it never starts with the text
    }
    // The count and the pages of the long search asked the order's index
    // (a write since, so that the search is counted again).
    Executa("UPDATE ZQ_TBPROV SET PV_DESCRI = PV_DESCRI WHERE PV_CODIGO = 1000");
    comandos.clear();
    fw::data::Params p;
    p.Set("P", Value("M"));
    paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI STARTING WITH :P ORDER BY PV_DESCRI", p, kLinhas, {},
                 {"PV_DESCRI", "M"});
    paginas.Pagina(20 * kLinhas, kLinhas);
    const auto conta = std::find_if(comandos.begin(), comandos.end(),
                                    [](const std::string& c) { return c.starts_with("SELECT COUNT(*)"); });
    ASSERT_NE(conta, comandos.end());
    EXPECT_NE(dm->cdsGet_Data->Provider()->GetPlan(*conta).find("IX_ZQ_TBPROV_O_PV_DESCRI"), std::string::npos);
    ConferePlanos();
}

// A column the statement computes (a CASE over a table's column) is read
// along the index of its expression where the database has one, and sorted
// where it has none; both ways every page, located row and the listing
// follow the same order.
TEST_F(ListaPeloIndiceTest, AComputedTextIsReadAlongTheIndexOfItsExpression) {
    auto grupo = [](const char* medida) {
        return "CASE WHEN PV_DESCRI STARTING WITH 'M' THEN '" + std::string(medida) +
               "' WHEN PV_DESCRI IS NULL THEN NULL ELSE 'ÁGUA' END";
    };
    // As the list writes its order over the statement's own expressions.
    auto texto = [](const std::string& expressao) {
        return "(IIF(" + expressao + " IS NULL, ASCII_CHAR(1), ASCII_CHAR(2) || TRIM(TRAILING FROM CAST(" + expressao +
               " AS VARCHAR(5) CHARACTER SET WIN1252))) || ASCII_CHAR(1) || (PV_CODIGO + 5000000000000000)) COLLATE WIN_PTBR";
    };
    ExecMain("CREATE INDEX IX_TESTE_GRUPO ON ZQ_TBPROV COMPUTED BY (" + texto(grupo("MÉDIA")) + ")");
    ExecMain("CREATE DESCENDING INDEX IX_TESTE_GRUPO_D ON ZQ_TBPROV COMPUTED BY (" + texto(grupo("MÉDIA")) + ")");
    paginas.Abre("SELECT PV_CODIGO, PV_DESCRI, " + grupo("MÉDIA") + " AS GRUPO, " + grupo("MEDIA") +
                     " AS SEM_INDICE FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000",
                 {}, kLinhas);
    const std::vector<int> saltos{13, 2, (kMedidas - 1) / kLinhas, 0, 19, 7, 12, 13};
    for (const char* campo : {"GRUPO", "SEM_INDICE"}) {
        const bool indexado = campo == std::string("GRUPO");
        for (bool crescente : {true, false}) {
            SCOPED_TRACE(std::string(campo) + (crescente ? " ascending" : " descending"));
            lista.OnWindowSort(campo, crescente);
            EXPECT_EQ(paginas.PeloIndice(), indexado);
            std::vector<int64_t> todas;
            {
                auto att = dbs.ConnectMain();
                auto tr = att.StartTransaction();
                for (const auto& l : fb::Query(att, tr,
                                               "SELECT PV_CODIGO FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY " +
                                                   texto(grupo(indexado ? "MÉDIA" : "MEDIA")) +
                                                   (crescente ? "" : " DESC"))
                                         .rows)
                    todas.push_back(l[0].AsInteger());
            }
            ASSERT_EQ(todas.size(), size_t(kMedidas));
            ConfereLidas(todas, saltos);
            for (int i : {0, kLinhas, 334, kMedidas - 1}) {
                paginas.Primeiro();
                ASSERT_TRUE(paginas.Localiza(Value(todas[size_t(i)]))) << i;
                EXPECT_EQ(paginas.Posicao(), i);
                EXPECT_EQ(Pagina(), Trecho(todas, i / kLinhas * kLinhas)) << i;
            }
            std::vector<int64_t> impressas;
            for (const auto& l : paginas.Tudo().rows) impressas.push_back(l[0].AsInteger());
            EXPECT_EQ(impressas, todas);
            EXPECT_EQ(lista.FindField("TV_ORDEM"), nullptr);
            if (indexado) ConferePlanos();
            comandos.clear();
        }
    }
}

// A row that came after the count, past the last counted place, is read
// where it stands after the others, not looked for from the end as counted.
TEST_F(ListaPeloIndiceTest, ARowPastTheCountIsReadAfterTheCountedOnes) {
    paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY PV_DESCRI", {}, kLinhas);
    ASSERT_TRUE(paginas.PeloIndice());
    paginas.Ultimo();
    {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fb::Statement(att, tr, "INSERT INTO ZQ_TBPROV VALUES (5000, 'ZZZ')").Execute();
        tr.Commit();
    }
    EXPECT_EQ(paginas.Total(), kMedidas);
    EXPECT_EQ(paginas.Valor(kMedidas, "PV_CODIGO").AsInteger(), 5000);
}

// Another session deletes or adds rows that sort before the page in view:
// the next and the previous page go on from the rows shown, none repeated
// and none skipped, the last page and a located row are read where they
// now are, and the count is the new one.
TEST_F(ListaPeloIndiceTest, APageMoveCountsAgainOnlyWhenAWriteMayHaveChangedTheRows) {
    // A write to another table that also writes this one.
    {
        auto att = dbs.ConnectMain();
        fb::RunScript(att,
                      "SET TERM ^ ;\n"
                      "CREATE TRIGGER TG_TESTE_VIOR FOR ZQ_TBVIOR AFTER INSERT AS BEGIN "
                      "INSERT INTO ZQ_TBPROV VALUES (NEW.OR_CODIGO, NEW.OR_DESCRI); END^\n"
                      "SET TERM ; ^\n");
    }
    paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY PV_DESCRI", {}, kLinhas);
    ASSERT_TRUE(paginas.PeloIndice());
    auto contagens = [&] {
        const auto n = std::count_if(comandos.begin(), comandos.end(),
                                     [](const std::string& c) { return c.find("COUNT(*)") != std::string::npos; });
        comandos.clear();
        return n;
    };
    contagens();

    struct Caso {
        const char* nome;
        const char* escrita;  //!< committed by another attachment before the move
        int linhas;           //!< the list's rows after it
        bool conta;
    };
    for (const Caso& c : {Caso{"nothing written", nullptr, kMedidas, false},
                          Caso{"another table written", "INSERT INTO ZQ_TBVIFI VALUES (77, 'OUTRA')", kMedidas, false},
                          Caso{"a write that changed no row", "DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = 1", kMedidas, false},
                          Caso{"a row deleted", "DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = 1000", kMedidas - 1, true},
                          Caso{"a row added by a trigger", "INSERT INTO ZQ_TBVIOR VALUES (5000, 'MULTA NOVA')", kMedidas, true}}) {
        SCOPED_TRACE(c.nome);
        if (c.escrita) Executa(c.escrita);
        Vai(1);
        // The rows, and once the place of those read (the rows on their shorter side).
        EXPECT_EQ(contagens(), c.conta ? 2 : 0);
        EXPECT_EQ(paginas.Total(), c.linhas);
        Vai(-1);
        EXPECT_EQ(contagens(), 0);
    }
}

// Sessions searching the same rows share one count between two writes to
// its tables; a count read inside a transaction that writes is its own.
TEST_F(ListaPeloIndiceTest, AnotherSessionsCountOfTheSameSearchServesUntilAWrite) {
    DadosSessao sessao_b;
    sessao_b.CAM_BANCO = dbs.Paths().main;
    sessao_b.CAM_LOG = dbs.Paths().log;
    sessao_b.CAM_FOTOS = dbs.Paths().photo;
    sessao_b.US_LOGIN = "bruno.lima";
    Tdm dm_b(sessao_b);
    std::vector<std::string> comandos_b;
    dm_b.cdsGet_Data->BeforeOpen = [&](ClientDataSet& d) { comandos_b.push_back(d.CommandText()); };
    ClientDataSet lista_b{"cdsLista"};
    ListaPaginada paginas_b{lista_b, [&]() -> ClientDataSet& { return *dm_b.cdsGet_Data; }, "PV_CODIGO"};
    // The search's counts (not those of the place of a page read after a write).
    auto contagens = [](std::vector<std::string>& c) {
        const auto n = std::count_if(c.begin(), c.end(), [](const std::string& s) {
            return s.find("COUNT(*)") != std::string::npos && s.find("TV_MARCO") == std::string::npos;
        });
        c.clear();
        return n;
    };
    const std::string busca = "SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= :DE ORDER BY PV_DESCRI";
    auto abre = [&](ListaPaginada& p, int de) { p.Abre(busca, {{"DE", Value(int64_t{de})}}, kLinhas); };

    abre(paginas, 1000);
    EXPECT_EQ(contagens(comandos), 1);
    abre(paginas_b, 1000);
    EXPECT_EQ(contagens(comandos_b), 0) << "the same search, nothing written since";
    EXPECT_EQ(paginas_b.Total(), kMedidas);
    abre(paginas_b, 1500);
    EXPECT_EQ(contagens(comandos_b), 1) << "other parameters";

    Executa("DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = 1000");
    paginas_b.Abre(busca, {{"DE", Value(int64_t{1000})}}, kLinhas);
    EXPECT_EQ(contagens(comandos_b), 1) << "a row deleted since";
    EXPECT_EQ(paginas_b.Total(), kMedidas - 1);
    paginas.Pagina(kLinhas, kLinhas);
    EXPECT_EQ(contagens(comandos), 0) << "B counted after the delete";
    EXPECT_EQ(paginas.Total(), kMedidas - 1);

    // A's save transaction holds a row nobody else sees yet.
    fb::Attachment& att = dm->Conexao.Banco();
    sessao.TD = att.StartTransaction();
    fb::Execute(att, sessao.TD, "INSERT INTO ZQ_TBPROV VALUES (5001, 'MULTA POR VIR')");
    abre(paginas, 1000);
    EXPECT_EQ(contagens(comandos), 1);
    EXPECT_EQ(paginas.Total(), kMedidas);
    abre(paginas_b, 1000);
    EXPECT_EQ(paginas_b.Total(), kMedidas - 1) << "a row not committed";
    sessao.TD.Rollback();
}

// Another program's writes are not told to this one: a new search takes
// another session's count only while it is under 2 s old, its page showing
// the other program's row meanwhile; past that it counts the row too.
TEST_F(ListaPeloIndiceTest, AnotherSessionsCountServesANewSearchForTwoSecondsAtMost) {
    auto agora = std::chrono::steady_clock::now();
    const ListaPaginada::Relogio relogio = [&agora] { return agora; };
    const ListaPaginada::Executor executor = [this]() -> ClientDataSet& { return *dm->cdsGet_Data; };
    ClientDataSet lista_a{"cdsA"}, lista_b{"cdsB"}, lista_c{"cdsC"};
    ListaPaginada a{lista_a, executor, "PV_CODIGO", relogio}, b{lista_b, executor, "PV_CODIGO", relogio},
        c{lista_c, executor, "PV_CODIGO", relogio};
    const auto contagens = [this] {
        const auto n = std::count_if(comandos.begin(), comandos.end(),
                                     [](const std::string& s) { return s.find("COUNT(*)") != std::string::npos; });
        comandos.clear();
        return n;
    };
    const auto abre = [](ListaPaginada& p) {
        p.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY PV_CODIGO DESC", {}, kLinhas);
    };

    abre(a);
    EXPECT_EQ(contagens(), 1);
    int status = 0;
    const std::string saida = testing::RunProgram({"isql-fb", "-q", "-bail", "-ch", "UTF8", dbs.Paths().main},
                                                  {"ISC_USER=SYSDBA"}, status,
                                                  "INSERT INTO ZQ_TBPROV VALUES (5001, 'DE OUTRO PROGRAMA');\nCOMMIT;\n");
    ASSERT_EQ(status, 0) << saida;

    agora += std::chrono::milliseconds(1900);
    abre(b);
    EXPECT_EQ(contagens(), 0) << "a's count, taken 1.9 s before";
    EXPECT_EQ(b.Total(), kMedidas);
    EXPECT_EQ(lista_b.FieldByName("PV_CODIGO").AsInteger(), 5001) << "the page reads the rows as they are";

    agora += std::chrono::milliseconds(100);
    abre(c);
    EXPECT_EQ(contagens(), 1) << "a's count, taken 2 s before, is too old";
    EXPECT_EQ(c.Total(), kMedidas + 1);
}

TEST_F(ListaPeloIndiceTest, RowsAnotherSessionChangesNeitherRepeatNorSkipRows) {
    auto depois = [](const std::vector<int64_t>& todas, int64_t chave, int n) {
        const auto it = std::find(todas.begin(), todas.end(), chave) + 1;
        return std::vector<int64_t>(it, it + std::min<long>(n, todas.end() - it));
    };
    auto antes = [](const std::vector<int64_t>& todas, int64_t chave, int n) {
        const auto it = std::find(todas.begin(), todas.end(), chave);
        return std::vector<int64_t>(it - std::min<long>(n, it - todas.begin()), it);
    };
    struct Caso {
        const char* nome;
        int pagina;  //!< the page in view when the rows change
        bool apaga;  //!< the three first rows go; else three come before them
    };
    const int penultima = (kMedidas - 1) / kLinhas - 1;
    int64_t nova = 9000;
    for (const Caso& c : {Caso{"deleted", 5, true}, Caso{"deleted, by the last page", penultima, true},
                          Caso{"added", 5, false}}) {
        SCOPED_TRACE(c.nome);
        paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY PV_DESCRI", {}, kLinhas);
        ASSERT_TRUE(paginas.PeloIndice());
        std::vector<int64_t> todas = Esperadas("PV_CODIGO >= 1000", true);
        paginas.Pagina(c.pagina * kLinhas, kLinhas);
        const std::vector<int64_t> vistas = Pagina();
        ASSERT_EQ(vistas, Trecho(todas, c.pagina * kLinhas));

        if (c.apaga) {
            Executa("DELETE FROM ZQ_TBPROV WHERE PV_CODIGO IN (" + std::to_string(todas[0]) + ", " +
                    std::to_string(todas[1]) + ", " + std::to_string(todas[2]) + ")");
        } else {
            for (int i = 0; i < 3; ++i) Executa("INSERT INTO ZQ_TBPROV VALUES (" + std::to_string(nova++) + ", NULL)");
        }
        todas = Esperadas("PV_CODIGO >= 1000", true);
        const int total = int(todas.size());

        Vai(1);
        EXPECT_EQ(Pagina(), depois(todas, vistas.back(), kLinhas)) << "the next page";
        EXPECT_EQ(paginas.Total(), total);
        const std::vector<int64_t> seguinte = Pagina();
        Vai(-1);
        EXPECT_EQ(Pagina(), antes(todas, seguinte.front(), kLinhas)) << "back again";
        Vai(-1);
        EXPECT_EQ(Pagina(), antes(todas, vistas.front(), kLinhas)) << "back once more";
        paginas.Ultimo();
        EXPECT_EQ(Pagina().back(), todas.back()) << "the last page";
        EXPECT_EQ(paginas.Posicao(), total - 1);

        // A row of the page in view renamed: found again on its new page.
        paginas.Pagina(c.pagina * kLinhas, kLinhas);
        const int64_t renomeada = Pagina()[3];
        Executa("UPDATE ZQ_TBPROV SET PV_DESCRI = 'ZZ " + std::to_string(nova++) + "' WHERE PV_CODIGO = " +
                std::to_string(renomeada));
        todas = Esperadas("PV_CODIGO >= 1000", true);
        paginas.Atualiza();
        ASSERT_TRUE(paginas.Localiza(Value(renomeada)));
        const int onde = int(std::find(todas.begin(), todas.end(), renomeada) - todas.begin());
        EXPECT_EQ(paginas.Posicao(), onde);
        EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), renomeada);
        EXPECT_EQ(Pagina(), Trecho(todas, onde / kLinhas * kLinhas));
        EXPECT_EQ(paginas.Total(), total);
    }
}

// Another session adds rows that sort before the page in view and deletes
// one, between two moves of the user: walking on, then back to the first
// page, by the pager or the navigator, every row before the last page seen
// is shown once, each page placed where its rows now are (the counter's
// range), and the first page is the list's start (maybe fewer rows).
TEST_F(ListaPeloIndiceTest, TheWalkBackToTheFirstPageShowsTheRowsAddedBeforeIt) {
    struct Caso {
        const char* nome;
        int novas;        //!< rows added, all sorting first
        bool navegador;   //!< back row by row, else page by page
    };
    int64_t nova = 9000;
    for (const Caso& c : {Caso{"14 added", 14, false}, Caso{"a page added", kLinhas + 1, false},
                          Caso{"one added", 1, false}, Caso{"14 added, by the navigator", 14, true}}) {
        SCOPED_TRACE(c.nome);
        paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO >= 1000 ORDER BY PV_DESCRI", {}, kLinhas);
        ASSERT_TRUE(paginas.PeloIndice());
        // Past the rows without a description (120), which sort first.
        paginas.Pagina(5 * kLinhas, kLinhas);
        Vai(1);
        std::vector<int64_t> todas = Esperadas("PV_CODIGO >= 1000", true);
        ASSERT_EQ(Pagina(), Trecho(todas, 6 * kLinhas));
        const int64_t ultima_vista = Pagina().back();

        // "ÁAA n" sorts before the page in view, after those rows.
        for (int i = 0; i < c.novas; ++i)
            Executa("INSERT INTO ZQ_TBPROV VALUES (" + std::to_string(nova++) + ", 'ÁAA " + std::to_string(i) + "')");
        Executa("DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = " + std::to_string(todas[kLinhas + 3]));
        todas = Esperadas("PV_CODIGO >= 1000", true);
        auto lugar = [&](int64_t chave) { return int(std::find(todas.begin(), todas.end(), chave) - todas.begin()); };

        Vai(1);
        const int seguinte = lugar(ultima_vista) + 1;
        EXPECT_EQ(Pagina(), Trecho(todas, seguinte)) << "the rows after those seen";
        EXPECT_EQ(lista.Window()->first, seguinte) << "a range told wrong";
        EXPECT_EQ(paginas.Total(), int(todas.size()));
        std::vector<bool> vistas(todas.size());
        for (int passos = 0; lista.Window()->first > 0 && passos < 8 * kLinhas; ++passos) {
            const int de = lugar(Pagina().front());
            if (c.navegador) {
                paginas.VaiPara(lista.Window()->first);
                paginas.Anterior();
                EXPECT_EQ(lista.FieldByName("PV_CODIGO").AsInteger(), todas[size_t(de - 1)]) << "the row before " << de;
            } else {
                Vai(-1);
            }
            const int onde = lugar(Pagina().front());
            ASSERT_LT(onde, de);
            ASSERT_EQ(Pagina(), std::vector<int64_t>(todas.begin() + onde, todas.begin() + de)) << "back from " << de;
            EXPECT_EQ(lista.Window()->first, onde) << "a range told wrong";
            for (int i = 0; i < lista.RecordCount(); ++i) vistas[size_t(onde + i)] = true;
        }
        EXPECT_EQ(lista.Window()->first, 0);
        EXPECT_EQ(std::count(vistas.begin(), vistas.begin() + seguinte, false), 0);
    }
}

// Every list goes on from the rows shown, whatever its size (sorted for
// each page up to 500 rows, along the index past them) and its order:
// another connection adds rows and deletes some before the page between
// two moves, and the next page is the rows after the last one seen, the
// previous one those before the first, the total the rows there are, and a
// range told is the rows' own place.
TEST_F(ListaPeloIndiceTest, EveryListGoesOnFromTheRowsShownWhateverItsSizeAndOrder) {
    struct Ordem {
        const char* campo;
        bool crescente;
    };
    auto outra = dbs.ConnectMain();
    int64_t nova = 9000;
    std::vector<std::pair<int64_t, Value>> apagadas;
    for (const int tamanho : {90, 500, 501, 960}) {
        for (const Ordem o : {Ordem{"PV_DESCRI", true}, Ordem{"PV_DESCRI", false}, Ordem{"PV_CODIGO", false}}) {
            SCOPED_TRACE(std::to_string(tamanho) + " rows by " + o.campo + (o.crescente ? " asc" : " desc"));
            const bool pela_chave = std::string(o.campo) == "PV_CODIGO";
            {  // the fixture's rows again
                auto tr = outra.StartTransaction();
                fb::Execute(outra, tr, "DELETE FROM ZQ_TBPROV WHERE PV_CODIGO >= 9000");
                for (const auto& [k, d] : apagadas)
                    fb::Execute(outra, tr, "INSERT INTO ZQ_TBPROV VALUES (:K, :D)", {{"K", Value(k)}, {"D", d}});
                tr.Commit();
                apagadas.clear();
            }
            const std::string condicao = "(PV_CODIGO < " + std::to_string(1000 + tamanho) + " OR PV_CODIGO >= 9000)";
            // The rows as the database orders them now.
            auto todas = [&] {
                std::vector<int64_t> r;
                auto tr = outra.StartTransaction();
                const std::string ordem = pela_chave ? "PV_CODIGO" : "PV_DESCRI COLLATE WIN_PTBR, PV_CODIGO";
                for (const auto& l :
                     fb::Query(outra, tr, "SELECT PV_CODIGO FROM ZQ_TBPROV WHERE " + condicao + " ORDER BY " + ordem).rows)
                    r.push_back(l[0].AsInteger());
                tr.Commit();
                if (!o.crescente) std::reverse(r.begin(), r.end());
                return r;
            };
            // Committed by the other connection: two rows that sort first, and the first row deleted.
            auto escreve = [&](const std::vector<int64_t>& agora) {
                auto tr = outra.StartTransaction();
                for (int i = 0; i < 2; ++i)
                    fb::Execute(outra, tr, "INSERT INTO ZQ_TBPROV VALUES (:K, :D)",
                                {{"K", Value(pela_chave ? (nova += 100) : nova++)}, {"D", Value(o.crescente ? "ÁAA" : "ZZZ")}});
                const fw::data::DataPacket d = fb::Query(outra, tr, "SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_CODIGO = :K",
                                                   {{"K", Value(agora.front())}});
                if (agora.front() < 9000) apagadas.emplace_back(agora.front(), d.rows.at(0).at(0));
                fb::Execute(outra, tr, "DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = :K", {{"K", Value(agora.front())}});
                tr.Commit();
            };
            paginas.Abre("SELECT * FROM ZQ_TBPROV WHERE " + condicao, {}, kLinhas, "PV_CODIGO");
            if (!pela_chave || !o.crescente) lista.OnWindowSort(o.campo, o.crescente);
            ASSERT_TRUE(paginas.PeloTexto());
            EXPECT_EQ(paginas.PeloIndice(), tamanho > 500 || pela_chave);
            std::vector<int64_t> lidas = todas();
            ASSERT_EQ(Pagina(), Trecho(lidas, 0));
            auto confere = [&](const std::vector<int64_t>& esperadas, const char* onde) {
                lidas = todas();
                EXPECT_EQ(Pagina(), esperadas) << onde;
                EXPECT_EQ(paginas.Total(), int(lidas.size())) << onde;
                const int lugar = int(std::find(lidas.begin(), lidas.end(), Pagina().front()) - lidas.begin());
                EXPECT_EQ(lista.Window()->first, lugar) << onde << ": a range told wrong";
            };
            // On to the end, a write before each move.
            for (int passos = 0; passos < 60 && Pagina().back() != lidas.back(); ++passos) {
                const int64_t ultima = Pagina().back();
                escreve(lidas);
                const std::vector<int64_t> agora = todas();
                const auto it = std::find(agora.begin(), agora.end(), ultima) + 1;
                Vai(1);
                // The end: the last page of a new search, unless it passes over rows after those seen.
                const long fim = long(agora.size() - 1) / kLinhas * kLinhas;
                if (agora.end() - it <= kLinhas && it - agora.begin() > fim)
                    confere(Trecho(agora, int(fim)), "the last page");
                else
                    confere({it, it + std::min<long>(kLinhas, agora.end() - it)}, "next");
            }
            EXPECT_EQ(Pagina().back(), lidas.back()) << "the end reached";
            // And back to the start.
            for (int passos = 0; passos < 60 && lista.Window()->first > 0; ++passos) {
                const int64_t primeira = Pagina().front();
                escreve(lidas);
                const std::vector<int64_t> agora = todas();
                const auto it = std::find(agora.begin(), agora.end(), primeira);
                Vai(-1);
                if (it == agora.begin())
                    confere(Trecho(agora, 0), "the first page, as it was");
                else if (it - agora.begin() <= kLinhas)
                    confere({agora.begin(), it}, "the first page, the rows before");
                else
                    confere({it - kLinhas, it}, "previous");
            }
            EXPECT_EQ(lista.Window()->first, 0);
            EXPECT_EQ(Pagina().front(), lidas.front());
        }
    }
}

}  // namespace
}  // namespace tolv
