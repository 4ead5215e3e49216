// The program killed (SIGKILL) while it saves establishments with their
// details, again and again: after every restart each establishment has all
// of its detail rows or none is there, committed saves are all there, and the
// key counter goes on handing keys no committed row holds.
//
// Audit rows are committed on the log database's own connection as each row
// is applied, before the save commits: a kill between the two leaves the
// audit rows of a save that was rolled back. What the design promises, and
// what is checked: every committed row has its audit row, and rows without
// data come only from the one save each killed process had in flight.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/gravador.h"
#include "tests/faults/retrato.h"
#include "tests/faults/sessao_gravacao.h"
#include "tests/support/test_databases.h"

namespace tolv::faults {
namespace {

//! The saver on this test's own engine root, so both share its locks.
Gravador SalvadorDe(const DatabasePaths& p) {
    const std::string motor = std::filesystem::path(fw::data::fb::Environment::EmbeddedRoot()).parent_path().string();
    return Gravador({motor, p.main, p.log, p.photo, "falha.kill"});
}

TEST(FaultKill, SaveKilledMidwayLeavesAllOrNothingAndKeysStayUnique) {
    testing::TestDatabases dbs;
    const int64_t orfas_antes = LeRetrato(dbs.Paths(), "falha.%").orfas;
    std::mt19937 aleatorio(std::random_device{}());
    std::set<int64_t> confirmadas;  // keys the saver reported committed
    int mortes_durante_gravacao = 0;
    constexpr int kRodadas = 6;

    for (int rodada = 1; rodada <= kRodadas; ++rodada) {
        SCOPED_TRACE("round " + std::to_string(rodada));
        std::vector<std::string> linhas;
        {
            Gravador g = SalvadorDe(dbs.Paths());
            // The restarted program saves at least once; then a kill at a
            // random moment, most often inside a save.
            auto duracao = std::chrono::steady_clock::now();
            std::string l;
            while (!Comeca(l = g.Linha(), "saved ")) {
                ASSERT_FALSE(l.empty() || Comeca(l, "error ")) << "the saver did not save: " << l;
                linhas.push_back(l);
                duracao = std::chrono::steady_clock::now();
            }
            linhas.push_back(l);
            const auto uma_gravacao = std::chrono::steady_clock::now() - duracao;
            ASSERT_TRUE(Comeca(l = g.Linha(), "begin ")) << l;
            linhas.push_back(l);
            std::uniform_int_distribution<long> espera(0, std::chrono::duration_cast<std::chrono::microseconds>(uma_gravacao).count());
            std::this_thread::sleep_for(std::chrono::microseconds(espera(aleatorio)));
            for (auto& r : g.Mata()) linhas.push_back(std::move(r));
        }
        for (const auto& l : linhas) {
            ASSERT_FALSE(Comeca(l, "error ")) << l;
            if (Comeca(l, "saved ")) {
                EXPECT_TRUE(confirmadas.insert(std::stoll(l.substr(6))).second) << "key reused: " << l;
            }
        }
        if (Comeca(linhas.back(), "begin ")) ++mortes_durante_gravacao;

        const Retrato r = LeRetrato(dbs.Paths(), "falha.%");
        for (const auto& [chave, n] : r.atividades) {
            EXPECT_EQ(n, int(std::size(kAtividades))) << "establishment " << chave;
            EXPECT_EQ(r.tecnicos.at(chave), int(std::size(kTecnicos))) << "establishment " << chave;
            // Committed, so its audit rows were written before the commit.
            EXPECT_EQ(r.log_estab.count(chave), 1u) << "establishment " << chave;
            EXPECT_GE(r.log_atividades.count(chave) ? r.log_atividades.at(chave) : 0, n) << "establishment " << chave;
        }
        EXPECT_EQ(r.orfas, orfas_antes);
        for (int64_t chave : confirmadas) EXPECT_EQ(r.atividades.count(chave), 1u) << "committed save lost: " << chave;
        EXPECT_GE(r.contador, r.maior_chave);
        // Audit rows of saves that are not there: only the save in flight
        // of each killed program.
        EXPECT_LE(Total(r.log_estab) - int(r.atividades.size()), rodada);
    }
    // A kill lands between saves only in the short gap between them.
    EXPECT_GT(mortes_durante_gravacao, 0);
}

}  // namespace
}  // namespace tolv::faults
