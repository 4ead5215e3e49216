#include "framework/data/firebird/server_socket.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <cerrno>
#include <map>
#include <set>

#include "framework/data/firebird/server_address.h"

namespace fw::data::fb::detail {

namespace {

//! The socket the running thread's attach learns, if any.
thread_local ServerSocket* t_learning = nullptr;

//! What attaches found of each database's server; process-wide by nature.
struct Peers {
    std::mutex mutex;
    std::map<std::string, std::string> reached;  //!< database -> its server (ServerKey)
    std::set<std::string> unknown;               //!< databases said in the log to have no socket learnt

    static Peers& Instance() {
        static Peers p;
        return p;
    }
};

//! The server `fd` is connected to, as ServerKey; empty when it has none.
std::string PeerAddress(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    char host[NI_MAXHOST], port[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    std::string address = host;
    // The client asks for v4 addresses mapped into v6 where it may.
    if (address.starts_with("::ffff:") && address.find('.') != std::string::npos)
        address = address.substr(7);
    return ServerKey(address, port);
}

}  // namespace

ServerSocket::~ServerSocket() {
    if (m_fd >= 0)
        close(m_fd);
}

void ServerSocket::Shut() const {
    std::lock_guard lock(m_mutex);
    m_shut = true;
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

bool ServerSocket::Known() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

bool ServerSocket::Connecting(int fd) {
    std::lock_guard lock(m_mutex);
    // Its limit passed before the client got this far (a slow name
    // lookup): the connect is not begun at all.
    if (m_shut)
        return false;
    // Our own descriptor, taken before the connect: a wait in the connect
    // itself (a server whose machine does not answer) is ended by it too.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return true;
    if (m_fd >= 0)
        close(m_fd);  // an address the library tried before and let go
    m_fd = own;
    return true;
}

void ServerSocket::Connected() const {
    // Shut while it was not connected yet, which a shutdown does not reach.
    std::lock_guard lock(m_mutex);
    if (m_shut && m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

void ServerSocket::Attached(const std::string& database) const {
    std::string peer;
    {
        std::lock_guard lock(m_mutex);
        if (m_fd >= 0)
            peer = PeerAddress(m_fd);
    }
    Peers& peers = Peers::Instance();
    std::lock_guard lock(peers.mutex);
    if (!peer.empty()) {
        peers.reached[database] = peer;
        return;
    }
    if (peers.unknown.insert(database).second)
        spdlog::warn("banco {}: o socket da conexão não foi identificado; uma chamada que o servidor não responder "
                     "só é encerrada no limite pelo cancelamento do motor, que pode não alcançá-la",
                     database);
}

std::string ServerSocket::PeerOf(const std::string& database) {
    Peers& peers = Peers::Instance();
    std::lock_guard lock(peers.mutex);
    const auto it = peers.reached.find(database);
    return it == peers.reached.end() ? std::string() : it->second;
}

ServerSocket::Learning::Learning(std::shared_ptr<ServerSocket> socket)
    : m_socket(std::move(socket)), m_outer(t_learning) {
    if (m_socket)
        t_learning = m_socket.get();
}

ServerSocket::Learning::~Learning() {
    if (m_socket)
        t_learning = m_outer;
}

}  // namespace fw::data::fb::detail

// The C library's connect, seen first: the client library's calls resolve
// to the program's own symbol.
extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    fw::data::fb::detail::ServerSocket* learning = fw::data::fb::detail::t_learning;
    if (!learning || !address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return next(fd, address, length);
    if (!learning->Connecting(fd)) {
        errno = ETIMEDOUT;
        return -1;
    }
    const int result = next(fd, address, length);
    const int error = errno;
    learning->Connected();
    errno = error;
    return result;
}
