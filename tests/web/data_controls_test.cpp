// Data-bound controls follow the cursor and fields of a dataset and write
// what the user types back into it; the data grid pages, sorts and selects.
#include <gtest/gtest.h>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/data/field.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

using namespace fw::web;
using fw::data::FieldDef;
using fw::data::FieldType;

namespace {

// Three records with the cursor on the first: CARLA is active and has a birth date, ANA is
// inactive and BEATRIZ active, both with a null date. The tests declare it before their
// TestSession, so the session, whose form points at src, is destroyed first.
struct People {
    People() {
        ds.SetFieldDefs({FieldDef{.name = "CODIGO", .type = FieldType::Integer},
                         FieldDef{.name = "NOME", .type = FieldType::String, .size = 40},
                         FieldDef{.name = "ATIVO", .type = FieldType::String, .size = 1},
                         FieldDef{.name = "NASC", .type = FieldType::Date}});
        ds.CreateDataSet();
        ds.AppendRecord({1, "CARLA", "S", fw::data::Date::FromYmd(1990, 5, 17)});
        ds.AppendRecord({2, "ANA", "N", nullptr});
        ds.AppendRecord({3, "BEATRIZ", "S", nullptr});
        ds.First();
    }
    fw::data::ClientDataSet ds{"cdsPessoas"};
    // Declared after ds, so it is built once ds exists and destroyed before it.
    fw::data::DataSource src{&ds};
};

// An edit, a check box, a date picker and a grid on one data source, so a cursor move or a write
// through one of them can be seen in the others. The save button posts the dataset, which ends the
// edit that typed values began.
class PeopleForm : public Form {
public:
    PeopleForm(Session& s, People& p) : Form(s) {
        dbeNome = Add<DBEdit>();
        dbeNome->SetDataSource(&p.src);
        dbeNome->SetDataField("NOME");
        dbcAtivo = Add<DBCheckBox>("Ativo");
        dbcAtivo->SetDataSource(&p.src);
        dbcAtivo->SetDataField("ATIVO");
        dbdNasc = Add<DBDateTimePicker>();
        dbdNasc->SetDataSource(&p.src);
        dbdNasc->SetDataField("NASC");
        dbgLista = Add<DBGrid>();
        dbgLista->SetDataSource(&p.src);
        dbgLista->AddColumn("CODIGO", "Código");
        dbgLista->AddColumn("NOME", "Nome");
        dbgLista->OnSelect.Connect([this] { ++selects; });
        btnSalvar = Add<Button>("Salvar");
        btnSalvar->OnClick.Connect([&p] { p.ds.Post(); });
    }
    DBEdit* dbeNome;
    DBCheckBox* dbcAtivo;
    DBDateTimePicker* dbdNasc;
    DBGrid* dbgLista;
    Button* btnSalvar;
    int selects = 0;
};

TEST(DataControls, FollowTheCursor) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    EXPECT_EQ(f.dbeNome->Text(), "CARLA");
    EXPECT_TRUE(f.dbcAtivo->Checked());
    EXPECT_EQ(f.dbdNasc->Text(), "17/05/1990");
    // Record 2 is ANA, inactive and without a date, so the box is unticked and the date text is
    // empty rather than left at CARLA's. The grid's Row counts from 0 and RecNo from 1, hence Row
    // 1 for record 2.
    s.Run([&] { p.ds.Next(); });
    EXPECT_EQ(s.Sent().LastSet(int(f.dbeNome->Id()), "Text"), "ANA");
    EXPECT_EQ(s.Sent().LastSet(int(f.dbcAtivo->Id()), "Checked"), false);
    EXPECT_EQ(s.Sent().LastSet(int(f.dbdNasc->Id()), "Text"), "");
    EXPECT_EQ(s.Sent().LastSet(int(f.dbgLista->Id()), "Row"), 1);
    // The rows did not change, so they are not sent again.
    EXPECT_TRUE(s.Sent().LastSet(int(f.dbgLista->Id()), "Rows").is_null());
}

