#pragma once
// When each database server last answered a call of the program, from any
// session. A click's calls share one limit for a server that does not
// answer; a call that is merely long (much work on a busy server) must not
// spend it. A working server answers the other users meanwhile, a frozen
// one answers nobody: so what a call spends is only the time within it in
// which its server answered no call at all, in stretches of a second or
// more (the gaps between a working server's answers are shorter).
// A lone user's long call on a slow server has nobody else's answers to
// tell it from a silent server, and is counted whole. Thread-safe.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace fw::data::fb {

class ServerAnswers {
public:
    using Clock = std::chrono::steady_clock;

    //! A call to `server` (ServerKey) ran from `start` to `end`, and was
    //! `answered` (a result or the server's own error) or not (cut off, its
    //! connection lost). Returns how long the server was silent within it.
    Clock::duration Ended(const std::string& server, Clock::time_point start, Clock::time_point end, bool answered);

    //! The shortest stretch with no answer that counts as silence.
    static constexpr Clock::duration kSilence = std::chrono::seconds(1);

private:
    struct Server {
        Clock::time_point last;                                   //!< its last answer
        std::deque<std::pair<Clock::time_point, Clock::time_point>> gaps;  //!< recent silences, oldest first
    };
    std::mutex m_mutex;
    std::map<std::string, Server, std::less<>> m_servers;
};

}  // namespace fw::data::fb
