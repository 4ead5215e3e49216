/*
 * Prints an establishment's registration sheet and the other stored documents ticked in a list.
 * The constructor wraps the form's datasets in pipelines and binds them to both reports under
 * fixed names, and those names are the link between a layout and its data. Showing the form
 * restores the user's choices and loads the list; printing loads the establishment, settles the
 * layout of each document in turn and sends it out; closing stores the choices again. The queries
 * run here share the session's cdsGet_Data runner, so each result is copied into a dataset of the
 * form before the next query starts.
 */
#include "inspection/establishments/f_documentos.h"

#include <spdlog/spdlog.h>

#include "common/dm_imagens.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/preferencias_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "core/classe_base.h"
#include "core/classe_relatorio.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/error_text.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Params;
using fw::data::Value;
namespace rpt = fw::report;

namespace {

// The runner is shared, so it is closed before its command changes. Its parameters are replaced as
// a whole, which keeps values of an earlier query out of this one; the default empty set serves
// statements that take none. The rows end up in `alvo`, leaving the runner free for the next call.
void Carrega(TUniClientDataSet& runner, ClientDataSet& alvo, const std::string& sql, Params params = {}) {
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = std::move(params);
    runner.OpenSetDataTo(alvo);
}

rpt::Component Rotulo(const char* nome, const char* texto, double x, double y, double w, bool negrito = true,
                      double tamanho = 9) {
    rpt::Component c;
    c.kind = rpt::ComponentKind::Label;
    c.name = nome;
    c.text = texto;
    c.left = x;
    c.top = y;
    c.width = w;
    c.height = 4.5;
    c.font.size = tamanho;
    c.font.bold = negrito;
    return c;
}

// The component name is built from the field alone: NUMERO becomes dbtNUMERO, whatever the
// pipeline. The height equals that of Rotulo, so a caption and its value placed at the same top
// line up.
rpt::Component Campo(const char* pipeline, const char* campo, double x, double y, double w, double tamanho = 9) {
    rpt::Component c;
    c.kind = rpt::ComponentKind::DBText;
    c.name = std::string("dbt") + campo;
    c.pipeline = pipeline;
    c.field = campo;
    c.left = x;
    c.top = y;
    c.width = w;
    c.height = 4.5;
    c.font.size = tamanho;
    return c;
}

rpt::Component Linha(const char* nome, double y, double w) {
    rpt::Component c;
    c.kind = rpt::ComponentKind::Line;
    c.name = nome;
    c.top = y;
    c.width = w;
    c.height = 0.5;
    return c;
}

}  // namespace

