/*
 * Asks the system anew on each call; the address and computer name both start from the host name,
 * and a failed lookup yields "Unknown" or empty text.
 */
#include "core/host_info.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>

namespace tolv {
namespace {

std::string HostName() {
    char buf[256] = {};
    // The zeroed buffer's last byte is never offered, so a truncated name still ends in a null.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

}  // namespace

std::string NomeUsuarioWindows() {
    passwd entry{};
    passwd* found = nullptr;
    char buf[1024];
    // An account without an entry returns 0 and leaves `found` null, hence both tests.
    if (getpwuid_r(geteuid(), &entry, buf, sizeof buf, &found) != 0 || !found) return "Unknown";
    std::string name = found->pw_name;
    return name.size() > 19 ? "Unknown" : name;
}

std::string IPLocal() {
    const std::string host = HostName();
    if (host.empty()) return {};
    addrinfo hints{};
    // IPv4 results only, which the sockaddr_in cast below relies on.
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return {};
    std::string last;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) last = text;
    }
    freeaddrinfo(list);
    return last;
}

std::string NomeComputador() {
    const std::string host = HostName();
    // Too long means empty, not cut: 16 characters give "".
    return host.size() > 15 ? std::string() : host;
}

}  // namespace tolv
