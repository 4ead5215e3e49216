// The visit control and the visit record: the control's filters, the
// launch of a scheduled visit (Tag 30) that saves or fails, a visit saved
// with all its details in one transaction with generated keys, the search,
// the deletion, the photos and the receipt's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/f_pesquisa_simples.h"
#include "core/dm_principal.h"
#include "inspection/visits/f_controle_visitas.h"
#include "inspection/visits/f_visitas.h"
#include "inspection/visits/relatorios_visita.h"
#include "tests/inspection/visits/visitas_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::data::ClientDataSet;
using fw::data::Value;
using fw::web::mrYes;

// Null and a code outside the list, such as 9, both give the text for not informed, so a receipt
// can be printed for a visit without a conclusion.
TEST(TextosComprovante, ConclusionAndRiskByCode) {
    const std::pair<Value, const char*> conclusoes[] = {
        {Value(1), "SATISFATÓRIA"},
        {Value(2), "SATISFATÓRIA COM RESTRIÇÕES"},
        {Value(3), "INSATISFATÓRIA"},
        {Value(4), "INSATISFATÓRIA COM INTERDIÇÃO PARCIAL"},
        {Value(5), "INSATISFATÓRIA COM INTERDIÇÃO TOTAL"},
        {Value(), "NÃO INFORMADO"},
        {Value(9), "NÃO INFORMADO"},
    };
    for (const auto& [codigo, texto] : conclusoes) EXPECT_EQ(TextoConclusao(codigo), texto);
    const std::pair<Value, const char*> riscos[] = {
        {Value(1), "ELEVADO"}, {Value(2), "MODERADO"}, {Value(3), "BAIXO"}, {Value(), "NÃO INFORMADO"}};
    for (const auto& [codigo, texto] : riscos) EXPECT_EQ(TextoRisco(codigo), texto);
}

// ---- The visit control -------------------------------------------------------------------

//! The schedule entries, written before the control opens and searches.
class ControleDados : public VisitasTest {
protected:
    // Whatever refers to the schedule goes first: the purposes are deleted and the visits unlinked
    // before the old entries are removed. The lists then hold exactly these four. 902 has a null
    // flag instead of "N", and both count as pending; only 904 falls outside February.
    ControleDados() {
        ExecMain("DELETE FROM ZQ_AGENDA_FINALIDADE");
        ExecMain("UPDATE ZQ_VISITAS SET CD_AGENDA = NULL");
        ExecMain("DELETE FROM ZQ_AGENDA_VISITA");
        Agenda(901, 2, "2031-02-10", "01", "N", "138");
        Agenda(902, 3, "2031-02-11", "02", "", "138");  // pending, FLAG_OK null
        Agenda(903, 2, "2031-02-12", "02", "S", "228");
        Agenda(904, 2, "2031-05-01", "01", "N", "228");
        ExecMain("INSERT INTO ZQ_AGENDA_FINALIDADE (CD_AGENDA, CD_FINALIDADE) VALUES (901, 1)");
    }
};

// The entries are written in the base class because a base is built before the members of the
// class derived from it. The form lists its entries on opening, so seeding in a constructor body
// of this class would come after that first search.
class ControleTest : public ControleDados {
protected:
    TfrmControle_Visitas& f = Abre<TfrmControle_Visitas>();

    // The codes in list order, with records counted from 1.
    std::vector<int64_t> Codigos() {
        std::vector<int64_t> out;
        auto& l = *f.cdsLista;
        for (int r = 1; r <= l.RecordCount(); ++r) out.push_back(l.ValueAt(r, l.FieldByName("CD_AGENDA").Index()).AsInteger());
        return out;
    }
    // Fills every filter and searches, so nothing is left over from an earlier call. For lancado,
    // 0 is pending, 1 recorded and 2 all.
    void Filtra(const char* de, const char* ate, const char* estab, const char* agente, int lancado) {
        s.SetValue(f.edData1, "Text", de);
        s.SetValue(f.edData2, "Text", ate);
        s.Type(f.edEstabelecimento, estab);
        s.Type(f.edAgente, agente);
        s.SetValue(f.cbLancado, "ItemIndex", lancado);
        s.Click(f.btnPesquisa);
    }
    //! Selects the list row of a schedule entry.
    void Seleciona(int64_t agenda) {
        // Turns the position found into the grid's row, which counts from 0. A failed ASSERT in a
        // helper leaves only the helper, so the calling test would go on with the row selected
        // before.
        const auto codigos = Codigos();
        const auto it = std::find(codigos.begin(), codigos.end(), agenda);
        ASSERT_NE(it, codigos.end());
        s.Fire(f.dbgLista, "select", {{"row", int(it - codigos.begin())}});
    }
};

