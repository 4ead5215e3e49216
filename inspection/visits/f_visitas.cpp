/*
 * Keeps the visits of the current unit: it searches them, edits one with its procedures, measures,
 * purposes and further agents, and prints its receipt. The list gives the key; CarregaRegistro
 * reads the visit into the session's record dataset and then loads the four detail grids that hang
 * on it. Before a save, ValidaCampos checks the visit and AntesDeGravar settles the agents' grid.
 * Printing does not use the edit page: AbreImpressao reads the visit again by its key into
 * separate datasets bound to the report. The queries here share one runner, which must be closed
 * and given fresh parameters each time.
 */
#include "inspection/visits/f_visitas.h"

#include <spdlog/spdlog.h>

#include "common/codigos_digitados.h"
#include "common/dataset_helpers.h"
#include "common/dm_lista_sessao.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/error_text.h"
#include "framework/report/dataset_pipeline.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/forms/barra_pesquisa.h"
#include "inspection/forms/campos_edicao.h"
#include "inspection/pickers/pesquisa_estabelecimento.h"
#include "inspection/registries/f_agentes.h"
#include "inspection/registries/f_finalidade.h"
#include "inspection/registries/f_procedimento.h"
#include "inspection/registries/f_providencias.h"
#include "inspection/visits/relatorios_visita.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::Value;

namespace {

// Other sizes follow from this one: the edit panel is 740 wide (760 - 20), the memos and the
// detail panels 700 (760 - 60).
constexpr int kLargura = 760;

// The left joins keep a visit whose agent, origin or establishment is missing. The list needs more
// than it shows: btnImprimirVisitaClick tests CD_AGENTE for null on the current row. The open
// WHERE clause lets Pesquisa append the filter and the order.
constexpr const char* kSqlLista =
    "SELECT V.CD_VISITA, V.CD_UNIDADE, V.DT_VISITA, V.HR_VISITA, V.CD_AGENTE, V.FLG_COMPARTILHADA, A.NOME AS AGENTE, "
    "O.OR_DESCRI, E.NOME_FANTASIA FROM ZQ_VISITAS V LEFT JOIN AGENTES A ON A.CD_AGENTE = V.CD_AGENTE LEFT JOIN "
    "ZQ_TBVIOR O ON O.OR_CODIGO = V.CD_ORIGEM_VISITA LEFT JOIN ZQ_ESTABELECIMENTO E ON V.CD_ESTABELECIMENTO = "
    "E.CD_ESTABELECIMENTO WHERE (V.CD_UNIDADE = :CD_UNIDADE) ";

// A procedure with a null flag counts as active; the comparison with 'S' alone would leave it out.
constexpr const char* kProcAtivos = "FLG_ATIVO = 'S' OR FLG_ATIVO IS NULL";

// LigaLookup keeps references to these four constants inside field handlers, so they must live as
// long as the program and cannot become locals.
const ArgumentosLookup kLkFinalidade{"ZQ_TBVIFI", "FI_CODIGO", "FI_DESCRI", "FI_DESCRI", "Finalidade não encontrada!",
                                     "I", true};
const ArgumentosLookup kLkProvidencia{"ZQ_TBPROV", "PV_CODIGO", "PV_DESCRI", "PV_DESCRI",
                                      "Providência não encontrada!", "I", true};
const ArgumentosLookup kLkProcedimento{"ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI", "PR_DESCRI",
                                       "Procedimento não encontrado!", "I", true};
// The name column is NOME in the table but AGENTE in the grid's rows, which is why the third and
// fourth values differ here and are equal in the other three.
const ArgumentosLookup kLkAgente{"AGENTES", "CD_AGENTE", "NOME", "AGENTE", "Agente não encontrado!", "S", true};

// The detail descriptions are shared by all sessions, but a provider belongs to one session's
// module. Each description therefore names a member, and this finds it in the module of the
// session at hand. The member pointer must already be set, as it is dereferenced at once.
TProvedor& Provedor(Session& s, TProvedor* TdmTolv::*p) { return *(dmTolv(s).*p); }

// The rows are production entries, tied to the visit by unit and visit code. Unlike the other
// three grids this one has no "unicos", so the same procedure may be entered more than once in a
// visit.
const DetalheInfo kProcedimentos{
    .nome = "VisProd",
    .classe = &Classe<TZq_producao>(),
    .provedor = [](Session& s) -> TProvedor& { return Provedor(s, &TdmTolv::dspVisProd); },
    .mestre = {"CD_UNIDADE", "CD_VISITA"},
    .titulo = "     Procedimentos Realizados",
    .colunas = {{"CD_PROCEDIMENTO", "Procedimento", 90}, {"PR_DESCRI", "Descrição", 0, true}},
    .rotulo_busca = "[F2] - Procedimento",
};
const DetalheInfo kProvidencias{
    .nome = "VisProv",
    .classe = &Classe<TZq_visita_providencia>(),
    .provedor = [](Session& s) -> TProvedor& { return Provedor(s, &TdmTolv::dspVisProv); },
    .mestre = {"CD_UNIDADE", "CD_VISITA"},
    .titulo = "",
    .colunas = {{"CD_PROVIDENCIA", "Providência", 90}, {"PV_DESCRI", "Descrição", 0, true}},
    .unicos = {"CD_PROVIDENCIA"},
    .rotulo_busca = "[F2] - Providência",
};
const DetalheInfo kFinalidades{
    .nome = "VisFin",
    .classe = &Classe<TZq_visita_finalidade>(),
    .provedor = [](Session& s) -> TProvedor& { return Provedor(s, &TdmTolv::dspVisFin); },
    .mestre = {"CD_UNIDADE", "CD_VISITA"},
    .titulo = "     Finalidades da Visita",
    .colunas = {{"CD_FINALIDADE", "Finalidade", 90}, {"FI_DESCRI", "Descrição", 0, true}},
    .unicos = {"CD_FINALIDADE"},
    .rotulo_busca = "[F2] - Finalidade",
};
// Two rules keep an agent from appearing twice: "unicos" compares the code with the grid's other
// rows, "unicos_mestre" with the CD_AGENTE of the visit itself. If the visit's agent is "A1", "A1"
// cannot be added here.
const DetalheInfo kAgentes{
    .nome = "VisProf",
    .classe = &Classe<TZq_Visitas_Prof>(),
    .provedor = [](Session& s) -> TProvedor& { return Provedor(s, &TdmTolv::dspVisProf); },
    .mestre = {"CD_UNIDADE", "CD_VISITA"},
    .titulo = "",
    .colunas = {{"CD_AGENTE", "Agente", 90}, {"AGENTE", "Nome", 0, true}},
    .unicos = {"CD_AGENTE"},
    .unicos_mestre = {"CD_AGENTE"},
    .repetido = "Agente já foi selecionado!",
    .rotulo_busca = "[F2] - Agente",
};

// Ties a grid's code field to its lookup: OnSetText takes what the user types, OnChange checks a
// code however it got into the field. A dataset without the field is left alone. The handlers are
// assigned, so tying the same field again replaces them and does not add a second pair. The origin
// reads, for instance, "frmVisitas.dbgVisProd".
void LigaLookup(GradeDetalhe& g, const char* campo, const ArgumentosLookup& args) {
    if (Field* f = g.cds->FindField(campo)) {
        f->SetOrigin("frmVisitas.dbg" + g.info.nome);
        f->OnChange = [&args](Field& c) { ValidaCampoLookup(dm(), args, c); };
        f->OnSetText = [&args](Field& c, std::string_view texto) { DigitaCodigoLookup(args, c, texto); };
    }
}

Value UnidadeAtual() { return dmTolv().UnidadeAtual(); }

}  // namespace

