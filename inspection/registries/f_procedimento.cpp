/*
 * Configures the shared registry window for inspection procedures and extends it with lookups, an
 * active flag, a merge and an import. The constructor places the extra controls around the edits
 * the base built and binds them to the same record source. The lookups write the chosen codes into
 * the edit record, and the read-only edits beside them show its description fields. The merge
 * works on the rows selected in the list: it asks for confirmation, then moves the production rows
 * and deletes the old procedure in one transaction. Merge and import both run the search again, so
 * the list shows the result.
 */
#include "inspection/registries/f_procedimento.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/dataset_helpers.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/database.h"
#include "inspection/classes/classes_zq_cnae_proc.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/pickers/f_pesq_procedimento_sus.h"
#include "inspection/pickers/f_pesq_servico_classificacao.h"
#include "inspection/registries/f_importa_procedimento_cbo.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSource;
using fw::data::Value;
namespace fb = fw::data::fb;

// CD_CLASS is not among the campos because the constructor places its edit beside CD_SERVICO. The
// number of campos also decides where the Ativo box goes, so a field added here moves that box one
// row down.
const CadastroInfo kCadastroProcedimento{
    .nome = "frmProcedimento",
    .caption = ".: Cadastro de Procedimentos de Tolvarinda Sanitária",
    .acao = "acProcedimento",
    .classe = &Classe<TZq_tbproc>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dmTolv(s).cdsProcedimento; },
    .chave = "PR_CODIGO",
    .descricao = "PR_DESCRI",
    .titulo_detalhes = "Detalhes do Procedimento de Tolvarinda Sanitária",
    .campos = {{"PR_CODIGO", "Código", 90, true},
               {"PR_DESCRI", "Descrição", 520},
               {"CD_ESPEC", "Especialidade para Faturamento", 60},
               {"CD_PROCED", "Procedimento para Faturamento", 110},
               {"CD_SERVICO", "Serviço/Classificação para Faturamento", 50}},
    .colunas = {{"PR_CODIGO", "Código", 80, 20}, {"PR_DESCRI", "Descrição"}, {"CD_PROCED", "Proc. SUS", 110, 30}},
    .obrigatorios = {{"PR_CODIGO", "O código do procedimento é obrigatório!"},
                     {"PR_DESCRI", "O nome do procedimento é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir o procedimento ",
    .colunas_listagem = {{"PR_CODIGO", "Código", 0, 20}, {"PR_DESCRI", "Descrição"}, {"CD_PROCED", "BPA", 0, 30}},
    .arquivo_impressao = "Procedimentos",
    .titulo_listagem = "Relação de Procedimentos",
};

namespace {

constexpr const char* kAjudaUnificar =
    "Para realizar a unificação de procedimentos, você precisa escolher dois cadastros!\r\r\r"
    "Siga os seguintes passos para realizar a operação: \r\r"
    "1) Clique sobre o cadastro que será excluído do sistema. \r\r"
    "2) Segure a tecla CTRL apertada e clique sobre o procedimento que substituirá o excluído.\r\r"
    "3) Clique no botão Unificar.";

//! Inactive rows in grey on white (dark enough to read: 5:1); the others in black on the button face.
GridRowStyle CorDaLinha(const ClientDataSet& lista, int registro) {
    // Only an explicit "N" greys a row. A null flag, or a list whose select does not bring
    // FLG_ATIVO, is drawn as active.
    const fw::data::Field* ativo = lista.FindField("FLG_ATIVO");
    const bool inativo = ativo && lista.ValueAt(registro, ativo->Index()).AsString() == "N";
    return inativo ? GridRowStyle{"rgb(110,110,110)", "#ffffff"} : GridRowStyle{"#000000", "#f0f0f0"};
}

//! A lookup button of the edit page right beside `campo`.
Button* BotaoBusca(Panel* pai, const char* nome, Component* campo) {
    auto* b = pai->Add<Button>();
    b->SetName(nome);
    b->SetIcon("search");
    b->SetBounds(campo->Left() + campo->Width() + 2, campo->Top(), 26, campo->Height());
    return b;
}

//! The occupation the import starts from.
constexpr const char* kCBOImportacao = "515105";

//! A read-only edit of the edit page beside `vizinho`.
DBEdit* EditAoLado(Panel* pai, DataSource* fonte, const char* campo, Component* vizinho, int largura, bool leitura) {
    // Tag 1 is set only when leitura is true; CD_CLASS is created with false and so can be edited.
    // The component's name is built from the field, for instance "dbeCD_CLASS".
    auto* e = pai->Add<DBEdit>();
    e->SetName(std::string("dbe") + campo);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->SetCharCase(CharCase::Upper);
    if (leitura) e->SetTag(1);  // never enabled for editing
    e->SetBounds(vizinho->Left() + vizinho->Width() + 4, vizinho->Top(), largura, vizinho->Height());
    return e;
}

}  // namespace

TfrmProcedimento::TfrmProcedimento(Session& s) : TfrmCadastro(s, kCadastroProcedimento) {
    DataSource* fonte = dsRegistro.get();
    // Each control takes its position from the one on its left, so the order of creation matters.
    // Beside an edit 60 wide, the button starts 62 from the edit's left and is 26 wide, and the
    // description starts at 62 + 26 + 4 = 92.
    btnBusca_Especialidade = BotaoBusca(pnDetalhes, "btnBusca_Especialidade", EditDoCampo("CD_ESPEC"));
    btnBusca_Especialidade->OnClick.Connect(this, &TfrmProcedimento::btnBusca_EspecialidadeClick);
    dbeESPECIFICACAO = EditAoLado(pnDetalhes, fonte, "ESPECIFICACAO", btnBusca_Especialidade, 420, true);
    btnBusca_Procedimento = BotaoBusca(pnDetalhes, "btnBusca_Procedimento", EditDoCampo("CD_PROCED"));
    btnBusca_Procedimento->OnClick.Connect(this, &TfrmProcedimento::btnBusca_ProcedimentoClick);
    dbePROCED = EditAoLado(pnDetalhes, fonte, "PROCED", btnBusca_Procedimento, 390, true);
    dbeCD_CLASS = EditAoLado(pnDetalhes, fonte, "CD_CLASS", EditDoCampo("CD_SERVICO"), 50, false);
    btnBusca_ServClass = BotaoBusca(pnDetalhes, "btnBusca_ServClass", dbeCD_CLASS);
    btnBusca_ServClass->OnClick.Connect(this, &TfrmProcedimento::btnBusca_ServClassClick);
    dbeDE_CLASS = EditAoLado(pnDetalhes, fonte, "DE_CLASS", btnBusca_ServClass, 390, true);

    // One row of 48 for each campo after a margin of 8: the five campos put the box at 8 + 48 * 5
    // = 248, just below the last edit. The panel then grows by 30 to hold its height of 22.
    const int linha_ativo = 8 + 48 * int(Info().campos.size());
    unckAtivo = pnDetalhes->Add<DBCheckBox>("Ativo");
    unckAtivo->SetName("unckAtivo");
    unckAtivo->SetValues("S", "N");
    unckAtivo->SetDataSource(fonte);
    unckAtivo->SetDataField("FLG_ATIVO");
    unckAtivo->SetBounds(12, linha_ativo, 120, 22);
    pnDetalhes->SetHeight(pnDetalhes->Height() + 30);

    // The merge needs exactly two selected rows, so it cannot be used without multiple selection.
    dbgLista->SetMultiSelect(true);
    dbgLista->OnRowStyle = &CorDaLinha;

    btnUnificar = UniPanel1->Add<Button>("Unificar");
    btnUnificar->SetName("btnUnificar");
    // The buttons stand 91 apart: Unificar at 91 from Imprimir and Importar, placed from Unificar,
    // at 182.
    btnUnificar->SetBounds(btnImprimir->Left() + 91, btnImprimir->Top(), btnImprimir->Width(), btnImprimir->Height());
    btnUnificar->SetTabOrder(4);
    btnUnificar->OnClick.Connect(this, &TfrmProcedimento::btnUnificarClick);
    btnImportar = UniPanel1->Add<Button>("Importar");
    btnImportar->SetName("btnImportar");
    btnImportar->SetBounds(btnUnificar->Left() + 91, btnUnificar->Top(), btnUnificar->Width(), btnUnificar->Height());
    btnImportar->SetTabOrder(5);
    btnImportar->OnClick.Connect(this, &TfrmProcedimento::btnImportarClick);
}

TfrmProcedimento::~TfrmProcedimento() {
    // These are the controls this constructor bound to the base's record source. They are detached
    // here because this body runs before the base's members are destroyed, so none is left
    // pointing at a source that is gone. A bound control added to the constructor belongs in this
    // list too.
    for (DataBound* c : std::initializer_list<DataBound*>{dbeESPECIFICACAO, dbePROCED, dbeCD_CLASS, dbeDE_CLASS, unckAtivo})
        c->SetDataSource(nullptr);
}

void TfrmProcedimento::NovoRegistro(ClientDataSet& registro) { registro.FieldByName("FLG_ATIVO").SetAsString("S"); }

void TfrmProcedimento::btnBusca_EspecialidadeClick() {
    EditDoCampo("CD_ESPEC")->SetFocus();
    PesquisaSimples_Campo("Especialidades", "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO",
                          Registro().FieldByName("CD_ESPEC"));
}

void TfrmProcedimento::btnBusca_ProcedimentoClick() {
    EditDoCampo("CD_PROCED")->SetFocus();
    Session& s = GetSession();
    TfrmPesq_Procedimento_SUS& pesquisa = frmPesq_Procedimento_SUS(s);
    // Every use starts from the design state.
    struct Libera {
        Session& s;
        Form& f;
        ~Libera() { s.ReleaseForm(f); }
    } libera{s, pesquisa};
    // A cancelled picker, or one confirmed without a result, leaves the record alone: EditaDataSet
    // is reached only when there is a code to write. The code is copied before libera releases the
    // form, which happens on each way out, exceptions included.
    if (pesquisa.ShowModal() != mrOk || !pesquisa.cdsPesquisa->Active() || pesquisa.cdsPesquisa->IsEmpty()) return;
    ClientDataSet& r = Registro();
    if (!r.Active()) return;
    EditaDataSet(r);
    r.FieldByName("CD_PROCED").SetValue(pesquisa.cdsPesquisa->FieldByName("CD_PROCED").Value());
}

void TfrmProcedimento::btnBusca_ServClassClick() {
    EditDoCampo("CD_SERVICO")->SetFocus();
    Session& s = GetSession();
    ClientDataSet& r = Registro();
    TfrmPesq_Servico_Classificacao& pesquisa = frmPesq_Servico_Classificacao(s);
    struct Libera {
        Session& s;
        Form& f;
        ~Libera() { s.ReleaseForm(f); }
    } libera{s, pesquisa};
    // The picker receives the record's present service and procedure before it is shown. Without a
    // current record its own initial values stand.
    if (r.Active() && !r.IsEmpty()) {
        pesquisa.vServico = r.FieldByName("CD_SERVICO").AsString();
        pesquisa.vProcedimento = r.FieldByName("CD_PROCED").AsString();
    }
    if (pesquisa.ShowModal() != mrOk || !pesquisa.cdsPesquisa->Active() || pesquisa.cdsPesquisa->IsEmpty()) return;
    if (!r.Active()) return;
    EditaDataSet(r);
    // The old classification goes first, so a pair is never mixed.
    r.FieldByName("CD_CLASS").Clear();
    // Changing a code makes the record's field handlers fill its description. With CD_CLASS empty
    // while the service changes, the first complete pair they can see is the new one, after the
    // last write.
    r.FieldByName("CD_SERVICO").SetValue(pesquisa.cdsPesquisa->FieldByName("CD_SERVICO").Value());
    r.FieldByName("CD_CLASS").SetValue(pesquisa.cdsPesquisa->FieldByName("CD_CLASS").Value());
}

void TfrmProcedimento::btnImportarClick() {
    TfrmImporta_Procedimento_CBO& importa = frmImporta_Procedimento_CBO(GetSession());
    importa.edCD_CBO->SetText(kCBOImportacao, Fire::No);
    importa.ShowModal();
    // Runs whatever way the import window was closed, since its result is not looked at.
    btnPesquisaClick();
}

void TfrmProcedimento::btnUnificarClick() {
    // These are row positions in the list, not procedure codes; codigo translates them below.
    const std::vector<int> selecionadas = dbgLista->SelectedRows();
    const int atual = LinhaAtual();
    // The procedure kept is the row clicked last, which must be one of the two.
    if (selecionadas.size() != 2 || std::find(selecionadas.begin(), selecionadas.end(), atual) == selecionadas.end()) {
        MostraMensagem(kAjudaUnificar, icInformacao);
        return;
    }
    auto codigo = [&](int linha) { return ValorDaLinha(linha, "PR_CODIGO").AsInteger(); };
    // Builds the text shown in the question, such as "Vistoria com 12 referência(s)". It borrows
    // the session's shared query dataset, so it closes it and clears its parameters before use and
    // closes it again afterwards. The count only informs the user: the merge does not use it and
    // moves whatever rows exist when it runs.
    auto descricao = [&](int linha, int64_t cod) {
        TUniClientDataSet& runner = *dm().cdsGet_Data;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText("SELECT COUNT(CD_PROCEDIMENTO) AS TOTAL FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = :CODIGO");
        runner.Params().Set("CODIGO", Value(cod));
        runner.Open();
        const Value total = runner.IsEmpty() ? Value() : runner.FieldByName("TOTAL").Value();
        runner.Close();
        std::string texto = ValorDaLinha(linha, "PR_DESCRI").AsString();
        if (!total.IsNull()) texto += fmt::format(" com {} referência(s)", total.AsInteger());
        return texto;
    };
    const int64_t novo = codigo(atual);
    // Takes the selected row whose code differs from the kept one. With rows 2 and 5 selected,
    // holding codes 10 and 40, and row 5 current, novo is 40 and row 2 gives antigo 10. With row 2
    // current, novo is 10, the first test fails and row 5 gives antigo 40.
    const int linha_antiga = codigo(selecionadas[0]) != novo ? selecionadas[0] : selecionadas[1];
    const int64_t antigo = codigo(linha_antiga);
    // Both rows can carry the same code. Going on would then delete the very procedure that is to
    // be kept.
    if (antigo == novo) {
        MostraMensagem(kAjudaUnificar, icInformacao);
        return;
    }
    const std::string desc_novo = descricao(atual, novo);
    const std::string desc_antigo = descricao(linha_antiga, antigo);
    const std::string pergunta =
        fmt::format("Deseja realmente substituir o procedimento: \r\r{}-{}\r\rPelo: \r\r{}-{}\r\r\r"
                    "Atenção, pois esta alteração não terá como ser desfeita!\r\rConfirma mesmo assim?",
                    antigo, desc_antigo, novo, desc_novo);
    if (ConfirmaMensagem(pergunta, mtConfirmation, mbYes | mbNo, 0) != mrYes) return;

    // All or nothing: a half-done merge would count the production of a
    // procedure that is still listed under the kept one.
    try {
        fb::Attachment& att = dm().Conexao.Banco();
        auto tr = att.StartTransaction();
        fw::data::Params p;
        p.Set("NOVO", Value(novo));
        p.Set("ANTIGO", Value(antigo));
        // The production rows move first, so at no point do they name a procedure already deleted.
        // Both statements run in tr, and nothing is kept until the Commit.
        fb::Execute(att, tr, "UPDATE ZQ_PRODUCAO SET CD_PROCEDIMENTO = :NOVO WHERE CD_PROCEDIMENTO = :ANTIGO", p);
        fw::data::Params apaga;
        apaga.Set("ANTIGO", Value(antigo));
        fb::Execute(att, tr, "DELETE FROM ZQ_TBPROC WHERE PR_CODIGO = :ANTIGO", apaga);
        tr.Commit();
    } catch (const fb::DatabaseError&) {
        // Reported by the session's error translation, over the list as it is now.
        dbgLista->SetSelectedRows({});
        btnPesquisaClick();
        throw;
    }
    MostraMensagem("Unificação realizada com sucesso!", icInformacao);
    // The selection holds row positions, and the list is now one row shorter. Clearing it before
    // the search keeps old positions from marking other procedures for the next merge.
    dbgLista->SetSelectedRows({});
    btnPesquisaClick();
}

TfrmProcedimento& frmProcedimento(Session& s) { return s.FormInstance<TfrmProcedimento>(); }
TfrmProcedimento& frmProcedimento() { return frmProcedimento(SessaoAtual()); }

}  // namespace tolv
