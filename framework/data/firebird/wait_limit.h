#pragma once
// A bound on each wait for a database server. A server that stops answering
// (its process stopped, packets dropped) would hold a call for ever: past
// its limit the call's connection is closed from our side (its socket shut
// down; the engine's "abort" cancel where none is known), the call returns
// with a network error, and the caller is told the server did not answer.
// One watcher thread serves the process. A stop of the process sets one
// deadline for every wait on a server (StopAt), those with no limit too.

#include <firebird/Interface.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "framework/data/firebird/server_socket.h"

namespace fw::data::fb::detail {

class WaitLimit {
public:
    //! Watches `att` for `seconds` (0: no limit of its own). A call on a
    //! server (`remote`) is watched for the stop's deadline whatever its
    //! limit. `socket`, when known, is what is shut down to end the call;
    //! an attach under way has it and no attachment yet. Neither: nothing
    //! is watched. `within`: a shorter bound of this call alone (what is left
    //! of its transaction's waits), ended there as at its limit.
    WaitLimit(Firebird::IAttachment* att, int seconds, bool remote = false, std::shared_ptr<ServerSocket> socket = {},
              std::optional<std::chrono::steady_clock::duration> within = {});
    //! Asks the engine to cancel the call on `att` still running at `at`
    //! (an embedded one too): the call fails, its attachment and transaction
    //! go on. A cancel that came as the call ended is taken back by
    //! Expired, or it would fail the next call.
    WaitLimit(Firebird::IAttachment* att, std::chrono::steady_clock::time_point at);
    ~WaitLimit();
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;

    //! Ends the watch; true when the limit passed and the connection was closed.
    bool Expired();
    //! True when the stop's deadline, not the call's own limit, closed it.
    bool ByStop() const { return m_by_stop; }
    //! The seconds it waits at most (rounded up), `within` counted.
    int Seconds() const { return m_seconds; }

    //! No watched wait goes past `deadline` (the process is stopping): calls
    //! under way are closed there, later ones too, at once once it passed.
    static void StopAt(std::chrono::steady_clock::time_point deadline);
    //! The stop's deadline, when one was set.
    static std::optional<std::chrono::steady_clock::time_point> StopDeadline();

private:
    uint64_t m_id = 0;
    Firebird::IAttachment* m_cancelled = nullptr;  //!< a cancel's, until it is taken back
    int m_seconds = 0;
    bool m_expired = false;
    bool m_by_stop = false;
};

}  // namespace fw::data::fb::detail
