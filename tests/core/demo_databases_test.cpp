// The db/ scripts as the program loads them: schema, demo data and the
// generator of larger data sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "framework/data/firebird/script.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;

// Reads the first column of the first row, so the statement must return one, as COUNT(*) does even
// for an empty table; at(0) throws otherwise. Each call has its own transaction, so a count made
// after a script is not tied to what an earlier count saw.
int64_t Count(fb::Attachment& att, const std::string& sql) {
    auto tr = att.StartTransaction({.read_only = true});
    return fb::Query(att, tr, sql).rows.at(0)[0].AsInteger();
}

TEST(DemoDatabases, HoldAMunicipalityReadyToUse) {
    testing::TestDatabases dbs;
    auto main = dbs.ConnectMain();
    EXPECT_EQ(Count(main, "SELECT COUNT(*) FROM CADUNI"), 3);
    EXPECT_EQ(Count(main, "SELECT COUNT(*) FROM USUARIOS WHERE CODIGO BETWEEN 1 AND 5"), 5);
    // One user works in two units; one is bound to a profile.
    EXPECT_EQ(Count(main, "SELECT COUNT(*) FROM USUARIO_UNIDADE WHERE CODIGO = 2"), 2);
    EXPECT_GT(Count(main, "SELECT COUNT(*) FROM RUAS"), 10);
    EXPECT_GT(Count(main, "SELECT COUNT(*) FROM AGENTES"), 2);

    auto tr = main.StartTransaction({.read_only = true});
    auto header = fb::Query(main, tr, "SELECT BRASAO FROM DADOSMUNICIPIOS");
    ASSERT_EQ(header.rows.size(), 1u);
    auto png = header.rows[0][0].AsBytes();
    // A PNG opens with eight signature bytes, 0x89 and then the letters PNG, so the size must pass
    // 8 before byte 1 is read.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');  // a real PNG picture
    // Accents survive the WIN1252 columns.
    auto unit = fb::Query(main, tr, "SELECT NOMEFANTASIA FROM CADUNI WHERE CD_UNIDADE = 1");
    EXPECT_NE(unit.rows.at(0)[0].AsString().find("SAÚDE"), std::string::npos);

    auto photo = dbs.ConnectPhoto();
    EXPECT_GE(Count(photo, "SELECT COUNT(*) FROM ANEXOS"), 1);
    auto log = dbs.ConnectLog();
    // Any count passes, even 0: the line fails when LOG cannot be queried.
    EXPECT_GE(Count(log, "SELECT COUNT(*) FROM LOG"), 0);
}

TEST(DemoDatabases, GeneratedDataSetLoadsOverTheDemo) {
    testing::TestDatabases dbs;
    const std::string cmd = "python3 " + testing::SchemaDir() +
                            "/generate_large.py --districts 50 --streets 500 --citizens 500 --units 5 --agents 5 --users 5 2>/dev/null";
    // With pclose as the deleter, the child process is also closed when an ASSERT leaves the test
    // early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string script;
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get()))
        script.append(buf, n);
    auto main = dbs.ConnectMain();
    const auto before = Count(main, "SELECT COUNT(*) FROM RUAS");
    fb::RunScript(main, script);
    // The 500 repeats --streets 500 in the command above; the two must change together.
    EXPECT_EQ(Count(main, "SELECT COUNT(*) FROM RUAS"), before + 500);
}

}  // namespace
}  // namespace tolv
