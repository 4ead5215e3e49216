#include "framework/util/worker_pool.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

namespace fw::util {

namespace {
thread_local WorkerPool* t_pool = nullptr;  //!< the pool whose worker this thread is
}

WorkerPool::WorkerPool(size_t runners, size_t max_threads)
    : m_runners(runners > 0 ? runners : 1), m_max_threads(std::max(max_threads, m_runners)) {
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_runners; ++i) Spawn();
}

WorkerPool::~WorkerPool() { Join(); }

void WorkerPool::Spawn() {
    ++m_idle;
    m_threads.emplace_back([this] { Run(); });
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Every thread busy, some of them only waiting: a turn is free.
        if (m_idle == 0 && m_running < m_runners && m_threads.size() < m_max_threads) Spawn();
    }
    m_work.notify_one();
}

void WorkerPool::Run() {
    t_pool = this;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return (!m_jobs.empty() && m_running < m_runners) || (m_joining && m_jobs.empty()); });
        if (m_jobs.empty()) break;  // joining, nothing left
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idle;
        ++m_running;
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
}

void WorkerPool::BeginWait() {
    std::unique_lock lock(m_mutex);
    --m_running;
    if (m_jobs.empty()) return;
    // Its turn goes to the next job, on an idle thread or a new one.
    if (m_idle == 0 && m_threads.size() < m_max_threads) Spawn();
    lock.unlock();
    m_work.notify_one();
}

void WorkerPool::EndWait() {
    std::lock_guard lock(m_mutex);
    ++m_running;  // goes on at once: it may hold what others wait for
}

void WorkerPool::Join() {
    {
        std::lock_guard lock(m_mutex);
        if (m_joining && m_threads.empty()) return;
        m_joining = true;
    }
    m_work.notify_all();
    std::vector<std::thread> threads;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            // A job running now may still make a thread (BeginWait).
            if (m_threads.empty()) break;
            threads.swap(m_threads);
        }
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }
}

size_t WorkerPool::Threads() const {
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

BlockingWait::BlockingWait() : m_pool(t_pool) {
    if (m_pool) m_pool->BeginWait();
}

BlockingWait::~BlockingWait() {
    if (m_pool) m_pool->EndWait();
}

}  // namespace fw::util
