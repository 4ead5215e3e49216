/*
 * Builds and runs a modal search window whose table, fields and grid columns come from a
 * PesqEnderecoInfo. On show, the user's last field and option are restored; a search then turns
 * the typed text into a bound LIKE pattern, and PesquisaPaginada loads the result into cdsPesquisa
 * page by page for the grid. Ok and Cancelar close the window through their modal results, and
 * closing stores the choices again. Derived pickers supply the sort column and, if they have one,
 * the registry behind "Novo".
 */
#include "inspection/pickers/f_pesq_endereco.h"

#include <spdlog/spdlog.h>

#include "common/dm_imagens.h"
#include "common/modulos_sessao.h"
#include "common/pesquisa_paginada.h"
#include "common/preferencias_sessao.h"
#include "common/text_helpers.h"
#include "common/texto_pesquisa.h"
#include "common/valida_campo_lookup.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/error_text.h"
#include "framework/web/keys.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;

namespace {

constexpr std::string_view kOpcao = "OPCAO";
constexpr std::string_view kCampo = "CAMPO";

// Turns a stored preference into a valid combo index: with 2 items "1" stays 1, while "5" or "-1"
// falls back to 0, as after a field was dropped from the list.
int Indice(const std::string& texto, int itens) {
    const int i = TextoParaInteiro(texto);
    return i >= 0 && i < itens ? i : 0;
}

}  // namespace

// `info` is moved into m_info first and read only from there. It needs at least one entry in
// `campos`, since Coluna() falls back to the first.
TfrmPesqEndereco::TfrmPesqEndereco(Session& s, PesqEnderecoInfo info) : Form(s), m_info(std::move(info)) {
    SetName(m_info.nome);
    SetCaption(m_info.caption);
    SetBounds(0, 0, 700, 500);
    SetBorderStyle(fw::web::BorderStyle::Single);

    cdsPesquisa = std::make_unique<ClientDataSet>("cdsPesquisa");
    dsPesquisa = std::make_unique<fw::data::DataSource>(cdsPesquisa.get());

    auto* topo = Add<Panel>();
    topo->SetName("pnTopo");
    topo->SetAlign(Align::Top);
    topo->SetHeight(64);
    grpConteudo = topo->Add<GroupBox>("Informe o conteúdo a ser pesquisado");
    grpConteudo->SetName("grpConteudo");
    grpConteudo->SetBounds(6, 2, 540, 58);
    cmbCampo = grpConteudo->Add<ComboBox>();
    cmbCampo->SetName("cmbCampo");
    cmbCampo->SetStyle(ComboStyle::DropDownList);
    std::vector<std::string> campos;
    for (const CampoPesquisa& c : m_info.campos) campos.push_back(c.caption);
    cmbCampo->SetItems(std::move(campos));
    // Fire::No keeps OnChange quiet while the window is still being built.
    cmbCampo->SetItemIndex(0, Fire::No);
    cmbCampo->SetBounds(8, 22, 120, 26);
    cmbCampo->OnChange.Connect(this, &TfrmPesqEndereco::LimitaCaixa);
    edConteudo = grpConteudo->Add<Edit>();
    edConteudo->SetName("edConteudo");
    edConteudo->SetCharCase(CharCase::Upper);
    edConteudo->SetBounds(134, 22, 290, 26);
    edConteudo->OnKeyDown.Connect(this, &TfrmPesqEndereco::edConteudoKeyDown);
    btnPesquisa = grpConteudo->Add<Button>("Pesquisa");
    btnPesquisa->SetName("btnPesquisa");
    btnPesquisa->SetBounds(430, 20, 100, 30);
    btnPesquisa->SetScreenMask("Carregando...");
    btnPesquisa->OnClick.Connect(this, &TfrmPesqEndereco::btnPesquisaClick);
    grpOpcoes = topo->Add<GroupBox>("Opções");
    grpOpcoes->SetName("grpOpcoes");
    grpOpcoes->SetBounds(552, 2, 140, 58);
    cmbOpcao = grpOpcoes->Add<ComboBox>();
    cmbOpcao->SetName("cmbOpcao");
    cmbOpcao->SetStyle(ComboStyle::DropDownList);
    // The order is part of the logic: index 1 means "Contendo" in ComandoPesquisa, and the index
    // itself is what the preferences store.
    cmbOpcao->SetItems({"Começando", "Contendo"});
    cmbOpcao->SetItemIndex(0, Fire::No);
    cmbOpcao->SetBounds(8, 22, 124, 26);

    pnBotoes = Add<Panel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetAlign(Align::Bottom);
    pnBotoes->SetHeight(45);
    btnNovo = pnBotoes->Add<Button>("Novo");
    btnNovo->SetName("btnNovo");
    btnNovo->SetBounds(8, 6, 99, 33);
    btnNovo->OnClick.Connect(this, &TfrmPesqEndereco::btnNovoClick);
    pnRecNo = pnBotoes->Add<Label>("0/0");
    pnRecNo->SetName("pnRecNo");
    pnRecNo->SetBounds(200, 14, 120, 18);
    btnOk = pnBotoes->Add<Button>("Ok");
    btnOk->SetName("btnOk");
    btnOk->SetBounds(488, 6, 99, 33);
    btnOk->SetIcon(dmImg().UniImageIcon16.Icone(25));
    btnOk->SetModalResult(mrOk);
    // Nothing has been searched yet, so Ok starts disabled unless the picker accepts an empty
    // result; btnPesquisaClick decides again after each search.
    btnOk->SetEnabled(m_info.ok_sempre);
    btnCancelar = pnBotoes->Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(594, 6, 99, 33);
    btnCancelar->SetIcon(dmImg().UniImageIcon16.Icone(6));
    btnCancelar->SetModalResult(mrCancel);

    dbgLista = Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetAlign(Align::Client);
    dbgLista->SetReadOnly(true);
    dbgLista->SetPageSize(12);
    dbgLista->SetLoadMask("Carregando dados ...");
    dbgLista->SetColumns(m_info.colunas);
    dbgLista->SetDataSource(dsPesquisa.get());
    dbgLista->OnDblClick.Connect(this, &TfrmPesqEndereco::dbgListaDblClick);
    dbgLista->OnKeyDown.Connect(this, &TfrmPesqEndereco::dbgListaKeyDown);
    // Takes references to the dataset, the grid and the counter label, so all three must exist by
    // now.
    m_paginas = std::make_unique<PesquisaPaginada>(*this, *cdsPesquisa, *dbgLista, *pnRecNo, m_info.chave);

    OnShow.Connect(this, &TfrmPesqEndereco::UniFormShow);
    OnClose.Connect(this, &TfrmPesqEndereco::UniFormClose);
}

