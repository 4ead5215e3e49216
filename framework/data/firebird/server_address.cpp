/*
 * Takes a database name apart into host, service, family and path by its text alone, and turns the
 * server part into a key that can be compared. A name with a URL scheme goes through FromUrl,
 * others are cut at the colon after the host, and both ways end in SplitNode. Only Server() asks
 * the system anything: it turns a service name into a port number before ServerKey builds the
 * text.
 */
#include "framework/data/firebird/server_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace fw::data::fb {

namespace {

//! The client library's default service, and the port it falls back on
//! when the system does not know that name.
constexpr const char* kService = "gds_db";
constexpr const char* kPort = "3050";

//! "host[/port]" into its parts, the brackets of a v6 host taken off.
void SplitNode(const std::string& node, ServerAddress& out) {
    // With no slash the whole node is the host and the service stays empty, which Server() reads
    // as the default. "[::1]/3051" gives host "::1" and service "3051".
    const size_t slash = node.find('/');
    out.host = node.substr(0, slash);
    if (slash != std::string::npos)
        out.service = node.substr(slash + 1);
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
}

//! "scheme://[node[:port]]/path": the node's ":" becomes the "/" of the
//! short form (after a bracketed v6 address).
std::optional<ServerAddress> FromUrl(const std::string& rest, int family) {
    // "srv:3051//data/a.fdb" splits at its first slash into node "srv:3051" and path
    // "/data/a.fdb". With a leading slash, or none at all, there is no node: the whole text is the
    // path and the host becomes localhost.
    std::string node, path = rest;
    const size_t slash = rest.find('/');
    if (slash != 0 && slash != std::string::npos) {
        node = rest.substr(0, slash);
        path = rest.substr(slash + 1);
        // The search for the port's colon starts at the closing bracket, or it would find one
        // inside the v6 address.
        size_t from = 0;
        if (node[0] == '[')
            if (const size_t close = node.find(']'); close != std::string::npos)
                from = close;
        if (const size_t colon = node.find(':', from); colon != std::string::npos)
            node[colon] = '/';
    }
    if (path.empty())
        return std::nullopt;
    ServerAddress out;
    SplitNode(node, out);
    if (out.host.empty())
        out.host = "localhost";
    out.family = family;
    out.path = path;
    return out;
}

//! A numeric address of this machine's loopback, of either family.
bool Loopback(const std::string& host) {
    // Only numeric text is recognised and no name is looked up, so a host name that resolves to
    // loopback gives false here.
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    // The v4 address fills the last four bytes of a mapped one, so byte 12 is its first: 127 in
    // ::ffff:127.0.0.1.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

}  // namespace

std::optional<ServerAddress> ServerAddressOf(const std::string& database) {
    for (const auto& [scheme, family] : {std::pair{"inet4://", AF_INET}, {"inet6://", AF_INET6}, {"inet://", 0}})
        if (database.starts_with(scheme))  // as written: the client reads no other case
            return FromUrl(database.substr(std::string_view(scheme).size()), family);
    size_t colon = std::string::npos;
    if (!database.empty() && database[0] == '[') {
        const size_t close = database.find(']');
        if (close == std::string::npos || close + 1 == database.size())
            return std::nullopt;
        // The colons inside the brackets belong to the address; the one that ends the host comes
        // after them, perhaps behind a "/port".
        colon = database.find(':', close + 1);
    } else {
        colon = database.find(':');
    }
    // A drive letter ("C:\...") is no host.
    if (colon == std::string::npos || colon <= 1 || colon + 1 == database.size())
        return std::nullopt;
    // "srv/3051:/data/a.fdb" has its colon at 8: the node "srv/3051" gives host and service, the
    // rest is the path, and the family stays 0.
    ServerAddress out;
    SplitNode(database.substr(0, colon), out);
    out.path = database.substr(colon + 1);
    return out;
}

bool OnServer(const std::string& database) { return ServerAddressOf(database).has_value(); }

std::string ServerKey(const std::string& host, const std::string& port) {
    std::string name = host;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == "localhost" || Loopback(name))
        return "localhost/" + port;
    // The brackets keep the address's colons apart from the port: "FE80::2" with "3050" gives
    // "[fe80::2]/3050", while "::1" has already returned as "localhost/3050".
    const bool v6 = name.find(':') != std::string::npos;
    return (v6 ? "[" + name + "]" : name) + "/" + port;
}

std::string ServerAddress::Server() const {
    // A port written in digits is used as it is. A service name is looked up, and when that fails
    // only the default one becomes 3050; another unknown name stays in the key as text.
    std::string port = service.empty() ? kService : service;
    if (!port.empty() && !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
        servent entry{};
        servent* found = nullptr;
        char buffer[1024];
        if (getservbyname_r(port.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found)
            port = std::to_string(ntohs(static_cast<uint16_t>(found->s_port)));
        else if (port == kService)
            port = kPort;
    }
    return ServerKey(host, port);
}

}  // namespace fw::data::fb
