// Saves waiting inside a database server take every worker the program has
// (the key counter they draw from held by another): a click of another user
// is answered all the same, as soon as its own work is done.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/fbserver/salvamentos_presos.h"

namespace tolv {
namespace {

TEST(EsperaNoServidor, SavesWaitingOnTheServerDoNotHoldUpAnotherUsersClick) {
    constexpr int kTrabalhadores = 4;  // one connection thread: the fewest workers
    BancosNoServidor b;
    ProgramaNoServidor p{b, "TempoLimiteComando=60\n", {"TOLV_SERVIDOR_THREADS=1"}};
    badinput::Aba outro(p.porta);
    Entra(outro, p.Link("admin"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    SalvamentosPresos presos = SalvamParados(b, p, kTrabalhadores);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const auto de = std::chrono::steady_clock::now();
    const badinput::Passo menu = badinput::Executa(outro, "click", outro.Id("mn010501_Providencias"));
    const auto levou = std::chrono::steady_clock::now() - de;
    EXPECT_EQ(menu.status, 200) << menu.corpo;
    EXPECT_NE(outro.Id("btnIncluir"), 0u) << "registry not shown";
    // Held up, it would have waited for a worker until the saves' limit.
    EXPECT_LT(levou, std::chrono::seconds(20));

    presos.trava.reset();
    for (auto& r : presos.respostas) EXPECT_EQ(r.get().status, 200);
    EXPECT_EQ(Gravadas(b).size(), size_t(kTrabalhadores));
}

}  // namespace
}  // namespace tolv