// The record dataset is found through the session, as this constant is common to all of them. The
// columns must be fields of kSqlLista; the constructor later turns FLG_COMPARTILHADA into a tick
// box, finding it by that name.
const CadastroInfo kCadastroVisitas{
    .nome = "frmVisitas",
    .caption = ".: Cadastro de Visitas",
    .acao = "acVisita",
    .classe = &Classe<TZq_visitas>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dmTolv(s).cdsVisita; },
    .chave = "CD_VISITA",
    .descricao = "CD_VISITA",
    .titulo_detalhes = "Detalhes da Visita",
    .colunas = {{"CD_VISITA", "Código", 60},
                {"DT_VISITA", "Data", 80},
                {"HR_VISITA", "Hora", 70},
                {"NOME_FANTASIA", "Estabelecimento", 220},
                {"FLG_COMPARTILHADA", "Comp.", 50},
                {"AGENTE", "Agente", 160},
                {"OR_DESCRI", "Origem"}},
    .pergunta_exclusao = "Deseja excluir a visita ",
    .arquivo_impressao = "Listagem Visitas",
    .titulo_listagem = "Relação de Visitas",
    .insere_com_tag10 = false,
    .linhas_grid = 12,
    .fecha_com_tag = true,
    .avisa_ao_fechar = true,
};

TfrmVisitas& frmVisitas(Session& s) { return s.FormInstance<TfrmVisitas>(); }
TfrmVisitas& frmVisitas() { return frmVisitas(SessaoAtual()); }

// The order of the calls matters. CriaEdicaoVisita makes the pages on which CriaDetalhes puts its
// panels, and CriaImpressao binds the measures grid's dataset, which exists only after
// CriaDetalhes.
TfrmVisitas::TfrmVisitas(Session& s)
    : TfrmCadastroDetalhe(s, kCadastroVisitas) {
    TamanhoJanela(kLargura, 560);
    CriaPesquisa();
    CriaEdicaoVisita();
    CriaDetalhes();
    CriaFotos();
    CriaImpressao();  // prints the photo page's datasets
    // A shared visit shows a ticked box.
    std::vector<GridColumn> colunas = dbgLista->Columns();
    for (GridColumn& c : colunas)
        if (c.field == "FLG_COMPARTILHADA") c.tick = c.read_only = true;
    // The vector is a copy of the grid's columns, so the change reaches the grid only when it is
    // set back.
    dbgLista->SetColumns(std::move(colunas));
    btnImprimir->OnClick.Set(this, &TfrmVisitas::btnImprimirVisitaClick);
    OnShow.Connect(this, &TfrmVisitas::UniFormShowVisitas);
}

// Bound controls hold plain pointers to sources they do not own, so the links are cut before the
// base class goes. cbOrigem has two: dsRegistro for its value, and the list of origins, which
// belongs to the session's list module and not to this form. A new bound control needs a line
// here.
TfrmVisitas::~TfrmVisitas() {
    cbOrigem->SetListSource(nullptr);
    for (DataBound* c : std::initializer_list<DataBound*>{
             dtpDT_VISITA, dtpHR_VISITA, cbOrigem, dbeCD_AGENTE, dbeAGENTE, dbeCD_ESTABELECIMENTO, dbeNOME_FANTASIA,
             chkCompartilhada, dbmRELATO, dbmCONSIDERACOES, cbConclusao, cbRisco, dbePRAZO_ADEQUACAO})
        c->SetDataSource(nullptr);
    dbgFotos->SetDataSource(nullptr);
    chkAjustar->SetDataSource(nullptr);
    chkCentralizar->SetDataSource(nullptr);
}