// No search is clicked: the list comes from opening the form, and 904 of May shows that no period
// limits it. Entries of units 2 and 3 are both listed.
TEST_F(ControleTest, ShowListsEveryEntryWhateverThePeriod) {
    EXPECT_EQ(f.Caption(), ".: Controle de Visitas   -   -   Visitas Agendadas");
    EXPECT_EQ(f.cbLancado->Text(), "Todos");
    EXPECT_EQ(Codigos(), (std::vector<int64_t>{901, 902, 903, 904}));
    EXPECT_TRUE(f.pnNavegar->Visible());
    // The first column is drawn as a tick and not as text.
    EXPECT_TRUE(f.dbgLista->Columns().at(0).tick);
}

// The period counts only when the establishment, the agent or the recorded state restricts the
// search too. With February alone, 904 of 1 May is still listed; asking for pending entries brings
// the period in, and 904 drops out although it is pending.
TEST_F(ControleTest, FiltersBringThePeriodIn) {
    struct Caso {
        const char* de;
        const char* ate;
        const char* estab;
        const char* agente;
        int lancado;
        std::vector<int64_t> achados;
    };
    const Caso casos[] = {
        {"01/02/2031", "28/02/2031", "", "", 2, {901, 902, 903, 904}},  // nothing but the period: everything
        {"01/02/2031", "28/02/2031", "", "", 0, {901, 902}},            // pending, null included
        {"01/02/2031", "28/02/2031", "", "", 1, {903}},
        {"01/01/2031", "31/12/2031", "228", "", 2, {903, 904}},
        {"01/02/2031", "28/02/2031", "228", "", 2, {903}},
        {"01/01/2031", "31/12/2031", "", "01", 0, {901, 904}},
        {"01/01/2031", "31/12/2031", "", "0'", 2, {}},  // bound, not pasted
    };
    for (const Caso& c : casos) {
        Filtra(c.de, c.ate, c.estab, c.agente, c.lancado);
        EXPECT_EQ(Codigos(), c.achados) << c.estab << "/" << c.agente << "/" << c.lancado;
        // The navigation panel is hidden for an empty list and comes back with the next result.
        EXPECT_EQ(f.pnNavegar->Visible(), !c.achados.empty());
    }
    // A refused code runs no search. The last case above found nothing, so the list is still
    // empty; running this text as a condition would have filled it.
    Filtra("01/01/2031", "31/12/2031", "22 OR 1=1", "", 2);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código do estabelecimento inválido!"});
    EXPECT_TRUE(Codigos().empty());  // the last list stays
}

// The select event counts from 0, so row 2 is record 3, shown as 3/4. The new search must return
// to that record and not to the first.
TEST_F(ControleTest, KeepsThePositionAcrossSearches) {
    s.Fire(f.dbgLista, "select", {{"row", 2}});
    EXPECT_EQ(f.lblRegistro->Caption(), "3/4");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(f.cdsLista->RecNo(), 3);
}

