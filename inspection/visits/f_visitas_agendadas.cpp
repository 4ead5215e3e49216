/*
 * Shows one day's visit schedule, for one agent or for all of them, and edits each entry together
 * with its grid of purposes. The constructor builds the header and the edit page on the detail
 * registry's base form. The header boxes drive the rest: they are the search criteria and also the
 * defaults of a new entry, so the day has to be filled in before the window is shown. Showing it
 * loads the visit origins and then runs the search at once. Saving is held back until date and
 * agent are present, and deletion until the entry's unit matches the current one.
 */
#include "inspection/visits/f_visitas_agendadas.h"

#include "common/dm_lista_sessao.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/forms/barra_pesquisa.h"
#include "inspection/forms/campos_edicao.h"
#include "inspection/pickers/pesquisa_estabelecimento.h"
#include "inspection/registries/f_agentes.h"
#include "inspection/registries/f_finalidade.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

// The left joins keep an entry in the list even when its establishment, agent or origin has no
// match. The text ends in a space because Pesquisa appends its WHERE and ORDER BY directly.
constexpr const char* kSqlLista =
    "SELECT A.*, E.NOME_FANTASIA, AG.NOME AS AGENTE, O.OR_DESCRI FROM ZQ_AGENDA_VISITA A LEFT JOIN ZQ_ESTABELECIMENTO E "
    "ON E.CD_ESTABELECIMENTO=A.CD_ESTABELECIMENTO LEFT JOIN AGENTES AG ON AG.CD_AGENTE=A.CD_AGENTE LEFT JOIN ZQ_TBVIOR O "
    "ON O.OR_CODIGO=A.CD_ORIGEM_VISITA ";

const ArgumentosLookup kFinalidade{"ZQ_TBVIFI", "FI_CODIGO", "FI_DESCRI", "FI_DESCRI",
                                   "Código da finalidade não encontrado!", "I", true};

// Purposes are tied to their entry by CD_AGENDA. The provider is fetched through the session
// passed in, because this constant is shared while each session has its own data module.
const DetalheInfo kAgeFin{
    .nome = "AgeFin",
    .classe = &Classe<TZq_agenda_finalidade>(),
    .provedor = [](Session& s) -> TProvedor& { return *dmTolv(s).dspAgeFin; },
    .mestre = {"CD_AGENDA"},
    .titulo = "     Finalidades da Visita",
    .colunas = {{"CD_FINALIDADE", "Finalidade", 90}, {"FI_DESCRI", "Descrição", 0, true}},
    .unicos = {"CD_FINALIDADE"},
    .rotulo_busca = "[F2] - Finalidade",
};

}  // namespace

// The number CD_AGENDA serves as both key and description. NOME_FANTASIA, OR_DESCRI and AGENTE are
// not columns of the schedule table but come from the joins in kSqlLista, so renaming an alias
// there means changing the column lists here too.
const CadastroInfo kCadastroVisitasAgendadas{
    .nome = "frmVisitas_Agendadas",
    .caption = ".: Manutenção da Agenda de Visitas",
    .classe = &Classe<TZq_agenda_visita>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dmTolv(s).cdsAgenda; },
    .chave = "CD_AGENDA",
    .descricao = "CD_AGENDA",
    .titulo_detalhes = "Dados do Agenda de Visitas",
    .colunas = {{"CD_AGENDA", "Requis.", 60},
                {"HR_VISITA", "Hora", 60},
                {"NOME_FANTASIA", "Estabelecimento", 220},
                {"OR_DESCRI", "Origem/Motivo", 140},
                {"AGENTE", "Agente"}},
    .pergunta_exclusao = "Deseja excluir o agendamento nº ",
    .colunas_listagem = {{"DT_VISITA", "Data:", 0, 22},
                         {"HR_VISITA", "Hora:", 0, 16},
                         {"NOME_FANTASIA", "Nome/Nome Fantasia:", 0, 0},
                         {"OR_DESCRI", "Origem/Motivo:", 0, 40},
                         {"AGENTE", "Agente:", 0, 45}},
    .arquivo_impressao = "visitas_agendadas",
    .titulo_listagem = "Relação de Visitas Agendadas",
    .insere_com_tag10 = false,
    .linhas_grid = 8,
};