// Static because the constructor calls it in its initializer list, before the form's own members
// exist. Each band is filled completely before the next AddBand call, so no band reference is used
// after the layout has gained another band.
rpt::Layout TfrmDocumentos::LayoutFicha() {
    rpt::Layout l;
    l.name = "Ficha Cadastral";
    l.pipeline = "Estabelecimentos";
    l.page.paper = rpt::PaperKind::Letter;
    // The printable width, from which the full-width lines and headings are sized. The paper is
    // chosen first because the page width depends on it.
    const double w = l.page.PageWidth() - l.page.margin_left - l.page.margin_right;

    rpt::Band& cab = l.AddBand(rpt::BandKind::PageHeader, "Cabecalho", 40);
    rpt::Component brasao;
    brasao.kind = rpt::ComponentKind::DBImage;
    brasao.name = "imgBrasao";
    brasao.pipeline = "Cab";
    brasao.field = "BRASAO";
    brasao.width = 20;
    brasao.height = 20;
    brasao.picture_stretch = true;
    cab.components.push_back(brasao);
    // The client's lines start at 24, clear of the 20 wide image, and run to the right margin. The
    // last one ends at 18 + 4.5 = 22.5, above the title at 25.
    auto cab_campo = [&](const char* campo, double y, double tamanho, bool negrito) {
        rpt::Component c = Campo("Cab", campo, 24, y, w - 24, tamanho);
        c.font.bold = negrito;
        cab.components.push_back(c);
    };
    cab_campo("CLIENTE", 0, 12, true);
    cab_campo("ENDERECO", 6, 8, false);
    cab_campo("MUNICIPIO", 10, 8, false);
    cab_campo("ESTADO", 14, 8, false);
    cab_campo("CEP", 18, 8, false);
    rpt::Component titulo = Rotulo("lblTitulo", "FICHA CADASTRAL DE ESTABELECIMENTO", 0, 25, w, true, 13);
    titulo.align = rpt::TextAlign::Center;
    titulo.height = 6;
    cab.components.push_back(titulo);
    cab.components.push_back(Rotulo("lblIdentificacao", "Identificação do Estabelecimento", 0, 33, w, true, 10));
    cab.components.push_back(Linha("lnCabecalho", 38, w));

    rpt::Band& det = l.AddBand(rpt::BandKind::Detail, "Detalhe", 84);
    // One caption and value pair. `wr` is the caption's width and `wc` the value's; the value
    // starts one unit after the caption. For CNPJ that is 100 + 14 + 1 = 115, and it ends at 175.
    struct Item {
        const char* rotulo;
        const char* campo;
        double x, y, wr, wc;
    };
    // Rows are 6 apart, except for the jump from 30 to 44, which leaves room for the location
    // heading added at 38 after the loop. Moving a row into that gap would print over the heading.
    const Item itens[] = {
        {"Nome/Nome Fantasia:", "NOME_FANTASIA", 0, 0, 36, 160},
        {"Razão Social:", "RAZAO_SOCIAL", 0, 6, 36, 160},
        {"CPF:", "CPF", 0, 12, 36, 50},
        {"CNPJ:", "CNPJ", 100, 12, 14, 60},
        {"Nº Matrícula:", "CD_ESTABELECIMENTO", 0, 18, 36, 30},
        {"Natureza Jurídica:", "NJ_DESCRI", 0, 24, 36, 160},
        {"Esfera Administrativa:", "EF_DESCRI", 0, 30, 36, 160},
        {"Logradouro:", "ENDERECO", 0, 44, 36, 100},
        {"Número:", "NUMERO", 140, 44, 16, 30},
        {"Complemento:", "COMPLEMENTO", 0, 50, 36, 60},
        {"Bairro:", "BAIRRO", 100, 50, 14, 80},
        {"CEP", "CEP", 0, 56, 36, 40},
        {"Cód. IBGE:", "CD_MUNICIPIO", 80, 56, 20, 30},
        {"Município:", "MUNICIPIO", 135, 56, 20, 60},
        {"Telefone:", "TEL", 0, 62, 36, 40},
        {"Fax:", "FAX", 80, 62, 20, 40},
        {"Email:", "EMAIL", 0, 68, 36, 120},
    };
    for (const Item& i : itens) {
        // The temporary string lives until the end of the statement, long enough for Rotulo to
        // read the pointer it is given.
        det.components.push_back(Rotulo((std::string("lbl") + i.campo).c_str(), i.rotulo, i.x, i.y, i.wr));
        det.components.push_back(Campo("Estabelecimentos", i.campo, i.x + i.wr + 1, i.y, i.wc));
    }
    det.components.push_back(Rotulo("lblLocalizacao", "Localização do Estabelecimento", 0, 38, w, true, 10));
    det.components.push_back(Rotulo("lblAtividades", "Atividades Econômicas", 0, 76, w, true, 10));
    rpt::Component sub;
    sub.kind = rpt::ComponentKind::SubReport;
    sub.name = "subAtividades";
    sub.pipeline = "Atividades";
    // The activities close the band: 81 + 3 gives the 84 passed to AddBand. Another row above
    // means moving this top and the band height together.
    sub.top = 81;
    sub.width = w;
    sub.height = 3;
    // The title band and the detail band use the same left positions (0, 26, 128 and 164), which
    // keeps each heading over its column. A change to one needs the same change in the other.
    rpt::Band st{rpt::BandKind::Title, "TituloAtividades", 5};
    st.components = {Rotulo("lblCNAE", "CNAE:", 0, 0, 25), Rotulo("lblDescricao", "Descrição:", 26, 0, 100),
                     Rotulo("lblCEVS", "CEVS:", 128, 0, 35), Rotulo("lblValidade", "Validade:", 164, 0, 30)};
    rpt::Band sd{rpt::BandKind::Detail, "DetalheAtividades", 5};
    sd.components = {Campo("Atividades", "CD_CNAE", 0, 0, 25), Campo("Atividades", "CN_DESCRI", 26, 0, 100),
                     Campo("Atividades", "CD_CEVS", 128, 0, 35), Campo("Atividades", "DT_VALIDADE", 164, 0, 30)};
    // back() is DT_VALIDADE because it is the last component listed. A column added after it would
    // take the date format in its place.
    sd.components.back().display_format = "dd/mm/yyyy";
    sub.bands = {st, sd};
    det.components.push_back(sub);

    // After the activities, still on the establishment's row: a summary would
    // print past the last row, where its fields are empty.
    rpt::Group grupo;
    grupo.name = "GrupoEstabelecimento";
    grupo.field = "CD_ESTABELECIMENTO";
    grupo.footer.name = "RodapeEstabelecimento";
    grupo.footer.height = 8;
    grupo.footer.components.push_back(Rotulo("lblCadastrado", "Cadastrado em:", 0, 2, 28));
    rpt::Component dt = Campo("Estabelecimentos", "DT_CADASTRO", 29, 2, 40);
    dt.display_format = "dd/mm/yyyy";
    grupo.footer.components.push_back(dt);
    l.groups.push_back(std::move(grupo));

    rpt::Band& rod = l.AddBand(rpt::BandKind::PageFooter, "Rodape", 8);
    rod.components.push_back(Linha("lnRodape", 1, w));
    rod.components.push_back(Rotulo("lblSistema", std::string(kAutorPdf).c_str(), 0, 2.5, w * 0.5, false, 7));
    // Starts at half the width, exactly where the system's name ends, so the two texts share the
    // footer line without overlapping.
    rpt::Component emitido;
    emitido.kind = rpt::ComponentKind::SystemVariable;
    emitido.name = "sysEmitido";
    emitido.text = "Emitido em {datetime}";
    emitido.display_format = "dd/mm/yyyy hh:nn:ss";
    emitido.align = rpt::TextAlign::Right;
    emitido.left = w * 0.5;
    emitido.top = 2.5;
    emitido.width = w * 0.5;
    emitido.height = 4;
    emitido.font.size = 7;
    rod.components.push_back(emitido);
    return l;
}

