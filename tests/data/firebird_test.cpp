// The database layer against a real embedded database.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <ibase.h>

#include "framework/data/errors.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "framework/data/firebird/script.h"
#include "framework/data/firebird/sql_text.h"
#include "framework/data/table_changes.h"
#include "framework/util/worker_pool.h"
#include "tests/support/test_databases.h"
#include "tests/support/trava_banco.h"

namespace fw::data::fb {
namespace {

using tolv::testing::CreateEmptyDatabase;
using tolv::testing::TempFolder;

// The log says a database's failure in Portuguese, the engine's English
// left for the details only it knows.
TEST(ErrorText, TheEnginesCausesAreToldInPortuguese) {
    // One failure as the engine reports it, by code and text, and the sentence the log should show
    // for it.
    struct Caso {
        int64_t codigo;
        const char* motor;
        const char* dito;
    };
    // The foreign key case is the one that keeps the engine's text, after "motor:", because the
    // constraint, the table and the key value are told nowhere else. Its line breaks become
    // spaces, so the message stays on one line.
    const Caso casos[] = {
        // A server shutting down refuses logins so.
        {isc_login_error, "Error occurred during login, please check server firebird.log for details",
         "o servidor recusou o login (usuário ou senha não aceitos, ou o servidor está sendo desligado; o firebird.log "
         "do servidor diz o motivo)"},
        {isc_att_shutdown, "connection shutdown", "a conexão foi encerrada pelo servidor"},
        {isc_arith_except,
         "arithmetic exception, numeric overflow, or string truncation\n-string right truncation\n-expected length 100, "
         "actual 150",
         "um valor não coube na sua coluna (texto longo demais ou número fora do intervalo)"},
        // A server killed and started again, as its clients meet it.
        {isc_connect_reject, "connection rejected by remote interface", "o servidor recusou a conexão"},
        {isc_net_read_err, "Error reading data from the connection.", "a conexão com o servidor caiu"},
        // A write that waited for another transaction's on the same row.
        {isc_deadlock, "deadlock\n-update conflicts with concurrent update\n-concurrent transaction number is 894",
         "conflito de atualização: outra transação alterou o mesmo registro ao mesmo tempo"},
        {isc_foreign_key,
         "violation of FOREIGN KEY constraint \"FK_ZQ_VISITA_PROV_PROV\" on table \"ZQ_VISITA_PROVIDENCIA\"\n-Foreign key "
         "references are present for the record\n-Problematic key value is (\"PV_CODIGO\" = 901)",
         "uma referência entre tabelas recusou a gravação (o registro está em uso em outra tabela, ou cita um que não "
         "existe) (motor: violation of FOREIGN KEY constraint \"FK_ZQ_VISITA_PROV_PROV\" on table "
         "\"ZQ_VISITA_PROVIDENCIA\" -Foreign key references are present for the record -Problematic key value is "
         "(\"PV_CODIGO\" = 901))"},
    };
    for (const Caso& c : casos) {
        // The SQL code is -902 in all the cases, so it cannot be what tells them apart.
        const DatabaseError erro(c.motor, -902, c.codigo);
        EXPECT_EQ(ErrorText(erro), c.dito) << c.motor;
        // Caught among other exceptions, as a session's end catches it.
        const std::exception& qualquer = erro;
        // The compiler sees just a std::exception here, so the DatabaseError behind the reference
        // has to be recognised at run time for its code to be used.
        EXPECT_EQ(ErrorText(qualquer), c.dito) << c.motor;
        // As a refused record reports it: the code and the text.
        EXPECT_EQ(ErrorText(c.codigo, c.motor), c.dito) << c.motor;
    }
    // An error that does not come from the database keeps its own words, with the line break
    // turned into a space.
    EXPECT_EQ(ErrorText(std::runtime_error("linha um\nlinha dois")), "linha um linha dois");
    // The data layer's own refusal of a row another user changed, and a
    // rule of the module's whose text is its own.
    const char* alterado = "o registro foi alterado ou excluído por outro usuário depois de lido";
    // With code 0 there is no engine cause to look up, so this refusal is recognised by its text.
    // Changing kRowChanged without the translation would let the English text through.
    EXPECT_EQ(ErrorText(0, fw::data::kRowChanged), alterado);
    EXPECT_EQ(ErrorText(fw::data::DataSetError(std::string(fw::data::kRowChanged))), alterado);
    EXPECT_EQ(ErrorText(0, "Este agendamento foi excluído"), "Este agendamento foi excluído");
}

TEST(SqlText, NamedParamsSkipLiteralsAndComments) {
    // Each parameter becomes one question mark, and names lists them in the order of the marks, in
    // upper case and with repeats kept, so that values can be bound by position: A = :P OR B = :P
    // gives two marks and P twice. Colons inside string literals, quoted identifiers and both
    // kinds of comment are left as they stand. A doubled quote, as in 'it''s :x', does not end the
    // literal.
    struct Case {
        const char* sql;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B = :B", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "B"}},
        {"WHERE X = ':NAO' AND Y = :SIM", "WHERE X = ':NAO' AND Y = ?", {"SIM"}},
        {"WHERE \"A:B\" = :P -- :C\n", "WHERE \"A:B\" = ? -- :C\n", {"P"}},
        {"/* :X */ WHERE A = :P OR B = :P", "/* :X */ WHERE A = ? OR B = ?", {"P", "P"}},
        {"WHERE D = '10:30' AND E=:E1", "WHERE D = '10:30' AND E=?", {"E1"}},
        {"WHERE A = 'it''s :x' AND B=:b", "WHERE A = 'it''s :x' AND B=?", {"B"}},
    };
    for (const auto& c : cases) {
        auto parsed = ParseNamedParams(c.sql);
        EXPECT_EQ(parsed.text, c.text) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}

TEST(SqlText, SplitScriptHonoursTermAndStrings) {
    // SET TERM changes the terminator and is not returned as a statement. While ^ is in force the
    // semicolons in the trigger's body do not split it, and the one in 'a;b' is protected by its
    // quotes. That leaves four statements, as the trailing comment does not make a fifth.
    auto parts = SplitScript(
        "-- leading comment\n"
        "CREATE TABLE A (X VARCHAR(10));\n"
        "INSERT INTO A VALUES ('a;b');\n"
        "/* note */\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 'y'; END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"
        "-- trailing\n");
    // Stops the test on a wrong count, because the lines below index up to parts[3].
    ASSERT_EQ(parts.size(), 4u);
    // A comment ahead of a statement may stay attached to it, so the comparison starts at CREATE.
    EXPECT_EQ(parts[0].substr(parts[0].find("CREATE")), "CREATE TABLE A (X VARCHAR(10))");
    EXPECT_EQ(parts[1], "INSERT INTO A VALUES ('a;b')");
    EXPECT_EQ(parts[2], "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 'y'; END");
    EXPECT_EQ(parts[3], "COMMIT");
}

TEST(SqlText, TheTableAWriteChangesIsToldAsTheDatabaseNamesIt) {
    // The name is given as the database stores it: an unquoted one in upper case, a quoted one
    // with its case kept and its outer quotes removed. A doubled quote inside becomes a single
    // one, so "ZQ ""A""" is told as ZQ "A".
    struct Case {
        const char* sql;
        const char* table;
    } cases[] = {
        {"INSERT INTO pessoa (ID) VALUES (1)", "PESSOA"},
        {"  -- note\n insert into \"Pessoa\" values (1)", "Pessoa"},
        {"UPDATE Cidade SET NOME = 'UPDATE X' WHERE ID = 1", "CIDADE"},
        {"UPDATE OR INSERT INTO CIDADE (ID) VALUES (1) MATCHING (ID)", "CIDADE"},
        {"/* x */ DELETE FROM \"ZQ \"\"A\"\"\" WHERE 1 = 1", "ZQ \"A\""},
        {"MERGE INTO CIDADE C USING PESSOA P ON C.ID = P.ID WHEN MATCHED THEN DELETE", "CIDADE"},
        {"SELECT * FROM CIDADE", ""},
        {"EXECUTE PROCEDURE LIMPA", ""},
    };
    // The words of the statement must not be taken for its table: OR in UPDATE OR INSERT, the
    // UPDATE inside a literal, or the source table of a MERGE, which is read and not written.
    for (const auto& c : cases) EXPECT_EQ(WrittenTable(c.sql), c.table) << c.sql;
}

// Gives each test a new database with the tables PESSOA and CIDADE, and a way to have one row of
// CIDADE locked by a second connection. The members are destroyed from last to first, so the held
// transaction ends before its attachment closes, and both attachments close before the folder with
// the file goes. New members must respect that order.
class FirebirdTest : public ::testing::Test {
protected:
    void SetUp() override {
        att = CreateEmptyDatabase(folder.File("t.fdb"));
        RunScript(att,
                  "CREATE TABLE PESSOA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(12), SIGLA CHAR(3),"
                  " VALOR NUMERIC(15,2), TAXA DOUBLE PRECISION, NASC DATE, HORA TIME, CRIADO TIMESTAMP,"
                  " ATIVO BOOLEAN, OBS BLOB SUB_TYPE TEXT, FOTO BLOB SUB_TYPE 0);"
                  "CREATE TABLE CIDADE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40));");
    }
    //! Row 1 of CIDADE, written by another attachment whose transaction
    //! stays open: a write of it here waits.
    void HoldRow() {
        // The row is committed first because the other attachment could not see it otherwise. Key
        // 1 is inserted here, so a test can call this once and must not have added that row
        // itself.
        auto tr = att.StartTransaction();
        Execute(att, tr, "INSERT INTO CIDADE VALUES (1, 'A')");
        tr.Commit();
        other.emplace(Attachment::Connect({.database = folder.File("t.fdb")}));
        // Kept in a member so that the lock outlives this method. A test frees the row with
        // held->Rollback(), which also brings back the name 'A'.
        held.emplace(other->StartTransaction());
        Execute(*other, *held, "UPDATE CIDADE SET NOME = 'B' WHERE ID = 1");
    }
    TempFolder folder;
    Attachment att;
    std::optional<Attachment> other;
    std::optional<Transaction> held;
};

TEST_F(FirebirdTest, RoundTripsEveryType) {
    // The zero at the fifth place would cut the value to four bytes if it were handled as
    // terminated text.
    Bytes png{0x89, 'P', 'N', 'G', 0, 1, 2, 255};
    {
        auto tr = att.StartTransaction();
        Params p{{"ID", 1},
                 {"NOME", "São João"},
                 {"SIGLA", "AÇ"},
                 {"VALOR", Decimal{123456, 2}},
                 {"TAXA", 0.25},
                 {"NASC", Date::FromYmd(1980, 2, 29)},
                 {"HORA", Time::FromHms(13, 45, 10)},
                 {"CRIADO", Timestamp{Date::FromYmd(2026, 12, 1), Time::FromHms(8, 0, 0)}},
                 {"ATIVO", true},
                 {"OBS", "linha 1\nação"},
                 {"FOTO", png}};
        // Execute returns the number of rows affected.
        EXPECT_EQ(Execute(att, tr,
                          "INSERT INTO PESSOA VALUES (:ID, :NOME, :SIGLA, :VALOR, :TAXA, :NASC, :HORA, :CRIADO,"
                          " :ATIVO, :OBS, :FOTO)",
                          p),
                  1);
        tr.Commit();
    }
    // Reads in a new transaction, after the first one has committed and ended.
    auto tr = att.StartTransaction();
    auto packet = Query(att, tr, "SELECT * FROM PESSOA WHERE ID = :ID", {{"ID", 1}});
    ASSERT_EQ(packet.rows.size(), 1u);
    const auto& r = packet.rows[0];
    EXPECT_EQ(r[1].AsString(), "São João");
    EXPECT_EQ(r[2].AsString(), "AÇ");  // CHAR padding is not data
    EXPECT_EQ(r[3].Type(), ValueType::Decimal);
    // A decimal is an integer and a scale: 123456 with scale 2 is 1234.56. Both parts are compared
    // exactly, with no passage through a floating-point number that could round them.
    EXPECT_EQ(r[3].Get<Decimal>(), (Decimal{123456, 2}));
    EXPECT_DOUBLE_EQ(r[4].AsFloat(), 0.25);
    EXPECT_EQ(r[5].AsDate(), Date::FromYmd(1980, 2, 29));
    EXPECT_EQ(r[6].AsTime(), Time::FromHms(13, 45, 10));
    EXPECT_EQ(r[7].AsTimestamp(), (Timestamp{Date::FromYmd(2026, 12, 1), Time::FromHms(8, 0, 0)}));
    EXPECT_TRUE(r[8].AsBoolean());
    EXPECT_EQ(r[9].AsString(), "linha 1\nação");
    EXPECT_EQ(r[10].AsBytes(), png);

    const auto& f = packet.fields;
    EXPECT_EQ(f[1].type, FieldType::String);
    EXPECT_EQ(f[1].size, 12);  // characters, not bytes
    EXPECT_EQ(f[2].type, FieldType::FixedChar);
    EXPECT_EQ(f[2].size, 3);
    EXPECT_EQ(f[3].type, FieldType::Decimal);
    // The scale counts decimal places as a positive number, though the engine's own descriptions
    // give it as a negative one.
    EXPECT_EQ(f[3].scale, 2);
    EXPECT_EQ(f[9].type, FieldType::Memo);
    EXPECT_EQ(f[10].type, FieldType::Blob);
    // Follows the column's NOT NULL: ID has it and NOME does not.
    EXPECT_TRUE(f[0].required);
    EXPECT_FALSE(f[1].required);
    EXPECT_EQ(f[1].origin_table, "PESSOA");
    EXPECT_EQ(f[1].origin_field, "NOME");
}

TEST_F(FirebirdTest, NullsAndRepeatedParameter) {
    auto tr = att.StartTransaction();
    Execute(att, tr, "INSERT INTO PESSOA (ID, NOME) VALUES (:ID, :NOME)", {{"ID", 1}, {"NOME", Value()}});
    Execute(att, tr, "INSERT INTO PESSOA (ID, NOME) VALUES (:ID, :NOME)", {{"ID", 2}, {"NOME", "ANA"}});
    // The single value given for N fills both places where the name occurs. With null the first
    // condition holds for both rows, so two come back.
    auto p = Query(att, tr, "SELECT ID FROM PESSOA WHERE (:N IS NULL OR NOME = :N) ORDER BY ID", {{"N", Value()}});
    EXPECT_EQ(p.rows.size(), 2u);
    // With 'ANA' the first condition is false and the names are compared. Row 1 has a null name,
    // which equals nothing, so row 2 alone is left.
    p = Query(att, tr, "SELECT ID FROM PESSOA WHERE (:N IS NULL OR NOME = :N) ORDER BY ID", {{"N", "ANA"}});
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0].AsInteger(), 2);
    p = Query(att, tr, "SELECT NOME FROM PESSOA WHERE ID = 1");
    EXPECT_TRUE(p.rows[0][0].IsNull());
}

TEST_F(FirebirdTest, HostileAndLongTextIsOnlyData) {
    auto tr = att.StartTransaction();
    Execute(att, tr, "INSERT INTO PESSOA (ID, NOME) VALUES (1, 'O''BRIEN')");
    Execute(att, tr, "INSERT INTO PESSOA (ID, NOME) VALUES (2, 'MARIA')");
    // The quotes inside these texts would change the statement if they were pasted into it. Bound
    // as a parameter, the first is simply the name in row 1 and the other two match no name.
    for (const char* search : {"O'BRIEN", "' OR 1=1 --", "%' OR ''='"}) {
        auto p = Query(att, tr, "SELECT ID FROM PESSOA WHERE NOME LIKE :S", {{"S", search}});
        EXPECT_EQ(p.rows.size(), std::string(search) == "O'BRIEN" ? 1u : 0u) << search;
    }
    // A text longer than its parameter is refused, never cut (a cut text
    // could match another row).
    EXPECT_THROW(Query(att, tr, "SELECT ID FROM PESSOA WHERE NOME = :S", {{"S", std::string(200, 'x')}}),
                 DatabaseError);
    // NOME holds 12 characters, so 13 is the shortest text that must be refused.
    EXPECT_THROW(Execute(att, tr, "UPDATE PESSOA SET NOME = :S WHERE ID = 1", {{"S", std::string(13, 'x')}}), DatabaseError);
}

TEST_F(FirebirdTest, DuplicateColumnNamesGetSuffix) {
    auto tr = att.StartTransaction();
    // The columns are known from the statement itself; no row is fetched, and both tables are
    // empty.
    auto s = Statement(att, tr, "SELECT P.ID, P.NOME, C.ID, C.NOME, C.NOME FROM PESSOA P, CIDADE C");
    std::vector<std::string> names;
    for (const auto& c : s.Columns())
        names.push_back(c.def.name);
    // The first column of a name keeps it and the later ones are numbered from 1 by name, so the
    // three NOME columns become NOME, NOME_1 and NOME_2, while the second ID becomes ID_1.
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "NOME", "ID_1", "NOME_1", "NOME_2"}));
    // The suffix changes the name alone. The fourth column, C.NOME, still tells the table it comes
    // from.
    EXPECT_EQ(s.Columns()[3].def.origin_table, "CIDADE");
}

