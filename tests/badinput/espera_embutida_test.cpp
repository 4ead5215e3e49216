// Saves on embedded databases waiting for a key counter another program
// holds (isql, say) take every worker the server has: one at the engine's
// lock on the counter's row, the others in the program's own line for it.
// A click of another user is answered all the same, at once.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/util/named_lock.h"
#include "tests/badinput/nova_providencia.h"
#include "tests/badinput/servidor_real.h"
#include "tests/support/trava_banco.h"

namespace tolv::badinput {
namespace {

TEST(EsperaEmbutida, SavesWaitingOnAHeldCounterDoNotHoldUpAnotherUsersClick) {
    constexpr int kTrabalhadores = 4;  // one connection thread: the fewest workers
    ServidorReal srv({}, [](Configuration& c) {
        c.threads = 1;
        c.statement_timeout_seconds = 30;
    });
    const std::string entrada = std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro("1"));
    std::vector<std::unique_ptr<Aba>> abas;
    for (int i = 0; i <= kTrabalhadores; ++i) {
        abas.push_back(std::make_unique<Aba>(srv.Porta()));
        ASSERT_TRUE(abas.back()->AbrePagina(entrada));
        ASSERT_EQ(abas.back()->Inicia().status, 200);
    }
    Aba& outro = *abas.back();
    for (int i = 0; i < kTrabalhadores; ++i) {
        AbreInclusao(*abas[size_t(i)]);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }

    {
        // The counter as a first save seeds it: the saves then wait for the hold on its row.
        auto att = srv.dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fw::data::fb::Execute(att, tr,
                              "UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('ZQ_TBPROV', (SELECT COALESCE(MAX(PV_CODIGO), 0) "
                              "FROM ZQ_TBPROV)) MATCHING (TABELA)");
        tr.Commit();
    }
    std::vector<std::future<Resposta>> respostas;
    {
        testing::SoltaNoPrazo trava(testing::Trava::DoContador({.database = srv.dbs.Paths().main}, "ZQ_TBPROV"),
                                    std::chrono::seconds(60));
        for (int i = 0; i < kTrabalhadores; ++i)
            respostas.push_back(PostaSalvar(srv.Porta(), *abas[size_t(i)], "EMBUTIDA " + std::to_string(i + 1)));
        // One at the engine's lock, the others in line behind it.
        const std::string contador = srv.dbs.Paths().main + "\x1fPK\x1fZQ_TBPROV";
        for (const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             fw::util::NamedLock::Queue(contador) < size_t(kTrabalhadores) && std::chrono::steady_clock::now() < ate;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(fw::util::NamedLock::Queue(contador), size_t(kTrabalhadores));

        const auto de = std::chrono::steady_clock::now();
        const Passo menu = Executa(outro, "click", outro.Id("mn010501_Providencias"));
        const auto levou = std::chrono::steady_clock::now() - de;
        EXPECT_EQ(menu.status, 200) << menu.corpo;
        EXPECT_NE(outro.Id("btnIncluir"), 0u) << "registry not shown";
        EXPECT_LT(levou, std::chrono::seconds(1)) << std::chrono::duration_cast<std::chrono::milliseconds>(levou).count() << " ms";
    }
    for (auto& r : respostas) EXPECT_EQ(r.get().status, 200);
    auto att = srv.dbs.ConnectMain();
    auto tr = att.StartTransaction();
    EXPECT_EQ(fw::data::fb::Query(att, tr, "SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_DESCRI STARTING WITH 'EMBUTIDA '")
                  .rows.at(0)
                  .at(0)
                  .AsInteger(),
              kTrabalhadores);
}

}  // namespace
}  // namespace tolv::badinput
