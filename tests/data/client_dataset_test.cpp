/*
 * Checks an in-memory dataset by loading a packet, moving a cursor over its rows, editing through
 * field objects and reading back the results. Most cases start from the same three-row packet, so
 * the expected codes, amounts and positions follow from those rows. Edits pass from Edit, Insert
 * or Append through field setters to Post, which records them in a change log that Delta exposes,
 * CancelUpdates and RevertRecord undo, and MergeChangeLog makes the new base. Each test builds its
 * own datasets, so no state passes between tests. One case subscribes to a DataSource to check its
 * notifications and the destruction order of the two objects.
 */
#include <gtest/gtest.h>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/util/text.h"

namespace fw::data {
namespace {

FieldDef Def(std::string name, FieldType type, int size = 0, int scale = 0) {
    FieldDef d;
    d.name = std::move(name);
    d.type = type;
    d.size = size;
    d.scale = scale;
    // A non-zero scale brings a precision of 18 with it; with scale 0 the precision stays 0, as
    // for CODIGO and NOME.
    d.precision = scale ? 18 : 0;
    return d;
}

// CODIGO integer, NOME string(10), VALOR decimal(2), DATA date.
DataPacket SamplePacket() {
    DataPacket p;
    p.fields = {Def("CODIGO", FieldType::Integer), Def("NOME", FieldType::String, 10), Def("VALOR", FieldType::Decimal, 0, 2),
                Def("DATA", FieldType::Date)};
    // A Decimal here is a count of units and a scale: 1050 at scale 2 is 10.50, which AsString
    // gives as "10,5" without the trailing zero.
    p.rows.push_back({Value(1), Value("Ana"), Value(Decimal{1050, 2}), Value(Date::FromYmd(2024, 1, 10))});
    // Null VALOR here and null DATA in the next row feed the tests of null sorting, null matching
    // and sums. Lowercase "bruno" and accented "Álvaro" likewise matter to the search and sort
    // tests, so changing a row changes expectations in many places.
    p.rows.push_back({Value(2), Value("bruno"), Value(), Value(Date::FromYmd(2023, 5, 1))});
    p.rows.push_back({Value(3), Value("Álvaro"), Value(Decimal{-200, 2}), Value()});
    return p;
}

// Returns the CODIGO values in the order the current index and filter give. It walks the real
// cursor, so call it in browse state: moving the cursor during an edit posts or drops that edit.
// Controls stay disabled during the walk so that observers do not see the intermediate moves.
std::vector<int64_t> Codes(ClientDataSet& ds) {
    std::vector<int64_t> out;
    ds.DisableControls();
    const Bookmark b = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("CODIGO").AsInteger());
    // GotoBookmark throws on a bookmark that no longer names a record, hence the check first.
    if (ds.BookmarkValid(b)) ds.GotoBookmark(b);
    ds.EnableControls();
    return out;
}

TEST(ClientDataSet, OpensAPacketAndWalksTheCursor) {
    ClientDataSet ds("cdsTeste");
    ds.LoadPacket(SamplePacket());
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldCount(), 4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName("nome").AsString(), "Ana");
    EXPECT_EQ(ds.Fields(2).AsString(), "10,5");
    EXPECT_EQ(ds.FieldByName("DATA").AsString(), "10/01/2024");
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);
    // Standing on the last record is not yet the end. It takes one more Next to set Eof, and the
    // cursor then still reports record 3.
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    // MoveBy returns the distance really moved. Prior went from record 3 to 2, so only one step
    // back was left of the five asked for.
    EXPECT_EQ(ds.MoveBy(-5), -1);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 3);
    ds.Last();
    // Last sets Eof at once, unlike reaching the last record with Next.
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 2, 3}));

    try {
        ds.FieldByName("XPTO");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_STREQ(e.what(), "cdsTeste: Field 'XPTO' not found");
    }
    // FindField is the lookup for names that may be absent: it returns null where FieldByName
    // throws.
    EXPECT_EQ(ds.FindField("XPTO"), nullptr);

    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);  // fields made at open go with the data
}

TEST(ClientDataSet, ClosedOrBrowsingRefusesWrites) {
    ClientDataSet ds("cdsTeste");
    EXPECT_THROW(ds.First(), DataSetError);
    try {
        ds.Append();
        FAIL();
    } catch (const DataSetError& e) {
        // This message has no dataset name in front, while the browse-state and empty-dataset
        // messages below start with "cdsTeste: ".
        EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
    }
    ds.LoadPacket(SamplePacket());
    try {
        ds.FieldByName("NOME").SetAsString("X");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_STREQ(e.what(), "cdsTeste: Dataset not in edit or insert mode");
    }
    EXPECT_THROW(ds.Post(), DataSetError);
    // Emptying removes the rows but keeps the dataset open, so Delete fails for want of a record
    // and not because the dataset is closed.
    ds.EmptyDataSet();
    try {
        ds.Delete();
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_STREQ(e.what(), "cdsTeste: Cannot perform this operation on an empty dataset");
    }
    ClientDataSet no_provider;
    // With neither a provider nor a loaded packet, Open has no source of rows and throws.
    EXPECT_THROW(no_provider.Open(), DataSetError);
}