// The filter boxes and their buttons come from CriaFiltroVisitas, so it must run before the
// handlers are connected.
void TfrmVisitas::CriaPesquisa() {
    CriaFiltroVisitas(*this, *this);
    edNumero->OnKeyDown.Connect(this, &TfrmVisitas::edNumeroKeyDown);
    btnEstab->OnClick.Connect(this, &TfrmVisitas::btnEstabClick);
    btnAgente->OnClick.Connect(this, &TfrmVisitas::btnAgenteClick);

    btnLayout = UniPanel1->Add<Button>("Layout");
    btnLayout->SetName("btnLayout");
    btnLayout->SetBounds(460, 6, 88, 26);
    btnLayout->SetTabOrder(5);
    btnLayout->OnClick.Connect(this, &TfrmVisitas::btnLayoutClick);
}

// Builds the five pages of the edit panel. The controls are bound to dsRegistro, so what the user
// enters goes into the record dataset, where ValidaCampos and AntesDeGravar find it. The detail
// grids are not made here but in CriaDetalhes, which uses the space left under these controls.
void TfrmVisitas::CriaEdicaoVisita() {
    // The whole page, so its pages hold their detail panels (the purposes end
    // 356 down "Dados da Visita") at the form's own size, a window's too.
    pnDetalhes->SetBounds(8, 8, kLargura - 20, tsCadastro->Height() - 16);
    // Anchored on all four sides, the panel grows and shrinks with the window, and the page
    // control inside fills it.
    pnDetalhes->SetAnchors(akLeft | akTop | akRight | akBottom);
    pgcDetalhes = pnDetalhes->Add<PageControl>();
    pgcDetalhes->SetName("pgcDetalhes");
    pgcDetalhes->SetAlign(Align::Client);
    // Pages appear in the order of these calls. The names are set apart from the titles, which are
    // only what the user reads.
    auto pagina = [&](const char* nome, const char* titulo) {
        TabSheet* t = pgcDetalhes->AddPage(titulo);
        t->SetName(nome);
        return t;
    };
    tsDados = pagina("tsDados", ".: Dados da Visita :.");
    tsCompartilhada = pagina("tsCompartilhada", ".: Visita Compartilhada :.");
    tsRelatorio = pagina("tsRelatorio", ".: Relatório da Visita :.");
    tsProvidencias = pagina("tsProvidencias", ".: Providências Tomadas :.");
    tsConsideracoes = pagina("tsConsideracoes", ".: Considerações Finais :.");

    CamposEdicao dados(*tsDados, dsRegistro.get());

    dados.Rotulo("lblDT_VISITA", "Data", 8, 8);
    dtpDT_VISITA = tsDados->Add<DBDateTimePicker>();
    dtpDT_VISITA->SetName("dtpDT_VISITA");
    dtpDT_VISITA->SetDataSource(dsRegistro.get());
    dtpDT_VISITA->SetDataField("DT_VISITA");
    dtpDT_VISITA->SetBounds(8, 26, 120, 24);
    dados.Rotulo("lblHR_VISITA", "Hora", 136, 8);
    dtpHR_VISITA = tsDados->Add<DBDateTimePicker>(DateTimeKind::Time);
    dtpHR_VISITA->SetName("dtpHR_VISITA");
    dtpHR_VISITA->SetDataSource(dsRegistro.get());
    dtpHR_VISITA->SetDataField("HR_VISITA");
    dtpHR_VISITA->SetBounds(136, 26, 100, 24);
    dados.Rotulo("lblOrigem", "Origem da Visita", 244, 8);
    cbOrigem = tsDados->Add<DBLookupComboBox>();
    cbOrigem->SetName("cbOrigem");
    // The user sees OR_DESCRI while the record stores OR_CODIGO in CD_ORIGEM_VISITA. The list
    // itself is filled each time the form is shown, in UniFormShowVisitas.
    cbOrigem->SetListSource(&dmLista(GetSession()).dsLisOrig);
    cbOrigem->SetKeyField("OR_CODIGO");
    cbOrigem->SetListField("OR_DESCRI");
    cbOrigem->SetDataSource(dsRegistro.get());
    cbOrigem->SetDataField("CD_ORIGEM_VISITA");
    cbOrigem->SetBounds(244, 26, 300, 24);

    dados.Rotulo("lblCD_AGENTE", "Agente", 8, 56);
    dbeCD_AGENTE = dados.Edit("dbeCD_AGENTE", "CD_AGENTE", 8, 74, 60);
    dbeCD_AGENTE->SetCharCase(CharCase::Upper);
    btnBuscaAgente = dados.Busca("btnBuscaAgente", 72, 74);
    btnBuscaAgente->SetHint("Localizar Agente");
    dbeAGENTE = dados.Edit("dbeAGENTE", "AGENTE", 102, 74, 300, 1);
    dados.Rotulo("lblCD_ESTABELECIMENTO", "Estabelecimento", 8, 104);
    dbeCD_ESTABELECIMENTO = dados.Edit("dbeCD_ESTABELECIMENTO", "CD_ESTABELECIMENTO", 8, 122, 60);
    btnBuscaEstab = dados.Busca("btnBuscaEstab", 72, 122);
    btnBuscaEstab->SetHint("Localizar Estabelecimento");
    dbeNOME_FANTASIA = dados.Edit("dbeNOME_FANTASIA", "NOME_FANTASIA", 102, 122, 440, 1);
    chkCompartilhada = tsDados->Add<DBCheckBox>("Visita Compartilhada");
    chkCompartilhada->SetName("chkCompartilhada");
    // A ticked box is stored as "S". The rest of the form compares the field with exactly that
    // value, so a null or any other text means not shared.
    chkCompartilhada->SetValues("S", "N");
    chkCompartilhada->SetDataSource(dsRegistro.get());
    chkCompartilhada->SetDataField("FLG_COMPARTILHADA");
    chkCompartilhada->SetBounds(560, 124, 160, 20);

    dbmRELATO = tsRelatorio->Add<DBMemo>();
    RotuloCampo(*tsRelatorio, "lblRELATO", "Relato da Situação Constatada ", 8, 8, 300);
    dbmRELATO->SetName("dbmRELATO");
    dbmRELATO->SetDataSource(dsRegistro.get());
    dbmRELATO->SetDataField("RELATO");
    dbmRELATO->SetBounds(8, 26, kLargura - 60, 120);

    RotuloCampo(*tsConsideracoes, "lblCONSIDERACOES", "Conclusão", 8, 8);
    dbmCONSIDERACOES = tsConsideracoes->Add<DBMemo>();
    dbmCONSIDERACOES->SetName("dbmCONSIDERACOES");
    dbmCONSIDERACOES->SetDataSource(dsRegistro.get());
    dbmCONSIDERACOES->SetDataField("CONSIDERACOES");
    dbmCONSIDERACOES->SetBounds(8, 26, kLargura - 60, 140);
    RotuloCampo(*tsConsideracoes, "lblConclusao", "Situação Conclusiva do Local ", 8, 176, 260);
    cbConclusao = tsConsideracoes->Add<TUniQuorvantDBComboBox>();
    cbConclusao->SetName("cbConclusao");
    // The second value is what FLG_CONCLUSAO stores: a place judged "Insatisfatória" is saved as
    // "3". The receipt gets its wording from TextoConclusao, so a new code has to be known there
    // too.
    cbConclusao->AddItems("Satisfatória", "1");
    cbConclusao->AddItems("Satisfatória com restrições", "2");
    cbConclusao->AddItems("Insatisfatória", "3");
    cbConclusao->AddItems("Insatisfatória com interdição parcial", "4");
    cbConclusao->AddItems("Insatisfatória com interdição total", "5");
    cbConclusao->SetDataSource(dsRegistro.get());
    cbConclusao->SetDataField("FLG_CONCLUSAO");
    cbConclusao->SetBounds(8, 194, 280, 24);
    RotuloCampo(*tsConsideracoes, "lblRisco", "Condições de Risco ", 300, 176);
    cbRisco = tsConsideracoes->Add<TUniQuorvantDBComboBox>();
    cbRisco->SetName("cbRisco");
    // The codes run from the highest risk to the lowest, so "1" is the most serious. TextoRisco
    // turns them into words for the receipt.
    cbRisco->AddItems("Elevado", "1");
    cbRisco->AddItems("Moderado", "2");
    cbRisco->AddItems("Baixo", "3");
    cbRisco->SetDataSource(dsRegistro.get());
    cbRisco->SetDataField("FLG_RISCO");
    cbRisco->SetBounds(300, 194, 160, 24);
    RotuloCampo(*tsConsideracoes, "lblPrazo", "Prazo Adequação", 472, 176);
    dbePRAZO_ADEQUACAO = tsConsideracoes->Add<DBEdit>();
    dbePRAZO_ADEQUACAO->SetName("dbePRAZO_ADEQUACAO");
    dbePRAZO_ADEQUACAO->SetDataSource(dsRegistro.get());
    dbePRAZO_ADEQUACAO->SetDataField("PRAZO_ADEQUACAO");
    dbePRAZO_ADEQUACAO->SetBounds(472, 194, 70, 24);
    RotuloCampo(*tsConsideracoes, "lblDias", "[ Dias ]", 548, 198, 60);

    btnBuscaAgente->OnClick.Connect(this, &TfrmVisitas::btnBuscaAgenteClick);
    btnBuscaEstab->OnClick.Connect(this, &TfrmVisitas::btnBuscaEstabClick);
    chkCompartilhada->OnClick.Connect(this, &TfrmVisitas::chkCompartilhadaClick);
}

