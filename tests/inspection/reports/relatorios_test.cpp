// The report parameter forms: the statement each builds from its criteria
// (typed codes checked, then bound), their messages, and what they print.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "inspection/reports/f_rel_atividade_estabelecimento.h"
#include "inspection/reports/f_rel_estabelecimentos.h"
#include "inspection/reports/f_rel_estabelecimentos_por_visitas.h"
#include "inspection/reports/f_rel_producao.h"
#include "inspection/reports/f_rel_producao_agente.h"
#include "inspection/reports/f_rel_visitas_agendadas.h"
#include "inspection/reports/f_rel_visitas_realizadas.h"
#include "tests/reports/relatorios_fixture.h"

namespace tolv {
namespace {

using fw::data::Date;
using fw::data::Value;

//! The statement and its bound values for what the test typed.
struct Montado {
    // Empty when MontaSQL stops at a criterion; the tests then look for a message instead of a
    // statement.
    std::optional<std::string> sql;
    // Filled by MontaSQL through its reference argument, so values may only be trusted together
    // with a statement in sql.
    fw::data::Params params;
};

// Tests of the statement alone: the fields are filled, MontaSQL is called directly and nothing is
// printed, so a refusal shows as an empty sql plus a message.
class CriteriosTest : public RelatoriosTest {
protected:
    // Calls the form's MontaSQL inside s.Run, as the other direct uses of components here do, and
    // hands back the statement and its parameters by value, so they can be checked after the call
    // has ended.
    Montado Monta(TfrmRelBase& f) {
        Montado m;
        s.Run([&] { m.sql = f.MontaSQL(m.params); });
        return m;
    }
    // The last n characters, or the whole text when it is shorter; substr with a start past the
    // end would throw, whereas this lets the comparison fail and show the text.
    static std::string Fim(const std::string& sql, size_t n) { return sql.size() > n ? sql.substr(sql.size() - n) : sql; }
    // A parameter that was not bound comes back as a default Value, so the comparison in the test
    // fails instead of following a null pointer.
    static Value Param(const Montado& m, const char* nome) {
        const Value* v = m.params.Find(nome);
        return v ? *v : Value();
    }
};

// One form serves all the cases. Each case either gives the expected end of the statement and no
// message, or a message and no statement; the typed text must show up in the parameters and not in
// the SQL.
TEST_F(CriteriosTest, VisitsCarriedOutBindTheUnitThePeriodAndTheTypedCodes) {
    auto& f = Abre<TfrmRel_Visitas_Realizadas>();
    struct Caso {
        const char *d1, *d2, *origem, *estab, *agente;
        const char* fim;  // end of the statement; nullptr: stopped
        // Read only when fim is null, and then it must be the one message shown.
        const char* mensagem;
    } casos[] = {
        {"01/01/2025", "31/01/2025", "", "", "",
         "WHERE (V.CD_UNIDADE=:CD_UNIDADE)  AND (V.DT_VISITA BETWEEN :DATA1 AND :DATA2) ORDER BY V.DT_VISITA, "
         "V.HR_VISITA",
         nullptr},
        {"01/01/2025", "31/01/2025", "5", " 230 ", "04",
         "AND (V.DT_VISITA BETWEEN :DATA1 AND :DATA2) AND (V.CD_ORIGEM_VISITA = :CD_ORIGEM_VISITA) AND "
         "(V.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO) AND (V.CD_AGENTE = :CD_AGENTE) ORDER BY V.DT_VISITA, V.HR_VISITA",
         nullptr},
        {"", "31/01/2025", "", "", "", nullptr, "Informe o período para pesquisa!"},
        {"31/02/2025", "31/03/2025", "", "", "", nullptr, "Data inválida!"},
        {"01/01/2025", "31/01/2025", "", "1) OR (1=1", "", nullptr,
         "Código inválido em \"Estabelecimento\": informe apenas números."},
        {"01/01/2025", "31/01/2025", "5;DROP", "", "", nullptr,
         "Código inválido em \"Origem/Motivo\": informe apenas números."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.d1) + "|" + c.origem + "|" + c.estab);
        // All five fields are written in each round, blanks included, because the form stays open
        // and would otherwise keep the criteria of the case before.
        Texto(f.edData1, c.d1);
        Texto(f.edData2, c.d2);
        Texto(f.edOrigem, c.origem);
        Texto(f.edEstabelecimento, c.estab);
        Texto(f.edAgente, c.agente);
        const Montado m = Monta(f);
        // For a stopped case the parameters are not looked at: only the missing statement and the
        // single message count.
        if (!c.fim) {
            EXPECT_FALSE(m.sql);
            EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
            continue;
        }
        ASSERT_TRUE(m.sql);
        // Cutting the statement to the length of the expected text makes this a suffix check, so
        // the column list and joins can change without touching the test.
        EXPECT_EQ(Fim(*m.sql, std::string(c.fim).size()), c.fim);
        // The unit is typed in no field, yet it has to be bound in each accepted case.
        EXPECT_EQ(Param(m, "CD_UNIDADE"), Value(int64_t(2)));
        EXPECT_EQ(Param(m, "DATA1"), Value(Date::FromYmd(2025, 1, 1)));
        EXPECT_EQ(Param(m, "DATA2"), Value(Date::FromYmd(2025, 1, 31)));
        // Of the cases that give a statement, only the second has codes. It shows how each is
        // read: " 230 " loses its blanks and becomes the number 230, "5" the number 5, while the
        // agent "04" stays text and keeps its leading zero.
        if (*c.estab) {
            EXPECT_EQ(Param(m, "CD_ESTABELECIMENTO"), Value(int64_t(230)));
            EXPECT_EQ(Param(m, "CD_ORIGEM_VISITA"), Value(int64_t(5)));
            EXPECT_EQ(Param(m, "CD_AGENTE"), Value(std::string("04")));
        }
        // Nothing typed reaches the statement's text.
        EXPECT_EQ(m.sql->find("230"), std::string::npos);
    }
}

// An empty start date drops the period without a message, unlike the visits form, which refuses
// it. The expected text goes straight from the unit to the agent, leaving no room for a date
// condition.
TEST_F(CriteriosTest, GeneralProductionTakesThePeriodOnlyWhenBothDatesAreGiven) {
    auto& f = Abre<TfrmRel_Producao_Geral>();
    Texto(f.edData1, "");
    Texto(f.edAgente, "01");
    Texto(f.edProcedimento, "3");
    Montado m = Monta(f);
    ASSERT_TRUE(m.sql);
    EXPECT_NE(m.sql->find("WHERE VP.CD_UNIDADE = :CD_UNIDADE  AND (VP.CD_AGENTE = :CD_AGENTE) AND "
                          "(VP.CD_PROCEDIMENTO = :CD_PROCEDIMENTO) ORDER BY VP.CD_PROCEDIMENTO, VP.DATA"),
              std::string::npos)
        << *m.sql;
    // A value bound without its placeholder in the statement would be a mismatch, so the date must
    // be missing from the parameters as well.
    EXPECT_FALSE(m.params.Has("DATA1"));
    EXPECT_EQ(Param(m, "CD_PROCEDIMENTO"), Value(int64_t(3)));

    // With both dates given the period counts again and is checked: January has no day 32, so the
    // form stops.
    Texto(f.edData1, "32/01/2025");
    Texto(f.edData2, "01/02/2025");
    m = Monta(f);
    EXPECT_FALSE(m.sql);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Data inválida!"});
}

TEST_F(CriteriosTest, ProductionPerAgentBindsTheAgentAsTyped) {
    auto& f = Abre<TfrmRel_Producao_Agente>();
    // Two blanks are neither trimmed nor taken as "no agent": the condition stays in the statement
    // and the value is bound with both blanks.
    Texto(f.edAgente, "  ");
    const Montado m = Monta(f);
    ASSERT_TRUE(m.sql);
    EXPECT_NE(m.sql->find("AND (VP.CD_AGENTE = :CD_AGENTE) ORDER BY VP.CD_AGENTE,VP.CD_PROCEDIMENTO, VP.DATA"),
              std::string::npos);
    EXPECT_EQ(Param(m, "CD_AGENTE"), Value(std::string("  ")));
}

TEST_F(CriteriosTest, EstablishmentsJoinEveryCriterionAndReadTheListedCodes) {
    auto& f = Abre<TfrmRel_Estabelecimentos>();
    ASSERT_GT(f.cmbNatureza->Items().size(), 1u);
    ASSERT_EQ(f.cmbNatureza->Items()[0], "TODOS");
    Texto(f.edEstabelecimento, "12");
    // Index 2 of the type list becomes the fixed 'J' in the statement, not a bound value.
    Indice(f.cmbTipo, 2);
    Texto(f.edLogradouro, "7");
    Texto(f.edBairro, "00003");
    Texto(f.edCnae, "5611-2/01");
    Indice(f.cmbNatureza, 1);
    Indice(f.cmbEsfera, 1);
    const Montado m = Monta(f);
    ASSERT_TRUE(m.sql);
    EXPECT_NE(m.sql->find(" WHERE  E.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO AND  E.FLG_FISICA_JURIDICA = 'J' AND  "
                          "E.CD_LOGRADOURO = :CD_LOGRADOURO AND  E.CD_BAIRRO = :CD_BAIRRO AND  V.CD_CNAE = :CD_CNAE AND  "
                          "E.CD_NATUREZA_JURIDICA = :CD_NATUREZA_JURIDICA AND  E.CD_ESFERA_ADMINISTRATIVA = "
                          ":CD_ESFERA_ADMINISTRATIVA ORDER BY E.CD_ESTABELECIMENTO, E.NOME_FANTASIA"),
              std::string::npos)
        << *m.sql;
    // Bound as text: read as a number, "00003" would turn into 3.
    EXPECT_EQ(Param(m, "CD_BAIRRO"), Value(std::string("00003")));
    EXPECT_EQ(Param(m, "CD_CNAE"), Value(std::string("5611-2/01")));
    // The entry's code, read back from the list as listed ("07-...").
    const std::string entrada = f.cmbNatureza->Items()[1];
    // The expected code is taken from the entry itself, so the test doesn't depend on which
    // entries the database holds. For an entry starting "07-", the part before the dash is "07",
    // which stoll reads as 7, and the bound value must be 7 too.
    EXPECT_EQ(Param(m, "CD_NATUREZA_JURIDICA").AsInteger(), std::stoll(entrada.substr(0, entrada.find('-'))));
}

TEST_F(CriteriosTest, EstablishmentSearchFillsCodeAndNameFromThePicker) {
    auto& f = Abre<TfrmRel_Estabelecimentos>();
    // Looks for the picker without asking whether it is showing, so a null result means that no
    // such form is left at all, hidden ones included.
    auto picker = [&] {
        TfrmPesq_Estabelecimento* p = nullptr;
        s.Run([&] {
            p = dynamic_cast<TfrmPesq_Estabelecimento*>(s.Get().FindIf(
                [](fw::web::Component& c) { return dynamic_cast<TfrmPesq_Estabelecimento*>(&c) != nullptr; }));
        });
        return p;
    };
    s.Click(f.btnBusca_Estab);
    TfrmPesq_Estabelecimento* p = picker();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Showing());
    s.Click(p->btnPesquisa);
    ASSERT_FALSE(p->cdsPesquisa->IsEmpty());
    // Code and name are copied before the key is sent, since choosing a row releases the picker
    // and its dataset.
    const std::string codigo = p->cdsPesquisa->FieldByName("CD_ESTABELECIMENTO").AsString();
    const std::string nome = p->cdsPesquisa->FieldByName("NOME_FANTASIA").AsString();
    // Enter on the grid takes the current row, here the one the search left selected.
    s.Fire(p->dbgLista, "keydown", {{"key", fw::web::kKeyEnter}});
    EXPECT_EQ(f.edEstabelecimento->Text(), codigo);
    EXPECT_EQ(f.lblEstabelecimento->Text(), nome);
    EXPECT_EQ(picker(), nullptr);  // released: the next search starts afresh