TEST(ClientDataSet, FieldAssignmentConvertsAndCuts) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    ds.Edit();
    Field& nome = ds.FieldByName("NOME");
    nome.SetAsString("Conceição Aparecida");  // 10 characters kept, accents count once
    // Nine letters and the space make ten characters, though they take twelve bytes in UTF-8.
    // Cutting by bytes would keep less text and could split an accented letter.
    EXPECT_EQ(nome.AsString(), "Conceição ");
    Field& valor = ds.FieldByName("VALOR");
    // Text input takes the dot as thousands separator and the comma as decimal mark, then rounds
    // to the field's scale: 1234.567 becomes 1234.57, held as 123457 units.
    valor.SetAsString("1.234,567");
    EXPECT_EQ(valor.AsDecimal().units, 123457);
    // Empty text means null for a decimal field, not zero.
    valor.SetAsString("");
    EXPECT_TRUE(valor.IsNull());
    // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value would
    // give 2,67. The conversion has to give the result a person expects from the written number.
    valor.SetAsFloat(2.675);
    EXPECT_EQ(valor.AsString(), "2,68");
    Field& codigo = ds.FieldByName("CODIGO");
    codigo.SetAsString(" 42 ");
    EXPECT_EQ(codigo.Value().Type(), ValueType::Integer);
    EXPECT_THROW(codigo.SetAsString("4x"), ConversionError);
    EXPECT_EQ(codigo.AsInteger(), 42);  // a refused value leaves the old one
    try {
        // 2^40 is 1,099,511,627,776, a valid int64_t but outside what this Integer field accepts.
        // A number out of range raises DataSetError, while the text that could not be parsed above
        // raised ConversionError.
        codigo.SetAsInteger(int64_t{1} << 40);
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a valid value for field 'CODIGO'. The allowed range is"), std::string::npos);
    }
    Field& data = ds.FieldByName("DATA");
    // Dates are read as day, month, year and checked against the calendar: February has no 31st,
    // but 2024 is a leap year and so has a 29th.
    EXPECT_THROW(data.SetAsString("31/02/2024"), ConversionError);
    data.SetAsString("29/02/2024");
    EXPECT_EQ(data.AsDate(), Date::FromYmd(2024, 2, 29));
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Conceição ");
}

TEST(ClientDataSet, FieldEventsAndTexts) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    Field& nome = ds.FieldByName("NOME");
    std::vector<std::string> log;
    // The handler runs when the field already reads as the new value, which is why it can test
    // AsString. Throwing from it refuses the value: the old one comes back and OnChange does not
    // run.
    nome.OnValidate = [&](Field& f) {
        log.push_back("validate " + f.AsString());
        if (f.AsString() == "bad") throw DataSetError("refused");
    };
    nome.OnChange = [&](Field& f) { log.push_back("change " + f.AsString()); };
    // SetText goes through this handler, which decides what is stored. Its own SetAsString call
    // then runs validation and change, so "oi" is logged as "oi!". Calling SetAsString directly,
    // as below, bypasses it and adds no "!".
    nome.OnSetText = [](Field& f, std::string_view text) { f.SetAsString(std::string(text) + "!"); };
    // DisplayText asks with display true and Text with display false. Leaving the text untouched
    // keeps the default, so Text still gives "oi!".
    nome.OnGetText = [](const Field& f, std::string& text, bool display) {
        if (display) text = "<" + f.AsString() + ">";
    };
    ds.Edit();
    nome.SetText("oi");
    EXPECT_THROW(nome.SetAsString("bad"), DataSetError);
    EXPECT_EQ(nome.AsString(), "oi!");
    EXPECT_EQ(log, (std::vector<std::string>{"validate oi!", "change oi!", "validate bad"}));
    EXPECT_EQ(nome.DisplayText(), "<oi!>");
    EXPECT_EQ(nome.Text(), "oi!");
    ds.Cancel();
    EXPECT_EQ(nome.AsString(), "Ana");

    Field& valor = ds.FieldByName("VALOR");
    // The part after the semicolon formats negative values. The mask writes grouping as a comma
    // and decimals as a dot, but the output uses the Portuguese marks, so -2 comes out as "-2,00".
    valor.SetDisplayFormat("#,0.00;-#,0.00");
    EXPECT_EQ(valor.DisplayText(), "10,50");
    ds.Last();
    // The same field reference now reads the last record, since a field gives the value under the
    // cursor and is not tied to the row where it was fetched.
    EXPECT_EQ(valor.DisplayText(), "-2,00");
    EXPECT_EQ(FormatNumber(1234567.891, "#,0.00"), "1.234.567,89");
    // A '#' drops a digit that is not needed, giving "0,5", while a '0' pads, as in "00007" below.
    EXPECT_EQ(FormatNumber(0.5, "0.##"), "0,5");
    EXPECT_EQ(FormatNumber(7, "00000"), "00007");
    // The mask "mm" means month in the date part but minutes after "hh", so the first gives 03 and
    // the second 05.
    EXPECT_EQ(FormatDateTimeMask({Date::FromYmd(2024, 3, 9), Time::FromHms(8, 5, 0)}, "dd/mm/yyyy hh:mm"), "09/03/2024 08:05");
}