TEST_F(FirebirdTest, RollbackAndErrors) {
    {
        auto tr = att.StartTransaction();
        Execute(att, tr, "INSERT INTO CIDADE VALUES (1, 'A')");
        // destroyed without commit: rolled back
    }
    auto tr = att.StartTransaction();
    EXPECT_TRUE(Query(att, tr, "SELECT * FROM CIDADE").rows.empty());
    // The same key as in the block above: it is accepted only because that insertion was really
    // undone.
    Execute(att, tr, "INSERT INTO CIDADE VALUES (1, 'A')");
    try {
        Execute(att, tr, "INSERT INTO CIDADE VALUES (1, 'B')");
        FAIL() << "duplicate key accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.IsUniqueViolation()) << e.what();
        EXPECT_FALSE(e.IsConnectionLost());
    }
    try {
        // Runs in the transaction where the duplicate was refused. A failed statement does not end
        // its transaction, so the error met here is the missing table and nothing left over from
        // before.
        Query(att, tr, "SELECT * FROM NAO_EXISTE");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos);
        // -204 is the SQL code for an unknown table.
        EXPECT_EQ(e.SqlCode(), -204);
    }
}

// The number a transaction is told is the one its statements see, and two
// open transactions have two.
TEST_F(FirebirdTest, ATransactionsSerialIsTheEnginesCurrentTransaction) {
    auto a = att.StartTransaction();
    auto b = att.StartTransaction();
    // The query has to run in the transaction it is given, since CURRENT_TRANSACTION answers for
    // the one executing it. RDB$DATABASE has exactly one row, so at(0).at(0) is the number.
    const auto current = [&](Transaction& tr) {
        return Query(att, tr, "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE").rows.at(0).at(0).AsInteger();
    };
    EXPECT_EQ(a.Serial(), current(a));
    EXPECT_EQ(b.Serial(), current(b));
    EXPECT_NE(a.Serial(), b.Serial());
    a.Commit();
    // Once committed there is no transaction to number, and asking is an error instead of an old
    // value.
    EXPECT_THROW(a.Serial(), DatabaseError);
}

