/*
 * Builds the activities window from two sources: kCadastroCNAE describes the table, key, fields,
 * columns and required texts as data for the generic registry form, and the constructor adds the
 * controls that description does not cover. Those controls are bound to the same dsRegistro as the
 * template's edits, so they show and change the same record. The overrides step in at three points
 * of the template's flow: the defaults of a new record, the focus of a change and the key reloaded
 * on cancel.
 */
#include "inspection/registries/f_cnae.h"

#include "common/f_pesquisa_simples.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "inspection/classes/classes_zq_cnae_proc.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

using namespace fw::web;

// The dataset is given as a function of the session, not as a pointer: this constant is shared by
// all sessions, while cdsCNAE belongs to the data module of one.
const CadastroInfo kCadastroCNAE{
    .nome = "frmCNAE",
    .caption = ".: Cadastro de Atividades Econômicas (CNAE)",
    .acao = "acCNAE",
    .classe = &Classe<TZq_tbcnae>(),
    .registro = [](Session& s) -> fw::data::ClientDataSet& { return *dmTolv(s).cdsCNAE; },
    .chave = "CN_CODIGO",
    .descricao = "CN_DESCRI",
    .titulo_detalhes = "Detalhes da Atividade Econômica (CNAE)",
    .campos = {{"CN_CODIGO", "Código", 110, true}, {"CN_DESCRI", "Descrição", 540}, {"SG_CODIGO", "Subgrupo", 80}},
    .colunas = {{"CN_CODIGO", "Código", 100, 25}, {"CN_DESCRI", "Descrição"}},
    .obrigatorios = {{"CN_CODIGO", "O código da atividade é obrigatório!"},
                     {"CN_DESCRI", "O nome da atividade é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir a atividade ",
    .arquivo_impressao = "Cnaes",
    .titulo_listagem = "Relação de Atividades Econômicas (CNAE)",
    .insere_com_tag10 = false,
};

namespace {

// In each pair the first text is what the user sees and the second what the field stores. The name
// comes from the field, so CN_COMPLE gives dbcCN_COMPLE.
TUniQuorvantDBComboBox* Combo(Panel* pai, fw::data::DataSource* fonte, const std::string& campo,
                              std::initializer_list<std::pair<const char*, const char*>> itens) {
    auto* c = pai->Add<TUniQuorvantDBComboBox>();
    c->SetName("dbc" + campo);
    for (const auto& [texto, valor] : itens) c->AddItems(texto, valor);
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

Label* Rotulo(Panel* pai, const std::string& campo, const char* texto, int esquerda, int topo) {
    auto* l = pai->Add<Label>(texto);
    l->SetName("lbl" + campo);
    l->SetBounds(esquerda, topo, 200, 16);
    return l;
}

}  // namespace

TfrmCNAE::TfrmCNAE(Session& s) : TfrmCadastro(s, kCadastroCNAE) {
    // The subgroup row: code, lookup button, description.
    const int linha_sg = 8 + 48 * 2 + 18;
    // linha_sg is 8 + 48 * 2 + 18 = 122: two rows of 48 stand above the subgroup, and its caption
    // takes 18.
    btnBusca_Subgrupo = pnDetalhes->Add<Button>();
    btnBusca_Subgrupo->SetName("btnBusca_Subgrupo");
    btnBusca_Subgrupo->SetIcon("search");
    btnBusca_Subgrupo->SetBounds(96, linha_sg - 1, 26, 26);
    btnBusca_Subgrupo->OnClick.Connect(this, &TfrmCNAE::btnBusca_SubgrupoClick);
    dbeSG_DESCRI = pnDetalhes->Add<DBEdit>();
    dbeSG_DESCRI->SetName("dbeSG_DESCRI");
    dbeSG_DESCRI->SetTag(1);
    dbeSG_DESCRI->SetDataSource(dsRegistro.get());
    dbeSG_DESCRI->SetDataField("SG_DESCRI");
    dbeSG_DESCRI->SetBounds(126, linha_sg, 426, 24);

    const int linha_combos = 8 + 48 * 3;
    lblCN_COMPLE = Rotulo(pnDetalhes, "CN_COMPLE", "Complexidade", 12, linha_combos);
    dbcCN_COMPLE = Combo(pnDetalhes, dsRegistro.get(), "CN_COMPLE", {{"N/C", "0"}, {"Básica", "1"}, {"Média", "2"}, {"Alta", "3"}});
    dbcCN_COMPLE->SetBounds(12, linha_combos + 18, 160, 24);
    lblCN_LICFSN = Rotulo(pnDetalhes, "CN_LICFSN", "Exigências", 190, linha_combos);
    dbcCN_LICFSN = Combo(pnDetalhes, dsRegistro.get(), "CN_LICFSN", {{"Isento", "0"}, {"Licença", "1"}, {"Cadastro", "2"}});
    dbcCN_LICFSN->SetBounds(190, linha_combos + 18, 160, 24);

    const int linha_memo = linha_combos + 48;
    lblCN_ORIENT = Rotulo(pnDetalhes, "CN_ORIENT", "Observações", 12, linha_memo);
    dbmCN_ORIENT = pnDetalhes->Add<DBMemo>();
    dbmCN_ORIENT->SetName("dbmCN_ORIENT");
    dbmCN_ORIENT->SetDataSource(dsRegistro.get());
    dbmCN_ORIENT->SetDataField("CN_ORIENT");
    dbmCN_ORIENT->SetBounds(12, linha_memo + 18, 540, 90);
    // The panel grows to hold the memo: linha_memo is 152 + 48 = 200, so the height is 200 + 18 +
    // 90 + 40 = 348.
    pnDetalhes->SetBounds(8, 8, pnDetalhes->Width(), linha_memo + 18 + 90 + 40);
}

// The source belongs to the base class and is destroyed after this body, so the controls bound
// here by hand let go of it first.
TfrmCNAE::~TfrmCNAE() {
    for (DataBound* c : std::initializer_list<DataBound*>{dbeSG_DESCRI, dbcCN_COMPLE, dbcCN_LICFSN, dbmCN_ORIENT})
        c->SetDataSource(nullptr);
}

// Null and blank keys are treated alike: "  " becomes "X", while a real code is returned as it
// came, untrimmed.
fw::data::Value TfrmCNAE::ChaveAoCancelar(const fw::data::Value& chave) const {
    // A code no row has, so the edit page stays empty.
    const bool vazia = chave.IsNull() || Trim(chave.AsString()).empty();
    return vazia ? fw::data::Value("X") : chave;
}

// The zeros match the first items of the two combos, so a new record opens with both showing a
// choice.
void TfrmCNAE::NovoRegistro(fw::data::ClientDataSet& registro) {
    registro.FieldByName("CN_COMPLE").SetAsInteger(0);
    registro.FieldByName("CN_LICFSN").SetAsInteger(0);
}

Component* TfrmCNAE::FocoAlteracao() const { return dbcCN_COMPLE; }

void TfrmCNAE::btnBusca_SubgrupoClick() {
    EditDoCampo("SG_CODIGO")->SetFocus();
    // The lookup is handed the record's field, not the edit, so the choice goes straight into the
    // record.
    PesquisaSimples_Campo("Subgrupos", "ZQ_TBCNSG", "SG_CODIGO", "SG_DESCRI", Registro().FieldByName("SG_CODIGO"));
}

TfrmCNAE& frmCNAE(Session& s) { return s.FormInstance<TfrmCNAE>(); }
TfrmCNAE& frmCNAE() { return frmCNAE(SessaoAtual()); }

}  // namespace tolv
