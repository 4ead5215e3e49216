/*
 * Counts scheduled visits per day for the month that contains m_data and shows each count as an
 * event on a month calendar. The typed unit and agent codes, together with m_data, feed
 * AtualizaAgenda, which queries the counts into cdsAgenda, adds a zero row for each day without
 * visits and has AtualizaCalendario turn the rows into events. Month changes and clicked days
 * arrive as ISO text and are parsed into m_data before the recount that depends on it. A clicked
 * day opens another form modally, and the month is counted again once that form closes.
 */
#include "inspection/visits/f_agenda_visitas.h"

#include <fmt/format.h>

#include "common/codigos_digitados.h"
#include "common/f_pesquisa_simples.h"
#include "common/formatos.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "core/dm_principal.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/visits/f_visitas_agendadas.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Date;
using fw::data::FieldType;
using fw::data::Value;

namespace {

// As the other visit screens say them.
constexpr const char* kUnidadeNaoEncontrada = "Unidade não encontrada!";
constexpr const char* kAgenteNaoEncontrado = "Agente não encontrado!";

// The aliases DIA and QTD are the names AtualizaAgenda reads back. Conditions and the GROUP BY are
// appended there, and a day without entries yields no row at all.
constexpr const char* kSqlContagem =
    "SELECT A.DT_VISITA AS DIA, COUNT(A.CD_AGENDA) AS QTD FROM ZQ_AGENDA_VISITA A";

Date PrimeiroDia(Date d) {
    int a, m, dia;
    d.ToYmd(a, m, dia);
    return Date::FromYmd(a, m, 1);
}

// Takes the first day of the next month and steps back one day, so leap years need no table:
// 2024-02-10 gives 2024-03-01 and then 2024-02-29. December is split off because m + 1 would be
// month 13; 2024-12-10 goes through 2025-01-01 to 2024-12-31.
Date UltimoDia(Date d) {
    int a, m, dia;
    d.ToYmd(a, m, dia);
    return m == 12 ? Date::FromYmd(a + 1, 1, 1).AddDays(-1) : Date::FromYmd(a, m + 1, 1).AddDays(-1);
}

std::string Iso(Date d) {
    int a, m, dia;
    d.ToYmd(a, m, dia);
    return fmt::format("{:04d}-{:02d}-{:02d}", a, m, dia);
}

// Reads the form that Iso writes. Text after the day is ignored, so "2024-03-05T00:00" still gives
// 5 March. On failure d is left untouched, which lets callers keep their previous date.
bool DeIso(const std::string& texto, Date& d) {
    int a = 0, m = 0, dia = 0;
    if (std::sscanf(texto.c_str(), "%4d-%2d-%2d", &a, &m, &dia) != 3 || !ValidDate(a, m, dia)) return false;
    d = Date::FromYmd(a, m, dia);
    return true;
}

Date Hoje() { return fw::data::Timestamp::Now().date; }

}  // namespace

std::string TextoQuantidadeVisitas(int64_t qtd) {
    if (qtd == 0) return "Nenhum";
    if (qtd == 1) return "1 Visita";
    return std::to_string(qtd) + " Visitas";
}

TfrmAgenda_Visitas& frmAgenda_Visitas(Session& s) { return s.FormInstance<TfrmAgenda_Visitas>(); }
TfrmAgenda_Visitas& frmAgenda_Visitas() { return frmAgenda_Visitas(SessaoAtual()); }