// Makes the four grids and gives each its hooks: Aberto ties the lookup once the dataset is open,
// Busca opens the picker on the current row's code field. The returned details are kept as
// pointers, which AntesDeGravar and CriaImpressao use later.
void TfrmVisitas::CriaDetalhes() {
    // The four panels share the left edge and the width; a caller gives only the page, the name,
    // the top and the height.
    auto painel = [](Component* pai, const char* nome, int topo, int altura) {
        auto* p = pai->Add<Panel>();
        p->SetName(nome);
        p->SetBounds(8, topo, kLargura - 60, altura);
        return p;
    };
    // Saved in this order after the visit: procedures, measures, purposes, agents.
    Procedimentos = &AdicionaDetalhe(kProcedimentos, painel(tsRelatorio, "pnProcedimentos", 156, 190));
    Providencias = &AdicionaDetalhe(kProvidencias, painel(tsProvidencias, "pnProvidencias", 8, 320));
    Finalidades = &AdicionaDetalhe(kFinalidades, painel(tsDados, "pnFinalidades", 156, 200));
    Agentes = &AdicionaDetalhe(kAgentes, painel(tsCompartilhada, "pnAgentes", 8, 320));

    Procedimentos->Aberto = [](GradeDetalhe& g) { LigaLookup(g, "CD_PROCEDIMENTO", kLkProcedimento); };
    Providencias->Aberto = [](GradeDetalhe& g) { LigaLookup(g, "CD_PROVIDENCIA", kLkProvidencia); };
    Finalidades->Aberto = [](GradeDetalhe& g) { LigaLookup(g, "CD_FINALIDADE", kLkFinalidade); };
    Agentes->Aberto = [](GradeDetalhe& g) { LigaLookup(g, "CD_AGENTE", kLkAgente); };

    // A procedure is a production entry of the visit's agent, as the visit
    // stands when the row is made; its own number is drawn at the save.
    auto linha_da_visita = Procedimentos->cds->OnNewRecord;
    Procedimentos->cds->OnNewRecord = [this, linha_da_visita](ClientDataSet& l) {
        linha_da_visita(l);
        const ClientDataSet& v = Registro();
        l.FieldByName("NPRODUCAO").SetValue(Value(int64_t{0}));
        l.FieldByName("QTD").SetValue(Value(int64_t{1}));
        // With no visit open there is nothing to copy: the row gets only the number 0 and the
        // quantity 1.
        if (!v.Active()) return;
        l.FieldByName("DATA").SetValue(v.FieldByName("DT_VISITA").Value());
        l.FieldByName("CD_ESTABELECIMENTO").SetValue(v.FieldByName("CD_ESTABELECIMENTO").Value());
        l.FieldByName("CD_AGENTE").SetValue(v.FieldByName("CD_AGENTE").Value());
    };

    Procedimentos->Busca = [](GradeDetalhe& g) {
        const ClasseFormulario novo = ClasseDe<TfrmProcedimento>("TfrmProcedimento");
        PesquisaSimples_Campo_Filtro_Novo("Procedimentos", "ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI", kProcAtivos,
                                          g.cds->FieldByName("CD_PROCEDIMENTO"), &novo);
    };
    // "[Insert]" offers every procedure, inactive ones included; "[F2]" the active ones.
    Procedimentos->BuscaInclusao = [](GradeDetalhe& g) {
        const ClasseFormulario novo = ClasseDe<TfrmProcedimento>("TfrmProcedimento");
        PesquisaSimples_Campo_Novo("Procedimentos", "ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI",
                                   g.cds->FieldByName("CD_PROCEDIMENTO"), &novo);
    };
    // No filter is applied here: every measure in the table is offered, as are the purposes and
    // agents in the grids below.
    Providencias->Busca = [](GradeDetalhe& g) {
        const ClasseFormulario novo = ClasseDe<TfrmProvidencias>("TfrmProvidencias");
        PesquisaSimples_Campo_Novo("Providências", "ZQ_TBPROV", "PV_CODIGO", "PV_DESCRI",
                                   g.cds->FieldByName("CD_PROVIDENCIA"), &novo);
    };
    Finalidades->Busca = [](GradeDetalhe& g) {
        const ClasseFormulario novo = ClasseDe<TfrmFinalidade>("TfrmFinalidade");
        PesquisaSimples_Campo_Novo("Finalidades", "ZQ_TBVIFI", "FI_CODIGO", "FI_DESCRI",
                                   g.cds->FieldByName("CD_FINALIDADE"), &novo);
    };
    // The visit's own agent, or one the grid holds, is refused as the code comes in (kAgentes).
    Agentes->Busca = [](GradeDetalhe& g) {
        const ClasseFormulario novo = ClasseDe<TfrmAgentes>("TfrmAgentes");
        PesquisaSimples_Campo_Novo("Agentes", "AGENTES", "CD_AGENTE", "NOME", g.cds->FieldByName("CD_AGENTE"), &novo);
    };
}

