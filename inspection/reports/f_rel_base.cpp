/*
 * Runs the dialogs that ask for a report's filters and print it. The constructor builds the common
 * window and binds the report to its two pipelines; derived forms add their boxes with the Cria
 * methods and supply the statement in MontaSQL. Print loads the rows through the session's query
 * data set into cdsRel, chooses the stored layout or the built-in one and prints. The Layout
 * button takes the same path with cdsRel's tag at 1, which ends it once the rows are loaded, then
 * opens the layout manager.
 */
#include "inspection/reports/f_rel_base.h"

#include <fmt/format.h>

#include <charconv>

#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/sql_helpers.h"
#include "common/text_helpers.h"
#include "common/codigos_digitados.h"
#include "common/valida_campo_lookup.h"
#include "core/dm_principal.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
namespace rep = fw::report;

namespace {

constexpr int kAlturaBotoes = 44;
constexpr int kDigitosCodigo = 9;  // an INTEGER key: nine digits never overflow it

// Zero-padded to fill the 99/99/9999 mask of CampoData: 5 March 2024 gives 05/03/2024.
std::string TextoData(const fw::data::Date& d) {
    int a = 0, m = 0, dia = 0;
    d.ToYmd(a, m, dia);
    return fmt::format("{:02}/{:02}/{:04}", dia, m, a);
}

}  // namespace

std::string Hoje() { return TextoData(fw::data::Timestamp::Now().date); }

std::string PrimeiroDiaDoMes() {
    int a = 0, m = 0, d = 0;
    fw::data::Timestamp::Now().date.ToYmd(a, m, d);
    return TextoData(fw::data::Date::FromYmd(a, m, 1));
}

TfrmRelBase::TfrmRelBase(Session& s, InfoRelatorio info, rep::Layout desenho)
    : Form(s), repRel(std::move(desenho)), m_info(std::move(info)) {
    SetName(m_info.nome);
    SetCaption(m_info.caption);
    SetBorderStyle(BorderStyle::Single);
    SetWidth(m_info.largura);
    SetHeight(m_info.altura);
    // Enter to the next field, Ctrl+Up back, as on the main page.
    SetKeyNavigation({.enabled = true, .prior = {kKeyUp, true}, .cycle = false});
    repRel.SetName("repRel");
    // The names must match those the layouts use: Rel for the rows, Cab for the municipality
    // header.
    repRel.BindPipeline("Rel", ppRel);
    ppCab = std::make_unique<rep::DataSetPipeline>(*dm(s).cdsCliente);
    repRel.BindPipeline("Cab", *ppCab);

    pnBotoes = Add<Panel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetAlign(Align::Bottom);
    pnBotoes->SetHeight(kAlturaBotoes);
    btnImprimir = pnBotoes->Add<Button>("Imprimir");
    btnImprimir->SetName("btnImprimir");
    btnImprimir->SetBounds(8, 8, 100, 28);
    if (m_info.mascara) btnImprimir->SetScreenMask("Aguarde ...");
    btnImprimir->OnClick.Connect(this, &TfrmRelBase::btnImprimirClick);
    btnLayout = pnBotoes->Add<Button>("Layout");
    btnLayout->SetName("btnLayout");
    btnLayout->SetHint("Layout");
    btnLayout->SetBounds(116, 8, 80, 28);
    btnLayout->OnClick.Connect(this, &TfrmRelBase::btnLayoutClick);
    btnSair = pnBotoes->Add<Button>("Cancelar");
    btnSair->SetName("btnSair");
    btnSair->SetBounds(m_info.largura - 118, 8, 100, 28);
    btnSair->SetAbandons(true);  // a code left typed is not looked up
    btnSair->OnClick.Connect(this, &TfrmRelBase::btnSairClick);

    OnShow.Connect(this, &TfrmRelBase::UniFormShow);
}

TfrmRelBase::~TfrmRelBase() = default;

void TfrmRelBase::UniFormShow() {
    if (m_info.prepara) PreparaFormulario(*this, "", true, true);
    // Loading a stored layout works on repRel itself, so the layout it has on opening is kept here
    // for btnImprimirClick to put back when no default is stored.
    m_modelo = repRel.GetLayout();
    AoMostrar();
}

