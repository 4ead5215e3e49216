// Sixteen sessions, each with its own data modules and attachments as
// sixteen browser tabs have, saving new establishments with their details
// into the same tables at once: every save goes through, no key is handed
// twice, no row is lost, and each applied row has exactly one audit row.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/retrato.h"
#include "tests/faults/sessao_gravacao.h"
#include "tests/support/test_databases.h"

namespace tolv::faults {
namespace {

//! Forced writes off. Embedded, every attachment has its own page cache and
//! hands a changed page to the next through the file: with a flush to disk
//! for each, sixteen sessions on the same pages take seconds per save. What
//! is tested here is who gets which key and row, not what survives a power
//! cut.
void EscritaAssincrona(const std::string& banco) {
    const std::string comando = "gfix -user SYSDBA -write async '" + banco + "'";
    ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
}

TEST(FaultConcurrency, SixteenSessionsSavingAtOnceShareNoKeyAndLoseNoRow) {
    testing::TestDatabases dbs;
    for (const auto& banco : {dbs.Paths().main, dbs.Paths().log}) EscritaAssincrona(banco);
    constexpr int kSessoes = 16;
    constexpr int kGravacoesPorSessao = 10;
    // Bounded: a session stops at its count or when the time is up.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(40);

    std::mutex trava;
    std::vector<int64_t> chaves;
    std::vector<std::string> falhas;
    std::atomic<int> prontas{0};
    std::vector<std::thread> sessoes;
    for (int i = 0; i < kSessoes; ++i) {
        sessoes.emplace_back([&, i] {
            try {
                SessaoGravacao s(dbs.Paths(), "falha.c" + std::to_string(i));
                s.dm().Conexao.Open();
                s.dm().CnxLog.Open();
                // Every session connected before any saves: they overlap.
                ++prontas;
                while (prontas < kSessoes) std::this_thread::yield();
                for (int n = 0; n < kGravacoesPorSessao && std::chrono::steady_clock::now() < limite; ++n) {
                    const int64_t k = s.NovoEstabelecimento(std::string(kPrefixo) + std::to_string(i) + "-" + std::to_string(n));
                    std::lock_guard lock(trava);
                    chaves.push_back(k);
                }
            } catch (const std::exception& e) {
                if (prontas < kSessoes) ++prontas;
                std::lock_guard lock(trava);
                falhas.push_back("session " + std::to_string(i) + ": " + e.what());
            }
        });
    }
    for (auto& t : sessoes) t.join();

    for (const auto& f : falhas) ADD_FAILURE() << f;
    EXPECT_GT(chaves.size(), size_t(kSessoes));
    const std::set<int64_t> unicas(chaves.begin(), chaves.end());
    EXPECT_EQ(unicas.size(), chaves.size()) << "a key was handed to two saves";

    const Retrato r = LeRetrato(dbs.Paths(), "falha.c%");
    EXPECT_EQ(r.atividades.size(), chaves.size());
    for (int64_t k : chaves) {
        SCOPED_TRACE("establishment " + std::to_string(k));
        ASSERT_EQ(r.atividades.count(k), 1u);
        EXPECT_EQ(r.atividades.at(k), int(std::size(kAtividades)));
        EXPECT_EQ(r.tecnicos.at(k), int(std::size(kTecnicos)));
        EXPECT_EQ(r.log_estab.count(k) ? r.log_estab.at(k) : 0, 1);
        EXPECT_EQ(r.log_atividades.count(k) ? r.log_atividades.at(k) : 0, int(std::size(kAtividades)));
        EXPECT_EQ(r.log_tecnicos.count(k) ? r.log_tecnicos.at(k) : 0, int(std::size(kTecnicos)));
    }
    // Nothing audited that was not applied.
    EXPECT_EQ(Total(r.log_estab), int(chaves.size()));
    EXPECT_EQ(Total(r.log_atividades), int(chaves.size() * std::size(kAtividades)));
    EXPECT_EQ(Total(r.log_tecnicos), int(chaves.size() * std::size(kTecnicos)));
    EXPECT_GE(r.contador, r.maior_chave);
}

}  // namespace
}  // namespace tolv::faults
