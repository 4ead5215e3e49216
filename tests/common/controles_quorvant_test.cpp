// The module's own controls: the code combo box shows the item of the
// field's code and stores the code of the item chosen in the browser.
#include <gtest/gtest.h>

#include "common/controles_quorvant.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

namespace tolv {
namespace {

using namespace fw::web;
using fw::data::FieldDef;
using fw::data::FieldType;

struct Estabelecimentos {
    Estabelecimentos() {
        ds.SetFieldDefs({FieldDef{.name = "ES_CODIGO", .type = FieldType::Integer},
                         FieldDef{.name = "ES_TIPO", .type = FieldType::String, .size = 1}});
        ds.CreateDataSet();
        for (const char* tipo : {"F", "X", "f", "J", ""}) ds.AppendRecord({1, tipo});
        ds.First();
    }
    fw::data::ClientDataSet ds{"cdsEstab"};
    fw::data::DataSource src{&ds};
};

class TfrmEstab : public Form {
public:
    TfrmEstab(Session& s, Estabelecimentos& e) : Form(s) {
        pnTopo = Add<TUniQuorvantPanel>();
        dbcTipo = Add<TUniQuorvantDBComboBox>();
        dbcTipo->AddItems("PESSOA JURÍDICA", "J");
        dbcTipo->AddItems("PESSOA FÍSICA", "F");
        dbcTipo->AddItem("OUTROS");  // no code
        dbcTipo->SetDataSource(&e.src);
        dbcTipo->SetDataField("ES_TIPO");
        btnOk = Add<Button>("OK");
    }
    Button* btnOk;
    TUniQuorvantPanel* pnTopo;
    TUniQuorvantDBComboBox* dbcTipo;
};

TEST(ControlesQuorvant, ShowsTheItemOfTheCode) {
    Estabelecimentos e;
    TestSession s;
    auto& f = s.Open<TfrmEstab>(e);
    EXPECT_TRUE(f.pnTopo->HasCssClass("panel-top"));
    // F, X, f (case ignored), J, empty.
    for (const char* shown : {"PESSOA FÍSICA", "", "PESSOA FÍSICA", "PESSOA JURÍDICA", ""}) {
        EXPECT_EQ(f.dbcTipo->Text(), shown);
        s.Run([&] { e.ds.Next(); });
    }
    // Values with one entry more than items: the extra code shows nothing.
    s.Run([&] {
        e.ds.First();
        f.dbcTipo->SetValues({"J", "F", "O", "Z"});
    });
    EXPECT_EQ(f.dbcTipo->ItemDoCodigo("Z"), "");
    EXPECT_EQ(f.dbcTipo->ItemDoCodigo("o"), "OUTROS");
}

TEST(ControlesQuorvant, StoresTheCodeOfTheChosenItem) {
    Estabelecimentos e;
    TestSession s;
    auto& f = s.Open<TfrmEstab>(e);
    s.Run([&] { e.ds.Last(); });  // empty code
    s.SetValue(f.dbcTipo, "Text", "PESSOA JURÍDICA");
    s.SetValue(f.dbcTipo, "ItemIndex", 0);
    s.Click(f.btnOk);
    EXPECT_EQ(e.ds.FieldByName("ES_TIPO").AsString(), "J");
    EXPECT_EQ(e.ds.State(), fw::data::DataSetState::Edit);
    s.Run([&] { e.ds.Post(); });

    // The item without a code stores an empty text.
    s.SetValue(f.dbcTipo, "Text", "OUTROS");
    s.SetValue(f.dbcTipo, "ItemIndex", 2);
    s.Click(f.btnOk);
    EXPECT_EQ(e.ds.FieldByName("ES_TIPO").AsString(), "");
    s.Run([&] { e.ds.Post(); });

    // Posting the item already shown leaves the dataset browsing.
    s.Run([&] { e.ds.First(); });
    s.SetValue(f.dbcTipo, "Text", "PESSOA FÍSICA");
    s.SetValue(f.dbcTipo, "ItemIndex", 1);
    s.Click(f.btnOk);
    EXPECT_EQ(e.ds.State(), fw::data::DataSetState::Browse);
}

TEST(ControlesQuorvant, TypedTextOnlyWithTag88) {
    TUniQuorvantDBComboBox a;
    a.SetStyle(ComboStyle::DropDown);
    EXPECT_EQ(a.Style(), ComboStyle::DropDownList);
    TUniQuorvantDBComboBox b;
    b.SetTag(88);
    b.SetStyle(ComboStyle::DropDown);
    EXPECT_EQ(b.Style(), ComboStyle::DropDown);
}

}  // namespace
}  // namespace tolv
