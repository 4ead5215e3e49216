/*
 * Runs a registry form described by a CadastroInfo: a list page to search and browse, and an edit
 * page for one record. A search fills cdsLista, and each move in that list reads the full record
 * by its key into the edit dataset the boxes are bound to. Incluir and Alterar put that dataset in
 * edit and set m_editando; Salvar posts it, stores it through SalvarDados and finds its row again,
 * while Cancelar drops it and reloads the list's row. Reads share the runner dm().cdsGet_Data, so
 * each one sets its own command and parameters first.
 */
#include "inspection/forms/f_cadastro.h"

#include <optional>

#include <spdlog/spdlog.h>

#include "common/dataset_helpers.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "core/lista_paginada.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "reports/sessao_relatorio.h"
#include "shell/permissoes_pagina.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

constexpr int kLargura = 588;       // the design window
constexpr int kAltura = 505;
constexpr int kAlturaPagina = 400;  // a page of pgcPrincipal below its tabs

constexpr const char* kNenhumSelecionado = "Nenhum registro foi selecionado!";
constexpr const char* kImpossivelIncluir = "Impossível incluir registro!";
constexpr const char* kSalvo = "Registro salvo com sucesso!";

Button* BotaoBarra(Component* pai, const char* nome, const char* legenda, int esquerda, int ordem) {
    auto* b = pai->Add<Button>(legenda);
    b->SetName(nome);
    b->SetBounds(esquerda, 6, 88, 26);
    b->SetTabOrder(ordem);
    return b;
}

Button* BotaoNavegar(Component* pai, const char* nome, const char* icone, int esquerda) {
    auto* b = pai->Add<Button>();
    b->SetName(nome);
    b->SetIcon(icone);
    b->SetBounds(esquerda, 4, 26, 26);
    b->SetTag(88);  // the navigator stays live; the panel's visibility rules it
    return b;
}

}  // namespace

// " maria " becomes "%MARIA%", a match anywhere in the column. Blank text would give "%%", which
// is why Pesquisa handles it before coming here.
std::string ParametroPesquisa(const std::string& texto) { return "%" + Trim(Utf8Upper(texto)) + "%"; }

TfrmCadastro::TfrmCadastro(Session& s, const CadastroInfo& info)
    : Form(s),
      m_info(info),
      m_lista(std::make_unique<ClientDataSet>("cdsLista")),
      m_busca(std::make_unique<ClientDataSet>("cdsBusca")) {
    SetName(info.nome);
    SetCaption(info.caption);
    SetBounds(0, 0, kLargura, kAltura);
    SetClientSized(true);  // laid out to fill a tab; a window holds all of it
    SetKeyNavigation({.enabled = true});  // the keys are set when the form is prepared
    cdsLista = m_lista.get();
    dsLista = std::make_unique<fw::data::DataSource>(cdsLista);
    // The list belongs to the form, but the edit dataset is only borrowed by address from
    // info.registro and has to stay alive while the form uses it.
    dsRegistro = std::make_unique<fw::data::DataSource>(&info.registro(s));
    cdsLista->AfterOpen = [this](ClientDataSet&) { cdsListaAfterOpen(); };
    cdsLista->AfterScroll = [this](ClientDataSet&) { cdsListaAfterScroll(); };
    // Without pagina_no_banco, m_paginas stays null and the list is kept whole in memory. The
    // lambda asks for the runner at each use instead of holding on to one.
    if (info.pagina_no_banco)
        m_paginas = std::make_unique<ListaPaginada>(
            *cdsLista, [this]() -> ClientDataSet& { return *dm().cdsGet_Data; }, info.chave);
    CriaComponentes();
    OnShow.Connect(this, &TfrmCadastro::UniFormShow);
    OnCloseQuery.Connect(this, &TfrmCadastro::UniFormCloseQuery);
}

TfrmCadastro::~TfrmCadastro() {
    // The page reader was built on cdsLista, so it goes while the list still exists.
    m_paginas.reset();
    // The controls let go of the sources before the list goes.
    dbgLista->SetDataSource(nullptr);
    for (DBEdit* e : edits) e->SetDataSource(nullptr);
}

