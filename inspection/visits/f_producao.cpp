/*
 * Lists, edits, deletes and prints production entries of the current unit. The constructor builds
 * the search bar and then the edit page, whose controls are bound to one record dataset kept per
 * session. A search turns the filter boxes into SQL and fills the list; CarregaRegistro then reads
 * one entry by key into the record, and the pickers write codes straight into its fields. On
 * saving, ValidaCampos checks what the user must supply and AntesDeGravar fills in a missing
 * quantity. The queries go through a runner shared by the session, so it is closed and its
 * parameters cleared before use.
 */
#include "inspection/visits/f_producao.h"

#include "common/codigos_digitados.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/report/listing_layout.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/forms/barra_pesquisa.h"
#include "inspection/forms/campos_edicao.h"
#include "inspection/pickers/pesquisa_estabelecimento.h"
#include "inspection/registries/f_agentes.h"
#include "inspection/registries/f_procedimento.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

constexpr int kLargura = 760;

// The inner join leaves out an entry whose procedure does not exist, while the left joins keep
// those with no establishment, agent or speciality. The text ends inside the WHERE clause with a
// space, so that Pesquisa can append more conditions and then the order.
constexpr const char* kSqlLista =
    "SELECT P.*, C.NOME_FANTASIA, PR.PR_DESCRI, PR.CD_PROCED, E.ESPECIFICACAO, E.CD_CBO, A.NOME AS AGENTE FROM "
    "ZQ_PRODUCAO P INNER JOIN ZQ_TBPROC PR ON PR.PR_CODIGO = P.CD_PROCEDIMENTO LEFT JOIN ZQ_ESTABELECIMENTO C ON "
    "C.CD_ESTABELECIMENTO = P.CD_ESTABELECIMENTO LEFT JOIN AGENTES A ON A.CD_AGENTE = P.CD_AGENTE LEFT JOIN "
    "ESPECIALIDADES E ON E.CD_ESPEC = PR.CD_ESPEC  WHERE (P.CD_UNIDADE = :CD_UNIDADE) ";

}  // namespace

// One constant serves every session, so the record dataset is given as a function of the session
// and not as a pointer. The column names must be ones kSqlLista returns, aliases such as AGENTE
// included.
const CadastroInfo kCadastroProducao{
    .nome = "frmProducao",
    .caption = ".: Produção em Tolvarinda Sanitária",
    .acao = "acProducao",
    .classe = &Classe<TZq_producao>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dmTolv(s).cdsProd; },
    .chave = "NPRODUCAO",
    .descricao = "NPRODUCAO",
    .titulo_detalhes = "Detalhes do Lançamento",
    .colunas = {{"NPRODUCAO", "Código", 60, 16},
                {"DATA", "Data", 80, 20},
                {"PR_DESCRI", "Procedimento", 220},
                {"CD_PROCED", "Cód. SUS", 90},
                {"QTD", "Qtde.", 50, 12},
                {"AGENTE", "Agente", 150, 45},
                {"NOME_FANTASIA", "Estabelecimento"}},
    .pergunta_exclusao = "Deseja excluir o lançamento ",
    .colunas_listagem = {{"NPRODUCAO", "Código", 0, 16},
                         {"DATA", "Data", 0, 20},
                         {"PR_DESCRI", "Procedimento", 0, 0},
                         {"QTD", "Qtde.", 0, 12},
                         {"AGENTE", "Agente", 0, 40},
                         {"NOME_FANTASIA", "Estab.", 0, 45}},
    .arquivo_impressao = "Listagem Producao",
    .titulo_listagem = "Relação de Lançamentos de Produção",
    .insere_com_tag10 = false,
    .linhas_grid = 11,
};

TfrmProducao& frmProducao(Session& s) { return s.FormInstance<TfrmProducao>(); }
TfrmProducao& frmProducao() { return frmProducao(SessaoAtual()); }

TfrmProducao::TfrmProducao(Session& s) : TfrmCadastro(s, kCadastroProducao) {
    TamanhoJanela(kLargura, 505);
    CriaPesquisa();
    CriaEdicaoProducao();
    OnShow.Connect(this, &TfrmProducao::UniFormShowProducao);
}

// The controls point to dsRegistro, which belongs to the base class and goes after this body has
// run, so they let go of it here. A new bound control must be added to this list.
TfrmProducao::~TfrmProducao() {
    for (DataBound* c : std::initializer_list<DataBound*>{dbeCD_VISITA, dtpDATA, dbeCD_ESTABELECIMENTO,
                                                         dbeNOME_FANTASIA, dbeCD_AGENTE, dbeAGENTE, dbeCD_PROCEDIMENTO,
                                                         dbePR_DESCRI, dbeCD_PROCED, dbeQTD})
        c->SetDataSource(nullptr);
}

