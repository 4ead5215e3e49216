// Calls of many users at once meeting a database server frozen (SIGSTOP)
// between their statements: each call ends at its limit, whatever state the
// client library is in, and the connection it was on is given up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/firebird/database.h"
#include "framework/data/firebird/script.h"
#include "tests/support/firebird_server.h"
#include "tests/support/test_databases.h"

namespace fw::data::fb {
namespace {

using tolv::testing::ComFolgaNaEntrada;
using tolv::testing::CreateEmptyDatabase;
using tolv::testing::FirebirdServer;
using Clock = std::chrono::steady_clock;

TEST(ServidorCongelado, EveryCallUnderWayEndsAtItsLimit) {
    FirebirdServer servidor("Congelado-Teste-1");
    const std::string arquivo = servidor.File("c.fdb");
    {
        auto att = CreateEmptyDatabase(arquivo);
        RunScript(att, "CREATE TABLE CONTA (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER NOT NULL);");
    }
    constexpr int kUsuarios = 20;
    constexpr int kLimite = 2;
    const ConnectParams params{.database = servidor.Database(arquivo),
                               .password = servidor.SysdbaPassword(),
                               .connect_timeout_seconds = kLimite,
                               .statement_timeout_seconds = kLimite};
    {
        auto att = Attachment::Connect(ComFolgaNaEntrada(params));
        auto tr = att.StartTransaction();
        for (int i = 0; i < kUsuarios; ++i) Execute(att, tr, "INSERT INTO CONTA VALUES (:I, 0)", {{"I", Value(int64_t{i})}});
        tr.Commit();
    }

    // Each user draws from its own counter with no pause, as saves do, and
    // stops at its first failure, noting when. Its connection is opened
    // before the freeze: only the calls under way then have the short limit.
    std::atomic<int> voltas{0};
    std::atomic<int> por_conectar{kUsuarios};
    std::atomic<int> acabaram{0};
    std::vector<Clock::time_point> fim(kUsuarios);
    std::vector<std::string> erro(kUsuarios);
    std::vector<std::thread> usuarios;
    for (int i = 0; i < kUsuarios; ++i)
        usuarios.emplace_back([&, i] {
            bool conectou = false;
            try {
                auto att = Attachment::Connect(ComFolgaNaEntrada(params));
                conectou = true;
                --por_conectar;
                for (;;) {
                    auto tr = att.StartTransaction();
                    Execute(att, tr, "UPDATE CONTA SET N = N + 1 WHERE ID = :I", {{"I", Value(int64_t{i})}});
                    Query(att, tr, "SELECT N FROM CONTA WHERE ID = :I", {{"I", Value(int64_t{i})}});
                    tr.Commit();
                    ++voltas;
                }
            } catch (const DatabaseError& e) {
                erro[size_t(i)] = e.what();
                if (!conectou) --por_conectar;
            }
            fim[size_t(i)] = Clock::now();
            ++acabaram;
        });
    // Work under way on every connection, once all opened (a busy machine
    // may fail some before the freeze: their errors are shown below). The
    // others may do the rounds before the last connect ends, which would
    // then meet the freeze with a connect's own limit.
    const auto basta = Clock::now() + std::chrono::seconds(60);
    while ((voltas < 50 * kUsuarios || por_conectar > 0) && acabaram < kUsuarios &&
           Clock::now() < basta)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    servidor.Freeze();
    const auto congelado = Clock::now();
    // A call the limit does not end holds its thread for good: said at
    // once rather than at the test's own time-out.
    while (acabaram < kUsuarios && Clock::now() < congelado + std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (acabaram < kUsuarios) {
        std::fprintf(stderr, "%d of %d calls still waiting 60 s after the freeze\n", kUsuarios - acabaram.load(), kUsuarios);
        std::abort();
    }
    for (auto& u : usuarios) u.join();
    servidor.Thaw();
    EXPECT_GE(voltas, 50 * kUsuarios) << "too little work before the freeze";

    // One limit, and a little for a busy machine.
    const auto prazo = congelado + std::chrono::seconds(kLimite) + std::chrono::seconds(3);
    for (int i = 0; i < kUsuarios; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(fim[size_t(i)], prazo) << std::chrono::duration_cast<std::chrono::milliseconds>(fim[size_t(i)] - congelado).count()
                                         << " ms after the freeze: " << erro[size_t(i)];
        EXPECT_NE(erro[size_t(i)].find("o servidor não respondeu em 2 s"), std::string::npos) << erro[size_t(i)];
    }
    // The server answers again, on new connections.
    auto att = Attachment::Connect(ComFolgaNaEntrada(params));
    auto tr = att.StartTransaction();
    EXPECT_EQ(Query(att, tr, "SELECT COUNT(*) FROM CONTA").rows.at(0).at(0).AsInteger(), kUsuarios);
}

}  // namespace
}  // namespace fw::data::fb
