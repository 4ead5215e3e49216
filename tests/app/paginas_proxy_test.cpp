// The proxy in front of several processes (bench/cluster/haproxy.cfg) shows
// the browser a page of its own in Portuguese for each failure it answers
// itself: no process can take the request (503), a process's answer was
// broken (502), a process took longer than the time-outs (504). Where the
// proxy is installed it reads the shipped file as bench/cluster/run.sh
// lays it out and takes it, pages and all, without a word.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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

//! The proxy's program, where Debian's package puts it or on the PATH; empty when absent.
std::string Haproxy() {
    if (fs::exists("/usr/sbin/haproxy")) return "/usr/sbin/haproxy";
    const char* path = std::getenv("PATH");
    std::istringstream pastas(path ? path : "");
    for (std::string pasta; std::getline(pastas, pasta, ':');)
        if (!pasta.empty() && fs::exists(fs::path(pasta) / "haproxy")) return (fs::path(pasta) / "haproxy").string();
    return "";
}

std::string Troca(std::string texto, const std::string& de, const std::string& para) {
    const size_t p = texto.find(de);
    if (p != std::string::npos) texto.replace(p, de.size(), para);
    return texto;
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

// The proxy's own check of the shipped file, its address and one process
// filled in and the pages copied beside it as bench/cluster/run.sh does: a
// page it cannot read or parse is an error, a code it does not answer
// itself a warning.
TEST(PaginasProxy, TheProxyTakesTheShippedFileAndItsPagesWithoutAWord) {
    const std::string haproxy = Haproxy();
    if (haproxy.empty()) GTEST_SKIP() << "haproxy is not installed (scripts/setup installs it)";
    const fs::path pasta = fs::path(testing::SourceDir()) / "bench/cluster";
    testing::TempFolder dir;
    std::string cfg = Troca(Le(pasta / "haproxy.cfg"), "@BIND@", "127.0.0.1:1");
    cfg = Troca(cfg, "@SERVERS@", "    server p1 127.0.0.1:2 cookie p1 check inter 1s fall 2 rise 2");
    const fs::path copia = dir.Path() / "haproxy.cfg";
    std::ofstream(copia) << cfg;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().extension() == ".http") fs::copy_file(e.path(), dir.Path() / e.path().filename());
    const std::string comando = "'" + haproxy + "' -c -f '" + copia.string() + "' 2>&1";
    FILE* saida = popen(comando.c_str(), "r");
    ASSERT_NE(saida, nullptr) << comando;
    std::string dito;
    char bloco[4096];
    for (size_t n; (n = fread(bloco, 1, sizeof bloco, saida)) > 0;) dito.append(bloco, n);
    const int status = pclose(saida);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dito;
    EXPECT_NE(dito.find("Configuration file is valid"), std::string::npos) << dito;
    EXPECT_EQ(dito.find("[WARNING]"), std::string::npos) << dito;
    EXPECT_EQ(dito.find("[ALERT]"), std::string::npos) << dito;
}

}  // namespace
}  // namespace tolv