    // Cancelled: what was there stays.
    s.Click(f.btnBusca_Estab);
    // Looked up again because the pointer from the first search refers to a form already released.
    p = picker();
    ASSERT_NE(p, nullptr);
    s.Click(p->btnCancelar);
    EXPECT_EQ(f.edEstabelecimento->Text(), codigo);
    EXPECT_EQ(f.lblEstabelecimento->Text(), nome);
}

TEST_F(CriteriosTest, EstablishmentsByVisitsCheckTheirPeriod) {
    auto& f = Abre<TfrmRel_EstabelecimentosVisitas>();
    struct Caso {
        const char *d1, *d2;
        // Index in rgpListaEstab: 0 lists by visits within the period, 1 those without a visit.
        // That is why empty dates are refused with 0 and accepted with 1.
        int lista;
        const char* mensagem;
    } casos[] = {
        {"", "31/01/2025", 0, "Data inválida!"},
        {"01/02/2025", "31/01/2025", 0, "Data de início é maior que a data final. Corrija!"},
        {"xx/01/2025", "31/01/2025", 0, "Data inválida!"},
        {"", "", 1, nullptr},
        {"01/01/2025", "31/01/2025", 0, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.d1) + "-" + c.d2);
        Texto(f.edData1, c.d1);
        Texto(f.edData2, c.d2);
        Indice(f.rgpListaEstab, c.lista);
        // Index 3 is expected to reach the statement as CN_COMPLE = 3; it is set in each case, so
        // the stopped ones differ only in their dates and list.
        Indice(f.RgpComplex, 3);
        const Montado m = Monta(f);
        if (c.mensagem) {
            EXPECT_FALSE(m.sql);
            EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
            continue;
        }
        ASSERT_TRUE(m.sql);
        EXPECT_NE(m.sql->find(c.lista ? " WHERE (VT.DT_VISITA IS NULL) AND  C.CN_COMPLE = :CN_COMPLE GROUP BY 1,2,3,4,5,6,7"
                                      : " WHERE (VT.DT_VISITA BETWEEN :DATA1 AND :DATA2) AND  C.CN_COMPLE = :CN_COMPLE "
                                        "GROUP BY 1,2,3,4,5,6,7"),
                  std::string::npos)
            << *m.sql;
        EXPECT_EQ(Param(m, "CN_COMPLE"), Value(int64_t(3)));
    }
}

