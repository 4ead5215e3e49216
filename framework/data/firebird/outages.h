#pragma once
// What one piece of work (a user's action) found of its database servers.
// Each call to a server is bounded by its limit, but one click chains many
// calls (the main, log and photo databases, a new connect after a lost one):
// without this a server that stops answering holds the click for one limit
// per call. Once a call was cut off at its limit, or found its connection
// lost, every later call there within the same work fails at once with the
// same error, so the work waits out one limit at most.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "framework/data/firebird/database.h"

namespace fw::data::fb {

class Outages {
public:
    //! `work` numbers the piece of work running now (a session's event); a
    //! server found dead in one is asked again in the next.
    explicit Outages(std::function<uint64_t()> work) : m_work(std::move(work)) {}

    //! The error a call to `database` repeats at once in the running work;
    //! none when it may be called.
    std::optional<DatabaseError> Failure(const std::string& database) const;
    //! A call to `database` failed with `error`, its connection lost.
    //! `server_silent`: its server did not answer in time, so every database
    //! on that server fails too (a frozen server freezes them all).
    void Found(const std::string& database, const DatabaseError& error, bool server_silent);

    //! The server `database` is on (ServerKey): the address its last attach
    //! reached (so two names of one server are one, loopback of either
    //! family too), else as the name reads. Empty for an embedded file.
    static std::string ServerOf(const std::string& database);

private:
    //! Forgets what an earlier piece of work found; under the lock.
    void Follow(uint64_t work) const;

    std::function<uint64_t()> m_work;
    mutable std::mutex m_mutex;
    mutable uint64_t m_found_in = 0;                       //!< the work the entries belong to
    mutable std::map<std::string, DatabaseError> m_dead;   //!< database, or "server " + server -> its error
};

}  // namespace fw::data::fb
