/*
 * Imports the SUS procedures linked to one occupation into the inspection's own procedures table.
 * The search fills cdsLista, and "Iniciar" walks it row by row through ImportaProcedimento, which
 * inserts or updates one procedure and saves it on its own. One row's failure therefore does not
 * undo the rows before it; failures are counted and told at the end. The session's cdsGet_Data
 * serves as query runner for every step, which is why the list is kept in a dataset of its own.
 */
#include "inspection/registries/f_importa_procedimento_cbo.h"

#include <charconv>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/dataset_helpers.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/error_text.h"
#include "framework/web/keys.h"
#include "inspection/classes/classes_zq_cnae_proc.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

//! The first `n` characters of a UTF-8 text.
std::string CortaTexto(const std::string& texto, int n) {
    // A limit of zero or less means no limit: the text comes back whole.
    if (n <= 0) return texto;
    size_t i = 0;
    // Counts characters, not bytes, so an accented letter is never split. "Ação" cut to 2 takes
    // one byte for "A" and two for "ç", and returns the 3 bytes of "Aç".
    for (int c = 0; i < texto.size() && c < n; ++c) {
        ++i;
        while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) ++i;
    }
    return texto.substr(0, i);
}

//! A SUS code as the whole number an inspection procedure's code holds; -1 when it is none.
int64_t CodigoNumerico(const std::string& codigo) {
    const std::string t = Trim(codigo);
    int64_t n = -1;
    // The whole trimmed text must be digits: "0301010072" gives 301010072, while "12A" stops
    // before its end and gives -1. The ceiling is the largest 32-bit signed integer.
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || n <= 0 || n > 2147483647) return -1;
    return n;
}

}  // namespace

TfrmImporta_Procedimento_CBO::TfrmImporta_Procedimento_CBO(Session& s) : Form(s) {
    SetName("frmImporta_Procedimento_CBO");
    SetCaption(".: Importação de Procedimentos por CBO");
    SetBounds(0, 0, 640, 420);
    SetBorderStyle(fw::web::BorderStyle::Single);
    // The source is built on the dataset, and the grid is bound to the source further down, so
    // this order must hold.
    cdsLista = std::make_unique<ClientDataSet>("cdsLista");
    dsLista = std::make_unique<fw::data::DataSource>(cdsLista.get());

    auto* topo = Add<Panel>();
    topo->SetName("pnTopo");
    topo->SetAlign(Align::Top);
    topo->SetHeight(56);
    lblCBO = topo->Add<Label>("CBO");
    lblCBO->SetName("lblCBO");
    lblCBO->SetBounds(8, 4, 100, 16);
    edCD_CBO = topo->Add<Edit>();
    edCD_CBO->SetName("edCD_CBO");
    edCD_CBO->SetBounds(8, 22, 80, 24);
    edCD_CBO->OnExit.Connect(this, &TfrmImporta_Procedimento_CBO::edCD_CBOExit);
    btnPesquisa_CBO = topo->Add<Button>();
    btnPesquisa_CBO->SetName("btnPesquisa_CBO");
    btnPesquisa_CBO->SetIcon("search");
    btnPesquisa_CBO->SetBounds(90, 22, 26, 24);
    btnPesquisa_CBO->OnClick.Connect(this, &TfrmImporta_Procedimento_CBO::btnPesquisa_CBOClick);
    edDE_CBO = topo->Add<Edit>();
    edDE_CBO->SetName("edDE_CBO");
    edDE_CBO->SetReadOnly(true);
    edDE_CBO->SetBounds(120, 22, 400, 24);
    btnPesquisa = topo->Add<Button>("Pesquisa");
    btnPesquisa->SetName("btnPesquisa");
    btnPesquisa->SetScreenMask("Carregando...");
    btnPesquisa->SetBounds(526, 20, 100, 28);
    btnPesquisa->OnClick.Connect(this, &TfrmImporta_Procedimento_CBO::btnPesquisaClick);

    auto* botoes = Add<Panel>();
    botoes->SetName("pnBotoes");
    botoes->SetAlign(Align::Bottom);
    botoes->SetHeight(45);
    btnCancelar = botoes->Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(434, 6, 95, 33);
    btnCancelar->SetAbandons(true);
    btnCancelar->OnClick.Connect(this, &TfrmImporta_Procedimento_CBO::btnCancelarClick);
    btnSalvar = botoes->Add<Button>("Iniciar");
    btnSalvar->SetName("btnSalvar");
    btnSalvar->SetBounds(534, 6, 95, 33);
    btnSalvar->SetScreenMask("Importando...");
    btnSalvar->OnClick.Connect(this, &TfrmImporta_Procedimento_CBO::btnSalvarClick);

    dbgLista = Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetAlign(Align::Client);
    dbgLista->SetReadOnly(true);
    dbgLista->SetPageSize(8);
    dbgLista->SetColumns({{.field = "CD_PROCED", .title = "Código SUS", .width = 110},
                          {.field = "NOME", .title = "Descrição do Procedimento", .width = 490}});
    dbgLista->SetDataSource(dsLista.get());

    OnShow.Connect(this, &TfrmImporta_Procedimento_CBO::UniFormShow);
}

