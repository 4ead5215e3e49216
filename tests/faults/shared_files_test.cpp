// Two programs on the same embedded files, each with a `Pasta` of its own:
// both take the engine beside the files, so their saves coordinate (every
// confirmed save stored, the files valid). Files the engine cannot share are
// refused with a message instead of being opened by a second engine.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/database_files.h"
#include "framework/data/firebird/embedded_files.h"
#include "tests/faults/gravador.h"
#include "tests/faults/retrato.h"
#include "tests/faults/sessao_gravacao.h"
#include "tests/support/test_databases.h"

namespace tolv::faults {
namespace {

//! The program's settings with its own `Pasta` and these databases.
std::string Ini(const testing::TempFolder& pasta, const DatabasePaths& bancos) {
    const std::string arquivo = pasta.File("tolvarinda.ini");
    std::ofstream(arquivo) << "[Dados]\nPasta=" << pasta.File("dados") << "\nPrincipal=" << bancos.main
                           << "\nLog=" << bancos.log << "\nFotos=" << bancos.photo
                           << "\nCriarDemonstracao=0\n"
                              "[Cifra]\nGeral=#$%&\nQuorvant=TOLVDEMO\nSaude=saude\nWeb=WEBDEM\n";
    return arquivo;
}

//! The errors the validation of a stopped database reports ("" when it is
//! sound). Warnings alone are no fault: a process killed mid-save leaves
//! record versions of its dead transaction, which the engine clears later.
std::string Valida(const std::string& banco) {
    const std::string comando = "gfix -v -full -user SYSDBA '" + banco + "' 2>&1";
    std::string saida;
    if (FILE* p = popen(comando.c_str(), "r")) {
        char bloco[512];
        while (size_t n = fread(bloco, 1, sizeof bloco, p)) saida.append(bloco, n);
        if (pclose(p) != 0) saida += " (gfix failed)";
    }
    std::istringstream linhas(saida);
    std::string erros;
    bool algum = false;
    for (std::string l; std::getline(linhas, l);) {
        if (l.find("warnings") != std::string::npos) continue;
        if (l.rfind("Summary of validation errors", 0) != 0) algum = true;
        erros += l + "\n";
    }
    return algum ? erros : std::string();
}

TEST(FaultSharedFiles, TwoProcessesWithTheirOwnFoldersLoseNoSaveAndLeaveTheFilesValid) {
    testing::TestDatabases dbs;
    testing::TempFolder pasta1, pasta2;
    constexpr size_t kPorProcesso = 25;
    std::vector<std::unique_ptr<Gravador>> gravadores;
    for (const auto* pasta : {&pasta1, &pasta2})
        gravadores.push_back(std::make_unique<Gravador>(std::vector<std::string>{"--ini", Ini(*pasta, dbs.Paths()), "falha.par"}));

    // Both save into the same tables at once until each confirmed its share.
    std::vector<std::string> linhas;
    std::vector<size_t> salvas(gravadores.size(), 0);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool falta = true; falta && std::chrono::steady_clock::now() < limite;) {
        falta = false;
        for (size_t i = 0; i < gravadores.size(); ++i) {
            if (salvas[i] >= kPorProcesso) continue;
            falta = true;
            const std::string l = gravadores[i]->Linha(std::chrono::milliseconds(50));
            if (l.empty()) continue;
            linhas.push_back(l);
            if (Comeca(l, "saved ")) ++salvas[i];
            if (Comeca(l, "error ")) salvas[i] = kPorProcesso;
        }
    }
    for (auto& g : gravadores)
        for (auto& l : g->Mata()) linhas.push_back(std::move(l));
    gravadores.clear();

    std::set<int64_t> confirmadas;
    for (const auto& l : linhas) {
        EXPECT_FALSE(Comeca(l, "error ")) << l;
        if (Comeca(l, "saved ")) {
            EXPECT_TRUE(confirmadas.insert(std::stoll(l.substr(6))).second) << "key given twice: " << l;
        }
    }
    EXPECT_GE(confirmadas.size(), 2 * kPorProcesso);
    const Retrato r = LeRetrato(dbs.Paths(), "falha.par");
    for (int64_t chave : confirmadas) {
        ASSERT_EQ(r.atividades.count(chave), 1u) << "confirmed save lost: " << chave;
        EXPECT_EQ(r.atividades.at(chave), int(std::size(kAtividades)));
        EXPECT_EQ(r.tecnicos.at(chave), int(std::size(kTecnicos)));
    }
    EXPECT_GE(r.contador, r.maior_chave);
    for (const auto& banco : {dbs.Paths().main, dbs.Paths().log, dbs.Paths().photo})
        EXPECT_EQ(Valida(banco), "") << banco;
}

TEST(FaultSharedFiles, EmbeddedDatabasesInTwoFoldersAreRefusedAtStart) {
    testing::TempFolder a, b, pasta;
    const DatabasePaths bancos{a.File("main.fdb"), a.File("log.fdb"), b.File("photo.fdb")};
    Gravador g({"--ini", Ini(pasta, bancos), "falha.par"});
    const std::string l = g.Linha();
    EXPECT_TRUE(Comeca(l, "error os bancos embutidos estão em pastas diferentes")) << l;
    EXPECT_NE(l.find(a.Path().string()), std::string::npos) << l;
    EXPECT_NE(l.find(b.Path().string()), std::string::npos) << l;
}

TEST(FaultSharedFiles, AnEmbeddedFileOutsideTheEnginesFolderIsNotOpened) {
    testing::TempFolder a, b;
    // In a child process: the engine's settings are the whole process's.
    EXPECT_EXIT(
        {
            fw::data::fb::PrepareEmbeddedBeside(a.Path().string());
            fw::data::fb::Attachment::Create({.database = a.File("aqui.fdb")});
            try {
                fw::data::fb::Attachment::Create({.database = b.File("ali.fdb")});
            } catch (const fw::data::fb::DatabaseError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::exit(std::filesystem::exists(b.File("ali.fdb")) ? 2 : 0);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "o banco embutido .*ali.fdb não está na pasta");
}

}  // namespace
}  // namespace tolv::faults
