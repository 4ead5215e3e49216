#include "framework/util/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace fw::util {
namespace {

// Jobs run in the order they came, and Join runs what is still queued.
TEST(WorkerPool, RunsJobsInOrderAndJoinRunsWhatIsQueued) {
    std::vector<int> feitos;
    std::mutex mutex;
    {
        WorkerPool pool(1);
        for (int i = 0; i < 50; ++i)
            pool.Post([&, i] {
                std::lock_guard lock(mutex);
                feitos.push_back(i);
            });
        pool.Join();
    }
    ASSERT_EQ(feitos.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(feitos[size_t(i)], i);
}

// A job waiting on what a later job gives (a save queued behind another on a
// silent server) gives its turn away: with one runner the later job still
// runs, on a thread made for it, and the first goes on when it has run.
TEST(WorkerPool, AJobInABlockingWaitLetsTheQueuedOnesRun) {
    WorkerPool pool(1);
    std::promise<void> dado;
    std::future<void> vem = dado.get_future();
    std::promise<bool> primeiro;
    pool.Post([&] {
        const BlockingWait espera;
        primeiro.set_value(vem.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    });
    pool.Post([&] { dado.set_value(); });
    auto resultado = primeiro.get_future();
    ASSERT_EQ(resultado.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(resultado.get()) << "the second job waited for the first one's turn";
    EXPECT_EQ(pool.Threads(), 2u);
    pool.Join();
}

// Jobs that came while every thread waits run all the same.
TEST(WorkerPool, AJobPostedWhileEveryThreadWaitsRuns) {
    WorkerPool pool(2);
    std::promise<void> solta;
    std::shared_future<void> soltou = solta.get_future().share();
    std::promise<void> esperam[2];
    for (auto& e : esperam)
        pool.Post([&e, soltou] {
            const BlockingWait espera;
            e.set_value();
            soltou.wait();
        });
    for (auto& e : esperam) ASSERT_EQ(e.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::promise<void> feito;
    pool.Post([&] { feito.set_value(); });
    EXPECT_EQ(feito.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    solta.set_value();
    pool.Join();
}

// Outside a pool's thread a BlockingWait does nothing.
TEST(WorkerPool, ABlockingWaitElsewhereIsHarmless) {
    const BlockingWait espera;
    WorkerPool pool(2);
    std::promise<void> feito;
    pool.Post([&] { feito.set_value(); });
    EXPECT_EQ(feito.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

}  // namespace
}  // namespace fw::util