// m_original is built from m_ficha, which works because the header declares m_ficha first: members
// are initialized in declaration order, not in the order written here. Swapping the declarations
// would copy a layout that does not exist yet.
TfrmDocumentos::TfrmDocumentos(Session& s) : Form(s), m_ficha(LayoutFicha()), m_original(m_ficha) {
    SetName("frmDocumentos");
    SetCaption(".: Documentos");
    SetBounds(0, 0, 560, 470);
    SetBorderStyle(BorderStyle::Single);

    cdsLista = std::make_unique<ClientDataSet>("cdsLista");
    cdsEstab = std::make_unique<ClientDataSet>("cdsEstab");
    cdsEstCna = std::make_unique<ClientDataSet>("cdsEstCna");
    cdsResp = std::make_unique<ClientDataSet>("cdsResp");
    dsLista = std::make_unique<fw::data::DataSource>(cdsLista.get());
    ppEstab = std::make_unique<rpt::DataSetPipeline>(*cdsEstab);
    ppEstCna = std::make_unique<rpt::DataSetPipeline>(*cdsEstCna);
    ppResp = std::make_unique<rpt::DataSetPipeline>(*cdsResp);
    // This pipeline reads the client dataset of the session's data module, which the form does not
    // own. The other three read datasets of the form and are declared after them, so they are
    // destroyed before them.
    ppCab = std::make_unique<rpt::DataSetPipeline>(*dm(s).cdsCliente);
    // Both reports get the same four names, so a stored layout finds its data whichever report it
    // is loaded into. The sheet built here does not use Responsaveis; it is bound for stored
    // layouts.
    for (rpt::Report* r : {&repFichaCadastral, &repOutro}) {
        r->BindPipeline("Estabelecimentos", *ppEstab);
        r->BindPipeline("Atividades", *ppEstCna);
        r->BindPipeline("Responsaveis", *ppResp);
        r->BindPipeline("Cab", *ppCab);
    }
    repFichaCadastral.SetName("repFichaCadastral");
    repOutro.SetName("repOutro");
    repFichaCadastral.SetLayout(m_ficha);
    repOutro.SetMainPipeline("Estabelecimentos");
    repOutro.GetLayout().page.paper = rpt::PaperKind::Letter;

    pnEstabelecimento = Add<Panel>();
    pnEstabelecimento->SetName("pnEstabelecimento");
    pnEstabelecimento->SetAlign(Align::Top);
    pnEstabelecimento->SetHeight(58);
    auto* lbl = pnEstabelecimento->Add<Label>(" .:: Nº do Estabelecimento ");
    lbl->SetName("lblEstabelecimento");
    lbl->SetBounds(8, 4, 300, 18);
    edEstabelecimentos = pnEstabelecimento->Add<Edit>();
    edEstabelecimentos->SetName("edEstabelecimentos");
    edEstabelecimentos->SetBounds(8, 24, 120, 26);

    grpPadrao = Add<GroupBox>("Documento Padrão");
    grpPadrao->SetName("grpPadrao");
    grpPadrao->SetAlign(Align::Top);
    grpPadrao->SetHeight(52);
    chkFichaCad = grpPadrao->Add<CheckBox>("Ficha Cadastral");
    chkFichaCad->SetName("chkFichaCad");
    chkFichaCad->SetBounds(10, 22, 200, 20);
    cbDireto = grpPadrao->Add<CheckBox>("Imprimir direto na impressora");
    cbDireto->SetName("cbDireto");
    cbDireto->SetBounds(240, 22, 240, 20);
    cbDireto->SetVisible(false);

    pnBotoes = Add<Panel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetAlign(Align::Bottom);
    pnBotoes->SetHeight(45);
    btnLayout = pnBotoes->Add<Button>("Layout");
    btnLayout->SetName("btnLayout");
    btnLayout->SetBounds(8, 6, 100, 33);
    btnLayout->OnClick.Connect(this, &TfrmDocumentos::btnLayoutClick);
    btnImprimir = pnBotoes->Add<Button>("Imprimir");
    btnImprimir->SetName("btnImprimir");
    btnImprimir->SetBounds(330, 6, 104, 33);
    btnImprimir->SetIcon(dmImg().UniImageIcon16.Icone(5));
    btnImprimir->OnClick.Connect(this, &TfrmDocumentos::btnImprimirClick);
    btnCancelar = pnBotoes->Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(440, 6, 104, 33);
    btnCancelar->SetIcon(dmImg().UniImageIcon16.Icone(6));
    btnCancelar->SetModalResult(mrCancel);

    grpOutros = Add<GroupBox>("Outros Documentos");
    grpOutros->SetName("grpOutros");
    grpOutros->SetAlign(Align::Client);
    dbgLista = grpOutros->Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetAlign(Align::Client);
    dbgLista->SetPageSize(0);
    // The tick is read-only in the grid because dbgListaCellClick does the toggling in the
    // dataset.
    GridColumn imprimir{"FLG_IMP", "Imprimir?", 80, "center"};
    imprimir.tick = true;
    imprimir.read_only = true;
    imprimir.sortable = false;
    GridColumn descricao{"DESCRICAO", "Descrição do Documento", 0};
    descricao.read_only = true;
    dbgLista->SetColumns({imprimir, descricao});
    dbgLista->SetDataSource(dsLista.get());
    dbgLista->OnCellClick.Connect(this, &TfrmDocumentos::dbgListaCellClick);

    OnShow.Connect(this, &TfrmDocumentos::UniFormShow);
    OnClose.Connect(this, &TfrmDocumentos::UniFormClose);
}

