#include "framework/data/firebird/outages.h"

namespace fw::data::fb {

namespace {
const std::string kServer = "server ";
}

std::string Outages::ServerOf(const std::string& database) {
    size_t from = 0;
    if (!database.empty() && database[0] == '[') {
        from = database.find(']');
        if (from == std::string::npos) from = 0;
    }
    const size_t colon = database.find(':', from);
    return colon == std::string::npos ? std::string() : database.substr(0, colon);
}

void Outages::Follow(uint64_t work) const {
    if (work == m_found_in) return;
    m_dead.clear();
    m_found_in = work;
}

std::optional<DatabaseError> Outages::Failure(const std::string& database) const {
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    if (auto it = m_dead.find(database); it != m_dead.end()) return it->second;
    if (auto it = m_dead.find(kServer + ServerOf(database)); it != m_dead.end()) return it->second;
    return std::nullopt;
}

void Outages::Found(const std::string& database, const DatabaseError& error, bool server_silent) {
    const uint64_t work = m_work ? m_work() : 0;
    std::lock_guard lock(m_mutex);
    Follow(work);
    m_dead.try_emplace(database, error);
    if (server_silent) m_dead.try_emplace(kServer + ServerOf(database), error);
}

}  // namespace fw::data::fb
