#include "framework/util/named_lock.h"
#include "framework/util/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace fw::util {
namespace {

using namespace std::chrono_literals;

//! Waits until `name`'s line holds `n` (holder included), 10 s at most.
bool LineReaches(const std::string& name, size_t n) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (NamedLock::Queue(name) != n)
        if (std::chrono::steady_clock::now() > until) return false;
        else std::this_thread::sleep_for(1ms);
    return true;
}

// The lock goes to its waiters in the order they came; one whose time ran
// out leaves the line without taking a turn, and a free lock leaves nothing.
TEST(NamedLock, WaitersTakeItInTurnAndOneOutOfTimeLeavesTheLine) {
    const std::string nome = "fila";
    auto primeiro = NamedLock::Take(nome, 0s);
    ASSERT_TRUE(primeiro);
    EXPECT_FALSE(NamedLock::Take(nome, 0s));  // held: no wait asked, none given
    EXPECT_TRUE(NamedLock::Take("outro", 0s));

    std::vector<int> vez;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            auto h = NamedLock::Take(nome, 30s);
            ASSERT_TRUE(h);
            const std::lock_guard lock(mutex);
            vez.push_back(i);
        });
        ASSERT_TRUE(LineReaches(nome, size_t(i) + 2));
        if (i == 0) {  // one out of time in the middle of the line
            EXPECT_FALSE(NamedLock::Take(nome, 50ms));
            EXPECT_EQ(NamedLock::Queue(nome), 2u);
        }
    }
    auto movido = std::move(*primeiro);
    primeiro.reset();  // a moved-from one lets go of nothing
    EXPECT_EQ(NamedLock::Queue(nome), 4u);
    { const auto solto = std::move(movido); }
    for (auto& t : threads) t.join();
    EXPECT_EQ(vez, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(NamedLock::Queue(nome), 0u);
}

// A holder that keeps the lock (it waits itself, on another program) does
// not hold up other users' work through those in line behind it: a pool of
// one worker, its only turn taken by a job in line, still runs the next job.
TEST(NamedLock, ALineBehindAHolderThatKeepsItGivesTheTurnAway) {
    auto held = NamedLock::Take("contador-preso", 0s);
    ASSERT_TRUE(held);
    WorkerPool pool(1);
    std::promise<bool> waited;
    pool.Post([&] { waited.set_value(NamedLock::Take("contador-preso", 10s).has_value()); });
    std::promise<void> other;
    pool.Post([&] { other.set_value(); });
    EXPECT_EQ(other.get_future().wait_for(5s), std::future_status::ready);
    held.reset();
    EXPECT_TRUE(waited.get_future().get());
    pool.Join();
}

}  // namespace
}  // namespace fw::util
