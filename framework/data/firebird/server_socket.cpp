#include "framework/data/firebird/server_socket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "framework/data/firebird/outages.h"

namespace fw::data::fb::detail {

namespace {

using Clock = std::chrono::steady_clock;

//! Open sockets of the process: descriptor and socket inode.
using Sockets = std::set<std::pair<int, ino_t>>;

Sockets OpenSockets() {
    Sockets out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return out;
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd == own)
            continue;
        char link[64];
        const ssize_t n = readlinkat(own, e->d_name, link, sizeof link - 1);
        if (n <= 0)
            continue;
        link[n] = 0;
        unsigned long inode = 0;
        if (std::sscanf(link, "socket:[%lu]", &inode) == 1)
            out.emplace(int(fd), ino_t(inode));
    }
    closedir(dir);
    return out;
}

//! The addresses "host[/port]" names (the client's default port when none).
std::vector<sockaddr_storage> AddressesOf(const std::string& server) {
    std::string host = server, port = "3050";
    if (const size_t slash = server.rfind('/'); slash != std::string::npos && server.find(']', slash) == std::string::npos) {
        host = server.substr(0, slash);
        port = server.substr(slash + 1);
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::vector<sockaddr_storage> out;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return out;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage s{};
        std::memcpy(&s, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof s));
        out.push_back(s);
    }
    freeaddrinfo(found);
    return out;
}

bool SamePeer(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    return false;
}

//! One turn at a time per server: two attaches to it at once would each
//! see both new sockets.
std::shared_ptr<std::timed_mutex> TurnOf(const std::string& server) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<std::timed_mutex>> turns;
    std::lock_guard lock(mutex);
    auto& t = turns[server];
    if (!t)
        t = std::make_shared<std::timed_mutex>();
    return t;
}

}  // namespace

ServerSocket::~ServerSocket() { close(m_fd); }

void ServerSocket::Shut() const { shutdown(m_fd, SHUT_RDWR); }

std::optional<std::shared_ptr<ServerSocket>> ServerSocket::Learn(const std::string& database,
                                                                 std::optional<Clock::time_point> until,
                                                                 const std::function<bool()>& open) {
    const std::string server = Outages::ServerOf(database);
    const std::shared_ptr<std::timed_mutex> turn = TurnOf(server);
    std::unique_lock lock(*turn, std::defer_lock);
    if (until) {
        if (!lock.try_lock_until(*until))
            return std::nullopt;
    } else {
        lock.lock();
    }
    const Sockets before = OpenSockets();
    if (!open())
        return std::shared_ptr<ServerSocket>();
    const std::vector<sockaddr_storage> addresses = AddressesOf(server);
    std::shared_ptr<ServerSocket> found;
    for (const auto& [fd, inode] : OpenSockets()) {
        if (before.count({fd, inode}))
            continue;
        // Our own descriptor first, then checked to be the same socket:
        // the number may have changed hands meanwhile.
        const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            continue;
        auto candidate = std::shared_ptr<ServerSocket>(new ServerSocket(own));
        struct stat st {};
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        if (fstat(own, &st) != 0 || st.st_ino != inode || getpeername(own, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
            continue;
        bool ours = false;
        for (const auto& a : addresses)
            ours = ours || SamePeer(peer, a);
        if (!ours)
            continue;
        if (found)
            return std::shared_ptr<ServerSocket>();  // not one: none is sure
        found = std::move(candidate);
    }
    return found;
}

}  // namespace fw::data::fb::detail
