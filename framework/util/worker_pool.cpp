#include "framework/util/worker_pool.h"

#include <spdlog/spdlog.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace fw::util {

namespace {
thread_local WorkerPool* t_pool = nullptr;        //!< the pool whose worker this thread is
thread_local WorkerPool::Slot* t_slot = nullptr;  //!< that worker's marks

//! A wait's mark: twice its start, so that the lowest bit may say "given".
int64_t Mark() {
    return 2 * std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count();
}

//! True when the thread sleeps (on a lock, a socket, a disk) rather than
//! runs or waits for a processor.
bool Asleep(int tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    return state == 'S' || state == 'D';
}
}  // namespace

WorkerPool::WorkerPool(size_t runners, size_t max_threads, std::chrono::milliseconds linger)
    : m_runners(runners > 0 ? runners : 1), m_max_threads(std::max(max_threads, m_runners)), m_linger(linger) {
    m_overseer = std::thread([this] { Oversee(); });
    size_t made = 0;
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_runners; ++i) made += Spawn() ? 1 : 0;
    }
    if (made == 0) {
        Join();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "worker pool");
    }
}

WorkerPool::~WorkerPool() { Join(); }

bool WorkerPool::Spawn() {
    Worker& w = m_workers.emplace_back();
    try {
        w.thread = std::thread([this, &w] { Run(w); });
    } catch (const std::system_error& e) {
        // Counted idle only once it exists: a job must never wait for a
        // thread that is not there.
        m_workers.pop_back();
        spdlog::warn("tarefas: o sistema não criou mais uma thread ({}); os pedidos esperam uma livre", e.what());
        return false;
    }
    ++m_idle;
    return true;
}

void WorkerPool::GiveTurn() {
    if (m_jobs.empty()) return;
    // Its turn goes to the next job, on an idle thread or a new one.
    if (m_idle == 0 && m_workers.size() < m_max_threads) Spawn();
    m_work.notify_one();
}

void WorkerPool::Post(std::function<void()> job) {
    bool oversee;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Every thread busy, some of them only waiting: a turn is free.
        if (m_idle == 0 && m_running < m_runners && m_workers.size() < m_max_threads) Spawn();
        oversee = Unrest();
    }
    m_work.notify_one();
    if (oversee) m_oversight.notify_one();
}

bool WorkerPool::Unrest() {
    if (!m_overseer_resting || !Pressed()) return false;
    m_overseer_resting = false;
    return true;
}

void WorkerPool::Run(Worker& me) {
    t_pool = this;
    t_slot = &me.slot;
    me.slot.tid = int(::syscall(SYS_gettid));
    std::unique_lock lock(m_mutex);
    const auto ready = [this] { return (!m_jobs.empty() && m_running < m_runners) || (m_joining && m_jobs.empty()); };
    for (;;) {
        if (m_workers.size() > m_runners && !m_joining) {
            // One of the threads made for waits: it ends once idle for long.
            if (!m_work.wait_for(lock, m_linger, ready)) {
                if (m_workers.size() > m_runners && !m_joining) break;
                continue;
            }
        } else {
            m_work.wait(lock, ready);
        }
        if (m_jobs.empty()) break;  // joining, nothing left
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Idle threads woken by the join that found no free turn sleep
        // again: with nothing left to run, they may end now.
        if (m_joining && m_jobs.empty()) m_work.notify_all();
        --m_idle;
        ++m_running;
        // Its turn taken with jobs still queued: the overseer looks on.
        if (Unrest()) m_oversight.notify_one();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            spdlog::error("tarefa: {}", e.what());
        }
        job = nullptr;  // what it holds goes before the next one
        lock.lock();
        --m_running;
        ++m_idle;
        // A turn is free: another thread may wait for it with a job queued.
        if (!m_jobs.empty()) m_work.notify_one();
    }
    --m_idle;
    const auto it = std::find_if(m_workers.begin(), m_workers.end(), [&](const Worker& w) { return &w == &me; });
    if (m_joining) {
        m_ended.splice(m_ended.end(), m_workers, it);
    } else {
        // Idle for long: nothing of the pool is touched from here on.
        me.thread.detach();
        m_workers.erase(it);
    }
    if (m_workers.empty()) m_gone.notify_all();  // the join waits for that
}

void WorkerPool::Oversee() {
    std::unique_lock lock(m_mutex);
    const int64_t grace = 2 * std::chrono::duration_cast<std::chrono::nanoseconds>(kGrace).count();
    while (!m_overseer_ends) {
        if (!Pressed()) {
            m_overseer_resting = true;
            m_oversight.wait_for(lock, std::chrono::seconds(1), [this] { return m_overseer_ends || !m_overseer_resting; });
            m_overseer_resting = false;
            continue;
        }
        // Jobs queued and no turn free: a call found asleep twice, past its
        // grace, waits on something outside; its turn goes to them.
        const int64_t now = Mark();
        for (Worker& w : m_workers) {
            Slot& s = w.slot;
            int64_t since = s.since.load(std::memory_order_acquire);
            if (since == 0 || (since & 1) || now - since < grace) continue;
            if (!Asleep(s.tid)) {
                s.seen_asleep = 0;
                continue;
            }
            if (std::exchange(s.seen_asleep, since) != since) continue;
            if (!s.since.compare_exchange_strong(since, since | 1)) continue;  // back meanwhile
            --m_running;
            GiveTurn();
            if (!Pressed()) break;
        }
        m_oversight.wait_for(lock, kGrace / 2, [this] { return m_overseer_ends; });
    }
}

void WorkerPool::BeginWait(Slot& slot) {
    std::lock_guard lock(m_mutex);
    slot.since.store(Mark() | 1, std::memory_order_release);
    --m_running;
    GiveTurn();
}

void WorkerPool::EndWait() {
    std::lock_guard lock(m_mutex);
    ++m_running;  // goes on at once: it may hold what others wait for
    if (Unrest()) m_oversight.notify_one();
}

void WorkerPool::Join() {
    std::list<Worker> ended;
    {
        std::unique_lock lock(m_mutex);
        m_joining = true;
        m_work.notify_all();
        // A job running now may still make a thread (BeginWait).
        m_gone.wait(lock, [this] { return m_workers.empty(); });
        ended.swap(m_ended);
        m_overseer_ends = true;
    }
    m_oversight.notify_all();
    for (Worker& w : ended)
        if (w.thread.joinable()) w.thread.join();
    if (m_overseer.joinable()) m_overseer.join();
}

size_t WorkerPool::Threads() const {
    std::lock_guard lock(m_mutex);
    return m_workers.size();
}

BlockingWait::BlockingWait() : m_pool(t_pool), m_slot(t_slot) {
    if (m_pool && m_slot->depth++ == 0) m_pool->BeginWait(*m_slot);
}

BlockingWait::~BlockingWait() {
    if (!m_pool || --m_slot->depth > 0) return;
    m_slot->since.store(0, std::memory_order_release);
    m_pool->EndWait();
}

WorkOrWait::WorkOrWait() : m_pool(t_pool), m_slot(t_slot) {
    if (m_pool && m_slot->depth++ == 0) m_slot->since.store(Mark(), std::memory_order_release);
}

WorkOrWait::~WorkOrWait() {
    if (!m_pool || --m_slot->depth > 0) return;
    if (m_slot->since.exchange(0, std::memory_order_acq_rel) & 1) m_pool->EndWait();
}

}  // namespace fw::util