void TfrmCadastro::CriaComponentes() {
    UniPanel1 = Add<Panel>();
    UniPanel1->SetName("UniPanel1");
    UniPanel1->SetBounds(0, 0, kLargura, 38);
    UniPanel1->SetAlign(Align::Top);
    btnIncluir = BotaoBarra(UniPanel1, "btnIncluir", "Inserir", 5, 0);
    btnAlterar = BotaoBarra(UniPanel1, "btnAlterar", "Alterar", 96, 1);
    btnExcluir = BotaoBarra(UniPanel1, "btnExcluir", "Excluir", 187, 2);
    btnImprimir = BotaoBarra(UniPanel1, "btnImprimir", "Imprimir", 278, 3);

    UniPanel2 = Add<Panel>();
    UniPanel2->SetName("UniPanel2");
    UniPanel2->SetBounds(0, kAltura - 40, kLargura, 40);
    UniPanel2->SetAlign(Align::Bottom);
    pnNavegar = UniPanel2->Add<Panel>();
    pnNavegar->SetName("pnNavegar");
    pnNavegar->SetBounds(4, 2, 200, 34);
    btnPrimeiro = BotaoNavegar(pnNavegar, "btnPrimeiro", "first", 2);
    btnAnterior = BotaoNavegar(pnNavegar, "btnAnterior", "prior", 30);
    lblRegistro = pnNavegar->Add<Label>("0/0");
    lblRegistro->SetName("lblRegistro");
    lblRegistro->SetAlignment(TextAlign::Center);
    lblRegistro->SetBounds(58, 10, 84, 18);
    btnProximo = BotaoNavegar(pnNavegar, "btnProximo", "next", 144);
    btnUltimo = BotaoNavegar(pnNavegar, "btnUltimo", "last", 172);
    // da_direita is the distance from the form's right edge to the button's left one. With 279,
    // 188 and 97 the buttons start at 309, 400 and 491, each 88 wide with 3 between them, and the
    // last one ends 9 short of the edge.
    auto direita = [&](const char* nome, const char* legenda, int da_direita) {
        auto* b = UniPanel2->Add<Button>(legenda);
        b->SetName(nome);
        b->SetBounds(kLargura - da_direita, 6, 88, 26);
        b->SetAnchors(akTop | akRight);
        return b;
    };
    btnSalvar = direita("btnSalvar", "Salvar", 279);
    btnSalvar->SetScreenMask("Aguarde ...");
    btnSalvar->AddCssClass("btnok");
    btnCancelar = direita("btnCancelar", "Cancelar", 188);
    btnCancelar->AddCssClass("myButton");
    btnCancelar->SetAbandons(true);
    btnSair = direita("btnSair", "Sair", 97);

    pnPrincipal = Add<Panel>();
    pnPrincipal->SetName("pnPrincipal");
    // The middle gets what the two bars leave: 505 - 38 - 40 = 427 high.
    pnPrincipal->SetBounds(0, 38, kLargura, kAltura - 78);
    pnPrincipal->SetAlign(Align::Client);
    pgcPrincipal = pnPrincipal->Add<PageControl>();
    pgcPrincipal->SetName("pgcPrincipal");
    pgcPrincipal->SetBounds(0, 0, kLargura, kAltura - 78);
    pgcPrincipal->SetAlign(Align::Client);
    // Design sizes of the pages, from which anchored controls keep their distances.
    tsCadastro = pgcPrincipal->AddPage("   Cadastro   ");
    tsCadastro->SetName("tsCadastro");
    tsCadastro->SetBounds(0, 0, kLargura - 4, kAlturaPagina);
    tsVisualizar = pgcPrincipal->AddPage("   Visualizar   ");
    tsVisualizar->SetName("tsVisualizar");
    tsVisualizar->SetBounds(0, 0, kLargura - 4, kAlturaPagina);
    CriaEdicao();
    CriaLista();

    btnIncluir->OnClick.Connect(this, &TfrmCadastro::btnIncluirClick);
    btnAlterar->OnClick.Connect(this, &TfrmCadastro::btnAlterarClick);
    btnExcluir->OnClick.Connect(this, &TfrmCadastro::btnExcluirClick);
    btnImprimir->OnClick.Connect(this, &TfrmCadastro::btnImprimirClick);
    btnPrimeiro->OnClick.Connect(this, &TfrmCadastro::btnPrimeiroClick);
    btnAnterior->OnClick.Connect(this, &TfrmCadastro::btnAnteriorClick);
    btnProximo->OnClick.Connect(this, &TfrmCadastro::btnProximoClick);
    btnUltimo->OnClick.Connect(this, &TfrmCadastro::btnUltimoClick);
    btnSalvar->OnClick.Connect(this, &TfrmCadastro::btnSalvarClick);
    btnCancelar->OnClick.Connect(this, &TfrmCadastro::btnCancelarClick);
    btnSair->OnClick.Connect(this, &TfrmCadastro::btnSairClick);
}