TEST(ClientDataSet, ChangeLogTracksStatusesAndValues) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Edit();
    ds.FieldByName("VALOR").Clear();  // set to null
    ds.Post();
    EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds.FieldByName("VALOR").OldValue().AsString(), "10,5");
    EXPECT_TRUE(ds.FieldByName("VALOR").IsNull());

    ds.Next();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("bruno");  // same value: no change
    ds.Post();
    EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::Unmodified);
    ds.Delete();

    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(9);
    // The field is already null in a new record, yet clearing it counts as assigning it. The delta
    // below tells this apart from NOME, which was never touched.
    ds.FieldByName("VALOR").Clear();
    ds.Post();
    EXPECT_EQ(ds.GetUpdateStatus(), UpdateStatus::Inserted);
    // The three entries are the change to record 1, the deletion of record 2 and the insertion of
    // record 9. Posting the unchanged name on record 2 added none.
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 3, 9}));

    // The delta is a dataset of its own with one record per logged change, including the deleted
    // row that the source no longer shows. It starts on its first record.
    auto delta = ds.Delta();
    ASSERT_EQ(delta->RecordCount(), 3);
    Field& valor = delta->FieldByName("VALOR");
    Field& nome = delta->FieldByName("NOME");
    Field& codigo = delta->FieldByName("CODIGO");
    // Modified: only VALOR assigned (to null); NOME unchanged reads null, old value kept.
    EXPECT_EQ(delta->CurrentUpdateKind(), UpdateKind::Modify);
    EXPECT_TRUE(valor.IsAssigned());
    EXPECT_TRUE(valor.NewValue().IsNull());
    EXPECT_FALSE(nome.IsAssigned());
    EXPECT_TRUE(nome.Value().IsNull());
    EXPECT_EQ(nome.OldValue().AsString(), "Ana");
    delta->Next();
    EXPECT_EQ(delta->CurrentUpdateKind(), UpdateKind::Delete);
    // A deleted record keeps its identity in the old values, so a key has to be read through
    // OldValue.
    EXPECT_EQ(codigo.OldValue().AsInteger(), 2);
    delta->Next();
    EXPECT_EQ(delta->CurrentUpdateKind(), UpdateKind::Insert);
    EXPECT_TRUE(codigo.IsAssigned());
    EXPECT_TRUE(valor.IsAssigned());   // assigned null
    EXPECT_FALSE(nome.IsAssigned());   // never assigned
    EXPECT_TRUE(valor.OldValue().IsNull());
    delta->FieldByName("CODIGO").SetNewValue(Value(77));  // a delta takes values in any state
    EXPECT_EQ(codigo.AsInteger(), 77);

    // Undoes the three kinds of change together: record 1 gets its amount back, record 2 returns
    // to its place and record 9 disappears.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 2, 3}));
    ds.First();
    EXPECT_EQ(ds.FieldByName("VALOR").AsString(), "10,5");
}