TfrmVisitas_Agendadas& frmVisitas_Agendadas(Session& s) { return s.FormInstance<TfrmVisitas_Agendadas>(); }
TfrmVisitas_Agendadas& frmVisitas_Agendadas() { return frmVisitas_Agendadas(SessaoAtual()); }

TfrmVisitas_Agendadas::TfrmVisitas_Agendadas(Session& s)
    : TfrmCadastroDetalhe(s, kCadastroVisitasAgendadas) {
    // A window (its title bar takes from the template's height) whose details
    // end with the purposes' grid: taller pages.
    TamanhoJanela(Width(), Height() + 60);
    CriaCabecalho();
    CriaEdicaoAgenda();

    // The show handler searches with the header boxes, so those must already exist by the time it
    // can run.
    OnShow.Connect(this, &TfrmVisitas_Agendadas::UniFormShow);
}

// Unbinds the controls while their sources still exist: the origin list belongs to the session's
// list module, and dsRegistro to the base class, which is destroyed after this body. A control
// newly bound in CriaEdicaoAgenda belongs in this list as well.
TfrmVisitas_Agendadas::~TfrmVisitas_Agendadas() {
    cbOrigem->SetListSource(nullptr);
    for (DataBound* c : std::initializer_list<DataBound*>{dtpDT_VISITA, dbeHR_VISITA, dbeCD_ESTABELECIMENTO,
                                                         dbeNOME_FANTASIA, dbeCD_AGENTE, dbeAGENTE, cbOrigem})
        c->SetDataSource(nullptr);
}

void TfrmVisitas_Agendadas::CriaCabecalho() {
    // The day and the agent stand where a registry has its search box.
    for (Component* c : std::initializer_list<Component*>{lblPesquisa, edNome, btnPesquisa}) c->SetVisible(false);
    BarraPesquisa barra(*tsVisualizar);
    auto caixa = [&](const char* nome, int esquerda, int largura) {
        auto* e = tsVisualizar->Add<Edit>();
        e->SetName(nome);
        e->SetTag(1);
        e->SetReadOnly(true);
        e->SetBounds(esquerda, 26, largura, 24);
        return e;
    };
    lblData = barra.Rotulo("lblData", "Data", 8);
    edData = caixa("edData", 8, 100);
    lblAgenteFiltro = barra.Rotulo("lblAgenteFiltro", "Agente", 120);
    edCd_Agente = caixa("edCd_Agente", 120, 50);
    edAgente = caixa("edAgente", 174, 300);
}

