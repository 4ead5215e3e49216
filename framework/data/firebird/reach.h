#pragma once
// Who is told how each call to a database fared, naming the database it
// was made on: a process keeps one watch for all its attachments, to say
// once when a database stops answering and once when it answers again,
// whichever user's call meets it first. The attachments only report; what
// is said, and how often, is the watch's.

#include <chrono>
#include <string>

namespace fw::data::fb {

class DatabaseError;

class ReachWatch {
public:
    virtual ~ReachWatch() = default;
    //! A call on `database`, begun at `since`, found its connection lost or
    //! its server silent (a connect, a statement, a commit; not the repeat
    //! of a loss the same piece of work found before, see Outages). One
    //! begun before the database last answered again met the outage that
    //! answer ended.
    virtual void Lost(const std::string& database, const DatabaseError& error,
                      std::chrono::steady_clock::time_point since) = 0;
    //! The server answered a call on `database` (a connect, a statement, a
    //! commit; not a fetch, which may come from rows already received).
    //! Told on every such call: it must be cheap while nothing is down.
    virtual void Answered(const std::string& database) = 0;
};

}  // namespace fw::data::fb
