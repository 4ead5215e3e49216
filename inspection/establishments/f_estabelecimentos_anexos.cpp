/*
 * Lists the documents attached to one establishment and opens the attach form to add, change or
 * view one. A code typed or picked is resolved into the row held by cdsEstab, whose key then loads
 * cdsLista; an open cdsEstab therefore means the code in the box needs no further lookup. The
 * document worked on travels in the session's shared cdsAnexo (description) and cdsImagem
 * (content), which a button handler loads before MostraAnexo shows the form. What was saved is
 * read back from the state of cdsAnexo, and the list is then reloaded.
 */
#include "inspection/establishments/f_estabelecimentos_anexos.h"

#include "common/dm_imagens.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "core/classe_base.h"
#include "core/classes_anexo.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/web/keys.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/establishments/f_anexar_documento.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "shell/permissoes_pagina.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Params;
using fw::data::Value;

namespace {

//! Attachments are changed under the rights on the establishment register.
constexpr const char* kAcao = "acEstabelecimento";

//! Runs a statement on a runner and gives its result to `alvo`.
void Carrega(TUniClientDataSet& runner, ClientDataSet& alvo, const std::string& sql, Params params = {}) {
    // The runner is shared by the whole session, so it is closed before its command changes and
    // its parameters are replaced as a whole: nothing bound for an earlier statement stays behind.
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = std::move(params);
    runner.OpenSetDataTo(alvo);
}

//! The whole trimmed text as a number; nullopt otherwise.
std::optional<int> Codigo(const std::string& texto) {
    const std::string t = Trim(texto);
    // Nine digits at most keep std::stoi from overflowing an int: 999999999 fits, ten digits might
    // not. " 0123 " gives 123, while "12a", "-5" and an empty box give nullopt.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(t);
}

}  // namespace