void TfrmVisitas::CriaImpressao() {
    // Prepares the receipt once, when the form is built. The report is bound to datasets that are
    // still empty; AbreImpressao fills them before each print. m_modelo keeps the built-in
    // template, to which printing returns when no other layout is loaded.
    m_modelo = LayoutComprovanteVisita();
    repVisita = std::make_unique<fw::report::Report>(m_modelo);
    repVisita->SetName("repVisita");
    // Each name serves twice: "Proc" makes the dataset cdsImpProc and is also the pipeline name
    // the template asks for. Renaming one here breaks its link with the layout.
    const std::pair<std::unique_ptr<ClientDataSet>*, const char*> dados[] = {
        {&cdsImpVisita, "Visita"}, {&cdsImpEstab, "Estab"},     {&cdsImpFinalidade, "Finalidade"},
        {&cdsImpProc, "Proc"},     {&cdsImpVisProf, "VisProf"}, {&cdsImpProv, "Prov"}};
    for (const auto& [cds, nome] : dados) {
        *cds = std::make_unique<ClientDataSet>(std::string("cdsImp") + nome);
        // A pipeline works on the dataset it was given and the report on the pipeline, so
        // m_pipelines keeps them alive after this method returns.
        m_pipelines.push_back(std::make_unique<fw::report::DataSetPipeline>(**cds));
        repVisita->BindPipeline(nome, *m_pipelines.back());
    }
    // This dataset belongs to the session's main module, not to the form. btnImprimirVisitaClick
    // has it loaded just before the report is made.
    m_pipelines.push_back(std::make_unique<fw::report::DataSetPipeline>(*dm(GetSession()).cdsCliente));
    repVisita->BindPipeline("Cab", *m_pipelines.back());
    // The visit's photos, as the photo page loads them.
    m_pipelines.push_back(std::make_unique<fw::report::DataSetPipeline>(*cdsFotoImagem));
    repVisita->BindPipeline("Imagem", *m_pipelines.back());
    // The measures grid's own rows, which no band of the template prints.
    m_pipelines.push_back(std::make_unique<fw::report::DataSetPipeline>(*Providencias->cds));
    repVisita->BindPipeline("VisProf1", *m_pipelines.back());
    auto& ganchos = repVisita->GetHooks();
    // The variable is worked out while the report runs, from the visit then loaded. With the
    // dataset closed or empty, a null value goes to TextoConclusao, so no field is read from a
    // visit that is not there.
    ganchos.OnCalc(kVarConclusao, [this](Value& v) {
        v = Value(TextoConclusao(cdsImpVisita->Active() && !cdsImpVisita->IsEmpty()
                                     ? cdsImpVisita->FieldByName("FLG_CONCLUSAO").Value()
                                     : Value()));
    });
    ganchos.OnCalc(kVarRisco, [this](Value& v) {
        v = Value(TextoRisco(cdsImpVisita->Active() && !cdsImpVisita->IsEmpty()
                                 ? cdsImpVisita->FieldByName("FLG_RISCO").Value()
                                 : Value()));
    });
    // Only "S" prints "Sim". A closed or empty dataset, a null and any other value print "Não".
    ganchos.OnCalc(kVarCompartilhada, [this](Value& v) {
        const bool sim = cdsImpVisita->Active() && !cdsImpVisita->IsEmpty() &&
                         cdsImpVisita->FieldByName("FLG_COMPARTILHADA").AsString() == "S";
        v = Value(std::string(sim ? "Sim" : "Não"));
    });
}