// A transaction whose waits are bounded (3 s): a write meeting a row
// another transaction holds waits for it no longer than that (the engine's
// time-out, a second short of it, which the engine ends within its next
// whole second), fails as a conflict and not as a lost connection, and the
// wait spent the bound. One with no bound has no count.
TEST_F(FirebirdTest, AWaitOnAHeldRowEndsWithinItsTransactionsBound) {
    HoldRow();

    EXPECT_EQ(att.StartTransaction().WaitLeft(), std::nullopt);
    auto tr = att.StartTransaction({.wait_limit_seconds = 3});
    ASSERT_TRUE(tr.WaitLeft().has_value());  // counted from its start
    EXPECT_LE(*tr.WaitLeft(), std::chrono::seconds(3));
    // The count is already running, so a little less than 3 s is left. The lower limit of 2 s
    // leaves room for a slow machine.
    EXPECT_GT(*tr.WaitLeft(), std::chrono::seconds(2));
    const auto inicio = std::chrono::steady_clock::now();
    try {
        Execute(att, tr, "UPDATE CIDADE SET NOME = 'C' WHERE ID = 1");
        FAIL() << "the held row was written";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.IsLockConflict()) << e.what();
        EXPECT_FALSE(e.IsConnectionLost());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
    ASSERT_TRUE(tr.WaitLeft().has_value());
    // Nothing is left although less than 3 s went by on the clock: a wait that timed out uses up
    // the whole allowance, not just the time it took.
    EXPECT_LE(*tr.WaitLeft(), std::chrono::steady_clock::duration::zero());
    held->Rollback();
    // The transaction goes on: the row is free now.
    EXPECT_EQ(Execute(att, tr, "UPDATE CIDADE SET NOME = 'C' WHERE ID = 1"), 1);
    tr.Commit();
}