void TfrmCadastro::CriaEdicao() {
    pnDetalhes = tsCadastro->Add<Panel>();
    pnDetalhes->SetName("pnDetalhes");
    pnDetalhes->SetCaption(m_info.titulo_detalhes);
    pnDetalhes->SetBorder(true);
    // Each field takes 48 of height, so three fields make a panel of 40 + 144 = 184.
    pnDetalhes->SetBounds(8, 8, kLargura - 20, 40 + 48 * int(m_info.campos.size()));
    pnDetalhes->SetAnchors(akLeft | akTop | akRight);
    // With three fields the captions stand at 8, 56 and 104, each box 18 below its caption, and
    // the last box ends at 146.
    int topo = 8;  // below the title bar
    for (const CampoCadastro& c : m_info.campos) {
        auto* rotulo = pnDetalhes->Add<Label>(c.rotulo);
        rotulo->SetName("lbl" + c.campo);
        rotulo->SetBounds(12, topo, 300, 16);
        auto* e = pnDetalhes->Add<DBEdit>();
        e->SetName("dbe" + c.campo);
        e->SetDataSource(dsRegistro.get());
        e->SetDataField(c.campo);
        e->SetCharCase(CharCase::Upper);
        e->SetBounds(12, topo + 18, c.largura, 24);
        // A column its table gives a mask ("!9999-9/99;1;_") is typed and kept in that form.
        if (const auto* t = dynamic_cast<const TClasseTabela*>(m_info.classe))
            for (const ColunaExibicao& x : t->Info().exibicao)
                if (x.coluna == c.campo && !x.mascara.empty()) e->SetEditMask(std::string(x.mascara));
        // The boxes are added in the order of m_info.campos. EditDoCampo, the two focus methods
        // and btnAlterarClick pair edits[i] with campos[i], so this list must keep that order and
        // never grow longer than campos.
        edits.push_back(e);
        topo += 48;
    }
}

void TfrmCadastro::CriaLista() {
    lblPesquisa = tsVisualizar->Add<Label>(m_info.rotulo_pesquisa);
    lblPesquisa->SetName("lblPesquisa");
    lblPesquisa->SetBounds(8, 8, 300, 16);
    edNome = tsVisualizar->Add<Edit>();
    edNome->SetName("edNome");
    edNome->SetTag(3);
    edNome->SetCharCase(CharCase::Upper);
    edNome->SetBounds(8, 26, kLargura - 126, 24);
    edNome->SetAnchors(akLeft | akTop | akRight);
    edNome->OnKeyDown.Connect(this, &TfrmCadastro::edNomeKeyDown);
    btnPesquisa = tsVisualizar->Add<Button>("Pesquisa");
    btnPesquisa->SetName("btnPesquisa");
    btnPesquisa->SetScreenMask("Carregando...");
    btnPesquisa->SetBounds(kLargura - 112, 25, 100, 26);
    btnPesquisa->SetAnchors(akTop | akRight);
    btnPesquisa->OnClick.Connect(this, &TfrmCadastro::btnPesquisaClick);

    dbgLista = tsVisualizar->Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetDataSource(dsLista.get());
    dbgLista->SetReadOnly(true);
    dbgLista->SetLoadMask("Carregando dados ...");
    for (const ColunaCadastro& c : m_info.colunas) {
        GridColumn& g = dbgLista->AddColumn(c.campo, c.titulo, c.largura);
        if (c.marca) {
            g.tick = true;
            g.align = "center";
        }
    }
    dbgLista->SetPageSize(m_info.linhas_grid);
    // Fills the page; its page size follows its height (AjustaPaginacaoGrid).
    dbgLista->SetBounds(8, 58, kLargura - 20, kAlturaPagina - 58 - 8);
    dbgLista->SetAnchors(akLeft | akTop | akRight | akBottom);
    dbgLista->OnDblClick.Connect(this, &TfrmCadastro::dbgListaDblClick);
    if (m_info.ordena) dbgLista->OnColumnSort.Connect(this, &TfrmCadastro::dbgListaColumnSort);
}

// Changes the design size and carries the difference down to the controls by their anchors. From
// 588 to 700 wide, dw is 112: dbgLista, anchored left and right, grows by 112, while btnPesquisa,
// anchored right only, moves by 112. Controls without a right or bottom anchor stay where they
// are.
void TfrmCadastro::TamanhoJanela(int largura, int altura) {
    // Taken before SetBounds, which makes Width() and Height() the new values.
    const int dw = largura - Width(), dh = altura - Height();
    SetBounds(Left(), Top(), largura, altura);
    for (Component* c : std::initializer_list<Component*>{UniPanel1, UniPanel2}) c->SetWidth(c->Width() + dw);
    for (Component* c : std::initializer_list<Component*>{pnPrincipal, pgcPrincipal, tsCadastro, tsVisualizar})
        c->SetBounds(c->Left(), c->Top(), c->Width() + dw, c->Height() + dh);
    for (Component* pai : std::initializer_list<Component*>{UniPanel2, tsCadastro, tsVisualizar}) {
        // The bottom bar keeps its height, so only the width difference applies to its children.
        const int h = pai == UniPanel2 ? 0 : dh;
        for (Component* c : pai->Children()) {
            const int a = c->Anchors();
            if (a & akRight) (a & akLeft) ? c->SetWidth(c->Width() + dw) : c->SetLeft(c->Left() + dw);
            if (a & akBottom) (a & akTop) ? c->SetHeight(c->Height() + h) : c->SetTop(c->Top() + h);
        }
    }
}

ClientDataSet& TfrmCadastro::Registro() const { return *dsRegistro->DataSet(); }

