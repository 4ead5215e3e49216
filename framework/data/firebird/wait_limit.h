#pragma once
// A bound on each wait for a database server. A server that stops answering
// (its process stopped, packets dropped) would hold a call for ever: past
// its limit the call's connection is closed from our side (the engine's
// "abort" cancel), the call returns with a network error, and the caller is
// told the server did not answer. One watcher thread serves the process.

#include <firebird/Interface.h>

#include <cstdint>

namespace fw::data::fb::detail {

class WaitLimit {
public:
    //! Watches `att` for `seconds` (0, or no attachment: nothing is watched).
    WaitLimit(Firebird::IAttachment* att, int seconds);
    ~WaitLimit();
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;

    //! Ends the watch; true when the limit passed and the connection was closed.
    bool Expired();
    int Seconds() const { return m_seconds; }

private:
    uint64_t m_id = 0;
    int m_seconds = 0;
    bool m_expired = false;
};

}  // namespace fw::data::fb::detail