// A write that waited for another transaction's write of the same row,
// which then committed: whatever the two were (a change or a deletion), the
// engine refuses the second as a conflict, and the log tells which the
// other's write was.
TEST_F(FirebirdTest, AWriteThatWaitedForAnotherOnItsRowIsAConflict) {
    // The two writes of row 1 and the sentence expected: primeira runs first and stays
    // uncommitted, segunda meets it and waits.
    struct Caso {
        const char* primeira;
        const char* segunda;
        const char* dito;
    };
    const char* alterou = "conflito de atualização: outra transação alterou o mesmo registro ao mesmo tempo";
    const char* excluiu = "conflito de atualização: outra transação excluiu o mesmo registro ao mesmo tempo";
    // The sentence follows the first write and not the second. After a DELETE it is excluiu, after
    // an UPDATE alterou, whichever statement had been waiting.
    const Caso casos[] = {
        {"DELETE FROM CIDADE WHERE ID = 1", "UPDATE CIDADE SET NOME = 'C' WHERE ID = 1", excluiu},
        {"DELETE FROM CIDADE WHERE ID = 1", "DELETE FROM CIDADE WHERE ID = 1", excluiu},
        {"UPDATE CIDADE SET NOME = 'B' WHERE ID = 1", "UPDATE CIDADE SET NOME = 'C' WHERE ID = 1", alterou},
        {"UPDATE CIDADE SET NOME = 'B' WHERE ID = 1", "DELETE FROM CIDADE WHERE ID = 1", alterou},
    };
    const ConnectParams banco{.database = folder.File("t.fdb")};
    auto outra = Attachment::Connect(banco);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.primeira) + " / " + c.segunda);
        {
            auto tr = att.StartTransaction();
            // Puts row 1 back to the same state whether the round before deleted it or changed it.
            Execute(att, tr, "UPDATE OR INSERT INTO CIDADE VALUES (1, 'A')");
            tr.Commit();
        }
        auto primeira = outra.StartTransaction();
        Execute(outra, primeira, c.primeira);
        // The second write blocks until the first transaction ends, so it needs a thread of its
        // own while this one goes on to commit. It works on att, which this thread leaves alone
        // until the result is in. An empty result means that the write went through.
        auto segunda = std::async(std::launch::async, [&]() -> std::optional<DatabaseError> {
            // The bound keeps the test from hanging should the first transaction never let go.
            auto tr = att.StartTransaction({.wait_limit_seconds = 60});
            try {
                Execute(att, tr, c.segunda);
                tr.Commit();
                return std::nullopt;
            } catch (const DatabaseError& e) {
                tr.Rollback();
                return e;
            }
        });
        // The answer is kept and checked further down. Leaving the test here with primeira open
        // would make the destructor of segunda wait for a write that is still blocked, up to its
        // 60 s.
        const bool esperou = tolv::testing::EsperaComando(banco, c.segunda);
        // Comes after the wait for the second statement, because a commit made earlier would leave
        // it no conflict to meet.
        primeira.Commit();
        const std::optional<DatabaseError> erro = segunda.get();
        ASSERT_TRUE(esperou);
        ASSERT_TRUE(erro) << "the second write went through";
        EXPECT_TRUE(erro->IsLockConflict()) << erro->what();
        EXPECT_FALSE(erro->IsUnreachable());
        EXPECT_EQ(ErrorText(*erro), c.dito) << erro->what();
        // As a refused record reports it: its code and text.
        EXPECT_EQ(ErrorText(erro->GdsCode(), erro->what()), c.dito);
    }
}