// Null when the field has no box on the edit page, which callers have to check.
DBEdit* TfrmCadastro::EditDoCampo(std::string_view campo) const {
    for (size_t i = 0; i < edits.size(); ++i)
        if (m_info.campos[i].campo == campo) return edits[i];
    return nullptr;
}

ListagemCadastro TfrmCadastro::Listagem() const {
    ListagemCadastro l;
    l.arquivo = m_info.arquivo_impressao;
    l.layout.title = m_info.titulo_listagem;
    l.layout.header_pipeline = m_info.cabecalho_listagem;
    l.origem = m_info.origem_layout;
    // A registry that names no columns for printing prints those of its grid.
    const auto& colunas = m_info.colunas_listagem.empty() ? m_info.colunas : m_info.colunas_listagem;
    for (const ColunaCadastro& c : colunas) l.layout.columns.push_back({c.titulo, c.campo, c.largura_mm});
    return l;
}

bool TfrmCadastro::TemRegistro() const {
    const ClientDataSet& r = Registro();
    return r.Active() && !r.IsEmpty();
}

// Runs one step and turns its failure into a message under the given text, so callers simply carry
// on after it. A caller that needs to know whether the step finished must keep its own flag, as
// btnExcluirClick does.
void TfrmCadastro::Guarda(const std::string& mensagem, const std::function<void()>& passo) {
    try {
        passo();
    } catch (const SessionEnded&) {
        // The end of the session is passed on, so it is never shown as a failure of the step.
        throw;
    } catch (const std::exception& e) {
        TrataErroComo(e, mensagem, icAlerta);
    }
}

// ---- Show ------------------------------------------------------------------------------

void TfrmCadastro::UniFormShow() {
    // An edit left behind (a window closed while inserting) is not shown again.
    if (EmEdicao()) DescartaEdicao();
    // Browsing before anything reads the database: a show cut short by a
    // lost connection leaves no Salvar for a record never opened.
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar, Fire::No);
    DesabilitaEdicao(*this);
    if (!m_info.acao.empty()) AplicaPermissaoBotoes(*this, m_info.acao);
    PreparaFormulario(*this, "", true, true);
    // Tag 10 opens the form straight into an insertion. btnSalvarClick closes it again once that
    // record is stored.
    if (Tag() == 10 && m_info.insere_com_tag10) btnIncluir->Click();
}

// ---- List ------------------------------------------------------------------------------

void TfrmCadastro::Pesquisa(const std::string& texto) {
    // Blank text lists with query 0 and no parameter; anything else uses the registry's own search
    // query.
    const std::string busca = Trim(texto);
    if (busca.empty()) {
        AbreLista(m_info.classe->Get_SQL(TipoBanco, 0), nullptr);
        return;
    }
    const std::string parametro = ParametroPesquisa(busca);
    // The last argument is the parameter without its outer "%": "%MARIA%" has 7 characters, and
    // substr(1, 5) gives "MARIA". It is the trimmed, upper-cased text, the same that LIKE
    // receives.
    AbreLista(
        m_info.classe->Get_SQL(TipoBanco, m_info.sql_pesquisa),
        [&](fw::data::Params& p) { p.Set(m_info.descricao, Value(parametro)); }, m_info.descricao,
        parametro.substr(1, parametro.size() - 2));
}

// Opens the list from any query, read by pages or whole. A caller whose query has no LIKE leaves
// coluna empty, and then the wildcard handling below does not apply.
void TfrmCadastro::AbreLista(const std::string& sql, const std::function<void(fw::data::Params&)>& parametros,
                             const std::string& coluna, const std::string& literal, PrefixoPesquisa prefixo) {
    fw::data::Params params;
    if (parametros) parametros(params);
    // Typing "50%" sends "%50%%", which also matches "RUA 500". The check after the query drops
    // that row because it lacks "50%".
    const bool curingas = !coluna.empty() && literal.find_first_of("%_") != std::string::npos;
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    try {
        // Rows that still have to be filtered here cannot be counted or paged by the database, so
        // a text with wildcards skips the page reader.
        if (m_paginas && !curingas) {
            m_paginas->Abre(sql, std::move(params), dbgLista->PageRows(), {}, std::move(prefixo), m_linha_da_pesquisa);
            return;
        }
        runner.Close();
        runner.SetCommandText(sql);
        runner.Params() = std::move(params);
        // The unfiltered rows go to m_busca, which has no grid and none of the list's events.
        // cdsLista is then opened once, with the final rows.
        runner.OpenSetDataTo(curingas ? *m_busca : *cdsLista);
    } catch (const fw::data::fb::DatabaseError& e) {
        // A text no row can hold (longer than the column, or with characters
        // its character set lacks) finds nothing: the empty list.
        if (!e.IsUnstorableText()) throw;
        spdlog::debug("pesquisa sem resultado possível: {}", fw::data::fb::ErrorText(e));
        runner.Close();
        // The empty list comes from query 1, the one btnIncluirClick also opens before appending.
        // It takes no parameters, so those of the failed search are cleared.
        runner.Params().Clear();
        runner.SetCommandText(m_info.classe->Get_SQL(TipoBanco, 1));
        runner.OpenSetDataTo(*cdsLista);
        return;
    }
    if (!curingas) return;
    // LIKE reads "%" and "_" typed by the user as wildcards, so its rows are
    // a superset: keep those that hold the text as typed (a rare search, kept
    // whole in memory).
    const size_t indice = size_t(m_busca->FieldByName(coluna).Index());
    // The column's position and a copy of the rows are taken before Close empties the dataset.
    fw::data::DataPacket p = m_busca->Data();
    m_busca->Close();
    std::erase_if(p.rows, [&](const auto& linha) {
        const Value& v = linha[indice];
        // A null description holds no text, so its row is dropped as well.
        return v.IsNull() || v.AsString().find(literal) == std::string::npos;
    });
    cdsLista->SetData(std::move(p));
}