TfrmAnexos_Estabelecimento::TfrmAnexos_Estabelecimento(Session& s) : Form(s) {
    SetName("frmAnexos_Estabelecimento");
    SetCaption("Documentos Anexos");
    SetBounds(0, 0, 720, 460);
    SetBorderStyle(BorderStyle::Single);
    cdsEstab = std::make_unique<ClientDataSet>("cdsEstab");
    cdsLista = std::make_unique<ClientDataSet>("cdsLista");
    // The source keeps pointing at cdsLista, so reloads must refill that dataset and not replace
    // the object.
    dsLista = std::make_unique<fw::data::DataSource>(cdsLista.get());

    grpEstabelecimento = Add<GroupBox>("Estabelecimento:");
    grpEstabelecimento->SetName("grpEstabelecimento");
    grpEstabelecimento->SetAlign(Align::Top);
    grpEstabelecimento->SetHeight(66);
    edEstabelecimento = grpEstabelecimento->Add<Edit>();
    edEstabelecimento->SetName("edEstabelecimento");
    edEstabelecimento->SetBounds(10, 24, 90, 26);
    edEstabelecimento->SetTag(3);  // a filter: live while browsing
    edEstabelecimento->OnExit.Connect(this, &TfrmAnexos_Estabelecimento::edEstabelecimentoExit);
    edEstabelecimento->OnChange.Connect(this, &TfrmAnexos_Estabelecimento::edEstabelecimentoChange);
    edEstabelecimento->OnClick.Connect(this, &TfrmAnexos_Estabelecimento::edEstabelecimentoClick);
    edEstabelecimento->OnKeyDown.Connect(this, &TfrmAnexos_Estabelecimento::edEstabelecimentoKeyDown);
    btnBuscaEstab = grpEstabelecimento->Add<Button>("");
    btnBuscaEstab->SetName("btnBuscaEstab");
    btnBuscaEstab->SetTag(88);  // also while browsing
    btnBuscaEstab->SetHint("Localizar estabelecimento");
    btnBuscaEstab->SetIcon(dmImg().UniImageIcon16.Icone(3));
    btnBuscaEstab->SetBounds(104, 24, 28, 26);
    btnBuscaEstab->OnClick.Connect(this, &TfrmAnexos_Estabelecimento::btnBuscaEstabClick);
    lblNomeFantasia = grpEstabelecimento->Add<Label>("");
    lblNomeFantasia->SetName("lblNomeFantasia");
    lblNomeFantasia->SetBounds(142, 28, 560, 18);

    pnBotoes = Add<Panel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetAlign(Align::Bottom);
    pnBotoes->SetHeight(45);
    // The button is stored through the reference, so the member is set before its handler is
    // connected below. Widths are 104 at steps of 110, leaving a gap of 6: 8 + 104 = 112, the next
    // starts at 118.
    auto botao = [&](Button*& b, const char* nome, const char* caption, int x, int icone) {
        b = pnBotoes->Add<Button>(caption);
        b->SetName(nome);
        b->SetBounds(x, 6, 104, 33);
        b->SetIcon(dmImg().UniImageIcon16.Icone(icone));
    };
    botao(btnIncluir, "btnIncluir", "Inserir", 8, 1);
    botao(btnAlterar, "btnAlterar", "Alterar", 118, 2);
    botao(btnExcluir, "btnExcluir", "Excluir", 228, 4);
    botao(btnVisualizar, "btnVisualizar", "Visualizar", 338, 3);
    botao(btnFechar, "btnFechar", "Fechar", 604, 6);
    btnIncluir->OnClick.Connect(this, &TfrmAnexos_Estabelecimento::btnIncluirClick);
    btnAlterar->OnClick.Connect(this, &TfrmAnexos_Estabelecimento::btnAlterarClick);
    btnExcluir->OnClick.Connect(this, &TfrmAnexos_Estabelecimento::btnExcluirClick);
    btnVisualizar->OnClick.Connect(this, &TfrmAnexos_Estabelecimento::btnVisualizarClick);
    btnFechar->SetAbandons(true);  // a code left typed is not looked up
    btnFechar->OnClick.Connect([this] { Close(); });

    pnLista = Add<Panel>();
    pnLista->SetName("pnLista");
    pnLista->SetAlign(Align::Client);
    auto* titulo = pnLista->Add<Label>(" .: Documentos já anexados");
    titulo->SetName("lblDocumentos");
    titulo->SetAlign(Align::Top);
    titulo->SetHeight(20);
    dbgLista = pnLista->Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetAlign(Align::Client);
    dbgLista->SetReadOnly(true);
    dbgLista->SetPageSize(8);
    dbgLista->SetColumns({{"ID_ANEXO", "Código", 80, "right"}, {"DE_TIPO_ANEXO", " Tipo de Documento", 260}, {"OBSERVACAO", " Obs", 320}});
    dbgLista->SetDataSource(dsLista.get());

    OnShow.Connect(this, &TfrmAnexos_Estabelecimento::UniFormShow);
}

// Members are destroyed before the Form base, so the grid lets go of dsLista here, while the
// source still exists.
TfrmAnexos_Estabelecimento::~TfrmAnexos_Estabelecimento() { dbgLista->SetDataSource(nullptr); }

// A list not loaded yet counts as empty; testing Active first keeps IsEmpty from being asked of a
// closed dataset.
bool TfrmAnexos_Estabelecimento::ListaVazia() const { return !cdsLista->Active() || cdsLista->IsEmpty(); }

// Also called by edEstabelecimentoExit once a code is resolved. With only a code in the box it
// calls that handler, which opens cdsEstab and comes back here into the first branch; a refused
// code returns without coming back, so the two cannot loop.
void TfrmAnexos_Estabelecimento::UniFormShow() {
    PreparaFormulario(*this, "", true);
    // What changes attachments follows the rights on the establishment register.
    AplicaPermissaoBotoes(*this, kAcao);
    if (cdsEstab->Active() && !cdsEstab->IsEmpty()) {
        lblNomeFantasia->SetCaption(cdsEstab->FieldByName("NOME_FANTASIA").AsString());
        // Taken before the reload, because CarregaLista ends on the first row.
        const int posicao = PegaPosicao(*cdsLista);
        CarregaLista();
        VoltaPosicao(*cdsLista, posicao);
    } else if (!Trim(edEstabelecimento->Text()).empty()) {
        edEstabelecimentoExit();
    }
}