TEST_F(ControleTest, AnEntryAlreadyRecordedIsNotLaunchedAgain) {
    Seleciona(903);
    s.Click(f.btnLancar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Essa visita já foi lançada!"});
}

// Goes through a launch from the control in three steps: the new visit filled from the entry, a
// save that fails and leaves nothing behind, and the same visit mended and saved. The visit and
// the entry's flag must change together, or a recorded visit could be launched a second time.
TEST_F(ControleTest, ALaunchedVisitSavedMarksItsEntryInTheSameSave) {
    Seleciona(901);
    s.Click(f.btnLancar);
    // The visit record, modal, on a new visit from the entry.
    auto* v = dynamic_cast<TfrmVisitas*>(s.Get().FindIf([](fw::web::Component& c) {
        // More than one form of this class can exist in a session; the tag 30 marks the one opened
        // by a launch.
        auto* x = dynamic_cast<TfrmVisitas*>(&c);
        return x && x->Tag() == 30;
    }));
    ASSERT_NE(v, nullptr);
    ClientDataSet& r = v->Registro();
    // The entry's number, establishment, agent and report text are copied to the visit. The date
    // is not: it is today's, not the entry's 2031-02-10.
    EXPECT_EQ(r.FieldByName("CD_AGENDA").AsInteger(), 901);
    EXPECT_EQ(r.FieldByName("CD_ESTABELECIMENTO").AsInteger(), 138);
    EXPECT_EQ(r.FieldByName("CD_AGENTE").AsString(), "01");
    EXPECT_EQ(r.FieldByName("RELATO").AsString(), "Relato do agendamento 901");
    EXPECT_EQ(r.FieldByName("DT_VISITA").AsDate(), fw::data::Timestamp::Now().date);  // launched now
    // What comes from the entry cannot be changed in the visit, so the boxes and the search button
    // for it are disabled.
    EXPECT_FALSE(v->dbeCD_ESTABELECIMENTO->Enabled());
    EXPECT_FALSE(v->btnBuscaEstab->Enabled());
    EXPECT_FALSE(v->dbeCD_AGENTE->Enabled());
    EXPECT_FALSE(v->cbOrigem->Enabled());

    // A purpose taken out of the register before the save: the save fails and the
    // visit stays open with what was typed.
    ExecMain("INSERT INTO ZQ_TBVIFI (FI_CODIGO, FI_DESCRI) VALUES (77, 'FINALIDADE DE PASSAGEM')");
    // Purpose 77 has to be in the register while it is typed, or the lookup would refuse the row
    // at once and the save would not be put to the test.
    auto& fin = *v->Finalidades->cds;
    s.Run([&] {
        for (const char* codigo : {"2", "77"}) {
            fin.Append();
            fin.FieldByName("CD_FINALIDADE").SetAsString(codigo);
            fin.Post();
        }
    });
    // From here the detail row refers to a purpose that is gone, which shows only when the save
    // writes it.
    ExecMain("DELETE FROM ZQ_TBVIFI WHERE FI_CODIGO = 77");
    s.Type(v->dbmRELATO, "Encontrado em ordem.");
    s.Click(v->btnSalvar);
    EXPECT_FALSE(Mensagens().empty());
    EXPECT_TRUE(v->Visible());
    EXPECT_TRUE(v->btnSalvar->Enabled());
    // The typed text and both purpose rows are still in the form, so the user can correct the
    // visit without entering it again.
    EXPECT_EQ(v->Registro().FieldByName("RELATO").AsString(), "Encontrado em ordem.");
    EXPECT_EQ(fin.RecordCount(), 2);
    // Neither a visit nor a changed flag is in the database: the failed save was undone as a
    // whole.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS WHERE CD_AGENDA = 901"), 0);
    EXPECT_EQ(QueryMain("SELECT FLAG_OK FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 901").rows.at(0).at(0).AsString(), "N");

    // Mended, it saves, marks the entry and closes; the control shows it recorded.
    s.Run([&] {
        // Purpose 77 was appended last, so Last() makes it the current row for the deletion.
        fin.Last();
        fin.Delete();
    });
    s.Click(v->btnSalvar);
    // The report text is cast to a VARCHAR before it is compared with a plain string.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS WHERE CD_AGENDA = 901 AND CD_UNIDADE = 2 AND "
                    "CAST(RELATO AS VARCHAR(100)) = 'Encontrado em ordem.'"),
              1);
    EXPECT_EQ(QueryMain("SELECT FLAG_OK FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 901").rows.at(0).at(0).AsString(), "S");
    // The launched form is no longer among the session's components, so v, r and fin must not be
    // used past this point.
    EXPECT_EQ(s.Get().FindIf([](fw::web::Component& c) {
        auto* x = dynamic_cast<TfrmVisitas*>(&c);
        return x && x->Tag() == 30;
    }), nullptr);
    // The entry is selected again without a search being clicked; the control has refreshed its
    // list by itself when the visit closed.
    Seleciona(901);
    EXPECT_EQ(f.cdsLista->FieldByName("FLAG_OK").AsString(), "S");
}

