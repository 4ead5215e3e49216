// The daily production: entries saved with a quantity of at least 1,
// searched by code or by period, establishment and agent in the current
// unit, and the visits' own entries listed among them.
#include <gtest/gtest.h>

#include "inspection/visits/f_producao.h"
#include "tests/inspection/visits/visitas_fixture.h"

namespace tolv {
namespace {

using fw::web::mrYes;

// The form member is initialised before the constructor body, so it opens before the table is
// emptied and filled. The tests search or save afterwards, and so see only these three entries and
// their own.
class ProducaoTest : public VisitasTest {
protected:
    ProducaoTest() {
        ExecMain("DELETE FROM ZQ_PRODUCAO");
        // The visit is written before entry 7002, which refers to it by number 555.
        ExecMain("INSERT INTO ZQ_VISITAS (CD_UNIDADE, CD_VISITA, CD_ESTABELECIMENTO) VALUES (2, 555, 228)");
        Producao(7001, 2, "2031-05-02", 138, "01", 1, 3, "NULL");
        Producao(7002, 2, "2031-05-03", 228, "02", 2, 1, "555");  // from a visit
        Producao(7003, 3, "2031-05-03", 228, "02", 2, 1, "NULL");  // another unit
    }
    // Writes one entry directly to the table. The visit is passed as SQL text and goes in without
    // quotes, so that "NULL" becomes a real null and "555" a number.
    void Producao(int n, int unidade, const char* data, int estab, const char* agente, int proc, int qtd,
                  const char* visita) {
        ExecMain("INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_ESTABELECIMENTO, CD_AGENTE, CD_PROCEDIMENTO, "
                 "QTD, CD_VISITA) VALUES (" + std::to_string(unidade) + ", " + std::to_string(n) + ", '" + data +
                 "', " + std::to_string(estab) + ", '" + agente + "', " + std::to_string(proc) + ", " +
                 std::to_string(qtd) + ", " + visita + ")");
    }
    // The codes in list order, with records counted from 1.
    std::vector<int64_t> Codigos() {
        std::vector<int64_t> out;
        auto& l = *f.cdsLista;
        for (int r = 1; r <= l.RecordCount(); ++r) out.push_back(l.ValueAt(r, l.FieldByName("NPRODUCAO").Index()).AsInteger());
        return out;
    }
    // Dates are typed day first, as the user would; an empty text clears the box.
    void Periodo(const char* de, const char* ate) {
        s.SetValue(f.edData1, "Text", de);
        s.SetValue(f.edData2, "Text", ate);
    }
    TfrmProducao& f = Abre<TfrmProducao>();
};

TEST_F(ProducaoTest, SearchesByCodeOrByPeriodEstablishmentAndAgent) {
    EXPECT_EQ(f.Caption(), ".: Produção em Tolvarinda Sanitária");
    EXPECT_FALSE(f.edData1->Text().empty());  // today at show
    struct Caso {
        const char* numero;
        const char* de;
        const char* ate;
        const char* estab;
        const char* agente;
        std::vector<int64_t> achados;
    };
    // Both ends of the period belong to it, as the case with 03/05 twice shows. The code 7001 is
    // found although its establishment is 138 and its agent 01, not the 228 and 02 typed. 7003
    // exists, but in unit 3, so even its exact code finds nothing.
    const Caso casos[] = {
        {"", "01/05/2031", "31/05/2031", "", "", {7001, 7002}},  // the current unit's only
        {"", "03/05/2031", "03/05/2031", "", "", {7002}},
        {"", "01/05/2031", "31/05/2031", "138", "", {7001}},
        {"", "01/05/2031", "31/05/2031", "", "02", {7002}},
        {"7001", "", "", "228", "02", {7001}},  // the code ignores the rest
        {"7003", "", "", "", "", {}},
    };
    for (const Caso& c : casos) {
        s.Type(f.edNumero, c.numero);
        Periodo(c.de, c.ate);
        s.Type(f.edEstab, c.estab);
        s.Type(f.edAgente, c.agente);
        s.Click(f.btnPesquisa);
        EXPECT_EQ(Codigos(), c.achados) << c.numero << "/" << c.estab << "/" << c.agente;
    }
    EXPECT_EQ(f.edEstab->Text(), "");  // cleared by the code search
    // The code box must be empty here, because a code takes precedence and the period would not be
    // looked at.
    s.Type(f.edNumero, "");
    Periodo("", "31/05/2031");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Informe o período para pesquisa!"});
    // Must be refused as a whole, not cut down to its leading 1.
    s.Type(f.edNumero, "1;DELETE");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código inválido!"});
    s.Type(f.edNumero, "");
    Periodo("01/05/2031", "31/05/2031");
    s.Type(f.edEstab, "abc");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código do estabelecimento inválido!"});
}

// The register is changed before the search, since the list carries the procedure's SUS code along
// with each entry. Row 1 is 7002, the entry with procedure 2 and visit 555.
TEST_F(ProducaoTest, AVisitsEntryShowsItsVisitAndTheSusCode) {
    ExecMain("UPDATE ZQ_TBPROC SET CD_PROCED = '0102010170' WHERE PR_CODIGO = 2");
    Periodo("01/05/2031", "31/05/2031");
    s.Click(f.btnPesquisa);
    s.Fire(f.dbgLista, "select", {{"row", 1}});
    EXPECT_EQ(f.Registro().FieldByName("CD_VISITA").AsInteger(), 555);
    EXPECT_EQ(f.dbeCD_VISITA->Text(), "555");
    EXPECT_EQ(f.cdsLista->FieldByName("CD_PROCED").AsString(), "0102010170");
}

TEST_F(ProducaoTest, QuantityIsAtLeastOneAndANewEntryIsFoundByItsNumber) {
    // Empty, zero and negative are not refused: the save replaces each with 1, which the query on
    // the table confirms. The default of 1 is seen first, then typed over.
    for (const char* qtd : {"", "0", "-4"}) {
        s.Click(f.btnIncluir);
        EXPECT_EQ(f.Registro().FieldByName("QTD").AsInteger(), 1);  // the module's default
        s.SetValue(f.dtpDATA, "Text", "20/05/2031");
        s.Type(f.dbeCD_AGENTE, "03");
        s.Type(f.dbeCD_PROCEDIMENTO, "1");
        s.Type(f.dbeQTD, qtd);
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"}) << qtd;
        const int64_t n = f.Registro().FieldByName("NPRODUCAO").AsInteger();
        EXPECT_GT(n, 0);
        EXPECT_EQ(Conta("SELECT QTD FROM ZQ_PRODUCAO WHERE CD_UNIDADE = 2 AND NPRODUCAO = " + std::to_string(n)), 1)
            << qtd;
    }
    // Saved while the list was empty: its number went into "Código".
    EXPECT_EQ(f.cdsLista->RecordCount(), 1);
    // Three entries were saved but the list holds one, because it is a search by the number in the
    // box. No period search was made in this test.
    EXPECT_EQ(f.edNumero->Text(), std::to_string(f.cdsLista->FieldByName("NPRODUCAO").AsInteger()));
}

// Each case blanks a different field and sets the other two, so the blank of the case before does
// not linger. The new entry is opened once: a refused save keeps it in editing for the next case.
TEST_F(ProducaoTest, SaveNeedsDateAgentAndProcedure) {
    s.Click(f.btnIncluir);
    struct Caso {
        const char* data;
        const char* agente;
        const char* proc;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", "03", "1", "A data do lançamento é obrigatória !"},
        {"20/05/2031", "", "1", "O agente é obrigatório !"},
        {"20/05/2031", "03", "", "O procedimento é obrigatório !"},
    };
    for (const Caso& c : casos) {
        s.SetValue(f.dtpDATA, "Text", c.data);
        s.Type(f.dbeCD_AGENTE, c.agente);
        s.Type(f.dbeCD_PROCEDIMENTO, c.proc);
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
    }
}

// After a search the first entry is current, so 7001 is the one deleted. The list is then read
// again for the same period and leaves 7002, which is enough for a report.
TEST_F(ProducaoTest, DeletesAnEntryAfterTheQuestion) {
    Periodo("01/05/2031", "31/05/2031");
    s.Click(f.btnPesquisa);
    s.WillAnswer(mrYes);
    s.Click(f.btnExcluir);
    // Only the first message is compared, as others may follow the question.
    EXPECT_EQ(Mensagens().at(0), "Deseja excluir o lançamento 7001 ?");
    EXPECT_EQ(Codigos(), std::vector<int64_t>{7002});
    s.Click(f.btnImprimir);
    EXPECT_EQ(previas.size(), 1u);
}

}  // namespace
}  // namespace tolv