void TfrmAnexos_Estabelecimento::CarregaLista() {
    // With no establishment resolved the list is left as it is, so callers must still test whether
    // it is active.
    if (!cdsEstab->Active() || cdsEstab->IsEmpty()) return;
    Tdm& d = dm(GetSession());
    Params p;
    p.Set("CD_ESTABELECIMENTO", cdsEstab->FieldByName("CD_ESTABELECIMENTO").Value());
    // The order in use is read before the reload and set again after it, so a list sorted by
    // another column stays that way. The first load has none and is sorted by document type.
    const std::string ordem = cdsLista->IndexFieldNames();
    Carrega(*d.cdsGet_Data, *cdsLista, Classe<TDocumento_anexo>().Get_SQL(TipoBanco, 15), std::move(p));
    cdsLista->SetIndexFieldNames(ordem.empty() ? "DE_TIPO_ANEXO" : ordem);
    cdsLista->First();
}

void TfrmAnexos_Estabelecimento::edEstabelecimentoExit() {
    // An open cdsEstab was already looked up for this code. Typing another code closes it in
    // edEstabelecimentoChange, which is what makes the next exit search again.
    if (Trim(edEstabelecimento->Text()).empty() || cdsEstab->Active()) return;
    const auto codigo = Codigo(edEstabelecimento->Text());
    if (codigo) {
        Params p;
        p.Set("CD_ESTABELECIMENTO", Value(int64_t(*codigo)));
        Carrega(*dm(GetSession()).cdsGet_Data, *cdsEstab, Classe<TZq_estabelecimento>().Get_SQL(TipoBanco, 2),
                std::move(p));
    }
    // The order of the tests matters: without a valid code no query ran, and cdsEstab is not asked
    // for its rows.
    if (!codigo || cdsEstab->IsEmpty()) {
        // A query without rows leaves the dataset open, which the test at the top would take for a
        // resolved code. Closed, the same wrong code is checked again on the next exit.
        cdsEstab->Close();
        MostraMensagem("Código inválido!", icAlerta);
        edEstabelecimento->SetFocus();
        return;
    }
    UniFormShow();
}

// Another code typed: the establishment shown is no longer the one in the box.
void TfrmAnexos_Estabelecimento::edEstabelecimentoChange() {
    lblNomeFantasia->SetCaption("");
    cdsEstab->Close();
    cdsLista->Close();
}

// A click starts another choice: the box, the establishment and its list are cleared.
void TfrmAnexos_Estabelecimento::edEstabelecimentoClick() {
    // The change handler is called directly below, so it runs once, even when the box was already
    // empty.
    edEstabelecimento->SetText("", Fire::No);
    edEstabelecimentoChange();
}

void TfrmAnexos_Estabelecimento::edEstabelecimentoKeyDown(int Key) {
    // The lookup is not done here: moving the focus leaves the box, and its exit handler does it.
    if (Key == kKeyEnter) dbgLista->SetFocus();
}

void TfrmAnexos_Estabelecimento::btnBuscaEstabClick() {
    // Without this the exit handler called at the end would find the old establishment open and
    // skip the lookup.
    cdsEstab->Close();
    edEstabelecimento->SetFocus();
    TfrmPesq_Estabelecimento& p = frmPesq_Estabelecimento(GetSession());
    if (p.ShowModal() == mrOk && !p.cdsPesquisa->IsEmpty())
        edEstabelecimento->SetText(p.cdsPesquisa->FieldByName("CD_ESTABELECIMENTO").AsString());
    // Runs after a cancelled pick as well: the code still in the box is looked up again, which
    // brings back the establishment closed above.
    edEstabelecimentoExit();
}