void TfrmVisitas_Agendadas::CriaEdicaoAgenda() {
    ClientDataSet& r = Registro();
    (void)r;
    pnDetalhes->SetBounds(8, 8, 568, 404);
    CamposEdicao campos(*pnDetalhes, dsRegistro.get());

    campos.Rotulo("lblDT_VISITA", "Data e Hora da Visita", 12, 8);
    dtpDT_VISITA = pnDetalhes->Add<DBDateTimePicker>();
    dtpDT_VISITA->SetName("dtpDT_VISITA");
    dtpDT_VISITA->SetDataSource(dsRegistro.get());
    dtpDT_VISITA->SetDataField("DT_VISITA");
    dtpDT_VISITA->SetBounds(12, 26, 120, 24);
    dbeHR_VISITA = campos.Edit("dbeHR_VISITA", "HR_VISITA", 138, 26, 60);
    dbeHR_VISITA->SetEditMask("99:99");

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

    campos.Rotulo("lblOrigem", "Origem da visita", 12, 152);
    cbOrigem = pnDetalhes->Add<DBLookupComboBox>();
    cbOrigem->SetName("cbOrigem");
    // The list belongs to the session, not to this form; UniFormShow refills it each time the
    // window is shown.
    cbOrigem->SetListSource(&dmLista(GetSession()).dsLisOri);
    cbOrigem->SetKeyField("OR_CODIGO");
    cbOrigem->SetListField("OR_DESCRI");
    cbOrigem->SetDataSource(dsRegistro.get());
    cbOrigem->SetDataField("CD_ORIGEM_VISITA");
    cbOrigem->SetBounds(12, 170, 300, 24);

    pnFinalidades = pnDetalhes->Add<Panel>();
    pnFinalidades->SetName("pnFinalidades");
    pnFinalidades->SetBounds(12, 204, 540, 164);
    Finalidades = &AdicionaDetalhe(kAgeFin, pnFinalidades);
    // Sets up the fields of the purposes dataset. The code is checked against the purposes table
    // when the field changes, not only at the save.
    Finalidades->Aberto = [](GradeDetalhe& g) {
        ClientDataSet& ds = *g.cds;
        Classe<TZq_agenda_finalidade>().SetFieldsProperties(ds);
        if (fw::data::Field* f = ds.FindField("CD_FINALIDADE")) {
            f->SetOrigin("frmVisitas_Agendadas.dbgAgeFin");
            f->OnChange = [](fw::data::Field& c) { ValidaCampoLookup(dm(), kFinalidade, c); };
        }
    };
    // "[Insert]" appends a row to be typed here; "[F2]" looks the code up.
    Finalidades->BuscaInclusao = [](GradeDetalhe&) {};
    // The picker receives the CD_FINALIDADE field of the grid's current row as its target, along
    // with the class of the purposes registry form.
    Finalidades->Busca = [](GradeDetalhe& g) {
        const ClasseFormulario novo = ClasseDe<TfrmFinalidade>("TfrmFinalidade");
        PesquisaSimples_Campo_Novo("Finalidade", "ZQ_TBVIFI", "FI_CODIGO", "FI_DESCRI",
                                   g.cds->FieldByName("CD_FINALIDADE"), &novo);
    };

    btnBuscaEstab->OnClick.Connect(this, &TfrmVisitas_Agendadas::btnBuscaEstabClick);
    btnBuscaAgente->OnClick.Connect(this, &TfrmVisitas_Agendadas::btnBuscaAgenteClick);
}

// Calls the registry base directly, passing over the version of the immediate parent
// TfrmCadastroDetalhe.
ListagemCadastro TfrmVisitas_Agendadas::Listagem() const { return TfrmCadastro::Listagem(); }

// ---- Show and list ----------------------------------------------------------------------

void TfrmVisitas_Agendadas::UniFormShow() {
    // This dataset is the session's general query runner, so whatever command and parameters its
    // last use left behind are cleared before the new one is set.
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TZq_tbvior>().Get_SQL(TipoBanco, 0));
    runner.OpenSetDataTo(*dmLista().cdsLisOri);
    btnPesquisaClick();
}

// The search text is ignored: the criteria are the day in edData and, when filled, the agent in
// edCd_Agente.
void TfrmVisitas_Agendadas::Pesquisa(const std::string&) {
    fw::data::Date dia;
    // With an unreadable day the method returns before AbreLista, so the list is not queried
    // again.
    if (!fw::data::TryParseDate(Trim(edData->Text()), dia)) {
        MostraMensagem("Data inválida!", icAlerta);
        return;
    }
    std::string sql = kSqlLista;
    fw::data::Params params;
    const std::string agente = Trim(edCd_Agente->Text());
    // With agent "A1" the filter is CD_AGENTE = "A1" and the day; with a blank box it is the day
    // alone, which lists every agent's entries. Both values travel as parameters, not as SQL text.
    if (!agente.empty()) {
        sql += " WHERE  (A.CD_AGENTE = :CD_AGENTE)  AND (A.DT_VISITA = :DIA) ";
        params.Set("CD_AGENTE", Value(agente));
    } else {
        sql += " WHERE  (A.DT_VISITA = :DIA) ";
    }
    params.Set("DIA", Value(dia));
    sql += "ORDER BY A.CD_AGENDA ";
    AbreLista(sql, [&](fw::data::Params& p) { p = params; });
}