TfrmAgenda_Visitas::TfrmAgenda_Visitas(Session& s)
    : Form(s), cdsAgenda(std::make_unique<ClientDataSet>("cdsAgenda")), m_data(Hoje()) {
    SetName("frmAgenda_Visitas");
    SetCaption(".: Agendamento de Visitas");
    SetBounds(0, 0, 900, 600);

    pnFiltro = Add<Panel>();
    pnFiltro->SetName("pnFiltro");
    pnFiltro->SetBounds(0, 0, 900, 56);
    pnFiltro->SetAlign(Align::Top);
    auto rotulo = [&](const char* nome, const char* texto, int esquerda) {
        auto* l = pnFiltro->Add<Label>(texto);
        l->SetName(nome);
        l->SetBounds(esquerda, 4, 120, 16);
        return l;
    };
    auto codigo = [&](const char* nome, int esquerda) {
        auto* e = pnFiltro->Add<Edit>();
        e->SetName(nome);
        e->SetTag(3);
        e->SetBounds(esquerda, 22, 60, 24);
        return e;
    };
    auto busca = [&](const char* nome, int esquerda) {
        auto* b = pnFiltro->Add<Button>();
        b->SetName(nome);
        b->SetIcon("search");
        b->SetTag(88);
        b->SetBounds(esquerda, 21, 26, 26);
        return b;
    };
    // The name boxes are read-only display: the query filters by the code boxes alone, so a name
    // has no effect on the counts.
    auto nome = [&](const char* n, int esquerda) {
        auto* e = pnFiltro->Add<Edit>("TODAS");
        e->SetName(n);
        e->SetTag(1);
        e->SetReadOnly(true);
        e->SetBounds(esquerda, 22, 220, 24);
        return e;
    };
    lblUnidade = rotulo("lblUnidade", "Unidade", 8);
    edUnidade = codigo("edUnidade", 8);
    btnUnidade = busca("btnUnidade", 70);
    btnUnidade->SetHint("Localizar Unidade");
    edNomeUnidade = nome("edNomeUnidade", 98);
    lblAgente = rotulo("lblAgente", "Agente", 330);
    edAgente = codigo("edAgente", 330);
    edAgente->SetCharCase(CharCase::Upper);
    btnAgente = busca("btnAgente", 392);
    btnAgente->SetHint("Localizar Agente");
    edNomeAgente = nome("edNomeAgente", 420);
    btnCalendario = pnFiltro->Add<Button>("Calendário");
    btnCalendario->SetName("btnCalendario");
    btnCalendario->SetScreenMask("Carregando...");
    btnCalendario->SetBounds(652, 21, 100, 26);
    btnSair = pnFiltro->Add<Button>("Sair");
    btnSair->SetName("btnSair");
    btnSair->SetBounds(760, 21, 88, 26);
    btnSair->SetAbandons(true);  // an agent or unit left typed is not looked up

    cdpAgenda = Add<MonthCalendar>();
    cdpAgenda->SetName("cdpAgenda");
    cdpAgenda->SetBounds(0, 56, 900, 544);
    cdpAgenda->SetAlign(Align::Client);
    cdpAgenda->SetVisible(false);  // until the first count

    // AtualizaAgenda appends rows by position, so DIA must stay before QTD here.
    cdsAgenda->AddFieldDef({.name = "DIA", .type = FieldType::Date});
    cdsAgenda->AddFieldDef({.name = "QTD", .type = FieldType::Integer});
    cdsAgenda->AddField(cdsAgenda->FieldDefs()[0]);
    cdsAgenda->AddField(cdsAgenda->FieldDefs()[1]);
    cdsAgenda->AddCalculatedField("Texto", FieldType::String, 20);
    // Texto is derived from QTD and never stored by the code that appends rows. A null count is
    // treated as 0 and reads "Nenhum".
    cdsAgenda->OnCalcFields = [](ClientDataSet& ds) {
        const Value& qtd = ds.FieldByName("QTD").Value();
        ds.FieldByName("Texto").SetValue(Value(TextoQuantidadeVisitas(qtd.IsNull() ? 0 : qtd.AsInteger())));
    };

    OnShow.Connect(this, &TfrmAgenda_Visitas::UniFormShow);
    btnUnidade->OnClick.Connect(this, &TfrmAgenda_Visitas::btnUnidadeClick);
    edUnidade->OnExit.Connect(this, &TfrmAgenda_Visitas::edUnidadeExit);
    btnAgente->OnClick.Connect(this, &TfrmAgenda_Visitas::btnAgenteClick);
    edAgente->OnExit.Connect(this, &TfrmAgenda_Visitas::edAgenteExit);
    btnCalendario->OnClick.Connect(this, &TfrmAgenda_Visitas::btnCalendarioClick);
    btnSair->OnClick.Connect(this, &TfrmAgenda_Visitas::btnSairClick);
    cdpAgenda->OnMonthChange.Connect(this, &TfrmAgenda_Visitas::cdpAgendaMonthChange);
    cdpAgenda->OnDateClick.Connect(this, &TfrmAgenda_Visitas::cdpAgendaDateClick);
    cdpAgenda->OnEventClick.Connect(this, &TfrmAgenda_Visitas::cdpAgendaEventClick);
}