// Needs a current row in cdsLista, so the handlers test ListaVazia first. Description and content
// share ID_ANEXO, hence one parameter set for both. The row may have been deleted since the list
// was loaded, so callers test cdsAnexo for rows afterwards.
void TfrmAnexos_Estabelecimento::CarregaAnexo() {
    Tdm& d = dm(GetSession());
    Params p;
    p.Set("ID_ANEXO", cdsLista->FieldByName("ID_ANEXO").Value());
    Carrega(*d.cdsGet_Data, *d.cdsAnexo, Classe<TDocumento_anexo>().Get_SQL(TipoBanco, 2), p);
    Carrega(*d.cdsGet_Foto, *d.cdsImagem, Classe<TAnexos>().Get_SQL(TipoBanco, 2), p);
}

// The caller must have cdsAnexo and cdsImagem loaded. The modal result is ignored; the state the
// form leaves cdsAnexo in tells whether something was saved. The form is released on the normal
// path and on an exception alike.
Value TfrmAnexos_Estabelecimento::MostraAnexo(bool visualizar) {
    Session& s = GetSession();
    Tdm& d = dm(s);
    TfrmAnexar_Documento& f = s.CreateForm<TfrmAnexar_Documento>();
    try {
        ClientDataSet& img = *d.cdsImagem;
        const bool pdf = d.cdsAnexo->FieldByName("FLAG_DIGITAL").AsString() == "P";
        const bool tem_conteudo = img.Active() && !img.IsEmpty() && !img.FieldByName("ANEXO").IsNull();
        if (!pdf) {
            f.PDF.clear();
            if (img.Active() && !img.IsEmpty()) {
                // Set without firing, so filling the boxes from the stored row does not pass for a
                // choice of the user.
                f.chkCentralizar->SetChecked(img.FieldByName("CENTRALIZAR").AsString() == "S", Fire::No);
                f.chkAjustar->SetChecked(img.FieldByName("AJUSTAR").AsString() == "S", Fire::No);
            }
        } else if (!visualizar || tem_conteudo) {
            // The marker is set for a change even when the content is missing, but for a view only
            // when there is content to show.
            f.PDF = "PDF_File";
        }
        // A row from Append is already being inserted and stays so; a loaded one is put in edit. A
        // form closed without saving or cancelling leaves that state, which fails the Browse test
        // below.
        if (d.cdsAnexo->State() == fw::data::DataSetState::Browse) d.cdsAnexo->Edit();
        if (visualizar) {
            f.SetCaption(".: Documento anexo");
            f.pnOpcoes->SetVisible(false);
            f.grpDetalhes->SetVisible(false);
            f.btnSalvar->SetVisible(false);
            f.pnDados->SetEnabled(false);
        }
        if (AoMostrarAnexo) AoMostrarAnexo(f);
        f.ShowModal();
    } catch (...) {
        s.ReleaseForm(f);
        throw;
    }
    s.ReleaseForm(f);
    // Saved: applied, so nothing of it is pending, and its key drawn.
    ClientDataSet& anexo = *d.cdsAnexo;
    // Stays null unless the tests below hold. The key is copied out here because closing cdsAnexo
    // discards the row it comes from.
    Value salvo;
    if (anexo.Active() && !anexo.IsEmpty() && anexo.State() == fw::data::DataSetState::Browse &&
        anexo.ChangeCount() == 0 && anexo.FieldByName("ID_ANEXO").AsInteger() > 0)
        salvo = anexo.FieldByName("ID_ANEXO").Value();
    // Whatever was not saved is dropped, so that the next opening starts clean.
    if (d.cdsAnexo->Active()) d.cdsAnexo->Close();
    if (d.cdsImagem->Active()) d.cdsImagem->Close();
    return salvo;
}

void TfrmAnexos_Estabelecimento::RecarregaEm(const Value& chave, int posicao) {
    CarregaLista();
    if (!cdsLista->Active()) return;
    // Locate moves the list to the document; a null key, or one no longer listed, falls through to
    // the position.
    if (!chave.IsNull() && cdsLista->Locate("ID_ANEXO", chave)) return;
    // Position 0 means none was remembered, and the list stays on its first row. A cancelled
    // insertion ends here: null key, position 0.
    if (posicao > 0) VoltaPosicao(*cdsLista, posicao);
}

