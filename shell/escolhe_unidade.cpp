/*
 * Lets the user pick the health unit to work in and writes the audit rows around that choice.
 * Showing the form fills cdsUnidades through the session data module's query dataset; the grid,
 * both searches, the entry row and UnidadeSelecionada() then all work on that one list and its
 * cursor, so the current row is the choice. The searches only move the cursor, they do not filter.
 * vUsuario_Codigo has to be set before the form is shown. The list is closed only in the
 * destructor, so UnidadeSelecionada() still answers after the form closes.
 */
#include "shell/escolhe_unidade.h"

#include <cctype>

#include "common/controles_quorvant.h"
#include "common/dm_imagens.h"
#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "shell/main_module.h"
#include "framework/util/text.h"

namespace tolv {

using namespace fw::web;
using fw::data::Value;

TfrmEscolhe_Unidade::TfrmEscolhe_Unidade(Session& s) : Form(s) {
    SetName("frmEscolhe_Unidade");
    SetCaption(".: Escolha uma Unidade de Saúde");
    SetBounds(0, 0, 593, 367);
    SetBorderStyle(fw::web::BorderStyle::Single);
    SetCloseButton(false);

    cdsUnidades = std::make_unique<fw::data::ClientDataSet>("cdsUnidades");
    dsUnidades = std::make_unique<fw::data::DataSource>(cdsUnidades.get());

    pnLocalizar = Add<TUniQuorvantPanel>();
    pnLocalizar->SetName("pnLocalizar");
    pnLocalizar->SetAlign(Align::Top);
    pnLocalizar->SetHeight(65);
    grpLocalizar = pnLocalizar->Add<GroupBox>(" Localizar ");
    grpLocalizar->SetBounds(8, 4, 560, 56);
    edCodigo = grpLocalizar->Add<Edit>();
    edCodigo->SetName("edCodigo");
    edCodigo->SetBounds(10, 22, 84, 24);
    edCodigo->SetHint("Código");
    edCodigo->OnChange.Connect(this, &TfrmEscolhe_Unidade::edCodigoChange);
    edNome = grpLocalizar->Add<Edit>();
    edNome->SetName("edNome");
    edNome->SetBounds(100, 22, 449, 24);
    edNome->SetHint("Nome");
    edNome->OnChange.Connect(this, &TfrmEscolhe_Unidade::edNomeChange);

    pnBotoes = Add<TUniQuorvantPanel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetAlign(Align::Bottom);
    pnBotoes->SetHeight(45);
    pnBotoes->SetColor(0xDBDBDB);
    btnok = pnBotoes->Add<Button>("Ok");
    btnok->SetName("btnok");
    btnok->SetBounds(380, 6, 99, 33);
    btnok->SetIcon(dmImg().UniImageIcon16.Icone(25));
    btnok->SetScreenMask("Aguarde...");
    btnok->AddCssClass("btnok");
    btnok->OnClick.Connect(this, &TfrmEscolhe_Unidade::btnokClick);
    btncancel = pnBotoes->Add<Button>("Cancelar");
    btncancel->SetName("btncancel");
    btncancel->SetBounds(486, 6, 99, 33);
    btncancel->SetAbandons(true);
    btncancel->SetIcon(dmImg().UniImageIcon16.Icone(6));
    btncancel->AddCssClass("myButton");
    btncancel->OnClick.Connect(this, &TfrmEscolhe_Unidade::btncancelClick);

    dbgUnidades = Add<DBGrid>();
    dbgUnidades->SetName("dbgUnidades");
    dbgUnidades->SetAlign(Align::Client);
    dbgUnidades->SetReadOnly(true);
    dbgUnidades->SetPageSize(0);
    dbgUnidades->SetLoadMask("Carregando...");
    dbgUnidades->AddColumn("CD_UNIDADE", "Código", 75).align = "right";
    dbgUnidades->AddColumn("NOMEFANTASIA", "Nome", 400);
    dbgUnidades->AddColumn("CNES", "CNES", 70);
    dbgUnidades->SetDataSource(dsUnidades.get());
    dbgUnidades->OnDblClick.Connect(this, &TfrmEscolhe_Unidade::dbgUnidadesDblClick);
    dbgUnidades->OnKeyDown.Connect(this, &TfrmEscolhe_Unidade::dbgUnidadesKeyDown);

    OnShow.Connect(this, &TfrmEscolhe_Unidade::UniFormShow);
}

TfrmEscolhe_Unidade::~TfrmEscolhe_Unidade() {
    // UniFormDestroy; the grid lets go of the list before it goes.
    dbgUnidades->SetDataSource(nullptr);
    cdsUnidades->Close();
}

int TfrmEscolhe_Unidade::UnidadeSelecionada() const {
    // FieldByName needs an open dataset with a current row; 0 stands for no unit in both the
    // closed and the empty case.
    if (!cdsUnidades->Active() || cdsUnidades->IsEmpty()) return 0;
    return int(cdsUnidades->FieldByName("CD_UNIDADE").AsInteger());
}

// Logs the exit, loads the list, then resets the search. The exit row takes its code and name from
// the data module, which still holds the old unit because nothing in this form changes it.
void TfrmEscolhe_Unidade::UniFormShow() {
    TuMM& mm = uMM(GetSession());
    Tdm& d = dm(GetSession());
    // A unit is current: this is a change of unit, and the old one is left now.
    if (d.UnidadeEncontrada())
        d.Log_Logout_Modulo(mm.US_CODIGO, mm.US_LOGIN, mm.KVB_MODULO, std::to_string(d.CodigoUnidade()),
                            d.NomeUnidade());

    cdsUnidades->SetIndexFieldNames("NOMEFANTASIA");
    auto carrega = [&](int numero, fw::data::Params params) {
        d.cdsGet_Data->Close();
        d.cdsGet_Data->SetCommandText(Classe<TCaduni>().Get_SQL(TipoBanco, numero));
        d.cdsGet_Data->Params() = std::move(params);
        d.cdsGet_Data->OpenSetDataTo(*cdsUnidades);
    };
    carrega(8, {{"CODIGO", Value(vUsuario_Codigo)}});
    // Query 8 takes the user's code; only when it yields no row does query 6, which takes no
    // parameters, fill the list instead.
    if (cdsUnidades->IsEmpty()) carrega(6, {});
    cdsUnidades->First();
    // With one unit or none there is nothing to search, so the panel shows from two rows on.
    pnLocalizar->SetVisible(cdsUnidades->RecordCount() > 1);
    edCodigo->SetText("", Fire::No);
    edNome->SetText("", Fire::No);
}

// The audit row is built from the current row, then the form closes. With an empty list no row is
// written but the result is still mrOk, so a caller has to check UnidadeSelecionada() for 0 as
// well.
void TfrmEscolhe_Unidade::btnokClick() {
    if (cdsUnidades->Active() && !cdsUnidades->IsEmpty()) {
        TuMM& mm = uMM(GetSession());
        dm(GetSession()).Log_Login_Modulo(mm.US_CODIGO, mm.US_LOGIN, mm.KVB_MODULO,
                                          cdsUnidades->FieldByName("CD_UNIDADE").AsString(),
                                          cdsUnidades->FieldByName("NOMEFANTASIA").AsString());
    }
    SetModalResult(mrOk);
}

void TfrmEscolhe_Unidade::btncancelClick() { SetModalResult(mrCancel); }

void TfrmEscolhe_Unidade::dbgUnidadesDblClick() { btnokClick(); }

// Escape confirms too: the chooser cannot be left without a unit.
void TfrmEscolhe_Unidade::dbgUnidadesKeyDown(int Key) {
    if (Key == kKeyEnter || Key == kKeyEscape) btnokClick();
}

// Looks for a code equal to the whole typed text at each change. With units 1 and 12, typing 1
// goes to 1, then 12 goes to 12, and 125 matches nothing and stays on 12. The comparison is of
// text, so 012 does not find 12.
void TfrmEscolhe_Unidade::edCodigoChange() {
    const std::string texto = fw::util::TrimBlanks(edCodigo->Text());
    if (texto.empty() || !cdsUnidades->Active()) return;
    const auto marca = cdsUnidades->GetBookmark();
    for (cdsUnidades->First(); !cdsUnidades->Eof(); cdsUnidades->Next())
        if (cdsUnidades->FieldByName("CD_UNIDADE").AsString() == texto) return;
    cdsUnidades->GotoBookmark(marca);
}

// Unlike the code search, the start of a name is enough and case is ignored: "cen" can find a name
// that begins with "Centro".
void TfrmEscolhe_Unidade::edNomeChange() {
    const std::string texto = fw::util::TrimBlanks(edNome->Text());
    if (texto.empty() || !cdsUnidades->Active()) return;
    cdsUnidades->Locate("NOMEFANTASIA", Value(texto), fw::data::loCaseInsensitive | fw::data::loPartialKey);
}

TfrmEscolhe_Unidade& frmEscolhe_Unidade() { return SessaoAtual().FormInstance<TfrmEscolhe_Unidade>(); }

}  // namespace tolv