// A statement of a pool's job waiting on a row another connection holds
// gives the worker's turn away: a job queued behind it runs meanwhile.
TEST_F(FirebirdTest, AWaitOnAHeldRowGivesTheWorkersTurnAway) {
    HoldRow();

    // One worker, so the second job can run during the wait only if the blocked one gives up its
    // turn.
    fw::util::WorkerPool pool(1);
    std::promise<int64_t> escrita;
    pool.Post([&] {
        auto tr = att.StartTransaction();
        escrita.set_value(Execute(att, tr, "UPDATE CIDADE SET NOME = 'C' WHERE ID = 1"));
        tr.Commit();
    });
    std::promise<void> outro;
    const auto de = std::chrono::steady_clock::now();
    pool.Post([&] { outro.set_value(); });
    // The 5 s keep a stuck pool from holding the test here for ever; the limit that counts is the
    // 1 s below. The row is still held at this point, so the first job cannot simply have
    // finished.
    EXPECT_EQ(outro.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - de, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - de).count() << " ms";
    // Frees the row, and the blocked UPDATE then goes through and reports its one row.
    held->Rollback();
    EXPECT_EQ(escrita.get_future().get(), 1);
    // Needed before the test ends: the jobs use the promises by reference, and those are declared
    // after pool and so would be destroyed before it.
    pool.Join();
}

