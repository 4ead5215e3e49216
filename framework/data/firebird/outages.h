#pragma once
// What one piece of work (a user's action) found of its database servers.
// Each call to a server is bounded by its limit, but one click chains many
// calls (the main, log and photo databases, a new connect after a lost one):
// without this a server that stops answering holds the click for one limit
// per call. Once a call was cut off at its limit, or found its connection
// lost, every later call there within the same work fails at once with the
// same error, so the work waits out one limit at most.
// A call that waited and was answered does not fail the rest, but its wait
// counts: the work's calls to servers share one limit (`budget`), so a click
// that waited out the end of one freeze meets the next with only what is left.
// Only the time a server answered nobody counts (ServerAnswers): a click
// that does much work on a busy server that answers is never cut for it.
// Long work (a print: its reads may take longer than one limit together) is
// told so and each of its calls keeps its own limit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/data/firebird/database.h"
#include "framework/data/firebird/server_answers.h"

namespace fw::data::fb {

class Outages {
public:
    //! `work` numbers the piece of work running now (a session's event); a
    //! server found dead in one is asked again in the next.
    //! `budget`: how long all the calls of one piece of work may wait for
    //! servers together (zero: each call its own limit only). `answers`:
    //! the process's record of its servers' answers, shared by the sessions
    //! (none: one of its own, which sees only this work's calls).
    explicit Outages(std::function<uint64_t()> work, std::chrono::steady_clock::duration budget = {},
                     std::shared_ptr<ServerAnswers> answers = {})
        : m_work(std::move(work)),
          m_budget(budget),
          m_answers(answers ? std::move(answers) : std::make_shared<ServerAnswers>()) {}

    //! The error a call to `database` repeats at once in the running work;
    //! none when it may be called.
    std::optional<DatabaseError> Failure(const std::string& database) const;
    //! A call to `database` failed with `error`, its connection lost.
    //! `server_silent`: its server did not answer in time, so every database
    //! on that server fails too (a frozen server freezes them all).
    void Found(const std::string& database, const DatabaseError& error, bool server_silent);

    //! What is left of the running work's budget (maybe nothing, or less);
    //! none when it has none or is long work.
    std::optional<std::chrono::steady_clock::duration> Left() const;
    //! A call of the running work to `database` on a server, begun at
    //! `start`, ended now, `answered` or not (ServerAnswers::Ended): the
    //! time its server was silent meanwhile counts in the budget.
    void Called(const std::string& database, std::chrono::steady_clock::time_point start, bool answered);
    //! The running work is long work: its calls are not held to the budget.
    void LongWork();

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
    const std::chrono::steady_clock::duration m_budget;
    const std::shared_ptr<ServerAnswers> m_answers;
    mutable std::chrono::steady_clock::duration m_waited{};  //!< by the calls of m_found_in
    mutable bool m_long = false;                             //!< m_found_in is long work
};

}  // namespace fw::data::fb
