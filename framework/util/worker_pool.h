#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fw::util {

//! Threads for work that may block, running at most `runners` jobs at once
//! in the order they came. A job that waits on something another job holds
//! (BlockingWait) gives its turn to a job queued meanwhile, on another
//! thread made for it when none is free: the waits of some users never hold
//! up the work of the others. The threads end at Join.
class WorkerPool {
public:
    explicit WorkerPool(size_t runners, size_t max_threads = 256);
    ~WorkerPool();  // joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> job);
    //! Runs what is queued, then ends every thread.
    void Join();

    size_t Threads() const;

private:
    friend class BlockingWait;
    void Run();
    void Spawn();  // with m_mutex held
    void BeginWait();
    void EndWait();

    const size_t m_runners;
    const size_t m_max_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_running = 0;  //!< jobs running and not waiting
    size_t m_idle = 0;     //!< threads waiting for a job
    bool m_joining = false;
};

//! Marks a wait of the job running on this thread (a pool's worker; on any
//! other thread it does nothing): for its length the job does not count
//! among the pool's running ones. Back from the wait, it runs on at once.
class BlockingWait {
public:
    BlockingWait();
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;

private:
    WorkerPool* m_pool;
};

}  // namespace fw::util