// The pager goes first because it refers to the dataset and the grid. The grid is then detached,
// since dsPesquisa is destroyed with this class's members, before the Form base.
TfrmPesqEndereco::~TfrmPesqEndereco() {
    m_paginas.reset();
    dbgLista->SetDataSource(nullptr);
}

int TfrmPesqEndereco::Usuario() const { return TextoParaInteiro(dm(GetSession()).uMM.US_CODIGO); }

void TfrmPesqEndereco::UniFormShow() {
    edConteudo->SetFocus();
    if (!m_info.tela.empty()) {
        TPreferencias& pref = Preferencias(GetSession());
        pref.CarregaPreferencias(Usuario(), m_info.tela);
        // A user with nothing stored gets "0", the first choice, in both combos.
        cmbOpcao->SetItemIndex(Indice(pref.GetPreferencia(kOpcao, "0"), 2), Fire::No);
        cmbCampo->SetItemIndex(Indice(pref.GetPreferencia(kCampo, "0"), int(m_info.campos.size())), Fire::No);
        pref.FechaPreferencias();
    }
    // The combos were set without firing OnChange, so the box limit for the restored field has to
    // be applied here.
    LimitaCaixa();
}

// With no item selected (index -1) the first field's column is used.
const std::string& TfrmPesqEndereco::Coluna() const {
    const int campo = cmbCampo->ItemIndex();
    return m_info.campos.at(campo >= 0 && size_t(campo) < m_info.campos.size() ? campo : 0).coluna;
}

// Hands over everything from the first " FROM " of sql_base, so that the column's alias can be
// resolved: for "B.DESCRICAO" the tail starts with " FROM REGIAO B". Without a " FROM " the box
// keeps its present limit.
void TfrmPesqEndereco::LimitaCaixa() {
    const size_t from = m_info.sql_base.find(" FROM ");
    if (from == std::string::npos) return;
    LimitaCaixaPesquisa(*edConteudo, dm(GetSession()), Coluna(), m_info.sql_base.substr(from));
}

