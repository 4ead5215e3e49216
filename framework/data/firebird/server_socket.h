#pragma once
// The socket of an attachment to a database server, held by a descriptor of
// our own. The client library's "abort" cancel needs its own bookkeeping to
// reach a call blocked on the server (and closes the descriptor the call may
// still wait on); a shutdown of the socket itself ends any wait on it at
// once, whatever the server does. Our own duplicate is never reused under
// the client while we hold it.
//
// The socket is learnt where the client library makes it: its connect, on
// the thread that attaches, is seen by our own `connect` (the program's
// symbol comes before the C library's). So attaches to one server never
// wait for each other, and an attach is bounded from its first packet.

#include <memory>
#include <mutex>
#include <string>

namespace fw::data::fb::detail {

class ServerSocket {
public:
    ServerSocket() = default;
    ~ServerSocket();
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    //! Ends every wait on the connection, ours or the client library's:
    //! reads see its end and writes fail. Safe from any thread, any time:
    //! an attach still looking up the server's name connects no socket
    //! after it (its connect fails at once), one being connected is shut
    //! once its connect returns.
    void Shut() const;
    //! True once the client library connected a socket for it.
    bool Known() const;

    //! An attach to `database` made with it succeeded: the server it
    //! reached is kept for PeerOf, or, none learnt, the log says once that
    //! calls there end at their limit only by the engine's cancel.
    void Attached(const std::string& database) const;
    //! The server `database` reached at its last attach, by its address
    //! (ServerKey); empty before one.
    static std::string PeerOf(const std::string& database);

    //! While one lives, each socket the client library connects from this
    //! thread is `socket`'s (the last one: the library tries a name's
    //! addresses in turn and keeps the first that answers).
    class Learning {
    public:
        explicit Learning(std::shared_ptr<ServerSocket> socket);
        ~Learning();
        Learning(const Learning&) = delete;
        Learning& operator=(const Learning&) = delete;

    private:
        std::shared_ptr<ServerSocket> m_socket;
        ServerSocket* m_outer;
    };

    //! Our `connect`: the socket `fd` is about to connect (false: it was
    //! shut already, and must not); then it did (or failed).
    bool Connecting(int fd);
    void Connected() const;

private:
    mutable std::mutex m_mutex;
    int m_fd = -1;
    mutable bool m_shut = false;
};

}  // namespace fw::data::fb::detail
