// Providers resolving client datasets against a real embedded database.
#include <gtest/gtest.h>

#include "framework/data/dataset_provider.h"
#include "tests/support/test_databases.h"

namespace fw::data {
namespace {

using tolv::testing::CreateEmptyDatabase;
using tolv::testing::TempFolder;

// A test starts with cds open over three ITEM rows joined to their group. Rows travel from att
// through provider into cds, edits stay in the change log of cds, and ApplyUpdates sends them back
// through provider as a delta. The provider keeps a pointer to att and cds one to provider, so the
// order of the members matters: they are destroyed from last to first, cds before provider,
// provider before att, and att before the folder that holds its file.
class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        att = CreateEmptyDatabase(folder.File("provider.fdb"));
        att.ExecuteImmediate("CREATE TABLE GRUPO (CD_GRUPO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
        att.ExecuteImmediate(
            "CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20) NOT NULL, VALOR NUMERIC(12,2), "
            "DT DATE, OBS VARCHAR(10) DEFAULT 'padrao', CD_GRUPO INTEGER)");
        att.ExecuteImmediate("INSERT INTO GRUPO VALUES (1, 'Grupo um')");
        // An explicit NULL in OBS overrides the column's default, so this row really holds null.
        // 'padrao' appears when an INSERT leaves the column out.
        att.ExecuteImmediate("INSERT INTO ITEM VALUES (1, 'Um', 1.50, '2024-01-10', NULL, 1)");
        att.ExecuteImmediate("INSERT INTO ITEM VALUES (2, 'Dois', NULL, NULL, 'x', 1)");
        att.ExecuteImmediate("INSERT INTO ITEM VALUES (3, 'Tres', 3.00, NULL, NULL, NULL)");
        provider.SetAttachment(&att);
        provider.SetTableName("ITEM");
        // As the table classes do: every column written, the key finds the row,
        // the joined columns are never written.
        provider.OnPrepareDelta = [](DataSetProvider&, ClientDataSet& delta) {
            // The loop overwrites the flags of the whole record, so the exceptions for ID and
            // NOME_1 have to come after it.
            for (int i = 0; i < delta.FieldCount(); ++i) delta.Fields(i).SetProviderFlags(pfInUpdate);
            delta.FieldByName("ID").SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
            // The pointer is tested because a delta whose query has no joined name lacks this
            // field.
            if (Field* f = delta.FindField("NOME_1")) f->SetProviderFlags(pfNone);
        };
        cds.SetProvider(&provider);
        // The LEFT JOIN keeps row 3, whose CD_GRUPO is null; an inner join would open two rows.
        // The ORDER BY fixes the positions that First, Next, Last and SetRecNo rely on in the
        // tests.
        cds.SetCommandText("SELECT I.*, G.NOME FROM ITEM I LEFT JOIN GRUPO G ON G.CD_GRUPO = I.CD_GRUPO ORDER BY I.ID");
        cds.Open();
    }

    // Reads in a transaction of its own, so it sees what has been committed and neither the
    // pending changes of cds nor another transaction's open work. That makes it the independent
    // check on what an apply really stored.
    DataPacket Table(const char* sql = "SELECT ID, NOME, VALOR, DT, OBS FROM ITEM ORDER BY ID") {
        auto tr = att.StartTransaction();
        return fb::Query(att, tr, sql);
    }

    std::string Dump() {
        std::string out;
        for (const Row& r : Table().rows) {
            // Null is spelled out so that it cannot be mistaken for an empty text, which would
            // leave the bar alone.
            for (const Value& v : r) out += v.IsNull() ? "null|" : v.AsString() + "|";
            out += "\n";
        }
        return out;
    }