// Tells where the rows are at the moment. With the page reader open, cdsLista holds only the
// current page, and positions, values and the whole list must come from m_paginas; otherwise
// cdsLista has everything.
bool TfrmCadastro::Paginada() const { return m_paginas && m_paginas->Aberta(); }

std::vector<std::string> TfrmCadastro::IndicesEmFalta() {
    if (!Paginada()) return {};
    std::vector<std::string> campos;
    for (const ColunaCadastro& c : m_info.colunas) campos.push_back(c.campo);
    return m_paginas->IndicesEmFalta(campos);
}

bool TfrmCadastro::LocalizaNaLista(const Value& chave) {
    if (Paginada()) return m_paginas->Localiza(chave);
    return cdsLista->Active() && cdsLista->Locate(m_info.chave, chave);
}

// Counted from 0, with -1 for no row. RecNo counts from 1, so the first record gives 0.
int TfrmCadastro::LinhaAtual() const {
    if (Paginada()) return m_paginas->Posicao();
    return cdsLista->Active() && !cdsLista->IsEmpty() ? cdsLista->RecNo() - 1 : -1;
}

// In a list held in memory, an unknown field or a row out of range gives a null value instead of
// an error.
Value TfrmCadastro::ValorDaLinha(int linha, std::string_view campo) {
    if (Paginada()) return m_paginas->Valor(linha, campo);
    const fw::data::Field* f = cdsLista->Active() ? cdsLista->FindField(campo) : nullptr;
    if (!f || linha < 0 || linha >= cdsLista->RecordCount()) return {};
    // ValueAt counts rows from 1 and linha from 0.
    return cdsLista->ValueAt(linha + 1, f->Index());
}

fw::data::DataPacket TfrmCadastro::ListaInteira() {
    if (Paginada()) return m_paginas->Tudo();
    return cdsLista->Active() ? cdsLista->ViewPacket() : fw::data::DataPacket{};
}

void TfrmCadastro::btnPesquisaClick() {
    // Read before the search replaces the list, and counted from 1. On row index 4 it is 5 and the
    // page reader is given 4; without a row it is 0, and both kinds of list start at the first
    // one.
    const int posicao = LinhaAtual() + 1;
    {
        // A list read page by page opens at the row the user was on (the
        // last when fewer): one count and one page, not the first page too.
        m_linha_da_pesquisa = std::max(posicao - 1, 0);
        // Puts the starting row back to 0 even when the search throws, so that a list opened later
        // by other means begins at its first row.
        struct Volta {
            int& linha;
            ~Volta() { linha = 0; }
        } volta{m_linha_da_pesquisa};
        Pesquisa(edNome->Text());
    }
    // A list in memory can go back to the row only after it has been read.
    if (!Paginada()) VoltaPosicao(*cdsLista, std::max(posicao, 1));
    pnNavegar->SetVisible(cdsLista->Active() && cdsLista->RecordCount() > 0);
}

void TfrmCadastro::edNomeKeyDown(int Key) {
    if (Key == kKeyEnter) btnPesquisaClick();
}

void TfrmCadastro::cdsListaAfterOpen() {
    // A page read from the database is sorted there.
    if (m_info.ordena && !cdsLista->Window()) CriaIndices(*cdsLista);
}

// Each move reads the complete record, as the list carries only its own columns. When the list is
// closed or empty, the counter and the edit record stay as they were.
void TfrmCadastro::cdsListaAfterScroll() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    ExibeContador(*cdsLista, *lblRegistro);
    CarregaRegistro(cdsLista->FieldByName(m_info.chave).Value());
}

// Query 2 takes the key under its field name. Whatever Registro() held is replaced, so this must
// not run over an edit that is to be kept; the navigator is hidden during one.
void TfrmCadastro::CarregaRegistro(const Value& chave) {
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(m_info.classe->Get_SQL(TipoBanco, 2));
    runner.Params().Set(m_info.chave, chave);
    runner.OpenSetDataTo(Registro());
}