// The form's own members, dsLista among them, are destroyed before the base class and its
// controls. Detaching the grid first keeps it from holding a pointer to a data source that is
// gone.
TfrmDocumentos::~TfrmDocumentos() { dbgLista->SetDataSource(nullptr); }

int TfrmDocumentos::Usuario() const { return TextoParaInteiro(dm(GetSession()).uMM.US_CODIGO); }

// A user with nothing stored starts with both boxes clear, since the default is FALSE. The boxes
// are set with Fire::No so that restoring a choice does not count as a change made by the user.
void TfrmDocumentos::UniFormShow() {
    PreparaFormulario(*this, "", true);
    Session& s = GetSession();
    TPreferencias& pref = Preferencias(s);
    pref.CarregaPreferencias(Usuario(), kTela);
    chkFichaCad->SetChecked(pref.GetPreferencia("DOC1", "FALSE") == "TRUE", Fire::No);
    cbDireto->SetChecked(pref.GetPreferencia("IMPRIME_DIRETO", "FALSE") == "TRUE", Fire::No);
    pref.FechaPreferencias();
    Params p;
    p.Set("ORIGEM", Value(kOrigemOutros));
    Carrega(*dm(s).cdsGet_Data, *cdsLista, Classe<TRelatorio>().Get_SQL(TipoBanco, 3), std::move(p));
    cdsLista->SetIndexFieldNames("DESCRICAO");
    cdsLista->First();
    edEstabelecimentos->SetFocus();
}

