#include <gtest/gtest.h>

#include "core/classe_pk.h"
#include "core/classe_rdbdatabase.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::Params;

TEST(TableClasses, PkStatementsAndKinds) {
    const auto& pk = Classe<TPk>();
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 0), "SELECT * FROM PK");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 1), "SELECT * FROM PK WHERE TABELA IS NULL");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 2), "SELECT * FROM PK WHERE TABELA = :TABELA");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 3), "SELECT ID FROM PK WHERE TABELA = :TABELA");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 9), "SELECT * FROM PK");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 4), "");
    EXPECT_EQ(pk.Get_SQL("fb", 3), pk.Get_SQL(TipoBanco, 3));  // the key-counter class ignores the kind
    EXPECT_EQ(pk.Get_SQL("MSSQL", 0), "SELECT * FROM PK");
    EXPECT_THROW(pk.Get_SQLRel(TipoBanco, {}), AbstractError);
    EXPECT_EQ(&Classe<TPk>(), &pk);  // one object per class

    const auto& rdb = Classe<TRdbdatabase>();
    EXPECT_EQ(rdb.Get_SQL("fb", 9), "");
    EXPECT_EQ(rdb.Get_SQL("MSSQL", 9), "");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 0), "");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 16), "");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 9), "SELECT CURRENT_TIMESTAMP AS DATA FROM RDB$DATABASE ");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 7),
              "SELECT CAST(NULL AS VARCHAR(11)) AS REQUISICAO, CAST(NULL AS VARCHAR(10)) AS EXAME, "
              "CAST(NULL AS VARCHAR(30)) AS RESULTADO FROM RDB$DATABASE ");
    EXPECT_EQ(TClasse_Base::FiltroSQL(""), " WHERE");
    EXPECT_EQ(TClasse_Base::FiltroSQL("X"), "X AND");
}

TEST(TableClasses, StatementsRunAgainstTheSchema) {
    testing::TestDatabases dbs;
    auto att = dbs.ConnectMain();
    auto tr = att.StartTransaction();
    fb::Execute(att, tr, "INSERT INTO PK (TABELA, ID) VALUES ('RUAS', 7)");

    struct Case {
        const TClasse_Base& cls;
        int numero;
        Params params;
        int rows;     // -1: any number
        int columns;  // -1: any number
    };
    const auto& pk = Classe<TPk>();
    const auto& rdb = Classe<TRdbdatabase>();
    const Case cases[] = {
        {pk, 0, {}, -1, 2},
        {pk, 1, {}, 0, 2},
        {pk, 2, {{"TABELA", "RUAS"}}, 1, 2},
        {pk, 3, {{"TABELA", "RUAS"}}, 1, 1},
        {pk, 9, {}, -1, 2},
        {rdb, 1, {}, 1, 12},
        {rdb, 2, {}, 1, 9},
        {rdb, 3, {}, 1, 5},
        {rdb, 4, {}, 1, 8},
        {rdb, 5, {}, 1, 13},
        {rdb, 6, {}, 1, 9},
        {rdb, 7, {}, 1, 3},
        {rdb, 8, {}, 1, 10},
        {rdb, 9, {}, 1, 1},
        {rdb, 10, {}, 1, 3},
        {rdb, 11, {{"TABELA", "PERMISSAO"}}, 1, 1},
        {rdb, 12, {{"TABELA", "PERMISSAO"}}, 2, 1},
        {rdb, 13, {}, -1, 2},
        {rdb, 14, {}, 1, 123},
        {rdb, 15, {}, 1, 22},
    };
    for (const auto& c : cases) {
        const std::string sql = c.cls.Get_SQL(TipoBanco, c.numero);
        SCOPED_TRACE(sql);
        ASSERT_FALSE(sql.empty());
        const auto packet = fb::Query(att, tr, sql, c.params);
        if (c.rows >= 0) {
            EXPECT_EQ(static_cast<int>(packet.rows.size()), c.rows);
        }
        if (c.columns >= 0) {
            EXPECT_EQ(static_cast<int>(packet.fields.size()), c.columns);
        }
    }
    // Statement 0 still takes a caller's WHERE and ORDER BY.
    const auto rows = fb::Query(att, tr, pk.Get_SQL(TipoBanco, 0) + " WHERE TABELA = :T ORDER BY TABELA", {{"T", "RUAS"}});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][1].AsInteger(), 7);
    // The template's columns carry their types.
    const auto t = fb::Query(att, tr, rdb.Get_SQL(TipoBanco, 1));
    EXPECT_EQ(t.fields[6].name, "DATA");
    EXPECT_EQ(t.fields[6].type, fw::data::FieldType::Date);
    EXPECT_EQ(t.fields[0].size, 11);
}

}  // namespace
}  // namespace tolv