// dsLista and cdsLista are destroyed before the base form, so the grid is unbound while its source
// still exists.
TfrmImporta_Procedimento_CBO::~TfrmImporta_Procedimento_CBO() { dbgLista->SetDataSource(nullptr); }

// When the form opens with a code already in the edit, its description and list are loaded at
// once; with none it opens empty.
void TfrmImporta_Procedimento_CBO::UniFormShow() {
    if (Trim(edCD_CBO->Text()).empty()) return;
    edCD_CBOExit();
    btnPesquisaClick();
}

void TfrmImporta_Procedimento_CBO::edCD_CBOExit() {
    BuscaDescricao("TU_CBO", "CD_CBO", "DE_CBO", *edCD_CBO, edDE_CBO, "CBO não encontrado");
}

void TfrmImporta_Procedimento_CBO::btnPesquisa_CBOClick() {
    PesquisaSimples_Edit("CBO", "TU_CBO", "CD_CBO", "DE_CBO", *edCD_CBO);
    // Called by hand so the description follows the code just picked.
    edCD_CBOExit();
    btnPesquisa->SetFocus();
}

void TfrmImporta_Procedimento_CBO::btnPesquisaClick() {
    const std::string cbo = Trim(edCD_CBO->Text());
    if (cbo.empty()) {
        MostraMensagem("Informe um CBO válido!", icInformacao);
        edCD_CBO->SetFocus();
        return;
    }
    // The runner is shared across the session, so it is closed and its parameters cleared before
    // each new command.
    TUniClientDataSet& runner = *dm(GetSession()).cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    // The condition on C.CD_CBO also drops procedures without a PCBO row, as their joined column
    // is null; what remains is the procedures of this occupation.
    runner.SetCommandText(
        "SELECT P.CD_PROCED, P.NOME FROM CADPROCED P LEFT JOIN PCBO C ON C.CD_PROCED = P.CD_PROCED WHERE C.CD_CBO = "
        ":CD_CBO");
    runner.Params().Set("CD_CBO", Value(cbo));
    // The result goes to cdsLista because the import reuses the runner for other queries while the
    // list is still being read.
    runner.OpenSetDataTo(*cdsLista);
    if (!cdsLista->IsEmpty()) {
        dbgLista->SetFocus();
        return;
    }
    MostraMensagem("Não existem procedimentos compatíveis com esse CBO!", icAlerta);
}