void TfrmDocumentos::UniFormClose(CloseAction&) {
    // The choices are a convenience: failing to keep them never fails the form.
    try {
        Tdm& d = dm(GetSession());
        d.cdsLayout->Close();
        TPreferencias& pref = Preferencias(GetSession());
        // Loaded again because UniFormShow closed the preferences after reading them; the new
        // values are set on that loaded set and then written together.
        pref.CarregaPreferencias(Usuario(), kTela);
        pref.SetPreferencia("DOC1", BoolParaTexto(chkFichaCad->Checked()), kTela, Usuario());
        pref.SetPreferencia("IMPRIME_DIRETO", BoolParaTexto(cbDireto->Checked()), kTela, Usuario());
        pref.GravaPreferencias();
    } catch (const std::exception& e) {
        spdlog::warn("Preferências de {} não gravadas: {}", kTela, fw::data::fb::ErrorText(e));
    }
}

// Clicks on other columns, or on an empty list, do nothing. Any value other than "S", an empty one
// included, counts as unticked and becomes "S". The mark stays in the form's dataset; nothing is
// sent to the database here.
void TfrmDocumentos::dbgListaCellClick(int, const std::string& field) {
    if (field != "FLG_IMP" || !cdsLista->Active() || cdsLista->IsEmpty()) return;
    fw::data::Field& f = cdsLista->FieldByName("FLG_IMP");
    const bool marcado = f.AsString() == "S";
    cdsLista->Edit();
    f.SetAsString(marcado ? "N" : "S");
    cdsLista->Post();
}

// The same parameter set serves three queries, so it is passed by copy and stays intact between
// calls. The client data is refreshed as well, because the sheet's header prints from it.
void TfrmDocumentos::CarregaDados(const Value& codigo) {
    Tdm& d = dm(GetSession());
    Params p;
    p.Set("CD_ESTABELECIMENTO", codigo);
    Carrega(*d.cdsGet_Data, *cdsEstab, Classe<TZq_estabelecimento>().Get_SQL(TipoBanco, 2), p);
    Carrega(*d.cdsGet_Data, *cdsEstCna, Classe<TZq_estab_cnae>().Get_SQL(TipoBanco, 2), p);
    Carrega(*d.cdsGet_Data, *cdsResp, Classe<TZq_estab_responsavel>().Get_SQL(TipoBanco, 2), p);
    d.CarregaCliente();
}

