// The program refuses to start, saying why, when what it needs is not there:
// a web folder without the files the pages load (nobody could enter), or
// embedded databases in two folders (no engine could coordinate them); and
// `--check` fails on the same.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

struct Saida {
    int codigo = -1;
    std::string texto;
};

//! Runs the program on `ini` (at most 30 s) and takes what it printed.
Saida Roda(const std::string& ini, const std::string& opcao) {
    const std::string comando = std::string("timeout 30 '") + TOLV_PROGRAM + "' " + opcao + " '" + ini + "' 2>&1";
    Saida s;
    if (FILE* p = popen(comando.c_str(), "r")) {
        char bloco[512];
        while (size_t n = fread(bloco, 1, sizeof bloco, p)) s.texto.append(bloco, n);
        const int status = pclose(p);
        s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return s;
}

TEST(Arranque, WhatIsMissingIsNamedAndTheProgramStops) {
    testing::TempFolder dir;
    // A web folder holding the client but not the browser libraries, as a
    // build of the program alone left it.
    const fs::path sem_bibliotecas = dir.Path() / "web-sem-bibliotecas";
    fs::create_directories(sem_bibliotecas);
    fs::copy(testing::SourceDir() + "/web/client", sem_bibliotecas / "client", fs::copy_options::recursive);
    struct Caso {
        const char* nome;
        std::string servidor;  //!< lines of [Servidor]
        std::string dados;     //!< lines of [Dados]
        std::vector<std::string> nomeados;
        std::vector<std::string> ausentes;
    };
    const std::string bancos = "Principal=" + dir.File("a/main.fdb") + "\nLog=" + dir.File("a/log.fdb") +
                               "\nFotos=" + dir.File("a/fotos.fdb") + "\n";
    const Caso casos[] = {
        {"no web folder",
         "PastaWeb=" + dir.File("nao-existe") + "\n", bancos,
         {dir.File("nao-existe"), "client/main.js", "vendor/tabulator/tabulator.min.js", "client/style.css"},
         {}},
        {"no browser libraries",
         "PastaWeb=" + sem_bibliotecas.string() + "\n", bancos,
         {"vendor/tabulator/tabulator.min.js", "vendor/inputmask/inputmask.min.js",
          "vendor/event-calendar/event-calendar.min.css"},
         {"client/main.js", "client/style.css"}},
        {"embedded databases in two folders",
         "", "Principal=" + dir.File("a/main.fdb") + "\nLog=" + dir.File("a/log.fdb") + "\nFotos=" +
             dir.File("b/fotos.fdb") + "\n",
         {"os bancos embutidos estão em pastas diferentes", dir.File("a"), dir.File("b")},
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string ini = dir.File("tolvarinda.ini");
        std::ofstream(ini) << "[Servidor]\nPorta=0\n" << c.servidor << "[Dados]\nPasta=" << dir.File("dados")
                           << "\nCriarDemonstracao=0\n" << c.dados
                           << "[Cifra]\nGeral=#$%&\nQuorvant=TOLVDEMO\nSaude=saude\nWeb=WEBDEM\n";
        for (const char* opcao : {"", "--check"}) {
            SCOPED_TRACE(opcao);
            const Saida s = Roda(ini, opcao);
            // A start the settings stop is not one the service manager should repeat.
            EXPECT_EQ(s.codigo, *opcao ? 1 : 78) << s.texto;
            EXPECT_EQ(s.texto.find("tudo certo"), std::string::npos) << s.texto;
            for (const auto& n : c.nomeados) EXPECT_NE(s.texto.find(n), std::string::npos) << n << "\n" << s.texto;
            for (const auto& n : c.ausentes) EXPECT_EQ(s.texto.find(n), std::string::npos) << n << "\n" << s.texto;
        }
    }
}

}  // namespace
}  // namespace tolv