// Finds the procedure by its numeric code, then appends or edits it, so importing twice updates
// one row and does not add a second. It may also throw, leaving cdsProcedimento open;
// btnSalvarClick closes it in that case.
bool TfrmImporta_Procedimento_CBO::ImportaProcedimento(const std::string& proced, const std::string& nome,
                                                       const std::string& especialidade) {
    const int64_t codigo = CodigoNumerico(proced);
    if (codigo < 0) return false;  // a code no procedure of this module can take
    Tdm& d = dm(GetSession());
    ClientDataSet& r = *dmTolv(GetSession()).cdsProcedimento;
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TZq_tbproc>().Get_SQL(TipoBanco, 2));
    runner.Params().Set("PR_CODIGO", Value(codigo));
    runner.OpenSetDataTo(r);
    if (r.IsEmpty()) {
        r.Append();
        r.FieldByName("PR_CODIGO").SetValue(Value(codigo));
    } else {
        r.Edit();
    }
    // The SUS name may be longer than the procedure's description holds.
    fw::data::Field& descricao = r.FieldByName("PR_DESCRI");
    descricao.SetAsString(CortaTexto(nome, descricao.Size()));
    // An occupation without a speciality leaves the one a procedure already has.
    if (!Trim(especialidade).empty()) r.FieldByName("CD_ESPEC").SetAsString(especialidade);
    // The SUS code is kept as text beside the number, since the number has lost any leading zeros.
    r.FieldByName("CD_PROCED").SetAsString(proced);
    r.Post();
    // SalvarDados reports success as 0.
    const bool salvo = SalvarDados(d, {&r}) == 0;
    r.Close();
    return salvo;
}

void TfrmImporta_Procedimento_CBO::btnSalvarClick() {
    // "Iniciar" without a search runs the search first. If that gives nothing, btnPesquisaClick
    // has already told the user why, so this returns without a second message.
    if (!cdsLista->Active()) {
        btnPesquisaClick();
        if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    }
    if (cdsLista->IsEmpty()) {
        MostraMensagem("Não existem procedimentos compatíveis com esse CBO!", icAlerta);
        return;
    }
    Tdm& d = dm(GetSession());
    std::string especialidade;
    {
        // The speciality depends only on the occupation, so it is read once, before the loop; no
        // row leaves it blank.
        TUniClientDataSet& runner = *d.cdsGet_Data;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText(Classe<TEspecialidades>().Get_SQL(TipoBanco, 3));
        runner.Params().Set("CD_CBO", Value(Trim(edCD_CBO->Text())));
        runner.Open();
        if (!runner.IsEmpty()) especialidade = runner.FieldByName("CD_ESPEC").AsString();
        runner.Close();
    }
    // Column positions are found once and used for every row.
    const int col_proced = cdsLista->FieldByName("CD_PROCED").Index();
    const int col_nome = cdsLista->FieldByName("NOME").Index();
    const int total = cdsLista->RecordCount();
    int falhas = 0;
    // Rows are numbered from 1 to total, both included.
    for (int linha = 1; linha <= total; ++linha) {
        const std::string proced = cdsLista->ValueAt(linha, col_proced).AsString();
        try {
            if (!ImportaProcedimento(proced, cdsLista->ValueAt(linha, col_nome).AsString(), especialidade)) ++falhas;
        } catch (const SessionEnded&) {
            // An ended session must stop the import, so it is kept from the general handler, which
            // would count it as a failed row and go on.
            throw;
        } catch (const std::exception& e) {
            if (ConexaoPerdida(e)) throw;  // no row after it could be imported either
            spdlog::warn("Procedimento {} não importado: {}", proced, fw::data::fb::ErrorText(e));
            // The failed row may still be pending in the dataset; closing it keeps that row out of
            // the next one's save.
            dmTolv(GetSession()).cdsProcedimento->Close();
            ++falhas;
        }
    }
    // Only a full success closes the window; with failures the list stays on screen.
    if (falhas == 0) {
        MostraMensagem("Procedimentos importados com sucesso!", icInformacao);
        Close();
        return;
    }
    // Never a success message over rows that were left out.
    MostraMensagem(fmt::format("Impossível importar {} de {} procedimento(s)! Os demais foram importados.", falhas,
                               total),
                   icErro);
}

void TfrmImporta_Procedimento_CBO::btnCancelarClick() { Close(); }

TfrmImporta_Procedimento_CBO& frmImporta_Procedimento_CBO(Session& s) {
    return s.FormInstance<TfrmImporta_Procedimento_CBO>();
}
TfrmImporta_Procedimento_CBO& frmImporta_Procedimento_CBO() { return frmImporta_Procedimento_CBO(SessaoAtual()); }

}  // namespace tolv
