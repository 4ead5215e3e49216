#include "framework/util/named_lock.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "framework/util/worker_pool.h"

namespace fw::util {

namespace {

struct Waiter {
    std::condition_variable wake;
    bool granted = false;
};

struct Line {
    bool held = false;
    std::deque<Waiter*> waiting;  // first come, first served
};

// Process-wide by nature: the names stand for what every session shares.
std::mutex g_mutex;
std::unordered_map<std::string, Line> g_lines;

}  // namespace

NamedLock::Held::Held(Held&& other) noexcept
    : m_name(std::move(other.m_name)), m_owns(std::exchange(other.m_owns, false)) {}

NamedLock::Held& NamedLock::Held::operator=(Held&& other) noexcept {
    if (this != &other) {
        Let();
        m_name = std::move(other.m_name);
        m_owns = std::exchange(other.m_owns, false);
    }
    return *this;
}

NamedLock::Held::~Held() { Let(); }

void NamedLock::Held::Let() noexcept {
    if (!std::exchange(m_owns, false)) return;
    const std::lock_guard lock(g_mutex);
    const auto it = g_lines.find(m_name);
    if (it == g_lines.end()) return;
    Line& line = it->second;
    if (line.waiting.empty()) {
        g_lines.erase(it);
        return;
    }
    // Handed straight to the first in line: nobody else may slip in.
    Waiter* next = line.waiting.front();
    line.waiting.pop_front();
    next->granted = true;
    next->wake.notify_one();
}

std::optional<NamedLock::Held> NamedLock::Take(const std::string& name, std::chrono::steady_clock::duration within) {
    std::unique_lock lock(g_mutex);
    Line& line = g_lines[name];
    if (!line.held) {
        line.held = true;
        return Held(name);
    }
    if (within <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
    Waiter me;
    line.waiting.push_back(&me);
    const auto deadline = std::chrono::steady_clock::now() + within;
    {
        // Its turn goes to other users' work meanwhile; the holder, back
        // from any wait of its own, runs on before them.
        lock.unlock();
        const BlockingWait waiting;
        lock.lock();
        me.wake.wait_until(lock, deadline, [&] { return me.granted; });
    }
    if (me.granted) return Held(name);
    // Out of time: leaves the line (the map's nodes stay where they are).
    auto& queue = g_lines.at(name).waiting;
    std::erase(queue, &me);
    return std::nullopt;
}

size_t NamedLock::Queue(const std::string& name) {
    const std::lock_guard lock(g_mutex);
    const auto it = g_lines.find(name);
    return it == g_lines.end() ? 0 : (it->second.held ? 1 : 0) + it->second.waiting.size();
}

}  // namespace fw::util