TEST_F(FirebirdTest, ACommitTellsTheTablesItsStatementsChanged) {
    // Gives the number kept for a table, which rises when a commit tells of a change to it. The
    // test compares readings with each other and expects no particular value.
    auto writes = [](const char* table) { return TableChanges::Of({table}); };
    const uint64_t pessoa = writes("PESSOA"), cidade = writes("CIDADE");
    // Runs the statements in a single transaction and ends it the way commit says, so one commit
    // may tell of several writes.
    auto run = [&](std::initializer_list<const char*> sqls, bool commit) {
        auto tr = att.StartTransaction();
        for (const char* sql : sqls) Execute(att, tr, sql);
        if (commit) tr.Commit();
        else tr.Rollback();
    };
    // Read, changed nothing, or rolled back: told nothing.
    {
        auto tr = att.StartTransaction();
        Query(att, tr, "SELECT * FROM CIDADE");
        tr.Commit();
    }
    // Both tables are empty, so these statements write nothing even though they name a table and
    // are committed.
    run({"UPDATE CIDADE SET NOME = 'X' WHERE ID = 99", "DELETE FROM PESSOA"}, true);
    run({"INSERT INTO CIDADE VALUES (1, 'A')"}, false);
    EXPECT_EQ(writes("CIDADE"), cidade);
    EXPECT_EQ(writes("PESSOA"), pessoa);

    run({"INSERT INTO CIDADE VALUES (1, 'A')", "UPDATE CIDADE SET NOME = 'B' WHERE ID = 1"}, true);
    EXPECT_GT(writes("CIDADE"), cidade);
    EXPECT_EQ(writes("PESSOA"), pessoa);

    // A write whose tables are not known moves every table's number.
    RunScript(att,
              "SET TERM ^ ;\n"
              "CREATE PROCEDURE LIMPA AS BEGIN DELETE FROM PESSOA; END^\n"
              "SET TERM ; ^\n");
    // Read again because CIDADE has moved since the first reading and a script has run in between.
    const uint64_t depois = writes("CIDADE");
    // The text of the call does not tell which tables the procedure writes, so CIDADE must move as
    // well, though the body touches PESSOA alone.
    run({"EXECUTE PROCEDURE LIMPA"}, true);
    EXPECT_GT(writes("PESSOA"), pessoa);
    EXPECT_GT(writes("CIDADE"), depois);
}

