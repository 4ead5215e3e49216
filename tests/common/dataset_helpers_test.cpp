/*
 * Exercises small helpers that move a dataset in and out of editing, look for repeated values and
 * run SQL that reports failure as false. The first test works on a dataset in memory; the second
 * runs statements through a data module on a test database and then reads the table back to see
 * what stayed.
 */
#include <gtest/gtest.h>

#include "common/dataset_helpers.h"
#include "core/dm_principal.h"
#include "framework/data/client_dataset.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Value;

TEST(DataSetHelpers, StatesAndDuplicates) {
    ClientDataSet ds("cdsAgentes");
    ds.SetFieldDefs({fw::data::FieldDef{.name = "CD", .type = fw::data::FieldType::String, .size = 2}});
    ds.CreateDataSet();
    for (const char* v : {"01", "02", "01"}) ds.AppendRecord({Value(v)});
    PostaDataSet(ds);  // browsing: nothing
    EXPECT_EQ(ds.State(), fw::data::DataSetState::Browse);
    ds.First();
    EXPECT_FALSE(ValorDuplicado(ds, "CD", Value("01")));  // the first holder is this record
    ds.Last();
    // Now on the third record, while the first "01" is in the first one, so the value counts as a
    // repeat.
    EXPECT_TRUE(ValorDuplicado(ds, "CD", Value("01")));
    EXPECT_FALSE(ValorDuplicado(ds, "CD", Value("99")));
    EditaDataSet(ds);
    ds.FieldByName("CD").SetValue("03");
    EditaDataSet(ds);  // already editing: the change stays
    EXPECT_EQ(ds.FieldByName("CD").AsString(), "03");
    PostaDataSet(ds);
    EXPECT_EQ(ds.State(), fw::data::DataSetState::Browse);
    ClientDataSet closed;
    EXPECT_THROW(EditaDataSet(closed), fw::data::DataSetError);
}

TEST(DataSetHelpers, ExecutaSQLAnswersInsteadOfRaising) {
    testing::TestDatabases dbs(false);
    DadosSessao sessao;
    sessao.CAM_BANCO = dbs.Paths().main;
    sessao.CAM_LOG = dbs.Paths().log;
    Tdm dm(sessao);
    EXPECT_TRUE(ExecutaSQL(dm, "INSERT INTO PK (TABELA, ID) VALUES ('A', 1)"));
    EXPECT_FALSE(ExecutaSQL(dm, "INSERT INTO TABELA_QUE_NAO_EXISTE VALUES (1)"));
    // The list stops at BROKEN: B was already run and stays, C is not reached.
    EXPECT_FALSE(ExecutaListaSQL(dm, {"INSERT INTO PK (TABELA, ID) VALUES ('B', 1)", "BROKEN",
                                      "INSERT INTO PK (TABELA, ID) VALUES ('C', 1)"}));
    EXPECT_TRUE(ExecutaListaSQL(dm, {}));
    // Read over another connection while dm is still open, so only committed rows show.
    auto att = dbs.ConnectMain();
    auto tr = att.StartTransaction();
    const auto rows = fb::Query(att, tr, "SELECT TABELA FROM PK ORDER BY 1").rows;
    ASSERT_EQ(rows.size(), 2u);  // A and B: the statements before the error stay run
    EXPECT_EQ(rows[1][0].AsString(), "B");
}

}  // namespace
}  // namespace tolv