void TfrmRelBase::btnImprimirClick() {
    fw::data::Params params;
    const std::optional<std::string> sql = MontaSQL(params);
    if (!sql) return;
    Tdm& d = dm(GetSession());
    d.AcaoLonga();  // a report over years of visits reads for long
    // Belongs to the session's data module and may still be open from another use, so it is closed
    // before it gets the new statement.
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.SetCommandText(*sql);
    runner.Params() = params;
    cdsRel.Close();
    // Derived forms can set the index here, while cdsRel is closed, so the rows are in order from
    // the start.
    AntesDeAbrir();
    runner.OpenSetDataTo(cdsRel);
    cdsRel.First();
    if (cdsRel.Tag() != 0) return;  // layout mode: the data only
    if (cdsRel.IsEmpty()) {
        AvisaNadaAImprimir();
        if (m_info.fecha_apos_imprimir) cdsRel.Close();
        return;
    }
    PreparaImpressao();
    // Goes back to the first row, since PreparaImpressao may have moved the cursor.
    cdsRel.First();
    // A default stored for this origin wins over the built-in layout. AposCarregarLayout follows
    // the choice, since either one would overwrite its changes.
    if (!CarregarLayoutPadrao(repRel, m_info.origem)) repRel.SetLayout(m_modelo);
    AposCarregarLayout();
    GerarRelatorioImpressao(m_info.titulo, repRel);
    if (m_info.fecha_apos_imprimir) cdsRel.Close();
}

void TfrmRelBase::btnLayoutClick() {
    // Tag 1 makes btnImprimirClick return after loading, even with no rows, so the manager opens
    // with the report's data and no empty-report notice appears.
    cdsRel.SetTag(1);
    try {
        btnImprimirClick();
    } catch (...) {
        // Left at 1, the tag would make the next Print load the rows and print nothing.
        cdsRel.SetTag(0);
        throw;
    }
    AbrirGerenciadorLayout(m_info.origem, m_info.nome_gerenciador, repRel, repRel, *this);
    cdsRel.SetTag(0);
    cdsRel.Close();
}

void TfrmRelBase::btnSairClick() { Close(); }

int64_t TfrmRelBase::Unidade() const {
    return dm(GetSession()).cdsUA()->FieldByName("CD_UNIDADE").AsInteger();
}

// The boxes sit 4 above the label's top because they are 24 high against its 16: with top 20 both
// are centred on 28.
void TfrmRelBase::CriaPeriodo(int top) {
    Rotulo("Período (De/Até)", 12, top);
    edData1 = CampoData("edData1", 140, top - 4);
    edData2 = CampoData("edData2", 244, top - 4);
}

// Creates the boxes that the handlers and CodigosVisita dereference, so a derived form calls this
// in its constructor, before any of them can run.
void TfrmRelBase::CriaEstabelecimento(int top) {
    Rotulo("Estabelecimento", 12, top);
    edEstabelecimento = Campo("edEstabelecimento", 140, top - 4, 70, kDigitosCodigo);
    edEstabelecimento->OnExit.Connect(this, &TfrmRelBase::edEstabelecimentoExit);
    btnBusca_Estab = Busca("btnBusca_Estab", 212, top - 4);
    btnBusca_Estab->OnClick.Connect(this, &TfrmRelBase::btnBusca_EstabClick);
    lblEstabelecimento = Descricao("lblEstabelecimento", 242, top - 4, Info().largura - 262);
}

void TfrmRelBase::CriaOrigem(int top) {
    Rotulo("Origem/Motivo", 12, top);
    edOrigem = Campo("edOrigem", 140, top - 4, 70, kDigitosCodigo);
    edOrigem->OnExit.Connect(this, &TfrmRelBase::edOrigemExit);
    btnBusca_Origem = Busca("btnBusca_Origem", 212, top - 4);
    btnBusca_Origem->OnClick.Connect(this, &TfrmRelBase::btnBusca_OrigemClick);
    lblOrigem = Descricao("lblOrigem", 242, top - 4, Info().largura - 262);
}

void TfrmRelBase::CriaAgente(int top) {
    Rotulo("Agente", 12, top);
    // An agent code is text of at most two characters, which is why edAgenteExit uses the plain
    // lookup and not the numeric one.
    edAgente = Campo("edAgente", 140, top - 4, 70, 2);
    edAgente->OnExit.Connect(this, &TfrmRelBase::edAgenteExit);
    btnBusca_Agente = Busca("btnBusca_Agente", 212, top - 4);
    btnBusca_Agente->OnClick.Connect(this, &TfrmRelBase::btnBusca_AgenteClick);
    lblAgente = Descricao("lblAgente", 242, top - 4, Info().largura - 262);
}

void TfrmRelBase::CriaProcedimento(int top) {
    Rotulo("Procedimento", 12, top);
    edProcedimento = Campo("edProcedimento", 140, top - 4, 70, kDigitosCodigo);
    edProcedimento->OnExit.Connect(this, &TfrmRelBase::edProcedimentoExit);
    btnBusca_Procedimento = Busca("btnBusca_Procedimento", 212, top - 4);
    btnBusca_Procedimento->OnClick.Connect(this, &TfrmRelBase::btnBusca_ProcedimentoClick);
    lblProcedimento = Descricao("lblProcedimento", 242, top - 4, Info().largura - 262);
}

