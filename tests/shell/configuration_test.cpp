#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "shell/configuration.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

using testing::TempFolder;

std::string Write(const TempFolder& dir, const std::string& text) {
    auto path = dir.File("tolvarinda.ini");
    std::ofstream(path) << text;
    return path;
}

TEST(Configuration, DefaultsResolveBesideTheFile) {
    TempFolder dir;
    auto c = LoadConfiguration(dir.File("missing.ini"));
    EXPECT_EQ(c.port, 8077);
    EXPECT_EQ(c.databases.main, dir.File("data/tolvarinda.fdb"));
    EXPECT_EQ(c.allowed_database_locations.size(), 3u);
    EXPECT_EQ(c.session_timeout_minutes, 30);
}

TEST(Configuration, ServerPathsKeptAndEnvironmentOverrides) {
    TempFolder dir;
    auto path = Write(dir,
                      "[Servidor]\nPorta=9001\n"
                      "[Dados]\nPrincipal=db1/3050:/srv/saude.fdb\nLocaisPermitidos=db1/3050:/srv/saude.fdb; /x/y.fdb\n");
    auto c = LoadConfiguration(path);
    EXPECT_EQ(c.port, 9001);
    EXPECT_EQ(c.databases.main, "db1/3050:/srv/saude.fdb");
    EXPECT_EQ(c.allowed_database_locations, (std::vector<std::string>{"db1/3050:/srv/saude.fdb", "/x/y.fdb"}));
    setenv("TOLV_SERVIDOR_PORTA", "9100", 1);
    EXPECT_EQ(LoadConfiguration(path).port, 9100);
    unsetenv("TOLV_SERVIDOR_PORTA");
}

TEST(Configuration, BadValuesAreRefused) {
    for (const char* text : {"[Servidor]\nPorta=abc\n", "[Servidor]\nPorta=70000\n", "[Servidor]\nCertificado=a.pem\n",
                             "[Sessao]\nTempoLimiteMinutos=0\n", "[Dados\n", "sem igual\n"}) {
        TempFolder dir;
        EXPECT_THROW(LoadConfiguration(Write(dir, text)), std::runtime_error) << text;
    }
}

}  // namespace
}  // namespace tolv