TEST(ClientDataSet, RevertMergeAndInsertPositions) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    ds.SetRecNo(2);
    ds.Insert();  // before the current record
    ds.FieldByName("CODIGO").SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 5, 2, 3}));
    // The new record takes position 2 and pushes code 2 to position 3, with the cursor left on the
    // new record.
    EXPECT_EQ(ds.RecNo(), 2);
    // Reverting an inserted record removes it; reverting a modified one, further down, brings back
    // its loaded values.
    ds.RevertRecord();
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 2, 3}));

    ds.First();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Zé");
    ds.Post();
    ds.RevertRecord();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Ana");

    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Zé");
    ds.Post();
    ds.Last();
    ds.Delete();
    // Merging accepts the pending changes as the new base: the deleted row is gone for good, and
    // "Zé" becomes the old value that later edits are compared with.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.FieldByName("NOME").OldValue().AsString(), "Zé");

    // Deleting an inserted record leaves nothing in the log.
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(8);
    ds.Post();
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(ClientDataSet, EditInsertCancelAndEvents) {
    ClientDataSet ds("cds");
    ds.LoadPacket(SamplePacket());
    std::vector<std::string> log;
    // The handler copies the text pointer, because the parameter what is gone by the time an event
    // fires, but refers to log so that the handlers share one list. The pointers stay valid as
    // they point to string literals.
    auto note = [&](const char* what) { return [&log, what](ClientDataSet&) { log.push_back(what); }; };
    ds.BeforeInsert = note("BeforeInsert");
    ds.AfterInsert = note("AfterInsert");
    ds.BeforePost = note("BeforePost");
    ds.AfterPost = note("AfterPost");
    ds.BeforeCancel = note("BeforeCancel");
    ds.AfterCancel = note("AfterCancel");
    ds.BeforeScroll = note("BeforeScroll");
    ds.AfterScroll = note("AfterScroll");
    ds.BeforeDelete = note("BeforeDelete");
    ds.AfterDelete = note("AfterDelete");
    ds.BeforeEdit = note("BeforeEdit");
    ds.AfterEdit = note("AfterEdit");
    ds.OnNewRecord = [&](ClientDataSet& d) {
        log.push_back("OnNewRecord");
        // The pending record is not yet in RecordCount when OnNewRecord runs, so the three loaded
        // rows give -3.
        d.FieldByName("CODIGO").SetAsInteger(-d.RecordCount());
    };

    ds.Append();
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_FALSE(ds.Modified());  // values set by OnNewRecord do not count
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), -3);
    ds.Next();  // browse mode check: nothing typed, so the insert is dropped
    EXPECT_EQ(ds.RecordCount(), 3);
    // Insertion fires the scroll events too, as the cursor leaves its record for the new one. The
    // second half shows the order inside Next: the untouched insert is cancelled first, and only
    // then does the cursor move.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                             "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}));
    log.clear();

    ds.Edit();
    ds.FieldByName("NOME").SetAsString("x");
    ds.Next();  // typed: posted
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    log.clear();

    // A BeforePost that aborts keeps the record in edit.
    ds.BeforePost = [](ClientDataSet&) { Abort(); };
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("y");
    EXPECT_THROW(ds.Post(), AbortError);
    // The abort passes through Post to the caller with the typed value still pending, so the
    // caller must Cancel or try again.
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Cancel();
    ds.BeforePost = nullptr;

    // Edit on an empty dataset inserts.
    ds.EmptyDataSet();
    ds.Edit();
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    ds.Cancel();
}

TEST(ClientDataSet, RequiredFieldsAndPostError) {
    ClientDataSet ds("cds");
    DataPacket p = SamplePacket();
    // Column 1 is NOME. The flag goes into the packet before loading, as the fields are made from
    // its column definitions.
    p.fields[1].required = true;
    ds.LoadPacket(p);
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(4);
    try {
        ds.Post();
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_STREQ(e.what(), "Field 'NOME' must have a value");
    }
    // A failed Post keeps the insert open with its values, so the next Post can work on the same
    // record.
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    int calls = 0;
    // The handler mends the record and asks for a retry through its action argument. The second
    // attempt happens inside the same Post call, and one call to the handler shows that it
    // succeeded.
    ds.OnPostError = [&](ClientDataSet& d, const std::exception&, DataAction& action) {
        ++calls;
        d.FieldByName("NOME").SetAsString("preenchido");
        action = DataAction::Retry;
    };
    ds.Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.FieldByName("NOME").SetReadOnly(true);
    ds.Edit();
    // A read-only field refuses values even when the dataset itself is in edit state.
    EXPECT_THROW(ds.FieldByName("NOME").SetAsString("z"), DataSetError);
    ds.Cancel();
}