TEST(DataControls, TypedValuesGoIntoTheFields) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    s.Type(f.dbeNome, "Carla Maria");
    s.SetValue(f.dbcAtivo, "Checked", false);
    s.SetValue(f.dbdNasc, "Text", "02/01/1991");
    // The form's own click handler calls Post, so by the time it runs the three values must
    // already be in the fields.
    s.Click(f.btnSalvar);
    EXPECT_EQ(p.ds.FieldByName("NOME").AsString(), "Carla Maria");
    // The field is text: an unticked box stores "N", just as "S" showed as ticked.
    EXPECT_EQ(p.ds.FieldByName("ATIVO").AsString(), "N");
    EXPECT_EQ(p.ds.FieldByName("NASC").AsString(), "02/01/1991");
    EXPECT_EQ(p.ds.State(), fw::data::DataSetState::Browse);
    // The grid shows the posted name.
    EXPECT_EQ(f.dbgLista->Rows()[0][1], "Carla Maria");
}

TEST(DataControls, ARefusedValueShowsAMessageAndTheEventDoesNotRun) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    int clicks = 0;
    // Takes away the form's handler that posts, leaving the counter as the sole sign of whether
    // the event ran.
    f.btnSalvar->OnClick.Clear();
    f.btnSalvar->OnClick.Connect([&] { ++clicks; });
    // February has no 31st, so the text cannot become a date. The refusal comes before the click
    // is handled: one message goes out and clicks stays 0.
    s.SetValue(f.dbdNasc, "Text", "31/02/1991");
    s.Click(f.btnSalvar);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(s.Sent().OfKind("message").size(), 1u);
    EXPECT_EQ(f.dbdNasc->Text(), "17/05/1990");  // back to the field's value
}

TEST(DataControls, GridRowsSelectionAndSort) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    const auto created = s.Sent().OfKind("create");
    // Points into created, which is why that list is kept in a named variable for the rest of the
    // test.
    const Json* grid = nullptr;
    for (const auto& c : created)
        if (c["kind"] == "grid") grid = &c;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ((*grid)["props"]["Rows"], Json::parse(R"([["1","CARLA"],["2","ANA"],["3","BEATRIZ"]])"));
    EXPECT_EQ((*grid)["props"]["Columns"][1]["title"], "Nome");

    // Row 2 from the browser is the third row, so the cursor lands on RecNo 3 and the bound edit
    // shows BEATRIZ.
    s.Fire(f.dbgLista, "select", {{"row", 2}});
    EXPECT_EQ(p.ds.RecNo(), 3);
    EXPECT_EQ(f.dbeNome->Text(), "BEATRIZ");
    EXPECT_EQ(f.selects, 1);

    s.Fire(f.dbgLista, "sort", {{"field", "NOME"}, {"ascending", true}});
    EXPECT_EQ(s.Sent().LastSet(int(f.dbgLista->Id()), "Rows"),
              Json::parse(R"([["2","ANA"],["3","BEATRIZ"],["1","CARLA"]])"));
    // The sort is done by an index on the dataset itself, named after the field and the direction,
    // so the record order changes for whatever else reads the dataset.
    EXPECT_EQ(p.ds.IndexName(), "NOME_index_asc");
    s.Fire(f.dbgLista, "sort", {{"field", "NOME"}, {"ascending", false}});
    EXPECT_EQ(f.dbgLista->Rows()[0][1], "CARLA");

    // A handler of the form's own takes the title click instead.
    std::string sorted;
    f.dbgLista->OnColumnSort.Connect([&](const std::string& field, bool asc) { sorted = field + (asc ? "+" : "-"); });
    s.Fire(f.dbgLista, "sort", {{"field", "CODIGO"}, {"ascending", false}});
    EXPECT_EQ(sorted, "CODIGO-");
}

