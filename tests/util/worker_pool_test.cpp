#include "framework/util/worker_pool.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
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

//! `n` jobs of the pool in a BlockingWait at once, until the gate opens.
void EsperamJuntos(WorkerPool& pool, int n, std::shared_future<void> portao) {
    auto dentro = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < n; ++i)
        pool.Post([dentro, portao] {
            const BlockingWait espera;
            ++*dentro;
            portao.wait();
        });
    for (const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         *dentro < n && std::chrono::steady_clock::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(*dentro, n);
}

//! Threads made for a wave of waits are idle again: jobs still queued at
//! the join, with its one turn taken, find no turn when the join wakes them
//! and sleep again; the join ends all the same once the queue is empty.
TEST(WorkerPool, JoinEndsWithIdleThreadsThatFoundNoFreeTurn) {
    auto pool = std::make_unique<WorkerPool>(1);
    std::promise<void> solta;
    EsperamJuntos(*pool, 4, solta.get_future().share());
    ASSERT_FALSE(HasFatalFailure());
    solta.set_value();
    std::atomic<int> feitos{0};
    pool->Post([&] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); ++feitos; });
    pool->Post([&] { ++feitos; });
    pool->Post([&] { ++feitos; });
    std::promise<void> juntou;
    std::thread junta([&] {
        pool->Join();
        juntou.set_value();
    });
    const bool acabou = juntou.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(acabou) << "Join did not return; jobs done: " << feitos;
    if (!acabou) {
        // Left hanging: the test fails rather than the whole run.
        junta.detach();
        (void)pool.release();
        return;
    }
    junta.join();
    EXPECT_EQ(feitos, 3);
}

// The threads made for a wave of waits end once idle for a while; the
// runners stay.
TEST(WorkerPool, ThreadsMadeForWaitsEndWhenIdle) {
    WorkerPool pool(2, 256, std::chrono::milliseconds(200));
    std::promise<void> solta;
    EsperamJuntos(pool, 6, solta.get_future().share());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(pool.Threads(), 6u);
    solta.set_value();
    for (const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         pool.Threads() > 2 && std::chrono::steady_clock::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pool.Threads(), 2u);
    // Those left still run what comes, and make threads for waits again.
    std::promise<void> solta2;
    EsperamJuntos(pool, 3, solta2.get_future().share());
    solta2.set_value();
    std::promise<void> feito;
    pool.Post([&] { feito.set_value(); });
    EXPECT_EQ(feito.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

//! The pool's one thread waits, its turn free; a job is posted while the
//! system refuses threads, another once it makes them again. Ends the
//! process: status 0 when both jobs ran.
[[noreturn]] void PostaSemThreads() {
    WorkerPool pool(1);
    std::promise<void> solta;
    EsperamJuntos(pool, 1, solta.get_future().share());
    long paginas = 0;
    std::ifstream("/proc/self/statm") >> paginas;
    rlimit antes{};
    getrlimit(RLIMIT_AS, &antes);
    rlimit pouco = antes;
    pouco.rlim_cur = rlim_t(paginas) * rlim_t(sysconf(_SC_PAGESIZE)) + (1 << 20);
    setrlimit(RLIMIT_AS, &pouco);
    std::promise<void> primeiro, segundo;
    try {
        pool.Post([&] { primeiro.set_value(); });
    } catch (...) {
    }
    setrlimit(RLIMIT_AS, &antes);
    pool.Post([&] { segundo.set_value(); });
    const bool ok = primeiro.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready &&
                    segundo.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    solta.set_value();
    std::_Exit(ok ? 0 : 1);
}

// A thread the system refuses (no memory for its stack) is not counted
// idle: a job posted after it still gets a thread, and the one posted with
// it runs too.
TEST(WorkerPoolDeathTest, AThreadTheSystemRefusesLeavesNoJobWithoutAThread) {
    EXPECT_EXIT(PostaSemThreads(), ::testing::ExitedWithCode(0), "");
}

//! Jobs posted while `pool`'s only turn is held: true when one ran within `prazo`.
bool RodaEm(WorkerPool& pool, std::chrono::milliseconds prazo) {
    auto feito = std::make_shared<std::promise<void>>();
    auto vem = feito->get_future();
    pool.Post([feito] { feito->set_value(); });
    return vem.wait_for(prazo) == std::future_status::ready;
}

// A call that may wait (an embedded engine's) keeps its turn while it works
// and gives it once it sleeps: a job queued behind one asleep runs soon.
TEST(WorkerPool, AWorkOrWaitGivesItsTurnOnlyWhenAsleep) {
    WorkerPool pool(1);
    {
        std::atomic<bool> para{false};
        std::promise<void> comecou;
        pool.Post([&] {
            const WorkOrWait trabalho;
            comecou.set_value();
            while (!para) {
            }  // works on a processor
        });
        comecou.get_future().wait();
        EXPECT_FALSE(RodaEm(pool, std::chrono::milliseconds(600))) << "a working call gave its turn away";
        para = true;
    }
    std::mutex m;
    std::condition_variable cv;
    bool soltou = false;
    pool.Post([&] {
        const WorkOrWait trabalho;
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return soltou; });  // asleep, as on a row lock
    });
    const auto de = std::chrono::steady_clock::now();
    EXPECT_TRUE(RodaEm(pool, std::chrono::seconds(5))) << "a sleeping call kept its turn";
    EXPECT_LT(std::chrono::steady_clock::now() - de, std::chrono::seconds(1));
    {
        std::lock_guard lock(m);
        soltou = true;
    }
    cv.notify_all();
    pool.Join();
}

}  // namespace
}  // namespace fw::util