TEST(ClientDataSet, LocateLookupAndBookmarks) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    EXPECT_TRUE(ds.Locate("NOME", Value("BRUNO"), loCaseInsensitive));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Locate("NOME", Value("BRUNO")));
    EXPECT_EQ(ds.RecNo(), 2);  // a failed locate stays
    // Options combine with |. Ignoring case works on accented letters too, so "álv" matches the
    // start of "Álvaro".
    EXPECT_TRUE(ds.Locate("NOME", Value("álv"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(ds.Locate("CODIGO", Value("1")));  // converted to the field's type
    EXPECT_EQ(ds.RecNo(), 1);
    // Several columns are joined by semicolons and take one value each, in the same order.
    EXPECT_TRUE(ds.Locate("CODIGO;NOME", {Value(2), Value("bruno")}));
    // A value that cannot become the column's type simply matches nothing; Locate returns false
    // and does not throw.
    EXPECT_FALSE(ds.Locate("CODIGO", Value("abc")));
    EXPECT_TRUE(ds.Locate("VALOR", Value()));  // null matches null
    EXPECT_EQ(ds.RecNo(), 2);
    // Amounts compare by numeric value: the integer -2 equals -200 units at scale 2.
    EXPECT_TRUE(ds.Locate("VALOR", Value(-2)));
    EXPECT_EQ(ds.RecNo(), 3);

    // Lookup reads a column of the matching row without moving the cursor, and gives null when no
    // row matches. The record number stays at 3 after both calls.
    EXPECT_EQ(ds.Lookup("CODIGO", {Value(1)}, "NOME").AsString(), "Ana");
    EXPECT_TRUE(ds.Lookup("CODIGO", {Value(99)}, "NOME").IsNull());
    EXPECT_EQ(ds.RecNo(), 3);

    const Bookmark b = ds.GetBookmark();
    ds.SetIndexFieldNames("NOME");
    // A bookmark names a record and not a position: sorting by NOME moves "Álvaro" from row 3 to
    // row 1, and its bookmark is unchanged.
    EXPECT_EQ(ds.GetBookmark(), b);  // the cursor stays on its record across a sort
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 3);
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_THROW(ds.GotoBookmark(b), DataSetError);
}

TEST(ClientDataSet, IndexesAndFilter) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    ds.SetIndexFieldNames("VALOR");  // nulls first
    // The order is null, then -2,00, then 10,50.
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{2, 3, 1}));
    for (const Field* f : {&ds.FieldByName("NOME"), &ds.FieldByName("DATA")}) {
        ds.AddIndex({f->Name() + "_index_asc", f->Name()});
        // The third value asks for descending order. The names come from the field, so this makes
        // "NOME_index_des" and "DATA_index_des".
        ds.AddIndex({f->Name() + "_index_des", f->Name(), true});
    }
    ds.SetIndexName("NOME_index_asc");
    // An index chosen by name and a list of index fields exclude each other; setting the name
    // clears the list.
    EXPECT_EQ(ds.IndexFieldNames(), "");
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{3, 1, 2}));  // the alphabet's order: "Álvaro" < "Ana" < "bruno"
    ds.SetIndexName("NOME_index_des");
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{2, 1, 3}));
    ds.SetIndexName("DATA_index_des");
    // Descending order turns the place of nulls around as well: January 2024, May 2023, then the
    // record without a date.
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 2, 3}));
    ds.AddIndex({"ci", "NOME", false, true});
    ds.SetIndexName("ci");
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{3, 1, 2}));
    EXPECT_THROW(ds.SetIndexName("nada"), DataSetError);

    // A record posted into a sorted view lands in order.
    ds.SetIndexFieldNames("CODIGO");
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(0);
    ds.Post();
    // Code 0 sorts before 1, so the appended record ends at position 1 and the cursor follows it
    // there.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{0, 1, 2, 3}));

    ds.SetFilter([](ClientDataSet& d) { return d.FieldByName("CODIGO").AsInteger() % 2 == 1; });
    ds.SetFiltered(true);
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 3}));
    // With the filter on, RecordCount counts the rows that pass. Of codes 0 to 3, only 1 and 3
    // leave a remainder of 1; turning the filter off brings back the others.
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.SetIndexFieldNames("");
    // Without an index the rows return to their stored order, where the appended code 0 comes
    // last.
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 2, 3, 0}));
}

TEST(ClientDataSet, TextsSortInThePortugueseAlphabet) {
    // Accents and case do not split the alphabet; texts alike but for them
    // keep one order (their bytes), so a sort is the same every time.
    const std::vector<std::string> nomes = {"SUPERMERCADO", "ARMAZÉM", "SÉRGIO", "açougue", "AÇOUGUE", "Ábaco", "ACOUGUE"};
    DataPacket p;
    p.fields = {Def("CODIGO", FieldType::Integer), Def("NOME", FieldType::String, 20)};
    // CODIGO holds the row's index in nomes, which lets ordem turn the codes of a sorted view back
    // into names.
    for (size_t i = 0; i < nomes.size(); ++i) p.rows.push_back({Value(int64_t(i)), Value(nomes[i])});
    ClientDataSet ds;
    ds.LoadPacket(p);
    const auto ordem = [&] {
        std::vector<std::string> out;
        for (int64_t c : Codes(ds)) out.push_back(nomes[size_t(c)]);
        return out;
    };
    ds.SetIndexFieldNames("NOME");
    // ACOUGUE, AÇOUGUE and açougue are equal as far as the alphabet goes, so bytes decide: C
    // (0x43) comes before the first byte of Ç (0xC3), and A (0x41) before a (0x61).
    EXPECT_EQ(ordem(), (std::vector<std::string>{"Ábaco", "ACOUGUE", "AÇOUGUE", "açougue", "ARMAZÉM", "SÉRGIO", "SUPERMERCADO"}));
    ds.AddIndex({"desc", "NOME", true});
    ds.SetIndexName("desc");
    // The exact reverse of the ascending list, so the byte order that settles ties is reversed
    // too.
    EXPECT_EQ(ordem(), (std::vector<std::string>{"SUPERMERCADO", "SÉRGIO", "ARMAZÉM", "açougue", "AÇOUGUE", "ACOUGUE", "Ábaco"}));
    // The key folds each letter to a plain capital, with ß giving a single S. The sign × lies
    // among the accented letters in Unicode but is no letter, so it must pass unchanged.
    EXPECT_EQ(fw::util::PortugueseSortKey("Ação × Ñandú ß ÿ"), "ACAO × NANDU S Y");
}

