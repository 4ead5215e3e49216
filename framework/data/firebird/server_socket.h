#pragma once
// The socket of an attachment to a database server, held by a descriptor of
// our own. The client library's "abort" cancel needs its own bookkeeping to
// reach a call blocked on the server (and closes the descriptor the call may
// still wait on); a shutdown of the socket itself ends any wait on it at
// once, whatever the server does. Our own duplicate is never reused under
// the client while we hold it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fw::data::fb::detail {

class ServerSocket {
public:
    ~ServerSocket();
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    //! Ends every wait on the connection, ours or the client library's:
    //! reads see its end and writes fail. Safe from any thread, any time.
    void Shut() const;

    //! Runs `open` (an attach to `database`, "host[/port]:path"; true when
    //! it succeeded) and learns the socket it made: the one new socket whose
    //! peer is that server. Attaches to one server take turns for it; one
    //! that waits for its turn past `until` does not run, and nullopt comes
    //! back. The socket is null when none was found.
    static std::optional<std::shared_ptr<ServerSocket>> Learn(const std::string& database,
                                                              std::optional<std::chrono::steady_clock::time_point> until,
                                                              const std::function<bool()>& open);

private:
    explicit ServerSocket(int fd) : m_fd(fd) {}

    int m_fd;
};

}  // namespace fw::data::fb::detail