// ---- Show ------------------------------------------------------------------------------

void TfrmVisitas::UniFormShowVisitas() {
    // The session uses the same form instance again, so each showing has to undo what the last one
    // left: the page in view, the shared visit's tab, the open record and the search period.
    m_modelo = LayoutComprovanteVisita();
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetTabsVisible(true);  // also when it was closed on the photo page
    // Fire::No changes the page without running the page-change event.
    pgcPrincipal->SetActivePage(tsVisualizar, Fire::No);
    tsCompartilhada->SetTabVisible(false);
    Registro().Close();
    // The origins are read again at each showing, so that cbOrigem offers those added since.
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TZq_tbvior>().Get_SQL(TipoBanco, 0));
    runner.OpenSetDataTo(*dmLista().cdsLisOrig);
    PeriodoHoje(*edData1, *edData2);
    // This must stay last: Registro().Close() above would drop the new visit that LancaAgendamento
    // starts.
    if (Tag() == 30) LancaAgendamento();
}

// Starts a visit through the same button the user would press, so NovoRegistro runs as usual, and
// then copies the scheduled data over it. With no schedule open, or an empty one, the user is left
// with an ordinary new visit.
void TfrmVisitas::LancaAgendamento() {
    btnIncluir->Click();
    ClientDataSet& v = Registro();
    if (!Agendamento || !Agendamento->Active() || Agendamento->IsEmpty() || !v.Active()) return;
    const ClientDataSet& a = *Agendamento;
    // These fields have the same name in the schedule and in the visit, so one name serves for
    // reading and writing.
    for (const char* campo : {"CD_AGENDA", "CD_ESTABELECIMENTO", "CD_ORIGEM_VISITA", "CD_AGENTE", "RELATO"})
        v.FieldByName(campo).SetValue(a.FieldByName(campo).Value());
    // The visit is recorded now, whenever it was planned.
    const fw::data::Timestamp agora = fw::data::Timestamp::Now();
    v.FieldByName("DT_VISITA").SetValue(Value(agora.date));
    v.FieldByName("HR_VISITA").SetValue(Value(agora.time));
    // Only what the schedule did supply is locked. A missing agent or establishment must stay open
    // to the user, because ValidaCampos refuses a visit without them. Blanks alone count as
    // missing.
    auto preenchido = [&](const char* campo) { return !Trim(v.FieldByName(campo).AsString()).empty(); };
    if (preenchido("CD_ESTABELECIMENTO")) {
        dbeCD_ESTABELECIMENTO->SetEnabled(false);
        btnBuscaEstab->SetEnabled(false);
    }
    if (preenchido("CD_AGENTE")) dbeCD_AGENTE->SetEnabled(false);
    if (preenchido("CD_ORIGEM_VISITA")) cbOrigem->SetEnabled(false);
}

// ---- List ------------------------------------------------------------------------------

