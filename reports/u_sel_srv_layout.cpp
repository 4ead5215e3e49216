/*
 * Builds a read-only list of layouts and fills it whenever the form is shown. The query runs on
 * the main data module's shared cdsGet_Data, and its rows are copied into the dialog's own
 * cdsItem, which feeds the grid through dsItem. `_FORMRELATORIO` must be set before showing,
 * because it is bound to the query at that moment.
 */
#include "reports/u_sel_srv_layout.h"

#include "common/modulos_sessao.h"
#include "core/dm_principal.h"

namespace tolv {

using namespace fw::web;
using fw::data::FieldKind;
using fw::data::FieldType;
using fw::data::Value;

TfSelSRVLayout::TfSelSRVLayout(Session& s) : Form(s) {
    SetName("fSelSRVLayout");
    SetCaption("Selecione um layout");
    SetBorderStyle(BorderStyle::Single);
    SetWidth(560);
    SetHeight(380);
    dsItem = std::make_unique<fw::data::DataSource>(&cdsItem);
    // The modification moment, or the inclusion one, as the list shows it.
    cdsItem.AddCalculatedField("data_hora_str", FieldType::String, 30, FieldKind::InternalCalc);
    // A row changed after its inclusion shows the change moment, otherwise the inclusion one; with
    // both null or absent the text is empty. FindField is used so that a missing column gives null
    // here.
    cdsItem.OnCalcFields = [](fw::data::ClientDataSet& d) {
        const fw::data::Field* alt = d.FindField("DTA_ALT_RLT");
        const fw::data::Field* inc = d.FindField("DTA_INC_RLT");
        const fw::data::Field* quando = alt && !alt->IsNull() ? alt : inc;
        d.FieldByName("data_hora_str").SetAsString(quando && !quando->IsNull() ? quando->AsString() : "");
    };

    auto* pn = Add<Panel>();
    pn->SetName("pnBotoes");
    pn->SetAlign(Align::Bottom);
    pn->SetHeight(44);
    BtnSair = pn->Add<Button>("Confirmar");
    BtnSair->SetName("BtnSair");
    BtnSair->SetBounds(450, 8, 96, 28);
    BtnSair->OnClick.Connect(this, &TfSelSRVLayout::BtnSairClick);
    gridpesquisa = Add<DBGrid>();
    gridpesquisa->SetName("gridpesquisa");
    gridpesquisa->SetAlign(Align::Client);
    gridpesquisa->SetReadOnly(true);
    gridpesquisa->AddColumn("DESCR_RLT", "Nome do Relatório", 300);
    gridpesquisa->AddColumn("data_hora_str", "Data/Hora", 140);
    gridpesquisa->AddColumn("PADRAO_RLT", "Padrão", 60);
    gridpesquisa->SetDataSource(dsItem.get());
    OnShow.Connect(this, &TfSelSRVLayout::UniFormShow);
}

// The members are destroyed before the base Form, so the grid is detached while dsItem still
// exists; otherwise it would keep a pointer to a dead source.
TfSelSRVLayout::~TfSelSRVLayout() { gridpesquisa->SetDataSource(nullptr); }

void TfSelSRVLayout::UniFormShow() {
    Tdm& d = dm(GetSession());
    cdsItem.Close();
    // The dataset is shared with other queries: it is closed before its text changes, and its old
    // parameters are cleared so that only FORM is bound.
    d.cdsGet_Data->Close();
    d.cdsGet_Data->SetCommandText(kSqlSelSRVLayout);
    d.cdsGet_Data->Params().Clear();
    d.cdsGet_Data->Params().Set("FORM", Value(_FORMRELATORIO));
    d.cdsGet_Data->OpenSetDataTo(cdsItem);
    // Starts on the first row, so confirming without picking another leaves that one as the
    // choice.
    cdsItem.First();
}

void TfSelSRVLayout::BtnSairClick() { Close(); }

}  // namespace tolv