// CriaFiltroVisitas gets the same object twice, as the form and as the holder of the filter boxes.
// It must come first, since the lines after it use the boxes and buttons it makes.
void TfrmProducao::CriaPesquisa() {
    CriaFiltroVisitas(*this, *this);
    edNumero->OnKeyDown.Connect(this, &TfrmProducao::edNumeroKeyDown);
    btnEstab->OnClick.Connect(this, &TfrmProducao::btnEstabClick);
    btnAgente->OnClick.Connect(this, &TfrmProducao::btnAgenteClick);

    btnLayout = UniPanel1->Add<Button>("Layout");
    btnLayout->SetName("btnLayout");
    btnLayout->SetBounds(369, 6, 88, 26);
    btnLayout->SetTabOrder(4);
    btnLayout->OnClick.Connect(this, &TfrmProducao::btnLayoutClick);
}

// Rows are 48 apart and each label sits 18 above its edit: the labels at 8, 56, 104, 152 and 200
// go with edits at 26, 74, 122, 170 and 218. The panel is 740 wide (760 - 20).
void TfrmProducao::CriaEdicaoProducao() {
    pnDetalhes->SetBounds(8, 8, kLargura - 20, 340);
    CamposEdicao campos(*pnDetalhes, dsRegistro.get());
    campos.Rotulo("lblCD_VISITA", "Visita:", 12, 8);
    dbeCD_VISITA = campos.Edit("dbeCD_VISITA", "CD_VISITA", 12, 26, 80, 1);
    campos.Rotulo("lblDATA", "Data", 110, 8);
    dtpDATA = pnDetalhes->Add<DBDateTimePicker>();
    dtpDATA->SetName("dtpDATA");
    dtpDATA->SetDataSource(dsRegistro.get());
    dtpDATA->SetDataField("DATA");
    dtpDATA->SetBounds(110, 26, 120, 24);
    campos.Rotulo("lblCD_ESTABELECIMENTO", "Estabelecimento", 12, 56);
    dbeCD_ESTABELECIMENTO = campos.Edit("dbeCD_ESTABELECIMENTO", "CD_ESTABELECIMENTO", 12, 74, 70);
    btnBuscaEstab = campos.Busca("btnBuscaEstab", 86, 74);
    btnBuscaEstab->SetHint("Localizar Estabelecimento");
    dbeNOME_FANTASIA = campos.Edit("dbeNOME_FANTASIA", "NOME_FANTASIA", 116, 74, 430, 1);
    campos.Rotulo("lblCD_AGENTE", "Agente", 12, 104);
    dbeCD_AGENTE = campos.Edit("dbeCD_AGENTE", "CD_AGENTE", 12, 122, 70);
    dbeCD_AGENTE->SetCharCase(CharCase::Upper);
    btnBuscaAgente = campos.Busca("btnBuscaAgente", 86, 122);
    btnBuscaAgente->SetHint("Localizar Agente");
    dbeAGENTE = campos.Edit("dbeAGENTE", "AGENTE", 116, 122, 430, 1);
    campos.Rotulo("lblCD_PROCEDIMENTO", "Procedimento", 12, 152);
    dbeCD_PROCEDIMENTO = campos.Edit("dbeCD_PROCEDIMENTO", "CD_PROCEDIMENTO", 12, 170, 70);
    btnBuscaProcedimento = campos.Busca("btnBuscaProcedimento", 86, 170);
    btnBuscaProcedimento->SetHint("Localizar Procedimento");
    dbePR_DESCRI = campos.Edit("dbePR_DESCRI", "PR_DESCRI", 116, 170, 430, 1);
    campos.Rotulo("lblCD_PROCED", "Proc. BPAMAG", 12, 200);
    dbeCD_PROCED = campos.Edit("dbeCD_PROCED", "CD_PROCED", 12, 218, 120, 1);
    campos.Rotulo("lblQTD", "Quantidade", 150, 200);
    dbeQTD = campos.Edit("dbeQTD", "QTD", 150, 218, 80);
    dbeQTD->SetTextAlign("right");

    btnBuscaEstab->OnClick.Connect(this, &TfrmProducao::btnBuscaEstabClick);
    btnBuscaAgente->OnClick.Connect(this, &TfrmProducao::btnBuscaAgenteClick);
    btnBuscaProcedimento->OnClick.Connect(this, &TfrmProducao::btnBuscaProcedimentoClick);
}

void TfrmProducao::UniFormShowProducao() {
    PeriodoHoje(*edData1, *edData2);
}