// 902 was made by unit 3 and has a null flag. Cancelling must leave that null as it was, not turn
// it into "N", and must leave no visit.
TEST_F(ControleTest, ACancelledLaunchLeavesTheEntryPending) {
    Seleciona(902);
    s.Click(f.btnLancar);
    auto* v = dynamic_cast<TfrmVisitas*>(s.Get().FindIf([](fw::web::Component& c) {
        auto* x = dynamic_cast<TfrmVisitas*>(&c);
        return x && x->Tag() == 30;
    }));
    ASSERT_NE(v, nullptr);
    s.Click(v->btnCancelar);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS WHERE CD_AGENDA = 902"), 0);
    EXPECT_TRUE(QueryMain("SELECT FLAG_OK FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 902").rows.at(0).at(0).IsNull());
    Seleciona(902);
    s.Click(f.btnLancar);  // launched again
    // The second launch opens a visit form again, so the cancelled one left no mark that would
    // block the entry.
    EXPECT_NE(s.Get().FindIf([](fw::web::Component& c) {
        auto* x = dynamic_cast<TfrmVisitas*>(&c);
        return x && x->Tag() == 30;
    }), nullptr);
}

// The report is checked through the text taken out of its PDF. The inspection purpose is there
// because 901 was given purpose 1; the other texts are fixed headings of the form.
TEST_F(ControleTest, PrintsTheBlankVisitFormOfAnEntry) {
    Seleciona(901);
    s.Click(f.btnEmitir);
    ASSERT_EQ(previas.size(), 1u);
    const std::string texto = PdfText(previas[0]);
    for (const char* t : {"Procedimentos em Tolvarinda Sanitária", "Finalidade(s):", "INSPEÇÃO SANITÁRIA",
                          "Situação Conclusiva do Local", "Número de dias para adequação do estabelecimento:"})
        EXPECT_NE(texto.find(t), std::string::npos) << t;
}

// ---- The visit record --------------------------------------------------------------------

class VisitaTest : public VisitasTest {
protected:
    // Opened anew for each test, with nothing selected until the test saves or searches.
    TfrmVisitas& f = Abre<TfrmVisitas>();

    //! The lookup form on top.
    TfrmPesquisa_Simples* Aberta() {
        // The predicate returns false for every component, so FindIf does not stop early and the
        // last lookup form that is showing is kept. The result is null when none is open.
        TfrmPesquisa_Simples* ultima = nullptr;
        s.Get().FindIf([&](fw::web::Component& c) {
            if (auto* p = dynamic_cast<TfrmPesquisa_Simples*>(&c); p && p->Showing()) ultima = p;
            return false;
        });
        return ultima;
    }

    // Setting the value changes the box, and the click runs what hangs on it; a user's click does
    // both.
    void Compartilhada(bool sim) {
        s.SetValue(f.chkCompartilhada, "Checked", sim);
        s.Click(f.chkCompartilhada);
    }
    //! A new visit with every kind of detail, left unsaved.
    void NovaVisita() {
        // The order matters: the agent is typed before the procedure rows, because each of them
        // takes over the visit's agent, and the visit is marked as shared before a further agent
        // is added.
        s.Click(f.btnIncluir);
        s.Type(f.dbeCD_AGENTE, "02");
        s.Type(f.dbeCD_ESTABELECIMENTO, "138");
        s.SetValue(f.dtpDT_VISITA, "Text", "15/03/2031");
        Compartilhada(true);
        s.Run([&] {
            // Adds one posted row to a detail grid through its dataset. Only the code is given;
            // the other fields of the row are filled by the form.
            auto linha = [](GradeDetalhe* g, const char* campo, const char* valor) {
                g->cds->Append();
                g->cds->FieldByName(campo).SetAsString(valor);
                g->cds->Post();
            };
            linha(f.Procedimentos, "CD_PROCEDIMENTO", "1");
            linha(f.Procedimentos, "CD_PROCEDIMENTO", "2");
            linha(f.Providencias, "CD_PROVIDENCIA", "3");
            linha(f.Finalidades, "CD_FINALIDADE", "1");
            linha(f.Agentes, "CD_AGENTE", "04");
        });
        // Both the text and the position are set, as the browser would send them. The position
        // counts from 0 and the stored code from 1, so position 1 is saved as conclusion 2 and
        // position 0 as risk 1.
        s.SetValue(f.cbConclusao, "Text", "Satisfatória com restrições");
        s.SetValue(f.cbConclusao, "ItemIndex", 1);
        s.SetValue(f.cbRisco, "Text", "Elevado");
        s.SetValue(f.cbRisco, "ItemIndex", 0);
    }
};

