// The visit calendar and the schedule of a day: counts per day and their
// texts, the unit and agent filters, and the day's entries added, changed
// and deleted with their purposes.
#include <gtest/gtest.h>

#include <map>

#include "inspection/visits/f_agenda_visitas.h"
#include "inspection/visits/f_visitas_agendadas.h"
#include "tests/inspection/visits/visitas_fixture.h"

namespace tolv {
namespace {

using fw::web::mrNo;
using fw::web::mrYes;

// Zero has its own word, and only exactly 1 takes the singular.
TEST(TextoQuantidadeVisitas, SaysNoneOneOrTheCount) {
    EXPECT_EQ(TextoQuantidadeVisitas(0), "Nenhum");
    EXPECT_EQ(TextoQuantidadeVisitas(1), "1 Visita");
    EXPECT_EQ(TextoQuantidadeVisitas(2), "2 Visitas");
    EXPECT_EQ(TextoQuantidadeVisitas(12), "12 Visitas");
}

// The form member f is initialised before the constructor body runs, so the form is already open
// when the entries are written. That works because the days are counted later, at the calendar
// button or a month change, not on opening.
class AgendaTest : public VisitasTest {
protected:
    AgendaTest() {
        Agenda(901, 2, "2031-02-05", "01");
        // Entries 910 to 921: six for agent 01, then six for agent 02. With 930 of unit 3 the day
        // holds 13 in all, of which 7 are agent 01's.
        for (int i = 0; i < 12; ++i) Agenda(910 + i, 2, "2031-02-10", i < 6 ? "01" : "02");
        Agenda(930, 3, "2031-02-10", "01");  // another unit
        Agenda(931, 2, "2031-01-31", "01");  // shown as a leading day, not counted
        Agenda(932, 2, "2031-03-01", "01");  // a trailing day
    }
    TfrmAgenda_Visitas& f = Abre<TfrmAgenda_Visitas>();