// ---- Buttons ------------------------------------------------------------------------------

void TfrmVisitas_Agendadas::NovoRegistro(ClientDataSet& r) {
    // The base prepares the new record first, so the day and agent written afterwards prevail. An
    // unreadable day or a blank agent leaves the base's value in place.
    TfrmCadastroDetalhe::NovoRegistro(r);
    fw::data::Date dia;
    if (fw::data::TryParseDate(Trim(edData->Text()), dia)) r.FieldByName("DT_VISITA").SetValue(Value(dia));
    if (!Trim(edCd_Agente->Text()).empty()) r.FieldByName("CD_AGENTE").SetAsString(Trim(edCd_Agente->Text()));
}

Component* TfrmVisitas_Agendadas::FocoInclusao() const { return dtpDT_VISITA; }
Component* TfrmVisitas_Agendadas::FocoAlteracao() const { return dtpDT_VISITA; }

bool TfrmVisitas_Agendadas::ValidaCampos() {
    // The date is tested on the text shown in the picker, the agent below on the record's field.
    // The first failure puts the focus on its control and stops the check, so one message appears
    // at a time.
    if (DataVazia(Trim(dtpDT_VISITA->Text()))) {
        MostraMensagem("A data do lançamento é obrigatória !", icAlerta);
        dtpDT_VISITA->SetFocus();
        return false;
    }
    if (Trim(Registro().FieldByName("CD_AGENTE").AsString()).empty()) {
        MostraMensagem("O agente é obrigatório !", icAlerta);
        dbeCD_AGENTE->SetFocus();
        return false;
    }
    return true;
}

std::vector<ClientDataSet*> TfrmVisitas_Agendadas::MarcaExclusao() {
    // Only the unit that made an entry deletes it.
    const Value unidade = dmTolv().UnidadeAtual();
    // The unit is taken from the list's current row, the entry about to be deleted.
    const Value da_linha = cdsLista->FieldByName("CD_UNIDADE").Value();
    // A missing unit on either side counts as a mismatch. With current unit 2, a row of unit 2
    // goes on to the base's deletion, while a row of unit 3 or of no unit is refused.
    if (unidade.IsNull() || da_linha.IsNull() || unidade.AsInteger() != da_linha.AsInteger()) {
        MostraMensagem("Este agendamento foi feito em outra unidade e não pode ser excluído!", icErro);
        return {};  // nothing to apply: the entry stays
    }
    return TfrmCadastroDetalhe::MarcaExclusao();
}

void TfrmVisitas_Agendadas::btnBuscaEstabClick() {
    // The focus rests on the code being filled while the picker is used, then moves on to the next
    // field of the page, the agent.
    dbeCD_ESTABELECIMENTO->SetFocus();
    PesquisaEstabelecimento(Registro().FieldByName("CD_ESTABELECIMENTO"));
    dbeCD_AGENTE->SetFocus();
}

void TfrmVisitas_Agendadas::btnBuscaAgenteClick() {
    dbeCD_AGENTE->SetFocus();
    const ClasseFormulario novo = ClasseDe<TfrmAgentes>("TfrmAgentes");
    PesquisaSimples_Campo_Novo("Agente", "AGENTES", "CD_AGENTE", "NOME", Registro().FieldByName("CD_AGENTE"), &novo);
    cbOrigem->SetFocus();
}

}  // namespace tolv