TEST(DataControls, GridKeysReachTheirHandlers) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    std::vector<std::string> got;
    // Logs the bound edit's text with the key code to show where the cursor stood when the handler
    // ran: after row 1 is picked, Escape gives "down 27 ANA".
    f.dbgLista->OnKeyDown.Connect([&](int k) { got.push_back("down " + std::to_string(k) + " " + f.dbeNome->Text()); });
    f.dbgLista->OnKeyPress.Connect([&](int k) { got.push_back("press " + std::to_string(k)); });
    // The row picked before the key is current when its handler runs.
    EXPECT_EQ(s.Fire(f.dbgLista, "select", {{"row", 1}}), 200);
    EXPECT_EQ(s.Fire(f.dbgLista, "keydown", {{"key", kKeyEscape}}), 200);
    EXPECT_EQ(s.Fire(f.dbgLista, "keypress", {{"key", int('a')}}), 200);
    EXPECT_EQ(s.Fire(f.dbgLista, "keydown", {{"key", "13"}}), 200);  // not a key code: nobody hears it
    // An event without a key is accepted too and reaches no handler, so the log keeps two entries.
    EXPECT_EQ(s.Fire(f.dbgLista, "keydown"), 200);
    EXPECT_EQ(got, (std::vector<std::string>{"down 27 ANA", "press 97"}));
}

TEST(DataControls, WalkingManyRecordsRendersTheGridOnce) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    // Everything happens inside one Run: 2000 appends to the 3 records, then a walk over all 2003.
    // The changes are gathered and leave as one set command for the grid, where sending on each
    // cursor move would give thousands.
    s.Run([&] {
        for (int i = 0; i < 2000; ++i) p.ds.AppendRecord({100 + i, "X" + std::to_string(i), "S", nullptr});
        for (p.ds.First(); !p.ds.Eof(); p.ds.Next()) {
        }
    });
    int grid_sets = 0;
    for (const auto& c : s.Sent().OfKind("set"))
        if (c["id"] == f.dbgLista->Id()) ++grid_sets;
    EXPECT_EQ(grid_sets, 1);
    EXPECT_EQ(f.dbgLista->RowCount(), 2003);
}