    // Brings the calendar to the month of the given ISO date. Setting Date does not stand for the
    // user's move to another month, so the monthchange event is fired after it.
    void Mes(const std::string& dia) {
        // The calendar shows (and takes events) from the first count on.
        if (!f.cdpAgenda->Visible()) s.Click(f.btnCalendario);
        s.SetValue(f.cdpAgenda, "Date", dia);
        s.Fire(f.cdpAgenda, "monthchange");
    }
    // Keys the events by their day, after checking that each starts and ends on the same one. Two
    // events for one day would collapse into one key here, which is why the record count of the
    // dataset is checked separately.
    std::map<std::string, std::string> Eventos() {
        std::map<std::string, std::string> out;
        for (const auto& e : f.cdpAgenda->Events()) {
            EXPECT_EQ(e.start, e.end);
            out[e.start] = e.title;
        }
        return out;
    }
};

// On opening, the unit box is filled with unit 2 while the agent box stands for all agents. The
// calendar stays hidden until the button is clicked, and the button carries the mask text shown
// during the count.
TEST_F(AgendaTest, ShowsTheCurrentUnitAndWaitsForTheFirstCount) {
    EXPECT_EQ(f.Caption(), ".: Agendamento de Visitas");
    EXPECT_EQ(f.edUnidade->Text(), "2");
    EXPECT_EQ(f.edNomeUnidade->Text(), "VIGILÂNCIA SANITÁRIA MUNICIPAL");
    EXPECT_EQ(f.edNomeAgente->Text(), "TODAS");
    EXPECT_FALSE(f.cdpAgenda->Visible());
    EXPECT_EQ(f.btnCalendario->ScreenMask(), "Carregando...");
}

TEST_F(AgendaTest, CountsEveryDayOfTheShownMonthOnly) {
    Mes("2031-02-01");
    EXPECT_TRUE(f.cdpAgenda->Visible());
    auto eventos = Eventos();
    // The size is checked before the lookups below, because operator[] on a map adds a missing day
    // with an empty text and would change it.
    ASSERT_EQ(eventos.size(), 28u);  // every day of February, none of the days around it
    EXPECT_EQ(eventos["2031-02-05"], "1 Visita");
    EXPECT_EQ(eventos["2031-02-10"], "12 Visitas");
    EXPECT_EQ(eventos["2031-02-01"], "Nenhum");
    EXPECT_EQ(eventos["2031-02-28"], "Nenhum");
    // Uses count() and not operator[], so asking for a day outside the month does not create it.
    EXPECT_EQ(eventos.count("2031-01-31") + eventos.count("2031-03-01"), 0u);
    // The dataset has one record per day of the month, days without visits included, and not one
    // per visit.
    EXPECT_EQ(f.cdsAgenda->RecordCount(), 28);

    // A month without entries says "Nenhum" on every day.
    Mes("2031-06-15");
    eventos = Eventos();
    // The date given was the 15th, yet all 30 days of June are there: the date only picks the
    // month.
    ASSERT_EQ(eventos.size(), 30u);
    for (const auto& [dia, texto] : eventos) EXPECT_EQ(texto, "Nenhum") << dia;
}

// An empty box means no restriction, and the two filters combine. For agent 01 in all units, the
// 10th has the six entries of unit 2 plus 930 of unit 3, hence 7; for agent 02 in unit 2 it has
// the other six, and the 5th has none because 901 is agent 01's.
TEST_F(AgendaTest, UnitAndAgentFilterTheCounts) {
    struct Caso {
        const char* unidade;
        const char* agente;
        const char* dia5;
        const char* dia10;
    };
    const Caso casos[] = {
        {"2", "", "1 Visita", "12 Visitas"},
        {"", "", "1 Visita", "13 Visitas"},  // every unit
        {"2", "02", "Nenhum", "6 Visitas"},
        {"", "01", "1 Visita", "7 Visitas"},
        {"3", "", "Nenhum", "1 Visita"},
    };
    for (const Caso& c : casos) {
        s.Type(f.edUnidade, c.unidade);
        s.Type(f.edAgente, c.agente);
        // Counts again with the filters just typed. Mes() clicks the button only while the
        // calendar is hidden, so from the second case on it would not do this itself.
        s.Click(f.btnCalendario);
        Mes("2031-02-01");
        auto eventos = Eventos();
        EXPECT_EQ(eventos["2031-02-05"], c.dia5) << c.unidade << "/" << c.agente;
        EXPECT_EQ(eventos["2031-02-10"], c.dia10) << c.unidade << "/" << c.agente;
    }
}

// Typing alone is not enough: the name is looked up when the box is left, so each code is followed
// by an exit event. An unknown code gives a message and empties both the code and the name.
TEST_F(AgendaTest, CodeBoxesLookUpTheirNames) {
    s.Type(f.edAgente, "02");
    s.Fire(f.edAgente, "exit");
    EXPECT_EQ(f.edNomeAgente->Text(), "MARIANA FERNANDES DA SILVA");
    s.Type(f.edAgente, "99");
    s.Fire(f.edAgente, "exit");
    // The checks compare with a list of one message even after earlier refusals, so they count on
    // Mensagens() giving only what came since it was last read.
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Agente não encontrado!"});
    EXPECT_EQ(f.edAgente->Text(), "");
    EXPECT_EQ(f.edNomeAgente->Text(), "");
    s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
    // The second value begins with the valid unit 2. It must be refused as a whole, neither cut
    // down to its leading number nor read as part of a condition.
    for (const char* unidade : {"77", "2 OR 1=1", "abc"}) {
        s.Type(f.edUnidade, unidade);
        s.Fire(f.edUnidade, "exit");
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Unidade não encontrada!"}) << unidade;
        EXPECT_EQ(f.edUnidade->Text(), "");
        EXPECT_EQ(f.edNomeUnidade->Text(), "");
        s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
    }
    s.Type(f.edUnidade, "3");
    s.Fire(f.edUnidade, "exit");
    EXPECT_EQ(f.edNomeUnidade->Text(), "UBS JARDIM GLÓRIA");
}

// Follows a day from the calendar to its schedule form and back. The same form instance serves
// both days, so the reference taken once stays in use after the form is closed.
TEST_F(AgendaTest, ADayOpensItsScheduleAndIsCountedAgainWhenItCloses) {
    Mes("2031-02-01");
    // The calendar hands over ISO dates, while the form's date box shows them day first.
    s.Fire(f.cdpAgenda, "dateclick", {{"date", "2031-02-05"}});
    auto& dia = s.Get().FormInstance<TfrmVisitas_Agendadas>();
    ASSERT_TRUE(dia.Visible());
    EXPECT_EQ(dia.edData->Text(), "05/02/2031");
    EXPECT_EQ(dia.cdsLista->RecordCount(), 1);

    s.Click(dia.btnIncluir);
    // A new entry takes its date from the day that is open, so only the agent has to be typed
    // before saving.
    EXPECT_EQ(dia.Registro().FieldByName("DT_VISITA").AsString(), "05/02/2031");
    s.Type(dia.dbeCD_AGENTE, "03");
    s.Click(dia.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(dia.cdsLista->RecordCount(), 2);
    s.Click(dia.btnSair);
    EXPECT_FALSE(dia.Visible());
    // Neither Mes() nor the calendar button is used in between, so the new count can only come
    // from closing the schedule.
    EXPECT_EQ(Eventos()["2031-02-05"], "2 Visitas");

    // An event opens its day too.
    s.Fire(f.cdpAgenda, "eventclick", {{"id", "2031-02-10"}});
    EXPECT_EQ(dia.edData->Text(), "10/02/2031");
    // Twelve entries of unit 2 and one of unit 3. The calendar's unit box still says 2, so the
    // day's list may hold more than the day's event text counts.
    EXPECT_EQ(dia.cdsLista->RecordCount(), 13);  // every unit's
    s.Click(dia.btnSair);
}

// Three entries on one day, made by units 2, 3 and 2. Only 901 has purposes, so the detail grid
// can be told apart by row. The form is not opened here: a test must call Dia() before it uses f
// or Codigos().
class AgendaDiaTest : public VisitasTest {
protected:
    AgendaDiaTest() {
        Agenda(901, 2, "2031-02-10", "01");
        Agenda(902, 3, "2031-02-10", "02");
        Agenda(903, 2, "2031-02-10", "02");
        ExecMain("INSERT INTO ZQ_AGENDA_FINALIDADE (CD_AGENDA, CD_FINALIDADE) VALUES (901, 1)");
        ExecMain("INSERT INTO ZQ_AGENDA_FINALIDADE (CD_AGENDA, CD_FINALIDADE) VALUES (901, 2)");
    }
    // Puts the day and the agent into the boxes before Show(), since the list is read from them on
    // showing. Calling it again on the same form reads the list anew, with another agent for
    // example.
    TfrmVisitas_Agendadas& Dia(const std::string& cd_agente, const std::string& agente = "") {
        s.Run([&] {
            f = &s.Get().FormInstance<TfrmVisitas_Agendadas>();
            f->edData->SetText("10/02/2031");
            f->edCd_Agente->SetText(cd_agente);
            f->edAgente->SetText(agente);
            f->Show();
        });
        return *f;
    }
    // The codes in list order. ValueAt counts records from 1, whereas the grid's select event
    // counts rows from 0.
    std::vector<int64_t> Codigos() {
        std::vector<int64_t> out;
        for (int r = 1; r <= f->cdsLista->RecordCount(); ++r)
            out.push_back(f->cdsLista->ValueAt(r, f->cdsLista->FieldByName("CD_AGENDA").Index()).AsInteger());
        return out;
    }
    TfrmVisitas_Agendadas* f = nullptr;
};

TEST_F(AgendaDiaTest, ListsTheDayOfEveryUnitOrOfOneAgent) {
    Dia("");
    EXPECT_EQ(f->Caption(), ".: Manutenção da Agenda de Visitas");
    EXPECT_EQ(Codigos(), (std::vector<int64_t>{901, 902, 903}));
    EXPECT_EQ(f->Registro().FieldByName("CD_AGENDA").AsInteger(), 901);
    // The first entry is current after the list is read, and its two purposes come with it.
    EXPECT_EQ(f->Finalidades->cds->RecordCount(), 2);
    for (auto* b : {f->btnIncluir, f->btnAlterar, f->btnExcluir}) EXPECT_TRUE(b->Visible());
    Dia("02");
    // 902 belongs to unit 3 and 903 to unit 2: the agent filter does not bring in a unit filter.
    EXPECT_EQ(Codigos(), (std::vector<int64_t>{902, 903}));
    // A code with a quote is bound, never pasted.
    Dia("0'");
    EXPECT_TRUE(Codigos().empty());
}

// The entry inherits the day and the agent the form was opened with, and the current unit. Its
// purposes wait in the detail dataset with number 0 until the save gives the entry its own.
TEST_F(AgendaDiaTest, ANewEntryWithPurposesIsSavedInOneTransaction) {
    Dia("04", "ANA PAULA DE SOUZA");
    s.Click(f->btnIncluir);
    auto& r = f->Registro();
    EXPECT_EQ(r.FieldByName("DT_VISITA").AsString(), "10/02/2031");
    EXPECT_EQ(r.FieldByName("CD_AGENTE").AsString(), "04");
    EXPECT_EQ(r.FieldByName("CD_UNIDADE").AsInteger(), 2);
    auto& fin = *f->Finalidades->cds;
    EXPECT_TRUE(f->Finalidades->btnIncluir->Enabled());
    EXPECT_TRUE(f->Finalidades->dbg->Enabled());
    // Setting the code is what triggers the lookup of the description, so the rows are filled
    // through the dataset without the lookup form.
    s.Run([&] {
        fin.Append();
        fin.FieldByName("CD_FINALIDADE").SetAsString("3");
    });
    EXPECT_EQ(fin.FieldByName("FI_DESCRI").AsString(), "RENOVAÇÃO DE ALVARÁ");
    EXPECT_EQ(fin.FieldByName("CD_AGENDA").AsInteger(), 0);  // until the entry has its number
    s.Run([&] {
        fin.Append();
        fin.FieldByName("CD_FINALIDADE").SetAsString("77");
    });
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código da finalidade não encontrado!"});
    // Corrects the refused row in place. Together with the first row this makes the two purposes
    // counted after the save.
    s.Run([&] { fin.FieldByName("CD_FINALIDADE").SetAsString("1"); });
    s.Type(f->dbeHR_VISITA, "15:45");
    s.Click(f->btnSalvar);  // no establishment: accepted
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    const int64_t novo = r.FieldByName("CD_AGENDA").AsInteger();
    EXPECT_GT(novo, 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = " + std::to_string(novo) +
                    " AND CD_ESTABELECIMENTO IS NULL AND HR_VISITA = '15:45:00' AND DT_VISITA = '2031-02-10'"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_FINALIDADE WHERE CD_AGENDA = " + std::to_string(novo)), 2);
    // The list is read again after the save, still for agent 04, so 901 to 903 stay out.
    EXPECT_EQ(Codigos(), (std::vector<int64_t>{novo}));  // only the filtered agent's
}

// Each refusal leaves the entry in editing, so the test mends one field and saves the same entry
// again.
TEST_F(AgendaDiaTest, SaveRefusesAnEntryWithoutDateOrAgent) {
    Dia("");
    s.Click(f->btnIncluir);
    s.Type(f->dbeCD_AGENTE, "");
    s.Click(f->btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O agente é obrigatório !"});
    s.Type(f->dbeCD_AGENTE, "01");
    s.SetValue(f->dtpDT_VISITA, "Text", "");
    s.Click(f->btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"A data do lançamento é obrigatória !"});
    EXPECT_TRUE(f->btnSalvar->Enabled());
    // Moved to another day, it leaves this day's list after the save.
    s.SetValue(f->dtpDT_VISITA, "Text", "11/02/2031");
    s.Click(f->btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Codigos(), (std::vector<int64_t>{901, 902, 903}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_VISITA WHERE DT_VISITA = '2031-02-11'"), 1);
}

// The question comes first and the unit is checked after a yes, so a refusal leaves two messages.
TEST_F(AgendaDiaTest, AnEntryIsDeletedWithItsPurposesOnlyByItsOwnUnit) {
    Dia("");
    s.Fire(f->dbgLista, "select", {{"row", 1}});  // 902, made by unit 3
    // The answer is prepared before the click, because the question is raised while the click is
    // being handled.
    s.WillAnswer(mrYes);
    s.Click(f->btnExcluir);
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Deseja excluir o agendamento nº 902 ?",
                                                     "Este agendamento foi feito em outra unidade e não pode ser excluído!"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 902"), 1);

    s.Fire(f->dbgLista, "select", {{"row", 0}});
    // With a no, nothing is deleted and the row stays current, so the next click asks about 901
    // again.
    s.WillAnswer(mrNo);
    s.Click(f->btnExcluir);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 901"), 1);
    s.WillAnswer(mrYes);
    s.Click(f->btnExcluir);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 901"), 0);
    // The purposes go with the entry; left behind, they would refer to a number that no longer
    // exists.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_FINALIDADE WHERE CD_AGENDA = 901"), 0);
    EXPECT_EQ(Codigos(), (std::vector<int64_t>{902, 903}));
}

TEST_F(AgendaDiaTest, PrintsTheDayAndSaysThereIsNothingToPrintForAnEmptyDay) {
    Dia("");
    s.Click(f->btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    // Agent 06 has no entry on this day. The count of previews stays at 1, so no empty report was
    // made.
    Dia("06");
    s.Click(f->btnImprimir);
    EXPECT_EQ(previas.size(), 1u);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nada a Imprimir!"});
}

}  // namespace
}  // namespace tolv