void TfrmVisitas::Pesquisa(const std::string&) {
    // Starts from the unit's visits and lets the filter boxes narrow them down. The filter adds to
    // the text and to the parameters together, so the two must be passed on as a pair. When it
    // returns false, nothing is opened and the list stays as it was.
    std::string sql = kSqlLista;
    fw::data::Params params;
    params.Set("CD_UNIDADE", UnidadeAtual());
    if (!AplicaFiltroVisitas(*this, {"V.CD_VISITA", "V.DT_VISITA", "V.CD_ESTABELECIMENTO", "V.CD_AGENTE"}, sql,
                             params))
        return;
    // The visit code after the date gives visits of the same day a fixed order.
    sql += " ORDER BY V.DT_VISITA, V.CD_VISITA ";
    AbreLista(sql, [&](fw::data::Params& p) { p = params; });
    dbgLista->SetFocus();
}

void TfrmVisitas::edNumeroKeyDown(int Key) {
    if (Key == kKeyEnter) btnPesquisaClick();
}

void TfrmVisitas::PreparaBuscaDoSalvo(const Value& chave, const Value&) {
    edNumero->SetText(chave.AsString(), Fire::No);
}

// Tries three ways in turn. If the list on screen has the visit, that row is taken. If not, say
// visit 57 was saved while the list was searched for 12, the list is searched for 57 and tried
// again. If that fails too, the visit is read directly, so the page still shows what was saved.
void TfrmVisitas::LocalizaSalvo(const Value& chave, const Value&) {
    if (LocalizaNaLista(chave)) return;
    // Left out by the list's search (another code, another period): the list
    // searches for the saved visit itself, so that the page, the list and
    // what "Imprimir" and "Anexar" act on are the same visit.
    edNumero->SetText(chave.AsString(), Fire::No);
    btnPesquisaClick();
    if (LocalizaNaLista(chave)) return;
    CarregaRegistro(chave);
}

// Reads one visit by unit and code. The details come after it, since each grid is linked by the
// CD_UNIDADE and CD_VISITA of the record just loaded.
void TfrmVisitas::CarregaRegistro(const Value& chave) {
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TZq_visitas>().Get_SQL(TipoBanco, 2));
    runner.Params().Set("CD_UNIDADE", UnidadeAtual());
    runner.Params().Set("CD_VISITA", chave);
    runner.OpenSetDataTo(Registro());
    CarregaDetalhes();
}

// ---- Edit --------------------------------------------------------------------------------

void TfrmVisitas::NovoRegistro(ClientDataSet& r) {
    // A new visit starts unshared, so the further agents' page is hidden. The base class runs
    // before the date and time are set, so they go into the record it has started.
    tsCompartilhada->SetTabVisible(false);
    TfrmCadastroDetalhe::NovoRegistro(r);
    const fw::data::Timestamp agora = fw::data::Timestamp::Now();
    r.FieldByName("DT_VISITA").SetValue(Value(agora.date));
    r.FieldByName("HR_VISITA").SetValue(Value(agora.time));
    // The control FocoInclusao returns is on this page, so the page has to be in front.
    pgcDetalhes->SetActivePage(tsDados);
}

Component* TfrmVisitas::FocoInclusao() const { return dtpDT_VISITA; }

// Besides naming the control to focus, this sets up the pages for the visit being changed: the
// further agents' tab shows only for a shared visit, and the first page comes to the front because
// the date is on it.
Component* TfrmVisitas::FocoAlteracao() const {
    tsCompartilhada->SetTabVisible(Registro().FieldByName("FLG_COMPARTILHADA").AsString() == "S");
    pgcDetalhes->SetActivePage(tsDados);
    return dtpDT_VISITA;
}

// Clearing the tick only hides the page. The agents stay in the grid until AntesDeGravar, so
// ticking the box again before saving brings them back.
void TfrmVisitas::chkCompartilhadaClick() { tsCompartilhada->SetTabVisible(chkCompartilhada->Checked()); }

// Checks date, agent and establishment in that order and stops at the first one missing, with the
// focus on its box. The date is read from the box, the codes from the record. A code made only of
// blanks counts as missing.
bool TfrmVisitas::ValidaCampos() {
    const ClientDataSet& r = Registro();
    if (DataVazia(Trim(dtpDT_VISITA->Text()))) {
        MostraMensagem("A data da visita é obrigatória !", icAlerta);
        dtpDT_VISITA->SetFocus();
        return false;
    }
    if (Trim(r.FieldByName("CD_AGENTE").AsString()).empty()) {
        MostraMensagem("O agente é obrigatório !", icAlerta);
        dbeCD_AGENTE->SetFocus();
        return false;
    }
    if (Trim(r.FieldByName("CD_ESTABELECIMENTO").AsString()).empty()) {
        MostraMensagem("O estabelecimento é obrigatório !", icAlerta);
        dbeCD_ESTABELECIMENTO->SetFocus();
        return false;
    }
    return true;
}

void TfrmVisitas::AntesDeGravar(ClientDataSet& r) {
    ClientDataSet& agentes = *Agentes->cds;
    // A row still being edited is posted first, so that the grid is settled before its rows are
    // removed or saved.
    PostaDataSet(agentes);
    // A visit that is not shared keeps no further agents.
    if (agentes.Active() && r.FieldByName("FLG_COMPARTILHADA").AsString() != "S")
        while (!agentes.IsEmpty()) {
            // Each pass deletes the first row, so three agents take three passes and the loop ends
            // on an empty grid.
            agentes.First();
            agentes.Delete();
        }
    // The base class comes last, so that it works on the grid as it stands after the removal.
    TfrmCadastroDetalhe::AntesDeGravar(r);
}