void TfrmDocumentos::btnImprimirClick() {
    const std::string texto = Trim(edEstabelecimentos->Text());
    if (texto.empty()) {
        MostraMensagem("Informe o Número da Estabelecimento!", icInformacao);
        edEstabelecimentos->SetFocus();
        return;
    }
    // Digits only, nine at most: the largest value, 999999999, fits an int, so std::stoi below can
    // neither overflow nor meet a sign.
    if (texto.size() > 9 || texto.find_first_not_of("0123456789") != std::string::npos) {
        MostraMensagem("Código do Estabelecimento informado não é um número válido!", icErro);
        return;
    }
    CarregaDados(Value(int64_t(std::stoi(texto))));
    bool algum = false;  // a document went to print (or said why it could not)
    // An unknown number gives an empty dataset and skips the sheet. Ticked documents still go on,
    // and if there are none the user is told at the end that there was nothing to print.
    if (chkFichaCad->Checked() && !cdsEstab->IsEmpty()) {
        algum = true;
        // The layout named for the sheet, else the origin's default, else the sheet built here.
        repFichaCadastral.SetLayout(m_ficha);
        try {
            CarregarLayoutNome(repFichaCadastral, kFicha);
        } catch (const std::exception& e) {
            spdlog::warn("Layout {} ilegível: {}", kFicha, fw::data::fb::ErrorText(e));
            // A load that failed halfway may have changed the report, so it goes back to the built
            // sheet.
            repFichaCadastral.SetLayout(m_ficha);
        }
        if (repFichaCadastral.GetLayout() == m_ficha) CarregarLayoutPadrao(repFichaCadastral, kFicha);
        GerarRelatorioImpressao("Ficha_Estabelecimento", repFichaCadastral);
    }
    dbgLista->SetDataSource(nullptr);  // no grid updates while the list is walked
    // Record numbers start at 1. Clearing FLG_IMP during the walk does not move rows, because the
    // list is ordered by DESCRICAO.
    for (int r = 1; r <= cdsLista->RecordCount(); ++r) {
        cdsLista->SetRecNo(r);
        if (cdsLista->FieldByName("FLG_IMP").AsString() != "S") continue;
        algum = true;
        try {
            CarregarLayoutNome(repOutro, cdsLista->FieldByName("NOME").AsString());
            GerarRelatorioImpressao("rpt_Outro", repOutro);
        } catch (const std::exception& e) {
            TrataErroComo(e,
                          "Não foi possível imprimir o documento " + cdsLista->FieldByName("DESCRICAO").AsString() +
                              ": " + e.what(),
                          icErro);
        }
        // The tick goes whether the document printed or failed. A failure is reported with the
        // document's description and the walk continues with the next row.
        cdsLista->Edit();
        cdsLista->FieldByName("FLG_IMP").SetAsString("N");
        cdsLista->Post();
    }
    cdsLista->First();
    dbgLista->SetDataSource(dsLista.get());
    // Closing these makes btnLayoutClick load its empty set the next time, so the layout manager
    // does not open on the establishment just printed.
    cdsEstab->Close();
    cdsEstCna->Close();
    if (!algum) AvisaNadaAImprimir();
}

void TfrmDocumentos::btnLayoutClick() {
    // Empty, so that the designer knows the fields.
    if (!cdsEstab->Active() || !cdsEstCna->Active() || !cdsResp->Active()) CarregaDados(Value(int64_t{0}));
    AbrirGerenciadorLayout(kFicha, "Ficha Cadastral", repFichaCadastral, m_original, *this);
}

TfrmDocumentos& frmDocumentos(Session& s) { return s.FormInstance<TfrmDocumentos>(); }
TfrmDocumentos& frmDocumentos() { return frmDocumentos(SessaoAtual()); }

}  // namespace tolv