// The text argument is not used; the search reads the filter boxes. The column names go to the
// filter in the order number, date, establishment, agent. If it returns false, the list stays as
// it was. The lambda refers to the local params, so it is valid only while this method runs.
void TfrmProducao::Pesquisa(const std::string&) {
    std::string sql = kSqlLista;
    fw::data::Params params;
    params.Set("CD_UNIDADE", dmTolv().UnidadeAtual());
    if (!AplicaFiltroVisitas(*this, {"P.NPRODUCAO", "P.DATA", "P.CD_ESTABELECIMENTO", "P.CD_AGENTE"}, sql,
                             params))
        return;
    sql += " ORDER BY P.DATA, P.NPRODUCAO ";
    AbreLista(sql, [&](fw::data::Params& p) { p = params; });
    dbgLista->SetFocus();
}

void TfrmProducao::edNumeroKeyDown(int Key) {
    if (Key == kKeyEnter) btnPesquisaClick();
}

// The entry is looked up by unit and number together, and the result replaces whatever the record
// dataset held.
void TfrmProducao::CarregaRegistro(const Value& chave) {
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TZq_producao>().Get_SQL(TipoBanco, 3));
    runner.Params().Set("CD_UNIDADE", dmTolv().UnidadeAtual());
    runner.Params().Set("NPRODUCAO", chave);
    runner.OpenSetDataTo(Registro());
}

// Stops at the first failure, with a message and the focus on the box concerned. The date is
// judged by the text in the box, the two codes by the record. The establishment is optional, and
// the quantity is left to AntesDeGravar.
bool TfrmProducao::ValidaCampos() {
    const ClientDataSet& r = Registro();
    if (DataVazia(Trim(dtpDATA->Text()))) {
        MostraMensagem("A data do lançamento é obrigatória !", icAlerta);
        dtpDATA->SetFocus();
        return false;
    }
    if (Trim(r.FieldByName("CD_AGENTE").AsString()).empty()) {
        MostraMensagem("O agente é obrigatório !", icAlerta);
        dbeCD_AGENTE->SetFocus();
        return false;
    }
    if (Trim(r.FieldByName("CD_PROCEDIMENTO").AsString()).empty()) {
        MostraMensagem("O procedimento é obrigatório !", icAlerta);
        dbeCD_PROCEDIMENTO->SetFocus();
        return false;
    }
    return true;
}

// A null, zero or negative quantity becomes 1: -3 is saved as 1, while 4 stays 4.
void TfrmProducao::AntesDeGravar(ClientDataSet& r) {
    fw::data::Field& qtd = r.FieldByName("QTD");
    if (qtd.IsNull() || qtd.AsInteger() <= 0) qtd.SetValue(Value(int64_t{1}));
}

// Fire::No keeps the change event of the number box from running while the code is put there for
// the next search.
void TfrmProducao::PreparaBuscaDoSalvo(const Value& chave, const Value&) {
    edNumero->SetText(chave.AsString(), Fire::No);
}

Component* TfrmProducao::FocoInclusao() const { return dtpDATA; }
Component* TfrmProducao::FocoAlteracao() const { return dtpDATA; }

void TfrmProducao::btnEstabClick() { PesquisaEstabelecimento(*edEstab); }

void TfrmProducao::btnAgenteClick() { PesquisaSimples_Edit("Agentes", "AGENTES", "CD_AGENTE", "NOME", *edAgente); }

// The picker gets the record's field here, whereas btnEstabClick gives it the search bar's box.
void TfrmProducao::btnBuscaEstabClick() { PesquisaEstabelecimento(Registro().FieldByName("CD_ESTABELECIMENTO")); }

void TfrmProducao::btnBuscaAgenteClick() {
    const ClasseFormulario novo = ClasseDe<TfrmAgentes>("TfrmAgentes");
    PesquisaSimples_Campo_Novo("Agentes", "AGENTES", "CD_AGENTE", "NOME", Registro().FieldByName("CD_AGENTE"), &novo);
}

// In SQL a null flag is never equal to 'S', so the second test is needed for procedures without a
// flag to be offered too.
void TfrmProducao::btnBuscaProcedimentoClick() {
    const ClasseFormulario novo = ClasseDe<TfrmProcedimento>("TfrmProcedimento");
    PesquisaSimples_Campo_Filtro_Novo("Procedimentos", "ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI",
                                      "FLG_ATIVO = 'S' OR FLG_ATIVO IS NULL", Registro().FieldByName("CD_PROCEDIMENTO"),
                                      &novo);
}

// Two datasets share the name cdsLista: the form's own, and the one in dm() that receives the
// whole list. With no list open, the latter is left alone.
void TfrmProducao::btnLayoutClick() {
    if (cdsLista->Active()) dm().cdsLista->SetData(ListaInteira());
    fw::report::Report lista(fw::report::BuildListingLayout(Listagem().layout));
    lista.SetName("repListagem");
    fw::report::Report original(lista.GetLayout());
    AbrirGerenciadorLayout("LISPROD", "Listagem", lista, original, *this);
}

}  // namespace tolv