void TfrmRelBase::CriaCnae(int top) {
    Rotulo("Atividade Econômica", 12, top);
    edCnae = Campo("edCnae", 140, top - 4, 70, 9);
    edCnae->OnExit.Connect(this, &TfrmRelBase::edCnaeExit);
    btnBusca_CNAE = Busca("btnBusca_CNAE", 212, top - 4);
    btnBusca_CNAE->OnClick.Connect(this, &TfrmRelBase::btnBusca_CNAEClick);
    DeCnae = Descricao("DeCnae", 242, top - 4, Info().largura - 262);
}

void TfrmRelBase::edEstabelecimentoExit() {
    BuscaDescricaoNumerica("ZQ_ESTABELECIMENTO", "CD_ESTABELECIMENTO", "NOME_FANTASIA", *edEstabelecimento,
                   lblEstabelecimento, "Estabelecimento não encontrado");
}
void TfrmRelBase::edOrigemExit() {
    BuscaDescricaoNumerica("ZQ_TBVIOR", "OR_CODIGO", "OR_DESCRI", *edOrigem, lblOrigem, "Origem/Motivo não encontrado");
}
void TfrmRelBase::edAgenteExit() {
    BuscaDescricao("AGENTES", "CD_AGENTE", "NOME", *edAgente, lblAgente, "Agente não encontrado");
}
void TfrmRelBase::edProcedimentoExit() {
    BuscaDescricaoNumerica("ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI", *edProcedimento, lblProcedimento,
                   "Procedimento não encontrado");
}
void TfrmRelBase::edCnaeExit() {
    BuscaDescricao("ZQ_TBCNAE", "CN_CODIGO", "CN_DESCRI", *edCnae, DeCnae, "Atividade Econômica não encontrada");
}

void TfrmRelBase::btnBusca_EstabClick() {
    edEstabelecimento->SetFocus();
    TfrmPesq_Estabelecimento& p = frmPesq_Estabelecimento(GetSession());
    // The name is taken along with the code, so no second lookup is needed; both must be read
    // before the picker is released. Cancelling leaves the boxes as they were.
    if (p.ShowModal() == mrOk && p.cdsPesquisa->Active() && !p.cdsPesquisa->IsEmpty()) {
        edEstabelecimento->SetText(p.cdsPesquisa->FieldByName("CD_ESTABELECIMENTO").AsString());
        lblEstabelecimento->SetText(p.cdsPesquisa->FieldByName("NOME_FANTASIA").AsString());
    }
    // A fresh picker next time: no search of this dialog left in it.
    GetSession().ReleaseForm(p);
}
void TfrmRelBase::btnBusca_OrigemClick() {
    edOrigem->SetFocus();
    PesquisaSimples_Edit("Origem Visita", "ZQ_TBVIOR", "OR_CODIGO", "OR_DESCRI", *edOrigem);
    // Called directly so that the description follows the code just picked, without waiting for
    // the user to leave the box.
    edOrigemExit();
}
void TfrmRelBase::btnBusca_AgenteClick() {
    edAgente->SetFocus();
    PesquisaSimples_Edit("Agentes", "AGENTES", "CD_AGENTE", "NOME", *edAgente);
    edAgenteExit();
}
void TfrmRelBase::btnBusca_ProcedimentoClick() {
    edProcedimento->SetFocus();
    PesquisaSimples_Edit("Procedimento", "ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI", *edProcedimento);
    edProcedimentoExit();
}
void TfrmRelBase::btnBusca_CNAEClick() {
    edCnae->SetFocus();
    PesquisaSimples_Edit("Atividades Econômicas", "ZQ_TBCNAE", "CN_CODIGO", "CN_DESCRI", *edCnae);
    edCnaeExit();
}

// coluna is written into the statement as it stands, so it must be a column name fixed in the
// code; the dates go in as parameters. BETWEEN counts both ends: 01/03 to 31/03 includes either
// day. On false the user has been told and where is unchanged.
bool TfrmRelBase::PeriodoObrigatorio(std::string& where, fw::data::Params& params, const std::string& coluna,
                                     int icone_invalida) {
    if (DataVazia(edData1->Text()) || DataVazia(edData2->Text())) {
        MostraMensagem("Informe o período para pesquisa!", icInformacao);
        edData1->SetFocus();
        return false;
    }
    fw::data::Date ini, fim;
    if (!LePeriodo(*edData1, *edData2, icone_invalida, ini, fim)) return false;
    where = AdicionaFiltro(where, "(" + coluna + " BETWEEN :DATA1 AND :DATA2)");
    params.Set("DATA1", fw::data::Value(ini));
    params.Set("DATA2", fw::data::Value(fim));
    return true;
}