// Takes the same move in both forms, one for the list in memory and one for the page reader, and
// uses the one that holds the rows.
void TfrmCadastro::Navega(void (ClientDataSet::*mover)(), void (ListaPaginada::*paginada)()) {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    if (Paginada())
        ((*m_paginas).*paginada)();
    else
        (cdsLista->*mover)();
}

void TfrmCadastro::btnPrimeiroClick() { Navega(&ClientDataSet::First, &ListaPaginada::Primeiro); }
void TfrmCadastro::btnAnteriorClick() { Navega(&ClientDataSet::Prior, &ListaPaginada::Anterior); }
void TfrmCadastro::btnProximoClick() { Navega(&ClientDataSet::Next, &ListaPaginada::Proximo); }
void TfrmCadastro::btnUltimoClick() { Navega(&ClientDataSet::Last, &ListaPaginada::Ultimo); }

void TfrmCadastro::dbgListaColumnSort(const std::string& Campo, bool Crescente) {
    if (!cdsLista->Active()) return;
    if (Paginada())
        m_paginas->Ordena(Campo, Crescente);
    else
        OrdenaIndice(*cdsLista, Campo, Crescente);
}

void TfrmCadastro::dbgListaDblClick() { pgcPrincipal->SetActivePage(tsCadastro); }

void TfrmCadastro::pnPrincipalResize() {
    if (m_info.ordena) AjustaPaginacaoGrid(*dbgLista, false);
}

// ---- Buttons ---------------------------------------------------------------------------

fw::web::Component* TfrmCadastro::FocoInclusao() const {
    // The first key box, since a key is typed only for a new record; without one, the first box of
    // all.
    for (size_t i = 0; i < edits.size(); ++i)
        if (m_info.campos[i].chave) return edits[i];
    return edits.empty() ? nullptr : edits.front();
}

fw::web::Component* TfrmCadastro::FocoAlteracao() const {
    // Key boxes are passed over because btnAlterarClick disables them. Null when the page has no
    // other box.
    for (size_t i = 0; i < edits.size(); ++i)
        if (!m_info.campos[i].chave) return edits[i];
    return nullptr;
}

void TfrmCadastro::btnIncluirClick() {
    if (!AssumeRegistro()) return;
    Guarda(kImpossivelIncluir, [this] {
        // Leaves only this step, before anything was touched.
        if (!PermiteOperacao(m_info.acao, OperacaoCadastro::Incluir)) return;
        TUniClientDataSet& runner = *dm().cdsGet_Data;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText(m_info.classe->Get_SQL(TipoBanco, 1));
        runner.OpenSetDataTo(Registro());
        // Query 1 supplies the columns, and Append adds the new row. NovoRegistro comes next, when
        // there is a row to receive values.
        Registro().Append();
        NovoRegistro(Registro());
        HabilitaEdicao(*this);
        // Set only after the dataset and the controls went into edit, so a failure before this
        // point does not count as an open edit.
        m_editando = true;
        pnNavegar->SetVisible(false);
        pgcPrincipal->SetActivePage(tsCadastro);
        // Tells a new record (true) from a changed one (false, in btnAlterarClick), after the edit
        // page is showing.
        EdicaoIniciada(true);
        if (Component* foco = FocoInclusao()) {
            // Alterar disables the key boxes, so the box is enabled before it receives the focus.
            foco->SetEnabled(true);
            foco->SetFocus();
        }
    });
}

void TfrmCadastro::btnAlterarClick() {
    if (!AssumeRegistro()) return;
    if (!TemRegistro()) {
        MostraMensagem(kNenhumSelecionado, icInformacao);
        return;
    }
    Guarda(m_info.msg_alterar, [this] {
        if (!PermiteOperacao(m_info.acao, OperacaoCadastro::Alterar)) return;
        Registro().Edit();
        HabilitaEdicao(*this);
        m_editando = true;
        pnNavegar->SetVisible(false);
        pgcPrincipal->SetActivePage(tsCadastro);
        for (size_t i = 0; i < edits.size(); ++i)
            if (m_info.campos[i].chave) edits[i]->SetEnabled(false);  // the key cannot change
        EdicaoIniciada(false);
        if (Component* foco = FocoAlteracao()) foco->SetFocus();
    });
}

std::string TfrmCadastro::PerguntaExclusao() const {
    return m_info.pergunta_exclusao + Registro().FieldByName(m_info.descricao).AsString() + " ?";
}