TEST(DataControls, APagedGridSendsOnlyThePageInView) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    s.Run([&] {
        // Adds 27 records to the 3, giving 30 with CODIGO equal to the record number. The names
        // run from P104 to P130, all with three digits, so that sorting them as text gives the
        // same order as by number.
        for (int i = 4; i <= 30; ++i) p.ds.AppendRecord({i, "P" + std::to_string(100 + i), "S", nullptr});
        p.ds.First();
        f.dbgLista->SetPageSize(10);
        f.dbgLista->SetMultiSelect(true);
        // Every third record in red: the styles go with the page's rows.
        f.dbgLista->OnRowStyle = [](const fw::data::ClientDataSet&, int record) {
            // The record number passed in counts from 1 over the whole dataset, not from the top
            // of the page: 21 divides by 3 and is red, 22 does not and keeps the empty style.
            return record % 3 == 0 ? GridRowStyle{"red", ""} : GridRowStyle{};
        };
    });
    const int id = int(f.dbgLista->Id());
    auto codes = [&] {
        std::vector<std::string> out;
        for (const auto& r : f.dbgLista->Rows()) out.push_back(r.at(0));
        return out;
    };
    // Reads the page anew at each call, as the first row counted from 0 and the page size.
    auto page = [&] { return std::pair(f.dbgLista->Page().first, f.dbgLista->Page().size); };
    EXPECT_EQ(f.dbgLista->Rows().size(), 10u);
    EXPECT_EQ(f.dbgLista->RowCount(), 30);
    EXPECT_EQ(s.Sent().LastSet(id, "Page"), Json::parse(R"({"on":true,"first":0,"size":10,"total":30,"exact":true})"));

    // The pager asks for the third page: the cursor stays where it was.
    EXPECT_EQ(s.Fire(f.dbgLista, "page", {{"page", 2}, {"size", 10}}), 200);
    // Pages count from 0, so page 2 of 10 rows starts at row 20, which is record 21.
    EXPECT_EQ(codes().front(), "21");
    EXPECT_EQ(f.dbgLista->Row(), 0);
    EXPECT_EQ(p.ds.RecNo(), 1);
    ASSERT_EQ(f.dbgLista->RowStyles().size(), 10u);
    EXPECT_EQ(f.dbgLista->RowStyles()[0].color, "red");  // record 21
    EXPECT_EQ(f.dbgLista->RowStyles()[1].color, "");     // record 22

    // Rows count from the first of all: picking one on this page moves the cursor there.
    EXPECT_EQ(s.Fire(f.dbgLista, "select", {{"row", 25}}), 200);
    // Row 25 is record 26. It lies within rows 20 to 29, so the page in view does not move.
    EXPECT_EQ(p.ds.RecNo(), 26);
    EXPECT_EQ(page(), std::pair(20, 10));
    // The grid's height takes 7 rows: the page holds the current row.
    EXPECT_EQ(s.Fire(f.dbgLista, "page", {{"page", -1}, {"size", 7}}), 200);
    // A page of -1 asks for whichever page holds the current row. With 7 rows to a page, row 25 is
    // on page 25 / 7 = 3, which starts at row 21, record 22.
    EXPECT_EQ(page(), std::pair(21, 7));
    EXPECT_EQ(codes().front(), "22");
    // The cursor moved by the program: its page comes into view.
    s.Run([&] { p.ds.SetRecNo(3); });
    // Record 3 is row 2, and 2 / 7 = 0 brings the first page back. The size stays 7, since the
    // last request set it.
    EXPECT_EQ(page(), std::pair(0, 7));
    EXPECT_EQ(s.Sent().LastSet(id, "Row"), 2);
    // Past the end: the last page.
    EXPECT_EQ(s.Fire(f.dbgLista, "page", {{"page", 99}}), 200);
    // Row 29, the last, is on page 29 / 7 = 4, so 99 is brought down to 4. That page starts at row
    // 28 and has just two rows left.
    EXPECT_EQ(page(), std::pair(28, 7));
    EXPECT_EQ(codes(), (std::vector<std::string>{"29", "30"}));

    // A title sorts all of the rows, not the page.
    s.Run([&] { p.ds.First(); });
    EXPECT_EQ(s.Fire(f.dbgLista, "sort", {{"field", "NOME"}, {"ascending", false}}), 200);
    EXPECT_EQ(s.Fire(f.dbgLista, "page", {{"page", 0}}), 200);
    // P130 was the last record before the sort, so finding it on top shows that all 30 rows were
    // ordered and not the 7 in view. CARLA, BEATRIZ and ANA sort below the P names.
    EXPECT_EQ(f.dbgLista->Rows().front().at(1), "P130");

    // Ticked rows are rows of all, kept across pages; none past the end.
    s.SetValue(f.dbgLista, "SelectedRows", std::vector<int>{3, 25, 30});
    s.Fire(f.dbgLista, "page", {{"page", 2}});
    // With 30 rows the last index is 29, so 30 is dropped while 3 and 25 stay, although they are
    // on different pages.
    EXPECT_EQ(f.dbgLista->SelectedRows(), (std::vector<int>{3, 25}));

    // What the browser cannot ask for is refused.
    for (const Json& bad : {Json{{"page", "2"}}, Json{{"page", -2}}, Json{{"size", Grid::kMaxPageSize + 1}}})
        EXPECT_EQ(s.Fire(f.dbgLista, "page", bad), 422) << bad.dump();
    EXPECT_EQ(s.Fire(f.dbgLista, "select", {{"row", 30}}), 422);
    // NASC is a field of the dataset but not a column of this grid, and that is enough to refuse
    // the sort. The next name is no field at all and gets the same answer.
    EXPECT_EQ(s.Fire(f.dbgLista, "sort", {{"field", "NASC"}, {"ascending", true}}), 422);
    EXPECT_EQ(s.Fire(f.dbgLista, "sort", {{"field", "1;DROP"}, {"ascending", true}}), 422);
}