TEST(ClientDataSet, CalculatedLookupAndAggregateFields) {
    ClientDataSet nomes;
    DataPacket np;
    np.fields = {Def("ID", FieldType::Integer), Def("DESCR", FieldType::String, 20)};
    np.rows = {{Value(1), Value("um")}, {Value(2), Value("dois")}};
    nomes.LoadPacket(np);

    ClientDataSet ds;
    for (const FieldDef& d : SamplePacket().fields) ds.AddField(d);
    ds.AddCalculatedField("DOBRO", FieldType::Integer);
    Field& descr = ds.AddCalculatedField("DESCR", FieldType::String, 20, FieldKind::Lookup);
    // The value of CODIGO is searched in the ID column of nomes, and DESCR of the row found
    // becomes this field's value. The dataset is passed by address; nomes is declared before ds
    // and therefore outlives it.
    descr.SetLookup(&nomes, "CODIGO", "ID", "DESCR");
    ds.AddAggregateField("TOTAL", "SUM(VALOR)");
    ds.AddAggregateField("QTD", "count(*)");
    int calcs = 0;
    // Calculated fields can be written here without Edit, as the dataset is in its CalcFields
    // state for the length of the call.
    ds.OnCalcFields = [&](ClientDataSet& d) {
        ++calcs;
        EXPECT_EQ(d.State(), DataSetState::CalcFields);
        d.FieldByName("DOBRO").SetAsInteger(d.FieldByName("CODIGO").AsInteger() * 2);
    };
    ds.LoadPacket(SamplePacket());
    // Four data fields, two calculated or lookup fields and two aggregates.
    EXPECT_EQ(ds.FieldCount(), 8);
    EXPECT_EQ(ds.FieldByName("DOBRO").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("DESCR").AsString(), "um");
    // The sum passes over the null amount: 10,50 plus -2,00 is 8,5. The count below includes that
    // row and gives 3.
    EXPECT_EQ(ds.FieldByName("TOTAL").AsString(), "8,5");
    EXPECT_EQ(ds.FieldByName("QTD").AsInteger(), 3);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("DOBRO").AsInteger(), 6);
    // Code 3 has no row in nomes, and a lookup without a match reads as null.
    EXPECT_TRUE(ds.FieldByName("DESCR").IsNull());
    // ValueAt counts rows from 1 and leaves the cursor alone: row 2 has code 2, so its double is
    // 4, although the cursor stands on record 3.
    EXPECT_EQ(ds.ValueAt(2, ds.FieldByName("DOBRO").Index()).AsInteger(), 4);
    ds.Edit();
    ds.FieldByName("CODIGO").SetAsInteger(10);
    EXPECT_EQ(ds.FieldByName("DOBRO").AsInteger(), 20);  // recalculated on change
    ds.Post();
    EXPECT_GT(calcs, 0);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 8);  // persistent fields outlive the data

    // A persistent field absent from the data refuses the open.
    ds.AddField(Def("SOBRA", FieldType::Integer));
    EXPECT_THROW(ds.LoadPacket(SamplePacket()), DataSetError);
    EXPECT_FALSE(ds.Active());
}

TEST(ClientDataSet, DataSnapshotRestoresPendingChangesExactly) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("Alterado");
    ds.Post();
    ds.Next();
    ds.Delete();
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(4);
    ds.Post();
    // The packet carries the pending changes with their old values besides the rows. It is a
    // separate copy, so the merge and the new record below do not alter it.
    const DataPacket snapshot = ds.Data();

    ds.MergeChangeLog();  // as a partly successful save would
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(5);
    ds.Post();

    ds.SetData(snapshot);
    // Loading the snapshot discards both the merge and code 5, and the three logged changes are
    // pending again.
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 3, 4}));
    auto delta = ds.Delta();
    std::vector<UpdateKind> kinds;
    for (delta->First(); !delta->Eof(); delta->Next()) kinds.push_back(delta->CurrentUpdateKind());
    EXPECT_EQ(kinds, (std::vector<UpdateKind>{UpdateKind::Modify, UpdateKind::Delete, UpdateKind::Insert}));
    delta->First();
    EXPECT_EQ(delta->FieldByName("NOME").OldValue().AsString(), "Ana");
    EXPECT_EQ(delta->FieldByName("NOME").NewValue().AsString(), "Alterado");
    ds.CancelUpdates();
    // The restored log still holds the first values, so cancelling goes back to the rows as
    // originally loaded, before the snapshot was taken.
    EXPECT_EQ(Codes(ds), (std::vector<int64_t>{1, 2, 3}));

    // CopyDataTo carries the same into another dataset; ToPacket only the live rows.
    ds.SetData(snapshot);
    ClientDataSet copy;
    ds.CopyDataTo(copy);
    EXPECT_EQ(copy.ChangeCount(), 3);
    EXPECT_EQ(ds.ToPacket().rows.size(), 3u);
    EXPECT_TRUE(ds.ToPacket().changes.empty());

    // TakeData hands over the same packet and leaves the source closed.
    ClientDataSet taken;
    taken.SetData(ds.TakeData());
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(taken.Data().rows, snapshot.rows);
    EXPECT_EQ(taken.ChangeCount(), 3);
    EXPECT_EQ(Codes(taken), (std::vector<int64_t>{1, 3, 4}));
}