void TfrmPesqEndereco::UniFormClose(CloseAction&) {
    if (m_info.tela.empty()) return;
    // The choices are a convenience: failing to keep them never fails the pick.
    try {
        TPreferencias& pref = Preferencias(GetSession());
        // UniFormShow closed the preferences after reading them, so they are loaded again before
        // being changed.
        pref.CarregaPreferencias(Usuario(), m_info.tela);
        pref.SetPreferencia(kOpcao, std::to_string(cmbOpcao->ItemIndex()), m_info.tela, Usuario());
        // With a single field there is no choice worth keeping.
        if (m_info.campos.size() > 1)
            pref.SetPreferencia(kCampo, std::to_string(cmbCampo->ItemIndex()), m_info.tela, Usuario());
        pref.GravaPreferencias();
    } catch (const std::exception& e) {
        spdlog::warn("Preferências de {} não gravadas: {}", m_info.tela, fw::data::fb::ErrorText(e));
    }
}

// Builds the statement from sql_base. Typing " centro " with B.DESCRICAO chosen searches for
// CENTRO and appends WHERE (B.DESCRICAO LIKE :CONTEUDO ESCAPE '\'). An empty or blank text adds no
// condition and no parameter, so the whole table is listed.
std::string TfrmPesqEndereco::ComandoPesquisa(fw::data::Params& params) const {
    params = {};
    std::string sql = m_info.sql_base;
    const std::string texto = Utf8Upper(Trim(edConteudo->Text()));
    if (texto.empty()) return sql;
    // The text is data, never part of the statement.
    params.Set("CONTEUDO", PadraoPesquisa(texto, cmbOpcao->ItemIndex() == 1, true, edConteudo->MaxLength()));
    return sql + " WHERE  (" + Coluna() + " LIKE :CONTEUDO ESCAPE '\\') ";
}

// No CONTEUDO parameter means an unfiltered search, which has no common start to report.
PrefixoPesquisa TfrmPesqEndereco::Prefixo(const fw::data::Params& params) const {
    const fw::data::Value* padrao = params.Find("CONTEUDO");
    if (!padrao) return {};
    // The column, named as the result names it: "UPPER(R.NOME)" is NOME.
    std::string_view coluna = Coluna();
    // Drops the 6 characters of "UPPER(" and the closing one: "UPPER(R.NOME)" has 13, so substr(6,
    // 6) leaves "R.NOME".
    if (coluna.starts_with("UPPER(") && coluna.ends_with(")")) coluna = coluna.substr(6, coluna.size() - 7);
    return {RemovePrefixoTabela(coluna), PrefixoDoPadrao(padrao->AsString(), true)};
}

void TfrmPesqEndereco::btnPesquisaClick() {
    // Must precede ComandoPesquisa, which passes the box's MaxLength to the pattern.
    LimitaCaixa();  // for the field chosen now, whatever the box was given before
    fw::data::Params params;
    const std::string comando = ComandoPesquisa(params);
    // Read before the next call moves `params` away.
    PrefixoPesquisa prefixo = Prefixo(params);
    m_paginas->Abre(comando, std::move(params), Ordem(), std::move(prefixo));
    // An empty result leaves no row for the caller to read, so Ok is then offered only with
    // ok_sempre.
    btnOk->SetEnabled(m_info.ok_sempre || !cdsPesquisa->IsEmpty());
    dbgLista->SetFocus();
}

// Goes through the pager because cdsPesquisa holds just the page in view; sorting that alone would
// not order the whole result.
void TfrmPesqEndereco::OrdenaLista(const std::string& campo, bool crescente) { m_paginas->Ordena(campo, crescente); }

void TfrmPesqEndereco::dbgListaDblClick() {
    // A disabled Ok blocks the double click and, through dbgListaKeyDown, the Enter key too.
    if (btnOk->Enabled()) btnOk->Click();
}

void TfrmPesqEndereco::dbgListaKeyDown(int Key) {
    if (Key == kKeyEnter) dbgListaDblClick();
    if (Key == kKeyEscape) btnCancelar->Click();
}

void TfrmPesqEndereco::edConteudoKeyDown(int Key) {
    if (Key == kKeyEnter) btnPesquisa->Click();
}

void TfrmPesqEndereco::btnNovoClick() {
    // False means no registry was opened, so the present list and selection stay as they are.
    if (!AbreCadastro()) return;
    btnPesquisaClick();
}

}  // namespace tolv