TEST(DataControls, CellsEditedInTheGridGoIntoTheFields) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    s.Run([&] { f.dbgLista->SetEditable(true); });
    s.Fire(f.dbgLista, "edit", {{"row", 1}, {"field", "NOME"}, {"text", "ANA PAULA"}});
    // The edit names row 1, so the cursor first moves to record 2 and the text goes into that
    // record, not into the one that was current.
    EXPECT_EQ(p.ds.RecNo(), 2);
    EXPECT_EQ(p.ds.FieldByName("NOME").AsString(), "ANA PAULA");
}

TEST(DataControls, ACellItsRecordLocksTakesNoText) {
    People p;
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    s.Run([&] {
        f.dbgLista->SetEditable(true);
        // An inactive person's name is kept.
        f.dbgLista->OnCellLocked = [](const fw::data::ClientDataSet& ds, int record, const std::string& field) {
            // Reads the value by record number instead of through the current record, so the
            // answer holds for whichever row is asked about, wherever the cursor is.
            return field == "NOME" && DBGrid::RecordValue(ds, record, "ATIVO").AsString() == "N";
        };
    });
    // One list of locked field names per row, empty where nothing is locked. ANA's row is the one
    // with ATIVO "N", so it alone holds NOME.
    ASSERT_EQ(f.dbgLista->LockedCells().size(), 3u);
    EXPECT_TRUE(f.dbgLista->LockedCells()[0].empty());
    EXPECT_EQ(f.dbgLista->LockedCells()[1], std::vector<std::string>{"NOME"});
    // The lock is enforced when the edit arrives, not just shown in the page. The test asks for
    // any status other than 200.
    EXPECT_NE(s.Fire(f.dbgLista, "edit", {{"row", 1}, {"field", "NOME"}, {"text", "ANA PAULA"}}), 200);
    // Goes to ANA's record explicitly, so the check does not depend on whether the refused edit
    // moved the cursor.
    s.Run([&] { p.ds.SetRecNo(2); });
    EXPECT_EQ(p.ds.FieldByName("NOME").AsString(), "ANA");
    // Its other cells, and other records' names, still take text.
    EXPECT_EQ(s.Fire(f.dbgLista, "edit", {{"row", 2}, {"field", "NOME"}, {"text", "BIA"}}), 200);
    EXPECT_EQ(p.ds.FieldByName("NOME").AsString(), "BIA");
}

TEST(DataControls, LookupComboStoresTheKey) {
    People p;
    fw::data::ClientDataSet units("cdsUnidades");
    units.SetFieldDefs({FieldDef{.name = "CD", .type = FieldType::Integer},
                        FieldDef{.name = "NOME", .type = FieldType::String, .size = 30}});
    units.CreateDataSet();
    units.AppendRecord({10, "CENTRO"});
    units.AppendRecord({20, "NORTE"});
    fw::data::DataSource units_src(&units);
    TestSession s;
    auto& f = s.Open<PeopleForm>(p);
    DBLookupComboBox* cmb = nullptr;
    s.Run([&] {
        cmb = f.Add<DBLookupComboBox>();
        // Two datasets meet here: the list source supplies the captions and keys, the data source
        // the field that stores the chosen key.
        cmb->SetListSource(&units_src);
        cmb->SetKeyField("CD");
        cmb->SetListField("NOME");
        cmb->SetDataSource(&p.src);
        cmb->SetDataField("CODIGO");
    });
    EXPECT_EQ(cmb->Items(), (std::vector<std::string>{"CENTRO", "NORTE"}));
    EXPECT_EQ(cmb->ItemIndex(), -1);  // CODIGO 1 is no unit
    // Item 1 is NORTE, whose key is 20. That key goes into CODIGO, while the combo goes on showing
    // the name.
    s.SetValue(cmb, "ItemIndex", 1);
    s.Click(f.btnSalvar);
    EXPECT_EQ(p.ds.FieldByName("CODIGO").AsInteger(), 20);
    EXPECT_EQ(cmb->Text(), "NORTE");
}

}  // namespace