// Hands out the packet it holds; the test changes it between reads.
class PacketProvider : public DataProvider {
public:
    const std::string& Name() const override { return m_name; }
    // Returns a copy, so edits made in the dataset do not reach the packet held here. Both
    // arguments are ignored.
    DataPacket GetData(const std::string&, const Params&) override { return packet; }
    std::vector<FieldDef> GetFieldDefs(const std::string&, const Params&) override { return packet.fields; }
    ApplyResult ApplyUpdates(ClientDataSet&, int) override { return {}; }
    DataPacket packet = SamplePacket();

private:
    std::string m_name = "dspPacote";
};

TEST(ClientDataSet, FieldsMadeAtOpenKeepTheirOwnPropertiesThroughRefreshAndReopen) {
    PacketProvider provider;
    ClientDataSet ds;
    ds.SetProvider(&provider);
    ds.Open();
    Field& nome = ds.FieldByName("NOME");
    nome.SetDisplayLabel("Nome do cliente");
    nome.SetRequired(true);
    ds.FieldByName("VALOR").SetDisplayFormat("#,0.00");
    // The dataset's column definitions and its packets stay as the data came.
    EXPECT_EQ(ds.FieldDefs()[1].display_label, "");
    EXPECT_FALSE(ds.FieldDefs()[1].required);
    EXPECT_EQ(ds.Data().fields[2].display_format, "");
    // A field whose definition has no label shows its own name.
    EXPECT_EQ(ds.FieldByName("CODIGO").DisplayLabel(), "CODIGO");

    // A refresh whose columns now differ keeps the open fields as they were.
    provider.packet.fields[1].size = 30;
    provider.packet.fields[3].display_label = "Data";
    // The new name has nine characters, so it still fits the open field's size of 10 after the
    // refresh.
    provider.packet.rows[0][1] = Value("Ana Maria");
    ds.Refresh();
    // The address is compared because code may hold references to fields across a refresh: new
    // rows must arrive without the field objects being replaced.
    EXPECT_EQ(&ds.FieldByName("NOME"), &nome);
    EXPECT_EQ(nome.DisplayLabel(), "Nome do cliente");
    EXPECT_TRUE(nome.Required());
    EXPECT_EQ(nome.Size(), 10);
    EXPECT_EQ(ds.FieldByName("DATA").DisplayLabel(), "DATA");
    EXPECT_EQ(ds.FieldByName("VALOR").DisplayText(), "10,50");
    EXPECT_EQ(nome.AsString(), "Ana Maria");
    // The definitions take the new size of 30 while the open field keeps 10; the two agree again
    // after a reopen.
    EXPECT_EQ(ds.FieldDefs()[1].size, 30);

    // Reopened, the fields are made anew from the new columns.
    ds.Close();
    ds.Open();
    // Closing destroyed the fields made at open, so the reference nome must not be used from here
    // on and the fields are fetched by name again.
    EXPECT_EQ(ds.FieldByName("NOME").Size(), 30);
    EXPECT_EQ(ds.FieldByName("NOME").DisplayLabel(), "NOME");
    EXPECT_EQ(ds.FieldByName("DATA").DisplayLabel(), "Data");
    ds.Edit();
    ds.FieldByName("NOME").SetAsString(std::string(40, 'x'));
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), std::string(30, 'x'));
    ds.Cancel();

    // Definitions changed on a closed dataset are what the next open makes fields of.
    ds.Close();
    std::vector<FieldDef> defs = ds.FieldDefs();
    defs.pop_back();
    ds.SetFieldDefs(defs);
    EXPECT_EQ(ds.FieldDefs().size(), 3u);
    ds.SetData(SamplePacket());
    EXPECT_EQ(ds.FieldByName("NOME").Size(), 10);
    // SetData brings its own column definitions: the packet's four columns replace the three set
    // just before, and DATA is back.
    EXPECT_EQ(ds.FieldCount(), 4);
}