    TempFolder folder;
    fb::Attachment att;
    DataSetProvider provider{"dspItem"};
    ClientDataSet cds{"cdsItem"};
};

TEST_F(ProviderTest, OpensThroughTheProviderAndWritesTheChangeLog) {
    ASSERT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(cds.FieldByName("NOME_1").AsString(), "Grupo um");  // the join's second NOME
    EXPECT_EQ(cds.FieldByName("VALOR").AsString(), "1,5");

    cds.Edit();
    cds.FieldByName("VALOR").Clear();
    cds.FieldByName("DT").SetAsString("05/02/2024");
    // Tries out the pfNone flag: the edit must not rename the group, which the query on GRUPO
    // checks after the apply.
    cds.FieldByName("NOME_1").SetAsString("não gravado");
    cds.Post();
    // The cursor is still on row 1 after the post, so this moves to row 2 and that is the row
    // deleted.
    cds.Next();
    cds.Delete();
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(10);
    cds.FieldByName("NOME").SetAsString("Dez");
    cds.FieldByName("VALOR").Clear();  // assigned null; OBS never assigned keeps its default
    cds.Post();

    std::vector<std::string> kinds;
    provider.AfterUpdateRecord = [&](DataSetProvider&, ClientDataSet& delta, UpdateKind kind) {
        // A deletion carries its key in the old values and an insertion in the new ones. The three
        // entries show the kinds as numbers, 0 for a modification, 2 for a deletion and 1 for an
        // insertion, in the order in which the changes were made.
        kinds.push_back(std::to_string(int(kind)) + ":" + (kind == UpdateKind::Delete ? delta.FieldByName("ID").OldValue() : delta.FieldByName("ID").NewValue()).AsString());
    };
    // The argument is the number of errors tolerated, -1 meaning no limit, and the result is the
    // number of records that failed.
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_EQ(kinds, (std::vector<std::string>{"0:", "2:2", "1:10"}));  // an unchanged key reads null in a modification
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(Dump(), "1|Um|null|05/02/2024|null|\n3|Tres|3|null|null|\n10|Dez|null|null|padrao|\n");
    EXPECT_EQ(Table("SELECT NOME FROM GRUPO").rows[0][0].AsString(), "Grupo um");

    // Refresh reads the rows back through the provider.
    cds.Refresh();
    // The last row is the inserted 10, and its OBS now shows the default that the database filled
    // in.
    cds.Last();
    EXPECT_EQ(cds.FieldByName("OBS").AsString(), "padrao");
    EXPECT_EQ(cds.RecordCount(), 3);
}

TEST_F(ProviderTest, NullSafeWhereOnEveryColumn) {
    provider.OnPrepareDelta = [](DataSetProvider&, ClientDataSet& delta) {
        // The row is now searched for by its old values and not by the key alone. In SQL a
        // comparison with null is never true, so a plain VALOR = NULL would match no row and the
        // apply would report an error.
        for (int i = 0; i < delta.FieldCount(); ++i) delta.Fields(i).SetProviderFlags(pfInUpdate | pfInWhere);
    };
    cds.SetRecNo(2);  // VALOR and DT are null there
    cds.Edit();
    cds.FieldByName("OBS").SetAsString("y");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Table("SELECT OBS FROM ITEM WHERE ID = 2").rows[0][0].AsString(), "y");
}

TEST_F(ProviderTest, KeysSetBeforeTheWriteReachTheClientRow) {
    int next_key = 100;
    provider.BeforeUpdateRecord = [&](DataSetProvider&, ClientDataSet& delta, UpdateKind kind, bool&) {
        // Runs before the INSERT is made, so the number set here is the one written, and it is
        // copied back to the client row as well. The IDs 0, 0, 55 become 100, 101, 55: a key
        // already given is left alone.
        if (kind == UpdateKind::Insert && delta.FieldByName("ID").AsInteger() == 0) delta.FieldByName("ID").SetNewValue(Value(next_key++));
    };
    // Two pending rows may share the ID 0, as the primary key is not checked when a row is posted
    // to the client.
    for (int id : {0, 0, 55}) {
        cds.Append();
        cds.FieldByName("ID").SetAsInteger(id);
        cds.FieldByName("NOME").SetAsString("novo " + std::to_string(id));
        cds.Post();
    }
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    std::vector<int64_t> ids;
    for (cds.First(); !cds.Eof(); cds.Next()) ids.push_back(cds.FieldByName("ID").AsInteger());
    // The rows stand in the order they were appended and are not sorted again by key, hence 55
    // after 101.
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 100, 101, 55}));
    EXPECT_EQ(Table("SELECT COUNT(*) FROM ITEM WHERE ID IN (100, 101, 55)").rows[0][0].AsInteger(), 3);
    EXPECT_EQ(cds.ChangeCount(), 0);
}