void TfrmVisitas::btnBuscaAgenteClick() {
    dbeCD_AGENTE->SetFocus();
    const ClasseFormulario novo = ClasseDe<TfrmAgentes>("TfrmAgentes");
    PesquisaSimples_Campo_Novo("Agentes", "AGENTES", "CD_AGENTE", "NOME", Registro().FieldByName("CD_AGENTE"), &novo);
}

void TfrmVisitas::btnBuscaEstabClick() {
    dbeCD_ESTABELECIMENTO->SetFocus();
    PesquisaEstabelecimento(Registro().FieldByName("CD_ESTABELECIMENTO"));
}

void TfrmVisitas::btnEstabClick() { PesquisaEstabelecimento(*edEstab); }

void TfrmVisitas::btnAgenteClick() { PesquisaSimples_Edit("Agentes", "AGENTES", "CD_AGENTE", "NOME", *edAgente); }

// ---- Receipt -----------------------------------------------------------------------------

void TfrmVisitas::AbreImpressao(const Value& cd_visita, const Value& cd_estabelecimento) {
    // Reads all that the receipt prints from the database by the visit's key, so changes not yet
    // saved on the edit page do not appear. The establishment argument counts only when the visit
    // is not found.
    const Value unidade = UnidadeAtual();
    // The whole parameter set is replaced on each call, so nothing from the last query remains and
    // no Clear is needed. It is taken by value, which leaves da_visita intact for the next call.
    auto abre = [&](ClientDataSet& destino, const std::string& sql, fw::data::Params params) {
        TUniClientDataSet& runner = *dm().cdsGet_Data;
        runner.Close();
        runner.SetCommandText(sql);
        runner.Params() = std::move(params);
        runner.OpenSetDataTo(destino);
    };
    const fw::data::Params da_visita{{"CD_UNIDADE", unidade}, {"CD_VISITA", cd_visita}};
    // The visit has to be opened first, because the establishment to print is taken from it.
    abre(*cdsImpVisita, Classe<TZq_visitas>().Get_SQL(TipoBanco, 2), da_visita);
    // The printed visit's establishment.
    const Value estab = cdsImpVisita->IsEmpty() ? cd_estabelecimento
                                                : cdsImpVisita->FieldByName("CD_ESTABELECIMENTO").Value();
    abre(*cdsImpEstab, Classe<TZq_estabelecimento>().Get_SQL(TipoBanco, 2), {{"CD_ESTABELECIMENTO", estab}});
    abre(*cdsImpFinalidade, Classe<TZq_visita_finalidade>().Get_SQL(TipoBanco, 2), da_visita);
    abre(*cdsImpProc, Classe<TZq_producao>().Get_SQL(TipoBanco, 2), da_visita);
    abre(*cdsImpVisProf, Classe<TZq_Visitas_Prof>().Get_SQL(TipoBanco, 2), da_visita);
    abre(*cdsImpProv, Classe<TZq_visita_providencia>().Get_SQL(TipoBanco, 2), da_visita);
    // The photos: their descriptions in the main database, their contents in
    // the photo database; a failure leaves none.
    try {
        CarregaFotosVisita(dm(), *cdsFotoAnexo, *cdsFotoImagem, unidade, cd_visita);
    } catch (const SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        // A lost connection goes on to the caller, as does the end of the session. Any other error
        // with the photos is only logged, and the receipt is made without them.
        if (ConexaoPerdida(e)) throw;
        spdlog::debug("fotos da visita: {}", fw::data::fb::ErrorText(e));
    }
}

// Prints the visit on the list's current row, not the one on the edit page. An open list with at
// least one row is required, and the row must have a date and an agent.
void TfrmVisitas::btnImprimirVisitaClick() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) {
        MostraMensagem("Selecione uma visita para imprimir!", icInformacao);
        edNumero->SetFocus();
        return;
    }
    if (cdsLista->FieldByName("DT_VISITA").IsNull() || cdsLista->FieldByName("CD_AGENTE").IsNull()) {
        MostraMensagem("Faltam dados! Os campos data e profissional são obrigatórios!", icInformacao);
        edNumero->SetFocus();
        return;
    }
    try {
        // The same report object is used for each print and by the layout manager, so it may hold
        // an earlier layout. If no standard layout is loaded, the built-in one is put back.
        if (!CarregarLayoutPadrao(*repVisita, "COMPVIS")) repVisita->SetLayout(m_modelo);
        // The 0 stands in for the establishment and is not used when the visit is found.
        AbreImpressao(cdsLista->FieldByName("CD_VISITA").Value(), Value(int64_t{0}));
        dm().CarregaCliente();
        GerarRelatorioImpressao("Listagem Visitas", *repVisita);
    } catch (const SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        // An ordinary failure ends here as a message, and the form stays usable. The end of the
        // session is not treated as a print error and passes through the catch above.
        TrataErroComo(e, "Não foi possível imprimir!", icInformacao);
        edNumero->SetFocus();
    }
}

// Opens the receipt's datasets for visit 0, since no visit need be chosen to edit the layout. The
// code "COMPVIS" must be the same as in btnImprimirVisitaClick, which loads the layout by it. The
// second report carries the built-in template beside the one being edited.
void TfrmVisitas::btnLayoutClick() {
    AbreImpressao(Value(int64_t{0}), Value(int64_t{0}));
    fw::report::Report original(m_modelo);
    AbrirGerenciadorLayout("COMPVIS", "Listagem Visitas", *repVisita, original, *this);
}

}  // namespace tolv