void TfrmCadastro::btnExcluirClick() {
    // Asked under the deletion's own message, so an outage reads alike.
    bool permite = false;
    Guarda(m_info.msg_excluir, [&] { permite = PermiteOperacao(m_info.acao, OperacaoCadastro::Excluir); });
    // A permission check that threw leaves permite false; Guarda has dealt with the error, and the
    // deletion ends here.
    if (!permite || !AssumeRegistro()) return;
    if (!TemRegistro()) {
        MostraMensagem(kNenhumSelecionado, icInformacao);
        return;
    }
    if (!PodeExcluir()) return;
    if (ConfirmaMensagem(PerguntaExclusao(), mtConfirmation, mbYes | mbNo, 0) != mrYes) return;
    Guarda(m_info.msg_excluir, [this] {
        const std::vector<ClientDataSet*> dados = MarcaExclusao();
        // SalvarDados returns 0 when the deletion was stored. The search then runs again, which
        // renews the rows, the counter and the edit record.
        if (SalvarDados(dm(), dados) == 0) {
            btnPesquisaClick();
            return;
        }
        // The save put the pending deletion back; the refused record stays.
        for (ClientDataSet* d : dados) d->CancelUpdates();
    });
}

// Deletes in memory only; the database is reached by SalvarDados. The list returned is also the
// one undone when the save is refused, so each dataset changed here has to be in it.
std::vector<ClientDataSet*> TfrmCadastro::MarcaExclusao() {
    ClientDataSet& r = Registro();
    r.Delete();
    return {&r};
}

void TfrmCadastro::FechaRegistro() { Registro().Close(); }

bool TfrmCadastro::ValidaCampos() {
    ClientDataSet& r = Registro();
    for (const ObrigatorioCadastro& o : m_info.obrigatorios) {
        // A value made of blanks counts as missing. Only the first missing field is reported, and
        // it gets the focus if it has a box.
        if (!Trim(r.FieldByName(o.campo).AsString()).empty()) continue;
        MostraMensagem(o.mensagem, icAlerta);
        if (DBEdit* e = EditDoCampo(o.campo)) e->SetFocus();
        return false;
    }
    return true;
}

std::vector<ClientDataSet*> TfrmCadastro::DadosParaSalvar() { return {&Registro()}; }

// Acts only on a posted record, which is in Browse; one still in Insert or Edit is left alone.
// Without m_editando nothing reopens, so a finished or discarded edit does not come back.
void TfrmCadastro::RetomaEdicao() {
    ClientDataSet& r = Registro();
    if (m_editando && r.Active() && !r.IsEmpty() && r.State() == fw::data::DataSetState::Browse) r.Edit();
}

void TfrmCadastro::btnSalvarClick() {
    ClientDataSet& r = Registro();
    // A record posted by a refused save and put back in edit is still new.
    const auto estado = RegistroNovo(r) ? fw::data::DataSetState::Insert : r.State();
    // The right is asked for again at this point. A new record put back in edit after a refusal
    // still needs Incluir, not Alterar, because estado stays Insert for it.
    if (estado == fw::data::DataSetState::Insert && !PermiteOperacao(m_info.acao, OperacaoCadastro::Incluir)) return;
    if (estado == fw::data::DataSetState::Edit && !PermiteOperacao(m_info.acao, OperacaoCadastro::Alterar)) return;
    if (!ValidaCampos()) return;
    // The last step that can change the row before it is posted.
    AntesDeGravar(r);
    PostaDataSet(r);
    // A refusal of the save names a field as the edit page does ("Código 01
    // já está cadastrado"), unless its table's columns name it already, and
    // the code as its box shows it (typed "01", the column holds 1).
    for (const CampoCadastro& c : m_info.campos)
        if (fw::data::Field* f = r.FindField(c.campo); f && f->DisplayLabel() == f->Name() && !c.rotulo.empty())
            f->SetDisplayLabel(c.rotulo);
    // Optional, so that it exists only when the key has a box and can be ended right after the
    // save.
    std::optional<ChaveComoMostrada> chave;
    DBEdit* caixa_chave = EditDoCampo(m_info.chave);
    // Read before the save, while the box still shows what was typed.
    const std::string codigo = caixa_chave ? Trim(caixa_chave->Text()) : std::string();
    if (caixa_chave) chave.emplace(m_info.chave, codigo);
    bool salvo = false;
    try {
        salvo = SalvarDados(dm(), DadosParaSalvar()) == 0;
    } catch (...) {
        // A save that throws may also leave the record posted, so the edit is resumed before the
        // error goes on.
        RetomaEdicao();
        throw;
    }
    // Refused, the save left the record posted with the edit pending: back
    // in edit, as the window is, so that Salvar stores it once more.
    if (!salvo) RetomaEdicao();
    // The code as typed stands in for the key only during the save.
    chave.reset();
    // The edit put back by the refusal shows the code as it was typed.
    if (!salvo && caixa_chave && caixa_chave->Text() != codigo) caixa_chave->SetText(codigo, Fire::No);
    if (salvo) m_editando = false;
    // Opened by its caller with a tag, the form serves a single record: it closes after the save
    // without refreshing the list, and stays open when the save is refused.
    if (m_info.fecha_com_tag && Tag() != 0) {
        if (!salvo) return;
        if (m_info.avisa_ao_fechar) MostraConcluido(kSalvo, icInformacao);
        Close();
        return;
    }
    if (salvo) {
        DesabilitaEdicao(*this);
        // Taken now: the search below reloads the edit record from the list.
        const Value chave = r.FieldByName(m_info.chave).Value();
        const Value descricao = r.FieldByName(m_info.descricao).Value();
        // With no rows to come back to, the search box gets the saved record's description, so
        // that the search below can find it.
        if (!cdsLista->Active() || cdsLista->IsEmpty()) PreparaBuscaDoSalvo(chave, descricao);
        MostraConcluido(kSalvo, icInformacao);
        RegistroSalvo();
        // A changed record of a list read page by page: that page alone is
        // read again. One the search leaves out is searched for by
        // LocalizaSalvo, so running this search again would be thrown away.
        // Else a new record changes the count and the rows: the search runs
        // again.
        const bool na_pagina = Paginada() && !cdsLista->Lookup(m_info.chave, {chave}, m_info.chave).IsNull();
        // A list in memory has no such shortcut: it is searched again after each save, whether the
        // record is new or changed.
        if (estado == fw::data::DataSetState::Edit && na_pagina)
            m_paginas->Atualiza();
        else if (!Paginada() || m_paginas->Listada(chave))
            btnPesquisa->Click();
        LocalizaSalvo(chave, descricao);
    }
    // Opened to add one record: closed once it is stored; a refused save
    // keeps what was typed for another Salvar.
    if (salvo && Tag() == 10 && m_info.insere_com_tag10) Close();
}