// ---- Printing ------------------------------------------------------------------

class ImpressaoTest : public RelatoriosTest {
protected:
    //! Clicks Imprimir and gives the text of the PDF shown (empty when none).
    std::string Imprime(TfrmRelBase& f) {
        // The previews pile up over a test, so only a grown list means that this click printed.
        // Without the count, a refused print would return the text of the PDF before it.
        const size_t antes = previas.size();
        s.Click(f.btnImprimir);
        if (previas.size() == antes) return {};
        return TextoPdf(previas.back());
    }
    // A span wide enough to take in the test data whatever its dates, for reports that need a
    // period.
    void PeriodoTodo(TfrmRelBase& f) {
        Texto(f.edData1, "01/01/2000");
        Texto(f.edData2, "31/12/2099");
    }
};

TEST_F(ImpressaoTest, VisitsCarriedOutPrintWithTheirMeasuresAndSayWhenThereIsNothing) {
    auto& f = Abre<TfrmRel_Visitas_Realizadas>();
    PeriodoTodo(f);
    const std::string texto = Imprime(f);
    ASSERT_FALSE(texto.empty()) << ::testing::PrintToString(Mensagens());
    EXPECT_NE(texto.find("Relação de Visitas Realizadas"), std::string::npos);
    EXPECT_NE(texto.find("Situação Conclusiva do Local:"), std::string::npos);
    EXPECT_NE(texto.find("Impresso em "), std::string::npos);
    // rfind with position 0 can only match at the start, so this checks the prefix of the file
    // name and leaves the rest free.
    EXPECT_EQ(previas.back().filename().string().rfind("Rel_Visitas_Realizadas_", 0), 0u);
    // The measures of each visit, joined in the order of their names.
    ASSERT_TRUE(f.cdsRel.Active());  // left open by this dialog
    int com_medidas = 0;
    for (f.cdsRel.First(); !f.cdsRel.Eof(); f.cdsRel.Next()) {
        const std::string p = f.cdsRel.FieldByName("PROVIDENCIAS").AsString();
        if (p.empty()) continue;
        ++com_medidas;
        // Compares each measure with the next across the three-character separator. In "A, \rB,
        // \rC" the first separator is at 1, so "A" is compared with the text from 4, of length 5 -
        // 1 - 3 = 1, "B"; then b = 4 and "B" meets "C". For the last measure find gives npos, the
        // length becomes huge and substr stops at the end of the text. Equal neighbours are
        // accepted.
        for (size_t b = 0, e; (e = p.find(", \r", b)) != std::string::npos; b = e + 3)
            EXPECT_LE(p.substr(b, e - b), p.substr(e + 3, p.find(", \r", e + 3) - e - 3));
    }
    // Guards the loop above, which would pass without checking anything if no visit had measures.
    EXPECT_GT(com_medidas, 0);

    // A period without visits gives no preview, hence the empty text, and the message instead.
    Texto(f.edData1, "01/01/1990");
    Texto(f.edData2, "31/12/1990");
    EXPECT_TRUE(Imprime(f).empty());
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nada a Imprimir!"});
}

