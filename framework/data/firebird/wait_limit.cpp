#include "framework/data/firebird/wait_limit.h"

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace fw::data::fb::detail {

namespace {

using Clock = std::chrono::steady_clock;

//! The calls being watched, and the thread that ends those past their limit.
class Watcher {
public:
    static Watcher& Instance() {
        static Watcher w;
        return w;
    }

    uint64_t Watch(Firebird::IAttachment* att, Clock::time_point deadline, std::shared_ptr<ServerSocket> socket,
                   bool cancel = false) {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
        const uint64_t id = ++m_last;
        Entry e{deadline, att, std::move(socket), false, false, cancel};
        // A cancel bounds a wait, not a server's silence: the stop's watch is another.
        if (!cancel && m_stop_at && *m_stop_at < e.deadline) {
            e.deadline = *m_stop_at;
            e.by_stop = true;
        }
        // One with no deadline of its own changes nothing the watcher waits for.
        if (e.deadline != Clock::time_point::max())
            m_wake.notify_one();
        m_watched.emplace(id, std::move(e));
        return id;
    }

    struct Outcome {
        bool expired = false;
        bool by_stop = false;
    };

    //! Ends the watch. Waits for a cancel under way, so the attachment is
    //! not released under it.
    Outcome Unwatch(uint64_t id) {
        std::lock_guard lock(m_mutex);
        auto it = m_watched.find(id);
        if (it == m_watched.end()) return {};
        const Outcome o{it->second.expired, it->second.expired && it->second.by_stop};
        m_watched.erase(it);
        return o;
    }

    void StopAt(Clock::time_point deadline) {
        std::lock_guard lock(m_mutex);
        if (m_stop_at && *m_stop_at <= deadline) return;
        m_stop_at = deadline;
        for (auto& [id, e] : m_watched)
            if (!e.expired && !e.cancel && deadline < e.deadline) {
                e.deadline = deadline;
                e.by_stop = true;
            }
        m_wake.notify_one();
    }

    std::optional<Clock::time_point> StopDeadline() {
        std::lock_guard lock(m_mutex);
        return m_stop_at;
    }

    ~Watcher() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_one();
        }
        if (m_thread.joinable()) m_thread.join();
    }

private:
    struct Entry {
        Clock::time_point deadline;
        Firebird::IAttachment* att;            //!< none while it is being made: its socket is watched
        std::shared_ptr<ServerSocket> socket;  //!< held here: never closed under a cut
        bool expired;
        bool by_stop;  //!< the deadline is the stop's
        bool cancel;   //!< the call is cancelled, its connection kept
    };

    void Run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            auto next = Clock::time_point::max();
            for (const auto& [id, e] : m_watched)
                if (!e.expired && e.deadline < next) next = e.deadline;
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
            const auto now = Clock::now();
            for (auto& [id, e] : m_watched) {
                if (e.expired || e.deadline > now) continue;
                e.expired = true;
                Firebird::IStatus* status = Firebird::fb_get_master_interface()->getStatus();
                Firebird::CheckStatusWrapper st(status);
                if (e.cancel) {
                    e.att->cancelOperation(&st, fb_cancel_raise);
                    status->dispose();
                    continue;
                }
                // A shut socket ends the client's wait at once; the engine's
                // cancel needs the client's own state to let it, and a
                // descriptor it closes may be waited on still.
                if (e.socket) {
                    e.socket->Shut();
                    status->dispose();
                    continue;
                }
                e.att->cancelOperation(&st, fb_cancel_abort);
                status->dispose();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<uint64_t, Entry> m_watched;
    uint64_t m_last = 0;
    std::optional<Clock::time_point> m_stop_at;  //!< the process's stop: no wait goes past it
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

WaitLimit::WaitLimit(Firebird::IAttachment* att, int seconds, bool remote, std::shared_ptr<ServerSocket> socket,
                     std::optional<Clock::duration> within)
    : m_seconds(seconds) {
    if (!(att || socket) || !(seconds > 0 || remote)) return;
    const auto now = Clock::now();
    auto deadline = seconds > 0 ? now + std::chrono::seconds(seconds) : Clock::time_point::max();
    if (within && now + std::max(*within, Clock::duration::zero()) < deadline) {
        deadline = now + std::max(*within, Clock::duration::zero());
        m_seconds = int(std::chrono::ceil<std::chrono::seconds>(deadline - now).count());
    }
    m_id = Watcher::Instance().Watch(att, deadline, std::move(socket));
}

WaitLimit::WaitLimit(Firebird::IAttachment* att, Clock::time_point at) {
    if (!att) return;
    m_seconds = int(std::max<int64_t>(0, std::chrono::ceil<std::chrono::seconds>(at - Clock::now()).count()));
    m_id = Watcher::Instance().Watch(att, at, {}, true);
    m_cancelled = att;
}

WaitLimit::~WaitLimit() { Expired(); }

bool WaitLimit::Expired() {
    if (m_id) {
        const auto outcome = Watcher::Instance().Unwatch(m_id);
        m_expired = outcome.expired;
        m_by_stop = outcome.by_stop;
        m_id = 0;
        if (m_expired && m_cancelled) {
            // Disabling cancels drops one still pending.
            Firebird::IStatus* status = Firebird::fb_get_master_interface()->getStatus();
            Firebird::CheckStatusWrapper st(status);
            m_cancelled->cancelOperation(&st, fb_cancel_disable);
            m_cancelled->cancelOperation(&st, fb_cancel_enable);
            status->dispose();
        }
        m_cancelled = nullptr;
    }
    return m_expired;
}

void WaitLimit::StopAt(Clock::time_point deadline) { Watcher::Instance().StopAt(deadline); }

std::optional<Clock::time_point> WaitLimit::StopDeadline() { return Watcher::Instance().StopDeadline(); }

}  // namespace fw::data::fb::detail