// Before the save the rows carry visit 0 and production number 0. The save must give the visit its
// number, pass it to every detail row and number each production entry.
TEST_F(VisitaTest, AVisitWithEveryDetailIsSavedInOneTransactionWithItsKeys) {
    NovaVisita();
    auto& proc = *f.Procedimentos->cds;
    EXPECT_EQ(proc.RecordCount(), 2);
    // After the two additions the last procedure is current, so the checks go back to the first.
    s.Run([&] { proc.First(); });
    EXPECT_EQ(proc.FieldByName("CD_VISITA").AsInteger(), 0);
    EXPECT_EQ(proc.FieldByName("NPRODUCAO").AsInteger(), 0);
    // A quantity of 1 and the visit's agent are filled in without being typed.
    EXPECT_EQ(proc.FieldByName("QTD").AsInteger(), 1);
    EXPECT_EQ(proc.FieldByName("CD_AGENTE").AsString(), "02");
    EXPECT_EQ(f.Procedimentos->cds->FieldByName("PR_DESCRI").IsNull(), false);
    // Counted beforehand, so that the check below also notices production rows written under
    // another visit or unit.
    const int64_t producoes = Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO");

    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    const int64_t visita = f.Registro().FieldByName("CD_VISITA").AsInteger();
    ASSERT_GT(visita, 0);
    // A visit is identified by unit and number together, so every query on its tables uses both.
    const std::string onde = " WHERE CD_UNIDADE = 2 AND CD_VISITA = " + std::to_string(visita);
    // Conclusion position 1 is stored as 2 and risk position 0 as 1. CD_AGENDA is null because
    // this visit was not launched from the schedule.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS" + onde +
                    " AND FLG_CONCLUSAO = 2 AND FLG_RISCO = 1 AND FLG_COMPARTILHADA = 'S' AND CD_AGENDA IS NULL"),
              1);
    // Each procedure of the visit becomes a production entry with the date, agent and
    // establishment of the visit itself.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO" + onde + " AND QTD = 1 AND DATA = '2031-03-15' AND "
                                                                "CD_AGENTE = '02' AND CD_ESTABELECIMENTO = 138"),
              2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO"), producoes + 2);
    // Two distinct numbers above zero: neither row kept the provisional 0, and they do not share
    // one number.
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT NPRODUCAO) FROM ZQ_PRODUCAO" + onde + " AND NPRODUCAO > 0"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITA_PROVIDENCIA" + onde), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITA_FINALIDADE" + onde), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS_PROF" + onde + " AND CD_AGENTE = '04'"), 1);
    // The list was empty: the code went into "Código" and the list shows the visit.
    EXPECT_EQ(f.edNumero->Text(), std::to_string(visita));
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_VISITA").AsInteger(), visita);
}

// Agent 04 was entered while the visit was shared. Taking the mark off before the save must drop
// that row, or the visit would keep an agent the form no longer admits.
TEST_F(VisitaTest, AVisitNotSharedKeepsNoFurtherAgents) {
    NovaVisita();
    Compartilhada(false);
    s.Click(f.btnSalvar);
    const int64_t visita = f.Registro().FieldByName("CD_VISITA").AsInteger();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS_PROF WHERE CD_VISITA = " + std::to_string(visita)), 0);
}

TEST_F(VisitaTest, SaveChecksAndBlankDetailRows) {
    s.Click(f.btnIncluir);
    struct Caso {
        const char* data;
        const char* agente;
        const char* estab;
        const char* mensagem;
    };
    // 30/12/1899 is the zero of Delphi's date values, so it counts as a date left empty. The last
    // case leaves a good date and agent behind, and the steps after the loop only need to fill in
    // the establishment.
    const Caso casos[] = {
        {"", "02", "138", "A data da visita é obrigatória !"},
        {"30/12/1899", "02", "138", "A data da visita é obrigatória !"},
        {"15/03/2031", "", "138", "O agente é obrigatório !"},
        {"15/03/2031", "02", "", "O estabelecimento é obrigatório !"},
    };
    for (const Caso& c : casos) {
        s.SetValue(f.dtpDT_VISITA, "Text", c.data);
        s.Type(f.dbeCD_AGENTE, c.agente);
        s.Type(f.dbeCD_ESTABELECIMENTO, c.estab);
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem}) << c.data << c.agente << c.estab;
    }
    // A procedure row left without a code stops the save, naming its column.
    s.Type(f.dbeCD_ESTABELECIMENTO, "138");
    // The row is left in editing on purpose, without a code and without Post(); the save has to
    // deal with it.
    s.Run([&] { f.Procedimentos->cds->Append(); });
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O campo 'Procedimento' deve ser preenchido!"});
    // The visit itself was complete, yet it must not be written while one of its details is
    // refused.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_VISITAS WHERE CD_UNIDADE = 2 AND DT_VISITA = '2031-03-15'"), 0);
    EXPECT_TRUE(f.btnSalvar->Enabled());
    // Cancel() discards the blank row. The save then succeeds without any procedure, so a
    // procedure is not required.
    s.Run([&] { f.Procedimentos->cds->Cancel(); });
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
}

