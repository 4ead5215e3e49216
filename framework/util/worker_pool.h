#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace fw::util {

//! Threads for work that may block, running at most `runners` jobs at once
//! in the order they came. A job that waits on something outside it
//! (BlockingWait, or a WorkOrWait found asleep) gives its turn to a job
//! queued meanwhile, on another thread made for it when none is free: the
//! waits of some users never hold up the work of the others. Back from its
//! wait a job runs on at once, before any queued one: what it may hold (a
//! key counter) is never left waiting for a turn. A thread beyond the
//! runners that stayed idle for `linger` ends; the others end at Join.
class WorkerPool {
public:
    static constexpr std::chrono::seconds kLinger{10};
    //! How long a WorkOrWait sleeps before its turn goes to queued work.
    static constexpr std::chrono::milliseconds kGrace{100};

    explicit WorkerPool(size_t runners, size_t max_threads = 256, std::chrono::milliseconds linger = kLinger);
    ~WorkerPool();  // joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> job);
    //! Runs what is queued, then ends every thread.
    void Join();

    size_t Threads() const;

    //! A worker's marks of its waits, read by the overseer.
    struct Slot {
        //! 0: not in a wait; else twice the wait's start (steady clock, ns),
        //! plus one once its turn was given away.
        std::atomic<int64_t> since{0};
        int depth = 0;          //!< nested marks (this thread only)
        int tid = 0;            //!< the kernel's id of the thread
        int64_t seen_asleep = 0;  //!< `since` of the mark last found asleep (overseer only)
    };

private:
    friend class BlockingWait;
    friend class WorkOrWait;
    struct Worker {
        std::thread thread;
        Slot slot;
    };
    void Run(Worker& me);
    void Oversee();
    bool Spawn();  // with m_mutex held; false when the system made no thread
    void GiveTurn();  // with m_mutex held
    void BeginWait(Slot& slot);
    void EndWait();
    bool Pressed() const { return !m_jobs.empty() && m_running >= m_runners; }
    //! True when the resting overseer must look now (with m_mutex held).
    bool Unrest();

    const size_t m_runners;
    const size_t m_max_threads;
    const std::chrono::milliseconds m_linger;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_oversight;
    std::condition_variable m_gone;  //!< the last worker ended
    std::deque<std::function<void()>> m_jobs;
    std::list<Worker> m_workers;
    std::list<Worker> m_ended;  //!< threads that ended, to be joined
    size_t m_running = 0;  //!< jobs running and not waiting
    size_t m_idle = 0;     //!< threads waiting for a job
    bool m_joining = false;
    bool m_overseer_resting = false;
    bool m_overseer_ends = false;
    std::thread m_overseer;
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
    WorkerPool::Slot* m_slot;
};

//! Marks a call that mostly works on this program's processors but may
//! wait on something outside the job (an embedded engine's lock, a disk):
//! it keeps its turn while it works, and gives it away as a BlockingWait
//! once it has slept longer than WorkerPool::kGrace with jobs queued. Cheap
//! enough for every call (no lock unless its turn was given).
class WorkOrWait {
public:
    WorkOrWait();
    ~WorkOrWait();
    WorkOrWait(const WorkOrWait&) = delete;
    WorkOrWait& operator=(const WorkOrWait&) = delete;

private:
    WorkerPool* m_pool;
    WorkerPool::Slot* m_slot;
};

}  // namespace fw::util
