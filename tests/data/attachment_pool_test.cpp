// Pooled attachments: a user holds a physical attachment only while it works.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/data/firebird/database.h"
#include "framework/data/firebird/script.h"
#include "tests/support/test_databases.h"

namespace fw::data::fb {
namespace {

using tolv::testing::CreateEmptyDatabase;
using tolv::testing::TempFolder;

class AttachmentPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto att = CreateEmptyDatabase(path);
        RunScript(att, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);");
    }
    int64_t Count(Attachment& att) {
        auto tr = att.StartTransaction();
        return Query(att, tr, "SELECT COUNT(*) FROM T").rows.at(0).at(0).AsInteger();
    }
    //! Other attachments of the database, as the engine sees them.
    int64_t Others() {
        auto att = Attachment::Connect({.database = path});
        return Count(att, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                          "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    }
    int64_t Count(Attachment& att, const char* sql) {
        auto tr = att.StartTransaction();
        return Query(att, tr, sql).rows.at(0).at(0).AsInteger();
    }

    TempFolder folder;
    std::string path = folder.File("p.fdb");
};

TEST_F(AttachmentPoolTest, IdleUsersHoldNothingAndShareOneAttachment) {
    AttachmentPool pool;
    auto a = Attachment::Connect({.database = path}, pool);
    auto b = Attachment::Connect({.database = path}, pool);
    EXPECT_TRUE(a.Connected());
    EXPECT_FALSE(a.Holding());
    EXPECT_EQ(pool.Made(), 1u);  // the login check's attachment went back and was lent again
    EXPECT_EQ(Others(), 1);

    {
        auto tr = a.StartTransaction();
        Execute(a, tr, "INSERT INTO T VALUES (1)");
        EXPECT_TRUE(a.Holding());
        // While a works, b needs an attachment of its own.
        EXPECT_EQ(Count(b), 0);
        EXPECT_EQ(pool.Made(), 2u);
        tr.Commit();
    }
    EXPECT_FALSE(a.Holding());
    EXPECT_EQ(Count(b), 1);
    EXPECT_EQ(pool.Made(), 2u);
    EXPECT_EQ(pool.Idle(), 2u);

    // A statement keeps its attachment after its transaction, until it goes.
    {
        auto tr = a.StartTransaction();
        Statement st(a, tr, "SELECT ID FROM T");
        tr.Commit();
        EXPECT_TRUE(a.Holding());
    }
    EXPECT_FALSE(a.Holding());

    // A transaction left open is rolled back when its user disconnects, and
    // the attachment it held is not lent to anyone again.
    auto tr = a.StartTransaction();
    Execute(a, tr, "INSERT INTO T VALUES (2)");
    a.Disconnect();
    EXPECT_FALSE(a.Connected());
    EXPECT_THROW(a.StartTransaction(), DatabaseError);
    EXPECT_EQ(Count(b), 1);
}

TEST_F(AttachmentPoolTest, WrongLoginFailsAtConnect) {
    AttachmentPool pool;
    EXPECT_THROW(Attachment::Connect({.database = folder.File("nenhum.fdb")}, pool), DatabaseError);
    EXPECT_EQ(pool.Idle(), 0u);
}

TEST_F(AttachmentPoolTest, LostAttachmentsAreNotLentAgain) {
    AttachmentPool pool;
    auto a = Attachment::Connect({.database = path}, pool);
    auto b = Attachment::Connect({.database = path}, pool);
    {
        auto ta = a.StartTransaction();
        EXPECT_EQ(Count(b), 0);  // two idle attachments after this
    }
    ASSERT_EQ(pool.Idle(), 2u);
    {
        auto admin = Attachment::Connect({.database = path});
        auto tr = admin.StartTransaction();
        Execute(admin, tr, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        tr.Commit();
    }
    EXPECT_EQ(Count(a), 0);  // both dead ones found out and a new one made
    EXPECT_EQ(pool.Made(), 3u);
}

TEST_F(AttachmentPoolTest, KeepsAtMostItsLimitAndOutlivesNoUser) {
    std::optional<AttachmentPool> pool(AttachmentPool::Limits{.idle_per_database = 1});
    auto a = Attachment::Connect({.database = path}, *pool);
    auto b = Attachment::Connect({.database = path}, *pool);
    {
        auto ta = a.StartTransaction();
        auto tb = b.StartTransaction();
    }
    EXPECT_EQ(pool->Idle(), 1u);
    EXPECT_EQ(Others(), 1);
    pool.reset();
    EXPECT_EQ(Others(), 0);
    // Its users still work, on attachments of their own that end with their use.
    EXPECT_EQ(Count(a), 0);
    EXPECT_FALSE(a.Holding());
    EXPECT_EQ(Others(), 0);
}

TEST_F(AttachmentPoolTest, ReadersShareTheAttachmentsReadTransaction) {
    AttachmentPool pool;
    auto a = Attachment::Connect({.database = path}, pool);
    auto writer = Attachment::Connect({.database = path});
    auto first = a.StartTransaction({.read_only = true});
    auto second = a.StartTransaction({.read_only = true});
    EXPECT_EQ(Query(a, first, "SELECT COUNT(*) FROM T").rows[0][0].AsInteger(), 0);
    {
        auto tw = writer.StartTransaction();
        Execute(writer, tw, "INSERT INTO T VALUES (7)");
        tw.Commit();
    }
    first.Commit();  // gives it back; the other reader goes on
    EXPECT_EQ(Query(a, second, "SELECT COUNT(*) FROM T").rows[0][0].AsInteger(), 1);
    EXPECT_THROW(Execute(a, second, "INSERT INTO T VALUES (8)"), DatabaseError);
    second.Rollback();
    EXPECT_FALSE(a.Holding());
    // Back in the pool with the attachment, and lent again with it.
    auto again = a.StartTransaction({.read_only = true});
    EXPECT_EQ(Query(a, again, "SELECT COUNT(*) FROM T").rows[0][0].AsInteger(), 1);
    EXPECT_EQ(pool.Made(), 1u);
}

TEST_F(AttachmentPoolTest, KeptStatementsServeAgainAndFollowDefinitions) {
    AttachmentPool pool;
    auto a = Attachment::Connect({.database = path}, pool);
    auto b = Attachment::Connect({.database = path}, pool);
    auto columns = [&](Attachment& att) {
        auto tr = att.StartTransaction();
        return Query(att, tr, "SELECT * FROM T").fields.size();
    };
    {
        auto tr = a.StartTransaction();
        Execute(a, tr, "INSERT INTO T VALUES (1)");
        Execute(a, tr, "INSERT INTO T VALUES (2)");
        tr.Commit();
    }
    EXPECT_EQ(columns(a), 1u);
    EXPECT_EQ(columns(a), 1u);
    // Prepared once and kept, not prepared for every use.
    EXPECT_EQ(Count(a, "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$SQL_TEXT = 'SELECT * FROM T'"), 1);

    // Two users of one text at once each have their own statement.
    {
        auto tr = a.StartTransaction();
        Statement outer(a, tr, "SELECT ID FROM T ORDER BY ID");
        outer.Open();
        Row o, i;
        int pairs = 0;
        while (outer.Fetch(o)) {
            Statement inner(a, tr, "SELECT ID FROM T ORDER BY ID");
            inner.Open();
            while (inner.Fetch(i)) ++pairs;
        }
        EXPECT_EQ(pairs, 4);
    }

    // A definition through another of the pool's attachments (a holds its
    // own meanwhile) reaches the statements a kept, and the one a was using
    // then is not kept after it.
    {
        auto held = a.StartTransaction();
        EXPECT_EQ(columns(a), 1u);
        Statement in_use(a, held, "SELECT * FROM T");
        b.ExecuteImmediate("ALTER TABLE T ADD NOME VARCHAR(10)");
        EXPECT_EQ(pool.Made(), 2u);
        EXPECT_EQ(columns(a), 2u);
    }
    EXPECT_EQ(columns(a), 2u);
    EXPECT_EQ(columns(b), 2u);
}

}  // namespace
}  // namespace fw::data::fb
