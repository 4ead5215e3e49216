#include "framework/util/named_lock.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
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
    std::chrono::steady_clock::time_point since;  //!< when the holder took it
    std::deque<Waiter*> waiting;  // first come, first served
};

//! A holder that keeps the lock this long is itself waiting on something
//! (another program's row lock, a silent server): those in line then give
//! their workers' turns to other users' work. A holder that works hands it
//! on sooner, and its line keeps the turns, so that what runs beside the
//! holder does not slow it down.
constexpr std::chrono::milliseconds kHolderSlow{250};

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
    line.since = std::chrono::steady_clock::now();
    next->wake.notify_one();
}

std::optional<NamedLock::Held> NamedLock::Take(const std::string& name, std::chrono::steady_clock::duration within) {
    std::optional<BlockingWait> given;  // ends after the lock below is let go
    std::unique_lock lock(g_mutex);
    Line& line = g_lines[name];
    if (!line.held) {
        line.held = true;
        line.since = std::chrono::steady_clock::now();
        return Held(name);
    }
    if (within <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
    Waiter me;
    line.waiting.push_back(&me);
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!me.granted) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        const auto slow = line.since + kHolderSlow;
        if (given || slow >= deadline) {
            me.wake.wait_until(lock, deadline);
        } else if (now < slow) {
            me.wake.wait_until(lock, slow);
        } else {
            lock.unlock();
            given.emplace();
            lock.lock();
        }
    }
    if (me.granted) return Held(name);
    // Out of time: leaves the line (the map's nodes stay where they are).
    std::erase(line.waiting, &me);
    return std::nullopt;
}

size_t NamedLock::Queue(const std::string& name) {
    const std::lock_guard lock(g_mutex);
    const auto it = g_lines.find(name);
    return it == g_lines.end() ? 0 : (it->second.held ? 1 : 0) + it->second.waiting.size();
}

}  // namespace fw::util