TfrmAgenda_Visitas::~TfrmAgenda_Visitas() = default;

// The session reuses one instance of this form, so the date goes back to today on every show
// instead of staying on the month last viewed.
void TfrmAgenda_Visitas::UniFormShow() {
    PreparaFormulario(*this, "", false);
    m_data = Hoje();
    cdpAgenda->SetDate(Iso(m_data));
    const ClientDataSet& ua = *dm().cdsUA();
    // Prefills the unit from the cdsUA dataset; if that is closed or empty, this step leaves both
    // unit boxes as they are.
    if (ua.Active() && !ua.IsEmpty()) {
        edUnidade->SetText(ua.FieldByName("CD_UNIDADE").AsString(), Fire::No);
        edNomeUnidade->SetText(ua.FieldByName("NOMEFANTASIA").AsString(), Fire::No);
    }
    edAgente->SetFocus();
}

void TfrmAgenda_Visitas::btnUnidadeClick() {
    edUnidade->SetFocus();
    PesquisaSimples_Edit("Unidade", "CADUNI", "CD_UNIDADE", "NOMEFANTASIA", *edUnidade);
    // Called directly so that the name matches the code the search left in the box, using the same
    // lookup as leaving the box by hand.
    edUnidadeExit();
    edAgente->SetFocus();
}

void TfrmAgenda_Visitas::edUnidadeExit() {
    BuscaDescricaoNumerica("CADUNI", "CD_UNIDADE", "NOMEFANTASIA", *edUnidade, edNomeUnidade, kUnidadeNaoEncontrada);
}

void TfrmAgenda_Visitas::btnAgenteClick() {
    edAgente->SetFocus();
    PesquisaSimples_Edit("Agente", "AGENTES", "CD_AGENTE", "NOME", *edAgente);
    edAgenteExit();
}

// Agent codes are looked up as text, unlike unit codes, which go through the numeric lookup.
// AtualizaAgenda makes the same distinction when it binds them.
void TfrmAgenda_Visitas::edAgenteExit() {
    BuscaDescricao("AGENTES", "CD_AGENTE", "NOME", *edAgente, edNomeAgente, kAgenteNaoEncontrado);
}

void TfrmAgenda_Visitas::btnCalendarioClick() { AtualizaAgenda(); }

void TfrmAgenda_Visitas::cdpAgendaMonthChange() {
    Date d;
    // If the calendar's date cannot be parsed, m_data keeps its earlier value and that month is
    // counted again.
    if (DeIso(cdpAgenda->Date(), d)) m_data = d;
    AtualizaAgenda();
}

void TfrmAgenda_Visitas::cdpAgendaDateClick(const std::string& dia) {
    Date d;
    if (DeIso(dia, d)) AbreAgenda(d);
}

void TfrmAgenda_Visitas::cdpAgendaEventClick(const std::string& id) {
    // An event's id is its day.
    Date d;
    if (DeIso(id, d)) AbreAgenda(d);
}

void TfrmAgenda_Visitas::btnSairClick() { Close(); }

