// The proxy in front of several processes (bench/cluster/haproxy.cfg) shows
// the browser a page of its own in Portuguese for each failure it answers
// itself: no process can take the request (503), a process's answer was
// broken (502), a process took longer than the time-outs (504).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

std::string Le(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PaginasProxy, EachErrorTheProxyAnswersHasAPageInPortuguese) {
    const fs::path pasta = fs::path(testing::SourceDir()) / "bench/cluster";
    const std::string cfg = Le(pasta / "haproxy.cfg");
    std::map<std::string, std::string> paginas;  // code -> file
    const std::regex errorfile(R"(\n\s*errorfile\s+(\d+)\s+(\S+))");
    for (std::sregex_iterator m(cfg.begin(), cfg.end(), errorfile), fim; m != fim; ++m) paginas[(*m)[1]] = (*m)[2];
    const std::string run = Le(pasta / "run.sh");
    for (const char* codigo : {"502", "503", "504"}) {
        SCOPED_TRACE(codigo);
        ASSERT_TRUE(paginas.count(codigo)) << "no errorfile " << codigo << " in haproxy.cfg";
        const fs::path arquivo = pasta / paginas[codigo];
        const std::string pagina = Le(arquivo);
        // As the proxy sends it: the whole answer, its status first.
        EXPECT_EQ(pagina.rfind("HTTP/1.0 " + std::string(codigo) + " ", 0), 0u) << pagina;
        EXPECT_NE(pagina.find("\nContent-Type: text/html; charset=utf-8\n"), std::string::npos) << pagina;
        EXPECT_NE(pagina.find("\n\n<!DOCTYPE html>\n<html lang=\"pt-BR\">"), std::string::npos) << pagina;
        // The run copies what the file names beside it.
        EXPECT_TRUE(run.find("cp bench/cluster/*.http") != std::string::npos ||
                    run.find("cp bench/cluster/" + paginas[codigo]) != std::string::npos)
            << paginas[codigo] << " is not copied by bench/cluster/run.sh";
    }
}

}  // namespace
}  // namespace tolv
