/*
 * Lists scheduled visits by filter, opens the recording of a visit and prints a visit form for the
 * current entry. The constructor builds the controls and binds the report's two pipelines to
 * cdsEstab and cdsFinalidade; showing the form sets the period to today and searches at once. The
 * cursor of cdsLista is the shared state: the navigation buttons move it, while recording and
 * printing act on the row it stands on. Searching and filling the print datasets both go through
 * the data module's cdsGet_Data, one statement at a time. After a visit form closes, the search
 * runs again so the list shows the new state.
 */
#include "inspection/visits/f_controle_visitas.h"

#include "common/codigos_digitados.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/report/dataset_pipeline.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/forms/barra_pesquisa.h"
#include "inspection/pickers/pesquisa_estabelecimento.h"
#include "inspection/visits/f_visitas.h"
#include "inspection/visits/relatorios_visita.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

// The LEFT JOINs keep entries whose establishment, agent or origin has no match; those columns are
// then null. A.* supplies CD_AGENDA, CD_ESTABELECIMENTO and FLAG_OK, which the recording and
// printing steps read.
constexpr const char* kSqlLista =
    "SELECT A.*, E.NOME_FANTASIA, E.ENDERECO, E.NUMERO, AG.NOME AS AGENTE, O.OR_DESCRI FROM ZQ_AGENDA_VISITA A "
    "LEFT JOIN ZQ_ESTABELECIMENTO E ON E.CD_ESTABELECIMENTO=A.CD_ESTABELECIMENTO LEFT JOIN AGENTES AG ON "
    "AG.CD_AGENTE=A.CD_AGENTE LEFT JOIN ZQ_TBVIOR O ON O.OR_CODIGO=A.CD_ORIGEM_VISITA ";

enum Lancado { kNao = 0, kSim = 1, kTodos = 2 };

Button* Navegador(Panel* pai, const char* nome, const char* icone, int esquerda) {
    auto* b = pai->Add<Button>();
    b->SetName(nome);
    b->SetIcon(icone);
    b->SetTag(88);
    b->SetBounds(esquerda, 4, 26, 26);
    return b;
}

//! Runs a class statement with parameters into a print dataset.
void AbreImpressao(ClientDataSet& destino, const std::string& sql, fw::data::Params params) {
    // The same runner serves the list search, so it is closed before the new statement and
    // parameters are set. The result goes to destino, which lets two calls in a row fill two
    // datasets.
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = std::move(params);
    runner.OpenSetDataTo(destino);
}

}  // namespace

TfrmControle_Visitas& frmControle_Visitas(Session& s) { return s.FormInstance<TfrmControle_Visitas>(); }
TfrmControle_Visitas& frmControle_Visitas() { return frmControle_Visitas(SessaoAtual()); }

// Members are initialised in the order the header declares them, and two depend on it: dsLista
// takes the pointer of cdsLista, and m_modelo copies the layout of repFormulario. The pipelines
// hold on to the print datasets and are declared after them, so they are destroyed first.
TfrmControle_Visitas::TfrmControle_Visitas(Session& s)
    : Form(s),
      cdsLista(std::make_unique<ClientDataSet>("cdsLista")),
      dsLista(std::make_unique<fw::data::DataSource>(cdsLista.get())),
      cdsEstab(std::make_unique<ClientDataSet>("cdsEstab")),
      cdsFinalidade(std::make_unique<ClientDataSet>("cdsFinalidade")),
      repFormulario(std::make_unique<fw::report::Report>(LayoutFormularioVisita())),
      m_modelo(repFormulario->GetLayout()) {
    SetName("frmControle_Visitas");
    SetCaption(".: Controle de Visitas   -   -   Visitas Agendadas");
    SetBounds(0, 0, 900, 560);
    // The component pointers have no value until this call, so nothing before it may touch a
    // control.
    CriaComponentes();
    repFormulario->SetName("repFormulario");
    m_ppEstab = std::make_unique<fw::report::DataSetPipeline>(*cdsEstab);
    m_ppFinalidade = std::make_unique<fw::report::DataSetPipeline>(*cdsFinalidade);
    repFormulario->BindPipeline("Estab", *m_ppEstab);
    repFormulario->BindPipeline("Finalidade", *m_ppFinalidade);

    // Handlers are attached before the first search opens the list, so the indexes are created and
    // the counter follows the cursor from the first result on.
    cdsLista->AfterOpen = [](ClientDataSet& ds) { CriaIndices(ds); };
    cdsLista->AfterScroll = [this](ClientDataSet&) { cdsListaAfterScroll(); };
    OnShow.Connect(this, &TfrmControle_Visitas::UniFormShow);
}