void TfrmCadastro::PreparaBuscaDoSalvo(const Value&, const Value& descricao) {
    edNome->SetText(descricao.AsString(), Fire::No);
}

// Brings the list to the saved record in up to three tries: in the rows at hand, in a search for
// its description, and at last by loading the record alone.
void TfrmCadastro::LocalizaSalvo(const Value& chave, const Value& descricao) {
    // By its key: another record may share the description.
    auto localiza = [&] { return LocalizaNaLista(chave); };
    if (localiza()) return;
    // The list's filter (an earlier search) leaves it out: search for it.
    edNome->SetText(descricao.AsString(), Fire::No);
    btnPesquisa->Click();
    if (localiza()) return;
    // Not even then (a registry listing by other rules): the edit page shows it all the same.
    CarregaRegistro(chave);
}

void TfrmCadastro::btnCancelarClick() {
    if (m_info.fecha_com_tag && Tag() != 0) {
        FechaRegistro();
        Close();
        return;
    }
    DescartaEdicao();
}

// Both must hold: an edit begun by Incluir or Alterar, and a Salvar button that is still enabled.
bool TfrmCadastro::EmEdicao() const { return m_editando && btnSalvar->Enabled(); }

// An open edit counts as unsaved even when nothing was typed.
bool TfrmCadastro::HasUnsavedChanges() const { return EmEdicao(); }

void TfrmCadastro::UniFormCloseQuery(bool& CanClose) {
    if (!HasUnsavedChanges()) return;
    // Agreeing drops the edit and lets the form close; refusing keeps the form open with the edit
    // as it was.
    if (ConfirmaDescarte(*this)) DescartaAlteracoes();
    else CanClose = false;
}

void TfrmCadastro::DescartaAlteracoes() {
    if (EmEdicao()) DescartaEdicao();
}

// Ends an edit without saving and shows the list's current record again. UniFormShow uses it too,
// for an edit left open when the window was closed.
void TfrmCadastro::DescartaEdicao() {
    // Cleared first, so that nothing in the steps below takes the record for one in edit.
    m_editando = false;
    FechaRegistro();
    pgcPrincipal->SetActivePage(tsCadastro);
    DesabilitaEdicao(*this);
    // With no list open there is no row to return to, so the edit page stays without a record.
    if (!cdsLista->Active()) {
        pnNavegar->SetVisible(false);
        return;
    }
    const bool tem = !cdsLista->IsEmpty();
    pnNavegar->SetVisible(tem);
    // The list has not moved since the edit began, so its row names the record to read afresh.
    // ChaveAoCancelar receives that key and decides which one is loaded.
    if (tem) CarregaRegistro(ChaveAoCancelar(cdsLista->FieldByName(m_info.chave).Value()));
}

void TfrmCadastro::btnImprimirClick() { Imprime(); }

void TfrmCadastro::Imprime() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) {
        AvisaNadaAImprimir();
        return;
    }
    // A list in memory is printed as it stands.
    if (!Paginada()) {
        ImprimirListagem(REL(), dm(), Listagem(), *cdsLista);
        return;
    }
    // cdsLista holds just one page here, so the complete list is read into a temporary dataset
    // that lasts as long as the printing call. It bears the list's name, so the listing meets the
    // same dataset name either way.
    ClientDataSet todas("cdsLista");
    todas.SetData(m_paginas->Tudo());
    ImprimirListagem(REL(), dm(), Listagem(), todas);
}

void TfrmCadastro::btnSairClick() { Close(); }

}  // namespace tolv