void TfrmAnexos_Estabelecimento::btnIncluirClick() {
    // Asked again here, besides the button state set on showing the form, so the handler itself
    // refuses a user without the right.
    if (!PermiteOperacao(kAcao, OperacaoCadastro::Incluir)) return;
    if (!cdsEstab->Active() || cdsEstab->IsEmpty()) {
        MostraMensagem("Primeiro selecione um estabelecimento!", icInformacao);
        return;
    }
    Tdm& d = dm(GetSession());
    Carrega(*d.cdsGet_Data, *d.cdsAnexo, Classe<TDocumento_anexo>().Get_SQL(TipoBanco, 1));
    Carrega(*d.cdsGet_Foto, *d.cdsImagem, Classe<TAnexos>().Get_SQL(TipoBanco, 1));
    d.cdsAnexo->Append();
    // Ties the new document to the establishment before the form opens; the list is later selected
    // by this same key.
    d.cdsAnexo->FieldByName("CD_ESTABELECIMENTO").SetValue(cdsEstab->FieldByName("CD_ESTABELECIMENTO").Value());
    const Value salvo = MostraAnexo(false);
    // The new document shown where it falls in the list's order, as the registries do.
    RecarregaEm(salvo, 0);
}

void TfrmAnexos_Estabelecimento::btnAlterarClick() {
    if (ListaVazia() || !PermiteOperacao(kAcao, OperacaoCadastro::Alterar)) return;
    CarregaAnexo();
    if (dm(GetSession()).cdsAnexo->IsEmpty()) return CarregaLista();  // removed meanwhile
    // Key and position come from the list, so a cancelled change also returns to the row the user
    // was on. If the document is gone by then, the position serves instead.
    const Value chave = cdsLista->FieldByName("ID_ANEXO").Value();
    const int posicao = PegaPosicao(*cdsLista);
    MostraAnexo(false);
    // Another type may move it in the list's order.
    RecarregaEm(chave, posicao);
}

// Changes nothing, so it asks for no right and does not reload the list afterwards. The exception
// is a document deleted meanwhile: the list is refreshed and no form opens.
void TfrmAnexos_Estabelecimento::btnVisualizarClick() {
    if (ListaVazia()) return;
    CarregaAnexo();
    if (dm(GetSession()).cdsAnexo->IsEmpty()) return CarregaLista();
    MostraAnexo(true);
}

void TfrmAnexos_Estabelecimento::btnExcluirClick() {
    if (ListaVazia() || !PermiteOperacao(kAcao, OperacaoCadastro::Excluir)) return;
    if (ConfirmaMensagem("Deseja realmente excluir este documento anexado?", mtWarning, mbYes | mbNo) != mrYes) return;
    Tdm& d = dm(GetSession());
    try {
        // Both rows are fetched afresh, so the deletion works on what is stored now and not on the
        // list's copy.
        CarregaAnexo();
        if (!d.cdsAnexo->IsEmpty()) d.cdsAnexo->Delete();
        // Tested apart from the description, since either row may be missing without keeping the
        // other from being deleted.
        if (!d.cdsImagem->IsEmpty()) d.cdsImagem->Delete();
        // The deletions so far exist only in the datasets; this one call sends both to the
        // database.
        SalvarDados(d, {d.cdsAnexo, d.cdsImagem});
    } catch (...) {
        // Closing drops the pending deletion, so a later save of the shared dataset cannot carry
        // it along.
        d.cdsAnexo->Close();
        throw;
    }
    d.cdsAnexo->Close();
    d.cdsImagem->Close();
    CarregaLista();
}

TfrmAnexos_Estabelecimento& frmAnexos_Estabelecimento(Session& s) { return s.FormInstance<TfrmAnexos_Estabelecimento>(); }
TfrmAnexos_Estabelecimento& frmAnexos_Estabelecimento() { return frmAnexos_Estabelecimento(SessaoAtual()); }

}  // namespace tolv