// Rebuilds cdsAgenda from scratch for the month of m_data. An empty unit or agent box drops that
// condition, so with both empty the visits of all units and agents are counted.
void TfrmAgenda_Visitas::AtualizaAgenda() {
    const Date inicio = PrimeiroDia(m_data);
    const Date fim = UltimoDia(m_data);
    const std::string unidade = Trim(edUnidade->Text());
    const std::string agente = Trim(edAgente->Text());
    int64_t cd_unidade = 0;
    // The unit is bound as a number, so text that does not convert ends the count here. The
    // calendar keeps the events it already had.
    if (!unidade.empty() && !CodigoNumerico(unidade, cd_unidade)) {
        edUnidade->SetText("", Fire::No);
        edNomeUnidade->SetText("", Fire::No);
        MostraMensagem(kUnidadeNaoEncontrada, icInformacao);
        return;
    }

    std::string sql = kSqlContagem;
    fw::data::Params params;
    // Starts as WHERE and becomes AND after the first condition, so any mix of filters joins
    // correctly. With only an agent typed, the agent condition gets WHERE and the period gets AND.
    std::string ligacao = " WHERE ";
    if (!unidade.empty()) {
        sql += ligacao + "(A.CD_UNIDADE = :CD_UNIDADE) ";
        params.Set("CD_UNIDADE", Value(cd_unidade));
        ligacao = " AND ";
    }
    if (!agente.empty()) {
        sql += ligacao + "(A.CD_AGENTE = :CD_AGENTE) ";
        params.Set("CD_AGENTE", Value(agente));
        ligacao = " AND ";
    }
    // BETWEEN includes both ends, so the first and last day of the month are counted.
    sql += ligacao + "(A.DT_VISITA BETWEEN :INICIO AND :FIM)";
    sql += " GROUP BY A.DT_VISITA ";
    params.Set("INICIO", Value(inicio));
    params.Set("FIM", Value(fim));

    ClientDataSet& c = *cdsAgenda;
    c.Close();
    c.DisableControls();
    c.CreateDataSet();
    // This query dataset belongs to the data module rather than to this form, so it is closed
    // before its command changes and again after the rows are copied.
    ClientDataSet& runner = *dm().cdsGet_Values;
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = params;
    try {
        runner.Open();
        for (runner.First(); !runner.Eof(); runner.Next())
            c.AppendRecord({runner.FieldByName("DIA").Value(), runner.FieldByName("QTD").Value()});
        runner.Close();
    } catch (...) {
        // On a failed query the runner is closed and the controls are enabled again before the
        // error goes on; otherwise cdsAgenda would stay cut off from its controls.
        runner.Close();
        c.EnableControls();
        throw;
    }
    // The query returns only days with visits, so the rest are filled in with 0. For a 30-day
    // month with visits on 4 days, this adds 26 rows.
    for (Date d = inicio; d <= fim; d = d.AddDays(1))
        if (!c.Locate("DIA", Value(d))) c.AppendRecord({Value(d), Value(int64_t{0})});
    // The zero rows were appended after the counted ones, so the index is what puts the days in
    // calendar order.
    c.SetIndexFieldNames("DIA");
    c.First();
    c.EnableControls();
    c.Locate("DIA", Value(m_data));
    cdpAgenda->SetVisible(true);
    AtualizaCalendario();
}

// Makes one event per row of cdsAgenda. The day in ISO form serves as id, start and end; the id is
// what cdpAgendaEventClick parses to find the day.
void TfrmAgenda_Visitas::AtualizaCalendario() {
    std::vector<CalendarEvent> eventos;
    ClientDataSet& c = *cdsAgenda;
    // The loop moves the cursor to the end, so the place set by AtualizaAgenda, the row of m_data,
    // is saved here and restored afterwards.
    const fw::data::Bookmark onde = c.GetBookmark();
    c.DisableControls();
    for (c.First(); !c.Eof(); c.Next()) {
        const std::string d = Iso(c.FieldByName("DIA").AsDate());
        eventos.push_back({.id = d, .title = c.FieldByName("Texto").AsString(), .start = d, .end = d, .color = ""});
    }
    if (c.BookmarkValid(onde)) c.GotoBookmark(onde);
    c.EnableControls();
    cdpAgenda->SetEvents(std::move(eventos));
}

// m_data is set first so that, after the modal form closes, the calendar returns to the clicked
// day and the recount covers that day's month.
void TfrmAgenda_Visitas::AbreAgenda(Date dia) {
    m_data = dia;
    int a, m, d;
    dia.ToYmd(a, m, d);
    TfrmVisitas_Agendadas& f = GetSession().FormInstance<TfrmVisitas_Agendadas>();
    f.edData->SetText(FormataData(a, m, d), Fire::No);
    f.edCd_Agente->SetText(edAgente->Text(), Fire::No);
    // With no agent code the name is sent empty, because edNomeAgente may still hold a placeholder
    // such as its initial "TODAS".
    f.edAgente->SetText(Trim(edAgente->Text()).empty() ? "" : edNomeAgente->Text(), Fire::No);
    f.ShowModal();
    cdpAgenda->SetDate(Iso(m_data));
    AtualizaAgenda();
}

}  // namespace tolv