TEST_F(ProviderTest, RowChangedElsewhereFailsAndUndoesTheApply) {
    // The insertion is posted before the modification and is written first. It has therefore
    // already succeeded when the modification fails, which is what the undo is tested on.
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(20);
    cds.FieldByName("NOME").SetAsString("Vinte");
    cds.Post();
    cds.First();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Um alterado");
    cds.Post();
    // The UPDATE looks for ID = 1 and now matches no row. The engine sees no error in that, so the
    // failure comes from the provider finding that nothing was changed.
    att.ExecuteImmediate("UPDATE ITEM SET ID = 11 WHERE ID = 1");  // another user moved the row away

    std::vector<std::string> update_errors;
    provider.OnUpdateError = [&](DataSetProvider&, ClientDataSet&, const UpdateError& e, UpdateKind kind, ResolverResponse&) {
        update_errors.push_back(std::to_string(int(kind)) + " " + e.what());
    };
    std::vector<std::string> reconciled;
    cds.OnReconcileError = [&](ClientDataSet&, const ReconcileError& e, UpdateKind kind, ReconcileAction& action) {
        reconciled.push_back(std::to_string(int(kind)) + " " + e.what());
        // Correct keeps the failed change in the log, where Cancel would drop it. After the second
        // apply one change is therefore left and row 1 still reads as modified.
        action = ReconcileAction::Correct;
    };
    const DataPacket snapshot = cds.Data();
    // With a limit of 0 the first error already exceeds it, so the whole apply is undone.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(update_errors, (std::vector<std::string>{"0 Record not found or changed by another user"}));
    EXPECT_EQ(reconciled, update_errors);
    // The insert that ran first was undone with the failed apply, and both changes are still pending.
    EXPECT_EQ(Table("SELECT COUNT(*) FROM ITEM WHERE ID = 20").rows[0][0].AsInteger(), 0);
    EXPECT_EQ(cds.ChangeCount(), 2);

    // Without a limit the good record goes through and merges; the bad one stays.
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(Table("SELECT COUNT(*) FROM ITEM WHERE ID = 20").rows[0][0].AsInteger(), 1);
    EXPECT_EQ(cds.ChangeCount(), 1);
    cds.First();
    EXPECT_EQ(cds.GetUpdateStatus(), UpdateStatus::Modified);

    // A snapshot taken before puts every pending change back.
    cds.SetData(snapshot);
    EXPECT_EQ(cds.ChangeCount(), 2);
}

// A database found unreachable while a record is written (its audit row's,
// say) is no record's error: the apply ends with it, nothing counted nor
// handed to the update-error event.
TEST_F(ProviderTest, AnUnreachableDatabaseEndsTheApplyAsItsError) {
    cds.First();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Um alterado");
    cds.Post();
    int avisados = 0;
    provider.OnUpdateError = [&](DataSetProvider&, ClientDataSet&, const UpdateError&, UpdateKind, ResolverResponse&) {
        ++avisados;
    };
    // All rounds use the same pending change. A round that merged or lost it would break the count
    // of 1 in that round and leave the next one nothing to apply.
    for (const int64_t codigo : {int64_t{335544726}, int64_t{335544721}, int64_t{335544472}}) {
        SCOPED_TRACE(codigo);
        // Thrown after the record's own statement has run, so the apply has work to abandon. The
        // SQL code is the same in each round and the last argument is what varies.
        provider.AfterUpdateRecord = [codigo](DataSetProvider&, ClientDataSet&, UpdateKind) {
            throw fb::DatabaseError("Error reading data from the connection.", -902, codigo);
        };
        try {
            cds.ApplyUpdates(-1);
            // ADD_FAILURE lets the loop go on to the next code, where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const fb::DatabaseError& e) {
            EXPECT_EQ(e.GdsCode(), codigo);
        }
        EXPECT_EQ(avisados, 0);
        EXPECT_EQ(cds.ChangeCount(), 1);
    }
}

TEST_F(ProviderTest, FailedDeleteIsCancelledByTheReconcileAnswer) {
    att.ExecuteImmediate("CREATE TABLE FILHO (ID INTEGER, CONSTRAINT FK_FILHO_ITEM FOREIGN KEY (ID) REFERENCES ITEM (ID))");
    att.ExecuteImmediate("INSERT INTO FILHO VALUES (3)");
    cds.Last();
    // Row 3 is referenced by FILHO and will be refused; row 1, deleted next, is free. With no
    // error limit the refusal does not stop the second deletion, so rows 2 and 3 remain.
    cds.Delete();
    cds.First();
    cds.Delete();
    EXPECT_EQ(cds.RecordCount(), 1);
    // Starts at zero so that a handler that is never called fails the check below.
    int64_t code = 0;
    cds.OnReconcileError = [&](ClientDataSet&, const ReconcileError& e, UpdateKind kind, ReconcileAction& action) {
        code = e.ErrorCode();
        EXPECT_NE(std::string(e.what()).find("FK_FILHO_ITEM"), std::string::npos);
        action = kind == UpdateKind::Delete ? ReconcileAction::Cancel : ReconcileAction::Correct;
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 1);
    EXPECT_NE(code, 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.RecordCount(), 2);  // the refused deletion came back
    EXPECT_EQ(Table("SELECT COUNT(*) FROM ITEM").rows[0][0].AsInteger(), 2);
}