TEST_F(ImpressaoTest, GeneralProductionTotalsEachProcedureAndTheSyntheticModelLeavesOutTheRows) {
    // Clears the unit's rows first, so that the totals come from the three inserts alone.
    ExecMain("DELETE FROM ZQ_PRODUCAO WHERE CD_UNIDADE = 2");
    // MIN without grouping gives exactly one row, so each insert adds one record, with a procedure
    // code that exists. The quantities 3 and 4 go to the lowest code and 5 to the highest, which
    // gives totals of 7 and 5 as long as the two codes differ.
    ExecMain("INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_ESTABELECIMENTO, CD_PROCEDIMENTO, QTD, "
             "CD_AGENTE) SELECT 2, 9001, DATE '2025-01-10', 230, MIN(PR_CODIGO), 3, '01' FROM ZQ_TBPROC");
    ExecMain("INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_ESTABELECIMENTO, CD_PROCEDIMENTO, QTD, "
             "CD_AGENTE) SELECT 2, 9002, DATE '2025-01-11', 91, MIN(PR_CODIGO), 4, '01' FROM ZQ_TBPROC");
    ExecMain("INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_ESTABELECIMENTO, CD_PROCEDIMENTO, QTD, "
             "CD_AGENTE) SELECT 2, 9003, DATE '2025-01-12', 91, MAX(PR_CODIGO), 5, '01' FROM ZQ_TBPROC");
    auto& f = Abre<TfrmRel_Producao_Geral>();
    PeriodoTodo(f);
    const std::string analitico = Imprime(f);
    ASSERT_FALSE(analitico.empty()) << ::testing::PrintToString(Mensagens());
    // The gap between label and number depends on how the PDF text is extracted, so one or more
    // blanks are accepted.
    EXPECT_TRUE(std::regex_search(analitico, std::regex("Total:\\s+7")));
    EXPECT_TRUE(std::regex_search(analitico, std::regex("Total:\\s+5")));
    EXPECT_NE(analitico.find("10/01/2025"), std::string::npos);

    // Same form and criteria, only the model changes: the totals must stay while the dates of the
    // single rows disappear.
    Indice(f.cbModelo, 1);
    const std::string sintetico = Imprime(f);
    EXPECT_TRUE(std::regex_search(sintetico, std::regex("Total:\\s+7")));
    EXPECT_TRUE(std::regex_search(sintetico, std::regex("Total:\\s+5")));
    EXPECT_EQ(sintetico.find("10/01/2025"), std::string::npos);
}

