// The browser libraries come from node_modules (`npm ci`, which
// scripts/setup runs): a build without them fails, naming that command,
// instead of making a program whose pages stay blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/firebird_server.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

TEST(BibliotecasWeb, ABuildWithoutThemFailsNamingTheCommandThatFetchesThem) {
    testing::TempFolder checkout;  // node_modules with one library of the lot
    const fs::path tabulator = checkout.Path() / "node_modules/tabulator-tables/dist/js/tabulator.min.js";
    fs::create_directories(tabulator.parent_path());
    std::ofstream(tabulator) << "/* tabulator */";
    const std::string stamp = checkout.File("web_vendor.stamp");
    int status = -1;
    const std::string saida = testing::RunProgram({TOLV_CMAKE, "-DSOURCE_DIR=" + checkout.Path().string(), "-DSTAMP=" + stamp,
                                                   "-P", testing::SourceDir() + "/cmake/web_vendor.cmake"},
                                                  {}, status);
    EXPECT_NE(status, 0) << saida;
    for (const char* trecho : {"scripts/setup", "npm ci", "node_modules/inputmask/dist/inputmask.min.js",
                               "node_modules/@event-calendar/build/dist/event-calendar.min.css"})
        EXPECT_NE(saida.find(trecho), std::string::npos) << trecho << "\n" << saida;
    EXPECT_EQ(saida.find("tabulator-tables/dist/js/tabulator.min.js"), std::string::npos) << saida;
    EXPECT_FALSE(fs::exists(stamp));
}

}  // namespace
}  // namespace tolv