// The grid belongs to the base form and outlives this class's members, so it is detached from
// dsLista before that data source is destroyed.
TfrmControle_Visitas::~TfrmControle_Visitas() { dbgLista->SetDataSource(nullptr); }

// Creates the filter bar, the bottom bar and the grid, then connects the clicks. The grid is given
// dsLista here, so the data source must already exist.
void TfrmControle_Visitas::CriaComponentes() {
    pnFiltro = Add<Panel>();
    pnFiltro->SetName("pnFiltro");
    pnFiltro->SetBounds(0, 0, 900, 56);
    pnFiltro->SetAlign(Align::Top);
    auto rotulo = [&](const char* nome, const char* texto, int esquerda) {
        auto* l = pnFiltro->Add<Label>(texto);
        l->SetName(nome);
        l->SetBounds(esquerda, 4, 160, 16);
    };
    auto data = [&](const char* nome, int esquerda) {
        auto* d = pnFiltro->Add<DateTimePicker>();
        d->SetName(nome);
        d->SetTag(3);
        d->SetBounds(esquerda, 22, 110, 24);
        return d;
    };
    auto codigo = [&](const char* nome, int esquerda) {
        auto* e = pnFiltro->Add<Edit>();
        e->SetName(nome);
        e->SetTag(3);
        e->SetCharCase(CharCase::Upper);
        e->SetBounds(esquerda, 22, 70, 24);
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
    rotulo("lblPeriodo", "Período (De/Até)", 8);
    edData1 = data("edData1", 8);
    edData2 = data("edData2", 122);
    rotulo("lblEstabelecimento", "Estabelecimento", 244);
    edEstabelecimento = codigo("edEstabelecimento", 244);
    btnEstabelecimento = busca("btnEstabelecimento", 316);
    btnEstabelecimento->SetHint("Localizar Estabelecimento");
    rotulo("lblAgente", "Agente", 354);
    edAgente = codigo("edAgente", 354);
    btnAgente = busca("btnAgente", 426);
    btnAgente->SetHint("Localizar Agente");
    rotulo("lblLancado", "Lançado", 464);
    cbLancado = pnFiltro->Add<ComboBox>();
    cbLancado->SetName("cbLancado");
    cbLancado->SetTag(3);
    cbLancado->SetStyle(ComboStyle::DropDownList);
    cbLancado->SetItems({"Não", "Sim", "Todos"});
    cbLancado->SetItemIndex(kTodos, Fire::No);
    cbLancado->SetBounds(464, 22, 90, 24);
    btnPesquisa = pnFiltro->Add<Button>("Pesquisa");
    btnPesquisa->SetName("btnPesquisa");
    btnPesquisa->SetScreenMask("Carregando...");
    btnPesquisa->SetTag(88);
    btnPesquisa->SetBounds(566, 21, 100, 26);

    pnBotoes = Add<Panel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetBounds(0, 520, 900, 40);
    pnBotoes->SetAlign(Align::Bottom);
    pnNavegar = pnBotoes->Add<Panel>();
    pnNavegar->SetName("pnNavegar");
    pnNavegar->SetBounds(4, 2, 200, 34);
    btnPrimeiro = Navegador(pnNavegar, "btnPrimeiro", "first", 2);
    btnAnterior = Navegador(pnNavegar, "btnAnterior", "prior", 30);
    lblRegistro = pnNavegar->Add<Label>("0/0");
    lblRegistro->SetName("lblRegistro");
    lblRegistro->SetAlignment(TextAlign::Center);
    lblRegistro->SetBounds(58, 10, 84, 18);
    btnProximo = Navegador(pnNavegar, "btnProximo", "next", 144);
    btnUltimo = Navegador(pnNavegar, "btnUltimo", "last", 172);
    auto botao = [&](const char* nome, const char* legenda, int esquerda, int largura) {
        auto* b = pnBotoes->Add<Button>(legenda);
        b->SetName(nome);
        b->SetTag(88);
        b->SetBounds(esquerda, 6, largura, 26);
        return b;
    };
    btnLancar = botao("btnLancar", "Lançar Visita", 420, 110);
    btnEmitir = botao("btnEmitir", "Emitir Formulário", 536, 130);
    btnLayout = botao("btnLayout", "Layout", 672, 88);
    btnSair = botao("btnSair", "Sair", 766, 88);
    btnSair->SetAbandons(true);  // a date or code left typed is not judged

    dbgLista = Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetBounds(0, 56, 900, 464);
    dbgLista->SetAlign(Align::Client);
    dbgLista->SetReadOnly(true);
    dbgLista->SetPageSize(10);
    dbgLista->SetDataSource(dsLista.get());
    GridColumn& efetuada = dbgLista->AddColumn("FLAG_OK", "Efetuada", 70);
    efetuada.tick = true;  // recorded entries show a ticked box
    efetuada.read_only = true;
    dbgLista->AddColumn("DT_VISITA", "Data Prevista", 100);
    dbgLista->AddColumn("HR_VISITA", "Horário", 70);
    dbgLista->AddColumn("NOME_FANTASIA", "Estabelecimento", 220);
    dbgLista->AddColumn("ENDERECO", "Endereço", 200);
    dbgLista->AddColumn("NUMERO", "N.º", 60);
    dbgLista->AddColumn("OR_DESCRI", "Origem/Motivo");

    btnPesquisa->OnClick.Connect(this, &TfrmControle_Visitas::btnPesquisaClick);
    btnEstabelecimento->OnClick.Connect(this, &TfrmControle_Visitas::btnEstabelecimentoClick);
    btnAgente->OnClick.Connect(this, &TfrmControle_Visitas::btnAgenteClick);
    btnLancar->OnClick.Connect(this, &TfrmControle_Visitas::btnLancarClick);
    btnEmitir->OnClick.Connect(this, &TfrmControle_Visitas::btnEmitirClick);
    btnLayout->OnClick.Connect(this, &TfrmControle_Visitas::btnLayoutClick);
    btnSair->OnClick.Connect(this, &TfrmControle_Visitas::btnSairClick);
    // Builds a click handler from a cursor method of the dataset, doing nothing while the list is
    // closed or empty. The inner lambda copies this and m, so it stays valid after this function
    // returns. The counter needs no call here, since moving the cursor fires AfterScroll.
    auto move = [this](void (ClientDataSet::*m)()) {
        return [this, m] {
            if (cdsLista->Active() && !cdsLista->IsEmpty()) ((*cdsLista).*m)();
        };
    };
    btnPrimeiro->OnClick.Connect(move(&ClientDataSet::First));
    btnAnterior->OnClick.Connect(move(&ClientDataSet::Prior));
    btnProximo->OnClick.Connect(move(&ClientDataSet::Next));
    btnUltimo->OnClick.Connect(move(&ClientDataSet::Last));
}

// Puts the design-time template and today's period back on each show, then searches so the list is
// filled without a click.
void TfrmControle_Visitas::UniFormShow() {
    PreparaFormulario(*this, "", false);
    m_modelo = LayoutFormularioVisita();
    PeriodoHoje(*edData1, *edData2);
    edData1->SetFocus();
    btnPesquisaClick();
}

// Builds the list query from the filled filters and reloads cdsLista. An invalid code or date
// returns before the query runs, leaving the previous list in place.
void TfrmControle_Visitas::btnPesquisaClick() {
    // The position is taken before the reload and restored after it, so a refresh does not throw
    // the user back to the top. A list not yet opened starts at 1.
    const int posicao = cdsLista->Active() ? PegaPosicao(*cdsLista) : 1;
    std::string sql = kSqlLista;
    fw::data::Params params;
    std::string ligacao = " WHERE ";
    // Joins conditions with WHERE first and AND after that. With only "Sim" chosen the result is
    // WHERE (A.FLAG_OK='S') AND (A.DT_VISITA BETWEEN :DE AND :ATE).
    auto condicao = [&](const std::string& c) {
        sql += ligacao + c;
        ligacao = " AND ";
    };
    const std::string estab = Trim(edEstabelecimento->Text());
    if (!estab.empty()) {
        int64_t codigo = 0;
        // The establishment code is bound as a number, so other text is refused here; the agent
        // code below is bound as typed, apart from outer spaces.
        if (!CodigoNumerico(estab, codigo)) {
            MostraMensagem("Código do estabelecimento inválido!", icAlerta);
            edEstabelecimento->SetFocus();
            return;
        }
        condicao("(A.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO) ");
        params.Set("CD_ESTABELECIMENTO", Value(codigo));
    }
    const std::string agente = Trim(edAgente->Text());
    if (!agente.empty()) {
        condicao("(A.CD_AGENTE = :CD_AGENTE) ");
        params.Set("CD_AGENTE", Value(agente));
    }
    // An entry with a null flag counts as not recorded, the same as 'N'. These two conditions bind
    // no parameters, which is why the period test below checks the combo as well as params.
    if (cbLancado->ItemIndex() == kNao) condicao("((A.FLAG_OK='N') OR (A.FLAG_OK IS NULL)) ");
    if (cbLancado->ItemIndex() == kSim) condicao("(A.FLAG_OK='S') ");
    // With no other filter every entry is listed, whatever the period says.
    if (!params.Items().empty() || cbLancado->ItemIndex() != kTodos) {
        // The dates are parsed only when the period applies, so an unreadable date does not stop a
        // search without other filters. Both ends of the period are included.
        fw::data::Date de, ate;
        if (!fw::data::TryParseDate(Trim(edData1->Text()), de) || !fw::data::TryParseDate(Trim(edData2->Text()), ate)) {
            MostraMensagem("Data inválida!", icAlerta);
            edData1->SetFocus();
            return;
        }
        condicao("(A.DT_VISITA BETWEEN :DE AND :ATE) ");
        params.Set("DE", Value(de));
        params.Set("ATE", Value(ate));
    }
    sql += "ORDER BY A.DT_VISITA, A.HR_VISITA ";
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = params;
    runner.OpenSetDataTo(*cdsLista);
    VoltaPosicao(*cdsLista, posicao);
    pnNavegar->SetVisible(cdsLista->RecordCount() > 0);
    // Called directly because cdsListaAfterScroll skips an empty list, so after a search without
    // results the counter would otherwise keep its old text.
    ExibeContador(*cdsLista, *lblRegistro);
}

void TfrmControle_Visitas::cdsListaAfterScroll() {
    if (cdsLista->Active() && !cdsLista->IsEmpty()) ExibeContador(*cdsLista, *lblRegistro);
}

// Opens a visit form for the current entry. A list without entries is ignored, and an entry
// already flagged 'S' is refused so that it is not recorded a second time.
void TfrmControle_Visitas::btnLancarClick() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    if (cdsLista->FieldByName("FLAG_OK").AsString() == "S") {
        MostraMensagem("Essa visita já foi lançada!", icInformacao);
        dbgLista->SetFocus();
        return;
    }
    // A visit record of its own, for this entry only.
    Session& s = GetSession();
    TfrmVisitas& visita = s.CreateForm<TfrmVisitas>();
    visita.SetTag(30);
    // The visit form borrows the list itself, not a copy, so cdsLista must stay open and on this
    // entry until the modal form closes.
    visita.Agendamento = cdsLista.get();
    try {
        visita.ShowModal();
    } catch (...) {
        // CreateForm makes a new form for each launch, so it is released on both paths, here and
        // after a normal close; otherwise one would remain in the session after each failure.
        s.ReleaseForm(visita);
        throw;
    }
    s.ReleaseForm(visita);
    // Reloads so that a changed FLAG_OK shows. Under the "Não" filter, an entry that has just been
    // recorded drops out of the list.
    btnPesquisaClick();
}