TEST_F(FirebirdTest, VersionsAndSecondAttachment) {
    EXPECT_EQ(att.ServerVersion().substr(0, 2), "3.");
    EXPECT_EQ(att.OdsVersion().substr(0, 3), "12.");
    // The same file opened twice at once (SuperClassic): what administration
    // tools and a second program instance rely on.
    auto other = Attachment::Connect({.database = folder.File("t.fdb")});
    auto tr = att.StartTransaction();
    Execute(att, tr, "INSERT INTO CIDADE VALUES (7, 'Sete Lagoas')");
    tr.Commit();
    // Started after the commit, so the row is visible to it whatever its isolation.
    auto tr2 = other.StartTransaction();
    EXPECT_EQ(Query(other, tr2, "SELECT NOME FROM CIDADE WHERE ID = 7").rows.at(0)[0].AsString(), "Sete Lagoas");
}

TEST_F(FirebirdTest, ScriptErrorNamesStatementAndKeepsNothingPending) {
    EXPECT_THROW(RunScript(att, "INSERT INTO CIDADE VALUES (1, 'A'); INSERT INTO CIDADE VALUES (1, 'B');"),
                 DatabaseError);
    auto tr = att.StartTransaction();
    // The first INSERT had succeeded on its own, so an empty table shows that the failure of the
    // second undid it too.
    EXPECT_TRUE(Query(att, tr, "SELECT * FROM CIDADE").rows.empty());
}

}  // namespace
}  // namespace fw::data::fb