// An agent is picked in the lookup form by name. Both the visit's own agent and those already in
// the grid are refused, and a refusal must not leave a blank row behind, so the count stays at 1.
TEST_F(VisitaTest, FurtherAgentsAreNeverRepeated) {
    NovaVisita();  // agent 02, further agent 04
    auto& ag = *f.Agentes->cds;
    for (const char* repetido : {"MARIANA", "ANA PAULA"}) {  // the visit's own agent, one already in the grid
        s.Click(f.Agentes->btnIncluir);
        // The lookup form is fetched again on each pass, since every click on the button opens it
        // anew.
        auto* lookup = Aberta();
        ASSERT_NE(lookup, nullptr);
        s.SetValue(lookup->cmbOpcao, "ItemIndex", 0);
        s.Type(lookup->edConteudo, repetido);
        s.Click(lookup->btnPesquisa);
        s.Click(lookup->btnok);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Agente já foi selecionado!"}) << repetido;
        EXPECT_EQ(ag.RecordCount(), 1) << repetido;
    }
    s.Click(f.Agentes->btnIncluir);
    auto* lookup = Aberta();
    s.Type(lookup->edConteudo, "CARLOS");
    s.Click(lookup->btnPesquisa);
    s.Click(lookup->btnok);
    EXPECT_TRUE(Mensagens().empty());
    // Picking an agent fills the new row but leaves it in editing, so it is posted before the rows
    // are counted.
    s.Run([&] { ag.Post(); });
    EXPECT_EQ(ag.RecordCount(), 2);
    EXPECT_EQ(ag.FieldByName("AGENTE").AsString(), "CARLOS EDUARDO BRAGA");
}

// Visit 9001 exists in units 2 and 3 with different data, so a query that forgets the unit shows
// up at once.
TEST_F(VisitaTest, SearchByCodeOrPeriodInTheCurrentUnitOnly) {
    ExecMain("INSERT INTO ZQ_VISITAS (CD_UNIDADE, CD_VISITA, CD_ESTABELECIMENTO, CD_AGENTE, DT_VISITA) VALUES "
             "(2, 9001, 138, '01', '2031-04-01')");
    ExecMain("INSERT INTO ZQ_VISITAS (CD_UNIDADE, CD_VISITA, CD_ESTABELECIMENTO, CD_AGENTE, DT_VISITA) VALUES "
             "(3, 9001, 228, '02', '2031-04-01')");
    ExecMain("INSERT INTO ZQ_VISITAS (CD_UNIDADE, CD_VISITA, CD_ESTABELECIMENTO, CD_AGENTE, DT_VISITA) VALUES "
             "(2, 9002, 228, '02', '2031-04-02')");
    // Measures matched by unit and visit: the other unit's visit 9001 has its own.
    ExecMain("INSERT INTO ZQ_VISITA_PROVIDENCIA (CD_UNIDADE, CD_VISITA, CD_PROVIDENCIA) VALUES (2, 9001, 1)");
    ExecMain("INSERT INTO ZQ_VISITA_PROVIDENCIA (CD_UNIDADE, CD_VISITA, CD_PROVIDENCIA) VALUES (3, 9001, 2)");
    ExecMain("INSERT INTO ZQ_VISITA_PROVIDENCIA (CD_UNIDADE, CD_VISITA, CD_PROVIDENCIA) VALUES (3, 9001, 3)");

    // The other boxes are filled with values that do not fit: 9001 of unit 2 is agent 01's, not
    // 02's. It is found all the same, since a code is searched by itself.
    s.Type(f.edNumero, "9001");
    s.SetValue(f.edData1, "Text", "01/01/2000");
    s.Type(f.edAgente, "02");
    s.Click(f.btnPesquisa);
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_UNIDADE").AsInteger(), 2);
    EXPECT_EQ(f.edData1->Text(), "");  // the code ignores and clears the other boxes
    EXPECT_EQ(f.edAgente->Text(), "");
    // Unit 2 gave its visit one measure and unit 3 gave two. Matching by visit number alone would
    // show three.
    EXPECT_EQ(f.Providencias->cds->RecordCount(), 1);

    // Starts with a number that exists and must still be refused as a whole.
    s.Type(f.edNumero, "9001 OR 1=1");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código inválido!"});

    s.Type(f.edNumero, "");
    // The period is empty because the search by code cleared it, so without a code there is
    // nothing to search by.
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Informe o período para pesquisa!"});
    s.SetValue(f.edData1, "Text", "01/04/2031");
    s.SetValue(f.edData2, "Text", "30/04/2031");
    s.Click(f.btnPesquisa);
    // The two visits of unit 2 fall in April; visit 9001 of unit 3 has a date in the period too
    // and stays out.
    EXPECT_EQ(f.cdsLista->RecordCount(), 2);
    s.Type(f.edEstab, "228");
    s.Click(f.btnPesquisa);
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_VISITA").AsInteger(), 9002);
}

