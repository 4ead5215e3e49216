// The inspection demo script and the large-data generator.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "framework/data/firebird/database.h"
#include "framework/data/firebird/script.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;

//! Standard output of a shell command.
std::string Saida(const std::string& cmd) {
    // The deleter closes the pipe on every return, and pclose also waits for the command to end.
    // Its exit status is dropped, so a command that fails shows only as missing or short output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    // unique_ptr does not call pclose on a null pipe, so returning here is enough; the caller gets
    // an empty string.
    if (!pipe) return out;
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
    return out;
}

// Takes the first column of the first row, so the query must return a row: COUNT and MAX do even
// over an empty table, while at() throws when a plain SELECT finds none. Each call starts its own
// transaction.
int64_t Count(fb::Attachment& att, const std::string& sql) {
    auto tr = att.StartTransaction();
    return fb::Query(att, tr, sql).rows.at(0).at(0).AsInteger();
}

//! Establishments whose stored complexity, licence, registration or
//! exemption flag disagrees with their activities.
constexpr const char* kFlagsOutOfStep =
    "SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO E WHERE "
    "COALESCE(E.FLG_COMPLEXIDADE, '') <> (SELECT CASE MAX(C.CN_COMPLE) WHEN 3 THEN 'A' WHEN 2 THEN 'M' "
    "  WHEN 1 THEN 'B' ELSE 'N' END FROM ZQ_ESTAB_CNAE EC LEFT JOIN ZQ_TBCNAE C ON C.CN_CODIGO = EC.CD_CNAE "
    "  WHERE EC.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO) "
    "OR (E.FLG_LICENCA IS NULL) <> (NOT EXISTS (SELECT 1 FROM ZQ_ESTAB_CNAE EC JOIN ZQ_TBCNAE C ON C.CN_CODIGO = "
    "  EC.CD_CNAE WHERE EC.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO AND C.CN_LICFSN = 1)) "
    "OR (E.FLG_CADASTRO IS NULL) <> (NOT EXISTS (SELECT 1 FROM ZQ_ESTAB_CNAE EC JOIN ZQ_TBCNAE C ON C.CN_CODIGO = "
    "  EC.CD_CNAE WHERE EC.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO AND C.CN_LICFSN = 2)) "
    "OR (E.FLG_ISENTO IS NULL) <> (E.FLG_LICENCA IS NOT NULL OR E.FLG_CADASTRO IS NOT NULL)";

TEST(InspectionData, DemoScriptIsWhatTheGeneratorWrites) {
    // Binary mode keeps the line ends as stored, since the comparison below is byte for byte.
    std::ifstream in(testing::SchemaDir() + "/demo_main_inspection.sql", std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(Saida("python3 " + testing::SchemaDir() + "/generate_inspection.py --demo 2>/dev/null"), kept.str())
        << "db/demo_main_inspection.sql is made by generate_inspection.py --demo";
}

TEST(InspectionData, GeneratedSetLoadsOverTheDemoWithFlagsAndCountersInStep) {
    testing::TestDatabases dbs;
    auto main = dbs.ConnectMain();
    EXPECT_GE(Count(main, "SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO"), 300);
    EXPECT_EQ(Count(main, "SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 1"), 1);
    // Checked before the load too, so that a mismatch after it comes from the generated rows. An
    // establishment with activities of complexity 1 and 3 must hold 'A' (the maximum is 3); one
    // with no activity gives a null maximum and must hold 'N'.
    EXPECT_EQ(Count(main, kFlagsOutOfStep), 0);

    const std::string script =
        Saida("python3 " + testing::SchemaDir() +
            "/generate_inspection.py --seed 3 --establishments 200 --responsibles 40 --schedule 50 --visits 120 "
            "--production 600 2>/dev/null");
    // Saida reports a failed run only through its output, so an empty script stops the test here
    // instead of failing the counts below.
    ASSERT_FALSE(script.empty());
    // The demo may hold production rows of its own, so the 600 asked for are counted on top of
    // them.
    const auto before = Count(main, "SELECT COUNT(*) FROM ZQ_PRODUCAO");
    fb::RunScript(main, script);
    EXPECT_EQ(Count(main, "SELECT COUNT(*) FROM ZQ_PRODUCAO"), before + 600);
    EXPECT_EQ(Count(main, kFlagsOutOfStep), 0);
    // Two-column keys cannot seed their counters, so the script sets them.
    EXPECT_EQ(Count(main, "SELECT ID FROM PK WHERE TABELA = 'ZQ_PRODUCAO'"),
              Count(main, "SELECT MAX(NPRODUCAO) FROM ZQ_PRODUCAO"));
    // Visits are numbered within each unit: the counter row for unit 2 must equal the highest
    // visit code of that unit alone.
    EXPECT_EQ(Count(main, "SELECT ID FROM PK WHERE TABELA = 'VIS-0000002'"),
              Count(main, "SELECT MAX(CD_VISITA) FROM ZQ_VISITAS WHERE CD_UNIDADE = 2"));
}

}  // namespace
}  // namespace tolv
