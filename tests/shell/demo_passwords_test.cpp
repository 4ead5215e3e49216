#include <gtest/gtest.h>

#include "common/cripto.h"
#include "framework/data/firebird/database.h"
#include "shell/configuration.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;

// The demo users' stored passwords are cipher texts under the demo key that
// tolvarinda.ini ships with, so the user window deciphers them.
TEST(DemoPasswords, DecipherWithTheShippedKey) {
    const auto config = LoadConfiguration(std::string(TOLV_SOURCE_DIR) + "/tolvarinda.ini");
    TEvCriptografa criptoSaude(config.cipher_keys.Saude);
    testing::TestDatabases dbs;
    auto att = dbs.ConnectMain();
    auto tr = att.StartTransaction();
    const auto rows = fb::Query(att, tr, "SELECT NOME, SENHA FROM USUARIOS WHERE FLG_PERFIL = 'N' ORDER BY CODIGO");
    ASSERT_EQ(rows.rows.size(), 5u);
    for (const auto& row : rows.rows) {
        const std::string login = row[0].AsString();
        criptoSaude.SetCriptoBin(row[1].AsString());
        EXPECT_EQ(criptoSaude.Text(), login);
        EXPECT_EQ(criptoSaude.TextToCriptoBin(login), row[1].AsString());
    }
}

}  // namespace
}  // namespace tolv