TEST_F(ImpressaoTest, ActivitiesPrintGroupedByEstablishmentInTheChosenOrder) {
    auto& f = Abre<TfrmRel_Atividade_Estabelecimento>();
    Indice(f.cbOrdemImpressao, 0);
    const std::string texto = Imprime(f);
    ASSERT_FALSE(texto.empty()) << ::testing::PrintToString(Mensagens());
    EXPECT_NE(texto.find("Relação das Atividades Econômicas por Estabelecimento"), std::string::npos);
    EXPECT_NE(texto.find("Exigências:"), std::string::npos);
    // This dialog closes its dataset after printing, unlike the one for visits carried out.
    EXPECT_FALSE(f.cdsRel.Active());
}

//! Every report of the menu, printed with criteria that find rows, fits the
//! A4 paper it prints on: no word passes the margins.
TEST_F(ImpressaoTest, EveryReportFitsItsPaper) {
    // A name far longer than its column, to be cut or wrapped inside it.
    ExecMain("UPDATE ZQ_ESTABELECIMENTO SET NOME_FANTASIA = 'ESTABELECIMENTO COM UM NOME MUITO LONGO QUE NAO CABE "
             "NA COLUNA DO RELATORIO ALGU' WHERE CD_ESTABELECIMENTO IN (230, 91)");
    // Each entry opens its dialog only when called, so the reports come up one by one. The return
    // type is spelled out because a plain lambda would deduce the derived form by value and try to
    // copy it. The two without PeriodoTodo are printed with the criteria they open with.
    std::vector<std::pair<std::string, std::function<TfrmRelBase&()>>> relatorios = {
        {"visitas realizadas", [&]() -> TfrmRelBase& { auto& f = Abre<TfrmRel_Visitas_Realizadas>(); PeriodoTodo(f); return f; }},
        {"visitas agendadas", [&]() -> TfrmRelBase& { auto& f = Abre<TfrmRel_Visitas_Agendadas>(); PeriodoTodo(f); return f; }},
        {"produção por agente", [&]() -> TfrmRelBase& { auto& f = Abre<TfrmRel_Producao_Agente>(); PeriodoTodo(f); return f; }},
        {"produção", [&]() -> TfrmRelBase& { auto& f = Abre<TfrmRel_Producao_Geral>(); PeriodoTodo(f); return f; }},
        {"atividades", [&]() -> TfrmRelBase& { return Abre<TfrmRel_Atividade_Estabelecimento>(); }},
        {"estabelecimentos", [&]() -> TfrmRelBase& { return Abre<TfrmRel_Estabelecimentos>(); }},
        {"estabelecimentos por visitas", [&]() -> TfrmRelBase& { auto& f = Abre<TfrmRel_EstabelecimentosVisitas>(); PeriodoTodo(f); return f; }},
    };
    // 6.35 mm in PDF points: 6.35 * 72 / 25.4 = 18. On a page 595.276 wide, a word may thus reach
    // 595.276 - 18 + 0.5 = 577.776.
    constexpr double kMargem = 6.35 * 72 / 25.4;
    for (auto& [nome, abre] : relatorios) {
        SCOPED_TRACE(nome);
        TfrmRelBase& f = abre();
        // An ASSERT leaves the whole test, so the reports after one that prints nothing are not
        // checked; the EXPECTs on the words go on and list each one out of place.
        ASSERT_FALSE(Imprime(f).empty()) << ::testing::PrintToString(Mensagens());
        const auto palavras = PalavrasPdf(previas.back());
        ASSERT_FALSE(palavras.empty());
        EXPECT_NEAR(palavras.front().pagina_largura, 595.276, 0.5);  // A4
        // Half a point of slack on the four sides absorbs rounding in the measured word boxes.
        for (const PalavraPdf& p : palavras) {
            EXPECT_GE(p.x1, kMargem - 0.5) << p.texto << " página " << p.pagina;
            EXPECT_LE(p.x2, p.pagina_largura - kMargem + 0.5) << p.texto << " página " << p.pagina;
            EXPECT_GE(p.y1, kMargem - 0.5) << p.texto << " página " << p.pagina;
            EXPECT_LE(p.y2, p.pagina_altura - kMargem + 0.5) << p.texto << " página " << p.pagina;
        }
        // Lines and boxes too, in the layout as printed.
        const fw::report::Layout& l = f.repRel.GetLayout();
        // The words say nothing about lines and boxes, so the right edge of each component is
        // compared with the printable width, both taken from the layout.
        const double largura = l.page.PrintableWidth();
        for (const fw::report::Component* c : l.AllComponents())
            EXPECT_LE(c->left + c->width, largura + 0.01) << c->name;
        // Closed before the next dialog opens; f is not used after this.
        s.Run([&] { f.Close(); });
    }
}

}  // namespace
}  // namespace tolv