TEST(ClientDataSet, CreateDataSetAndAppendRecord) {
    ClientDataSet ds("cdsMem");
    ds.AddFieldDef(Def("NAMECOMPONENT", FieldType::String, 50));
    ds.AddFieldDef(Def("EVENTINDEX", FieldType::Integer));
    ds.CreateDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    // An empty dataset is at its beginning and at its end at once, so a loop that tests Eof first
    // does not run.
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    // Values are taken in the order of the fields, and the record is posted by the same call.
    ds.AppendRecord({Value("btnSalvar"), Value(0)});
    ds.AppendRecord({Value("btnSair"), Value(1)});
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ChangeCount(), 2);
    // From here new records bypass the change log, while the two entries already in it remain.
    ds.SetLogChanges(false);
    ds.AppendRecord({Value("x"), Value(2)});
    EXPECT_EQ(ds.ChangeCount(), 2);
}

TEST(DataSource, ObserversFollowTheDataset) {
    ClientDataSet ds;
    ds.LoadPacket(SamplePacket());
    DataSource src(&ds);
    std::vector<std::string> seen;
    auto name = [](DataEvent e) {
        switch (e) {
        case DataEvent::Opened: return "opened";
        case DataEvent::Closed: return "closed";
        case DataEvent::RecordChanged: return "record";
        case DataEvent::FieldChanged: return "field";
        case DataEvent::StateChanged: return "state";
        case DataEvent::DataSetChanged: return "dataset";
        }
        return "?";
    };
    // The connection must be kept in a variable, as its destruction ends the subscription. The
    // field name is added only when the event comes with a field.
    Connection c = src.Subscribe([&](DataEvent e, Field* f) { seen.push_back(std::string(name(e)) + (f ? ":" + f->Name() : "")); });
    ds.Next();
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("x");
    ds.Post();
    // One entry for Next, one for Edit and one for the assignment; Post then gives two, first the
    // return to browse state and then the changed data.
    EXPECT_EQ(seen, (std::vector<std::string>{"record", "state", "field:NOME", "state", "dataset"}));
    seen.clear();

    ds.DisableControls();
    ds.First();
    ds.Last();
    // Disabling is counted: the first EnableControls only undoes this inner call. The outer one
    // releases the observers, with a single "dataset" event in place of the moves made meanwhile.
    ds.DisableControls();
    ds.EnableControls();
    EXPECT_TRUE(seen.empty());
    ds.EnableControls();
    EXPECT_EQ(seen, (std::vector<std::string>{"dataset"}));
    seen.clear();

    {
        Connection other = src.Subscribe([&](DataEvent, Field*) { seen.push_back("other"); });
        EXPECT_EQ(src.ObserverCount(), 2);
    }
    // The end of the inner scope destroyed the connection, which removed its observer.
    EXPECT_EQ(src.ObserverCount(), 1);
    ds.Close();
    EXPECT_EQ(seen, (std::vector<std::string>{"closed"}));
    c.Disconnect();
    ds.LoadPacket(SamplePacket());
    EXPECT_EQ(seen.size(), 1u);

    // Either side may go first.
    auto early = std::make_unique<DataSource>(&ds);
    Connection survivor = early->Subscribe([](DataEvent, Field*) {});
    early.reset();
    // Destroying the source disconnects its subscribers, so a connection that outlives it knows
    // that it leads nowhere.
    EXPECT_FALSE(survivor.Connected());
    {
        auto gone = std::make_unique<ClientDataSet>();
        DataSource s2(gone.get());
        gone.reset();
        // A dataset destroyed first clears the source's pointer to it, leaving null and not a
        // dangling address.
        EXPECT_EQ(s2.DataSet(), nullptr);
    }
}

TEST(ClientDataSet, LoadingAndCopyingManyRowsKeepsThemIntact) {
    DataPacket p;
    for (int c = 0; c < 20; ++c) p.fields.push_back(Def("C" + std::to_string(c), c % 2 ? FieldType::Integer : FieldType::String, 40));
    for (int r = 0; r < 10000; ++r) {
        Row row;
        // Odd columns hold r * 20 + c, a different number in each cell, so a value that strays to
        // another row or column would show.
        for (int c = 0; c < 20; ++c) row.push_back(c % 2 ? Value(r * 20 + c) : Value("texto " + std::to_string(r)));
        p.rows.push_back(std::move(row));
    }
    ClientDataSet a;
    // The packet is moved in to spare a copy of 200,000 cells; p must not be read afterwards.
    a.LoadPacket(std::move(p));
    ClientDataSet b;
    a.CopyDataTo(b);
    EXPECT_EQ(b.RecordCount(), 10000);
    b.Last();
    // The last row's last cell is 9999 * 20 + 19 = 199999. C18 has an even number, so it holds
    // text.
    EXPECT_EQ(b.FieldByName("C19").AsInteger(), 9999 * 20 + 19);
    EXPECT_EQ(b.FieldByName("C18").AsString(), "texto 9999");
}

}  // namespace
}  // namespace fw::data