// Adds up to three conditions, one for each filled box, so origin 3 alone gives just the
// CD_ORIGEM_VISITA filter. The statement has to use the alias V for the visits table. On false,
// where and params may already hold an earlier condition, so the caller must give up both.
bool TfrmRelBase::CodigosVisita(std::string& where, fw::data::Params& params) {
    bool vazio = false;
    const auto origem = CodigoNumerico(*edOrigem, "Origem/Motivo", vazio);
    if (!origem) return false;
    if (!vazio) {
        where = AdicionaFiltro(where, "(V.CD_ORIGEM_VISITA = :CD_ORIGEM_VISITA)");
        params.Set("CD_ORIGEM_VISITA", fw::data::Value(*origem));
    }
    const auto estab = CodigoNumerico(*edEstabelecimento, "Estabelecimento", vazio);
    if (!estab) return false;
    if (!vazio) {
        where = AdicionaFiltro(where, "(V.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO)");
        params.Set("CD_ESTABELECIMENTO", fw::data::Value(*estab));
    }
    // Kept as text, so a code such as 05 keeps its zero.
    const std::string agente = Trim(edAgente->Text());
    if (!agente.empty()) {
        where = AdicionaFiltro(where, "(V.CD_AGENTE = :CD_AGENTE)");
        params.Set("CD_AGENTE", fw::data::Value(agente));
    }
    return true;
}

Label* TfrmRelBase::Rotulo(const std::string& texto, int left, int top, int width) {
    Label* l = Add<Label>(texto);
    l->SetBounds(left, top, width, 16);
    return l;
}

Edit* TfrmRelBase::Campo(const std::string& nome, int left, int top, int width, int tamanho) {
    Edit* e = Add<Edit>();
    e->SetName(nome);
    e->SetMaxLength(tamanho);
    e->SetBounds(left, top, width, 24);
    return e;
}

Edit* TfrmRelBase::CampoData(const std::string& nome, int left, int top) {
    Edit* e = Campo(nome, left, top, 96, 10);
    e->SetEditMask("99/99/9999");
    return e;
}

Edit* TfrmRelBase::Descricao(const std::string& nome, int left, int top, int width) {
    Edit* e = Campo(nome, left, top, width);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    return e;
}

Button* TfrmRelBase::Busca(const std::string& nome, int left, int top) {
    Button* b = Add<Button>("...");
    b->SetName(nome);
    b->SetHint("Pesquisar");
    b->SetBounds(left, top, 28, 24);
    b->SetTabStop(false);
    return b;
}

ComboBox* TfrmRelBase::Lista(const std::string& nome, int left, int top, int width, std::vector<std::string> itens,
                             int escolhido) {
    ComboBox* c = Add<ComboBox>();
    c->SetName(nome);
    c->SetStyle(ComboStyle::DropDownList);
    c->SetBounds(left, top, width, 24);
    c->SetItems(std::move(itens));
    // Fire::No sets the starting choice without raising the change event while the form is still
    // being built.
    c->SetItemIndex(escolhido, Fire::No);
    return c;
}

// Three outcomes: nullopt for a bad code, 0 with vazio true for an empty box, and the number with
// vazio false. Callers must test vazio, since a typed 0 also returns 0.
std::optional<int64_t> TfrmRelBase::CodigoNumerico(Edit& edit, const std::string& rotulo, bool& vazio) {
    const std::string t = Trim(edit.Text());
    vazio = t.empty();
    if (vazio) return 0;
    int64_t n = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    // from_chars stops at the first character that is no digit, so 12a is refused because fim
    // falls short of the end. Reading into 64 bits lets 2147483648 parse and then fail the range
    // check.
    if (erro != std::errc() || fim != t.data() + t.size() || n < 0 || n > INT32_MAX) {
        MostraMensagem("Código inválido em \"" + rotulo + "\": informe apenas números.", icAlerta);
        edit.SetFocus();
        return std::nullopt;
    }
    return n;
}

bool TfrmRelBase::LePeriodo(Edit& d1, Edit& d2, int icone, fw::data::Date& ini, fw::data::Date& fim) {
    // ini may already be set when the second date fails, so both count only on true; the cursor
    // goes to the first box in either case.
    if (!fw::data::TryParseDate(Trim(d1.Text()), ini) || !fw::data::TryParseDate(Trim(d2.Text()), fim)) {
        MostraMensagem("Data inválida!", icone);
        d1.SetFocus();
        return false;
    }
    return true;
}

}  // namespace tolv