TEST_F(ProviderTest, ErrorResponsesAndAppliedByTheEvent) {
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(1);  // duplicate key
    cds.FieldByName("NOME").SetAsString("Repetido");
    cds.Post();
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(30);
    cds.FieldByName("NOME").SetAsString("Trinta");
    cds.Post();

    provider.OnUpdateError = [](DataSetProvider&, ClientDataSet& delta, const UpdateError&, UpdateKind, ResolverResponse& r) {
        // The key 1 is taken, so the first insertion fails, gets 31 and is written on the second
        // try. The other one goes in as 30 without coming here. A record that succeeds when
        // retried is not counted as an error, hence the result 0.
        delta.FieldByName("ID").SetNewValue(Value(31));  // corrected, then tried again
        r = ResolverResponse::Apply;
    };
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Table("SELECT COUNT(*) FROM ITEM WHERE ID IN (30, 31)").rows[0][0].AsInteger(), 2);
    // Found by name because the client row no longer has the ID it was posted with.
    cds.Locate("NOME", Value("Repetido"));
    EXPECT_EQ(cds.FieldByName("ID").AsInteger(), 31);

    // An event that writes the row itself skips the generated statement.
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Pelo evento");
    cds.Post();
    provider.BeforeUpdateRecord = [&](DataSetProvider&, ClientDataSet& delta, UpdateKind, bool& applied) {
        auto tr = att.StartTransaction();
        // The key is read from the old value, since a modification that leaves ID alone has null
        // in its new value.
        fb::Execute(att, tr, "UPDATE ITEM SET OBS = 'evento' WHERE ID = :ID", Params{{"ID", delta.FieldByName("ID").OldValue()}});
        tr.Commit();
        applied = true;
    };
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Table("SELECT NOME, OBS FROM ITEM WHERE ID = 31").rows[0][1].AsString(), "evento");
    // The client's edit of NOME did not reach the table, which proves that no statement was
    // generated besides the event's own.
    EXPECT_EQ(Table("SELECT NOME, OBS FROM ITEM WHERE ID = 31").rows[0][0].AsString(), "Repetido");
}

TEST_F(ProviderTest, WorksInTheCallersTransaction) {
    auto tr = att.StartTransaction();
    // With a transaction set, ApplyUpdates works inside it and leaves the commit or rollback to
    // the caller. The provider holds a pointer to a local variable, so it is cleared once tr has
    // ended.
    provider.SetTransaction(&tr);
    cds.First();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Na transação");
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    tr.Rollback();  // the caller decides: nothing stays
    provider.SetTransaction(nullptr);
    EXPECT_EQ(Table("SELECT NOME FROM ITEM WHERE ID = 1").rows[0][0].AsString(), "Um");

    // A dataset filled by a copy, applied through a provider given at the call.
    ClientDataSet copia("cdsCopia");
    cds.CopyDataTo(copia);
    copia.First();
    copia.Edit();
    copia.FieldByName("NOME").SetAsString("Pela cópia");
    copia.Post();
    auto tr2 = att.StartTransaction();
    DataSetProvider other("dspOutro");
    other.SetTableName("item");
    // The key alone finds the row. cds kept 'Na transação' when the rollback put 'Um' back in the
    // table, so the copy's old NOME is not what the row holds.
    other.SetUpdateMode(UpdateMode::WhereKeyOnly);
    other.OnPrepareDelta = provider.OnPrepareDelta;
    // The attachment and transaction come with the call, so this provider needs none set
    // beforehand. The table name in lower case still resolves to ITEM. The dataset does not keep
    // the provider afterwards.
    EXPECT_EQ(other.ApplyUpdates(att, tr2, copia, 0), 0);
    tr2.Commit();
    EXPECT_EQ(copia.Provider(), nullptr);
    EXPECT_EQ(Table("SELECT NOME FROM ITEM WHERE ID = 1").rows[0][0].AsString(), "Pela cópia");
}

TEST_F(ProviderTest, ProviderResolvedByNameWhenNeeded) {
    ClientDataSet ds("cdsPreferencia");
    ds.SetProviderName("dspItem");
    // Set after the name and before Open: the name is looked up when the dataset first needs its
    // provider, not when it is assigned.
    ds.ProviderResolver = [&](const std::string& name) -> DataProvider* { return name == "dspItem" ? &provider : nullptr; };
    ds.SetCommandText("SELECT * FROM ITEM WHERE ID = :ID");
    ds.Params().Set("ID", Value(2));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Dois");
    ds.SetProviderName("");
    EXPECT_EQ(ds.Provider(), nullptr);
}

}  // namespace
}  // namespace fw::data
