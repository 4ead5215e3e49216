/*
 * Remembers, for one unit of work at a time, which databases and servers failed to answer and how
 * much of a shared waiting budget is spent. Found stores an error that Failure hands to later
 * calls; Called adds up the waits that Left subtracts from the budget. Each goes through Follow
 * first, so nothing carries over to the next work number.
 */
#include "framework/data/firebird/outages.h"

#include "framework/data/firebird/server_address.h"
#include "framework/data/firebird/server_socket.h"

namespace fw::data::fb {

namespace {
// Keeps server entries apart from database names, as both are keys of m_dead.
const std::string kServer = "server ";
}

std::string Outages::ServerOf(const std::string& database) {
    if (std::string peer = detail::ServerSocket::PeerOf(database); !peer.empty())
        return peer;
    const auto address = ServerAddressOf(database);
    return address ? address->Server() : std::string();
}

// Call with m_mutex held: it resets shared state.
void Outages::Follow(uint64_t work) const {
    if (work == m_found_in) return;
    m_dead.clear();
    m_waited = {};
    m_long = false;
    m_found_in = work;
}

std::optional<std::chrono::steady_clock::duration> Outages::Left() const {
    if (m_budget <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
    // Asked before locking, so the callback never runs under m_mutex.
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    if (m_long) return std::nullopt;
    // Can go negative: a 10 s budget after 12 s waited gives -2 s, whereas nullopt means no bound.
    return m_budget - m_waited;
}

void Outages::Called(const std::string& database, std::chrono::steady_clock::time_point start, bool answered) {
    if (m_budget <= std::chrono::steady_clock::duration::zero()) return;
    const auto d = m_answers->Ended(ServerOf(database), start, std::chrono::steady_clock::now(), answered);
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    m_waited += d;
}

void Outages::LongWork() {
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    m_long = true;
}

std::optional<DatabaseError> Outages::Failure(const std::string& database) const {
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    if (m_dead.empty()) return std::nullopt;
    if (auto it = m_dead.find(database); it != m_dead.end()) return it->second;
    if (auto it = m_dead.find(kServer + ServerOf(database)); it != m_dead.end()) return it->second;
    return std::nullopt;
}

void Outages::Found(const std::string& database, const DatabaseError& error, bool server_silent) {
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    // try_emplace keeps the first error found in this work.
    m_dead.try_emplace(database, error);
    if (server_silent) m_dead.try_emplace(kServer + ServerOf(database), error);
}

}  // namespace fw::data::fb