// Prints the form with the stored VISFORM layout if one loads, and otherwise with m_modelo.
// Setting the template explicitly matters because repFormulario lives as long as the form and may
// still hold a layout from earlier use.
void TfrmControle_Visitas::btnEmitirClick() {
    if (!CarregarLayoutPadrao(*repFormulario, "VISFORM")) repFormulario->SetLayout(m_modelo);
    const bool tem = cdsLista->Active() && !cdsLista->IsEmpty();
    // Without a current entry, both keys are bound as 0 and the report is still generated.
    const Value estab = tem ? cdsLista->FieldByName("CD_ESTABELECIMENTO").Value() : Value(int64_t{0});
    const Value agenda = tem ? cdsLista->FieldByName("CD_AGENDA").Value() : Value(int64_t{0});
    // Both datasets must be filled before the report runs, since the pipelines bound in the
    // constructor read from them. The parameter names have to match those in the class statements.
    AbreImpressao(*cdsEstab, Classe<TZq_estabelecimento>().Get_SQL(TipoBanco, 2), {{"CD_ESTABELECIMENTO", estab}});
    AbreImpressao(*cdsFinalidade, Classe<TZq_agenda_finalidade>().Get_SQL(TipoBanco, 2), {{"CD_AGENDA", agenda}});
    GerarRelatorioImpressao("controle_visitas", *repFormulario);
}

// Gives the layout manager the report in use and a second one built from m_modelo, so the template
// is at hand whatever layout repFormulario holds. The key VISFORM is the one btnEmitirClick loads.
void TfrmControle_Visitas::btnLayoutClick() {
    fw::report::Report original(m_modelo);
    AbrirGerenciadorLayout("VISFORM", "Controle de Visitas", *repFormulario, original, *this);
}

void TfrmControle_Visitas::btnEstabelecimentoClick() { PesquisaEstabelecimento(*edEstabelecimento); }

// Only the code box is involved: this form shows no agent name and runs no lookup on leaving the
// box, so an unknown agent code simply matches no entries in the search.
void TfrmControle_Visitas::btnAgenteClick() {
    PesquisaSimples_Edit("Agentes", "AGENTES", "CD_AGENTE", "NOME", *edAgente);
}

void TfrmControle_Visitas::btnSairClick() { Close(); }

}  // namespace tolv