// The visit is created through the form so that it has rows in all five tables. The production
// entries made by the save belong to the visit and are deleted with it.
TEST_F(VisitaTest, DeletesAVisitWithItsDetailsAndProduction) {
    NovaVisita();
    s.Click(f.btnSalvar);
    const std::string visita = std::to_string(f.Registro().FieldByName("CD_VISITA").AsInteger());
    // The answer is prepared before the click, because the question is raised while the click is
    // handled.
    s.WillAnswer(mrYes);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Mensagens().at(0), "Deseja excluir a visita " + visita + " ?");
    for (const char* tabela : {"ZQ_VISITAS", "ZQ_PRODUCAO", "ZQ_VISITA_PROVIDENCIA", "ZQ_VISITA_FINALIDADE",
                               "ZQ_VISITAS_PROF"})
        EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + tabela + " WHERE CD_UNIDADE = 2 AND CD_VISITA = " +
                        visita),
                  0)
            << tabela;
}

// Without a visit the button gives a message and no preview. With one, the codes saved from the
// boxes come out as the receipt's own texts: conclusion 2 and risk 1 appear in capitals, and
// further agent 04 appears by name.
TEST_F(VisitaTest, TheReceiptPrintsConclusionAndRisk) {
    s.Click(f.btnImprimir);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Selecione uma visita para imprimir!"});
    NovaVisita();
    s.Type(f.dbmRELATO, "Cozinha limpa.");
    s.Click(f.btnSalvar);
    s.Run([] { dm().CarregaCliente(); });
    s.Click(f.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    const std::string texto = PdfText(previas[0]);
    for (const char* t : {"Procedimentos em Tolvarinda Sanitária", "Estabelecimento:", "Visita:", "Cozinha limpa.",
                          "Visita Compartilhada:", "Sim", "ANA PAULA DE SOUZA", "Finalidade(s) da Visita:",
                          "INSPEÇÃO SANITÁRIA", "Procedimento(s) realizado(s):", "Providência(s) tomada(s):",
                          "SATISFATÓRIA COM RESTRIÇÕES", "ELEVADO"})
        EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
}

// Follows the photos of a visit over two databases: the links in DOCUMENTO_ANEXO and the pictures
// in ANEXOS of the photo database. Additions and removals must reach both, or a link would be left
// without its picture.
TEST_F(VisitaTest, PhotosAreAddedRemovedAndAppliedWhenGoingBackToTheVisits) {
    s.Click(f.btnAnexar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nenhum registro foi selecionado!"});
    NovaVisita();
    s.Click(f.btnSalvar);
    const int64_t visita = f.Registro().FieldByName("CD_VISITA").AsInteger();
    const std::string da_visita =
        "SELECT COUNT(*) FROM DOCUMENTO_ANEXO WHERE CD_UNIDADE = 2 AND CD_VISITA = " + std::to_string(visita);

    // Opens its own connection and transaction on every call, so it sees what has been committed
    // and not what the form still holds. The newest picture comes first.
    auto conteudos = [&] {
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, "SELECT ID_ANEXO, ANEXO FROM ANEXOS ORDER BY ID_ANEXO DESC").rows;
    };
    // The photo database may already hold pictures, so later checks compare with this number.
    const size_t antes = conteudos().size();

    // On the photo page the visit cannot be saved or a new one begun; the way back enables the
    // button again.
    s.Click(f.btnAnexar);
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsFotos);
    EXPECT_EQ(f.edFotoVisita->Text(), std::to_string(visita));
    EXPECT_FALSE(f.btnSalvar->Enabled());
    EXPECT_FALSE(f.btnIncluir->Enabled());
    int envios = 0;
    // Plays the part of a browser upload: the bytes are put in the session's cache under a handle,
    // then the event names the handle and the user's file name. The counter keeps the handles
    // apart. The stream is a temporary, closed at the end of its statement, so the file is
    // complete before the event is fired.
    auto envia = [&](const std::string& nome, const std::vector<uint8_t>& bytes) {
        const std::string handle = "upload-visita" + std::to_string(++envios) + "-x";
        std::ofstream(s.Get().CacheFolder() / handle, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        s.Fire(f.btnAdicionarImagem, "upload", {{"file", handle}, {"name", nome}});
    };
    const std::vector<uint8_t> png = *fw::web::DecodeBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    const std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0xFF, 0xD9};
    envia("fachada.png", png);
    EXPECT_EQ(Conta(da_visita), 0);  // pending until the next upload or the way back
    // The second upload writes the first picture to the database and becomes the pending one
    // itself, hence a count of 1. The extension is accepted in capitals.
    envia("cozinha.JPG", jpeg);
    EXPECT_EQ(Conta(da_visita + " AND FLAG_DIGITAL = 'I'"), 1);
    envia("nota.txt", {'x'});
    EXPECT_EQ(Mensagens(), std::vector<std::string>{
                               "O formato do arquivo escolhido não é suportado! \nEscolha arquivos JPG, JPEG ou PNG."});
    ClientDataSet& imagens = *f.cdsFotoImagem;
    // The refused text file added no row: there is one written picture and one pending.
    EXPECT_EQ(imagens.RecordCount(), 2);
    EXPECT_NE(f.imgFoto->Url(), "");
    // The list shows each picture through its copy in the session's cache.
    ASSERT_EQ(f.dbgFotos->Rows().size(), 2u);
    // Each cell holds an address made of the session's prefix and a file name. Cutting the prefix
    // off gives the file in the cache, whose bytes are compared with what was sent. Both sides are
    // sorted, so the order of the list does not matter.
    std::vector<std::vector<uint8_t>> mostradas;
    for (const auto& linha : f.dbgFotos->Rows()) {
        const std::string prefixo = s.Get().FileUrl("");
        ASSERT_EQ(linha[0].rfind(prefixo, 0), 0u) << linha[0];
        std::ifstream in(s.Get().CacheFolder() / linha[0].substr(prefixo.size()), std::ios::binary);
        mostradas.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::vector<uint8_t>> enviadas{png, jpeg};
    std::sort(mostradas.begin(), mostradas.end());
    std::sort(enviadas.begin(), enviadas.end());
    EXPECT_EQ(mostradas, enviadas);

    // Removal acts on the current picture, so the dataset is first moved to the one whose bytes
    // are the PNG's.
    s.Run([&] {  // on the front's picture
        for (imagens.First(); imagens.FieldByName("ANEXO").AsBytes() != png;) imagens.Next();
    });
    s.Click(f.btnRemoverImagem);
    EXPECT_EQ(imagens.RecordCount(), 1);
    s.Click(f.btnVoltarVisitas);
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsVisualizar);
    EXPECT_TRUE(f.btnIncluir->Enabled());
    // Going back applies what was pending: the JPEG is written and the PNG's link is gone.
    EXPECT_EQ(Conta(da_visita), 1);
    const auto fotos = conteudos();
    // Just one picture more than at the start, so the PNG was taken out of the photo database as
    // well, and the newest one is the JPEG.
    ASSERT_EQ(fotos.size(), antes + 1);
    EXPECT_EQ(fotos[0][1].AsBytes(), jpeg);

    // The receipt finds them for its picture pipeline.
    s.Run([&] { imagens.Close(); });
    s.Click(f.btnImprimir);
    // The dataset was closed before printing, so the one record shows that the receipt opened it
    // again for this visit.
    EXPECT_EQ(imagens.RecordCount(), 1);
}

}  // namespace
}  // namespace tolv
