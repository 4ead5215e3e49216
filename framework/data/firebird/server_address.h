#pragma once
// Where a database name sends the client library, read as the library reads
// it: "host:path", "host/port:path" (a port number or a service name),
// "[v6 address]:path", and the URL forms "inet://host[:port]/path" (so
// "inet://host//srv/a.fdb" for an absolute path), "inet4://" and "inet6://"
// (one address family only). Anything else is a file opened embedded.
// Every part of the program that asks whether a name is a server's, or
// which server, reads it here.

#include <optional>
#include <string>

namespace fw::data::fb {

struct ServerAddress {
    std::string host;     //!< without brackets; "localhost" when the URL gives none
    std::string service;  //!< port or service name as written; empty: the client's default
    int family = 0;       //!< AF_INET or AF_INET6 for inet4:// and inet6://; 0: either
    std::string path;     //!< the database on the server

    //! The server as one key, ServerKey of the host and the port as a
    //! number (the client's default when none was written).
    std::string Server() const;
};

//! The server a database name goes to; none for an embedded file.
std::optional<ServerAddress> ServerAddressOf(const std::string& database);

//! True for a server's database, false for a file opened embedded.
bool OnServer(const std::string& database);

//! "host/port", one text per server however its host is written: lower
//! case, a v6 address in brackets, and any loopback address of either
//! family (127.x.x.x, ::1, a v4 one mapped into v6) or "localhost" as
//! "localhost". A port on loopback is one listener's whichever family
//! reached it, so two names of this machine with one port are one server.
std::string ServerKey(const std::string& host, const std::string& port);

}  // namespace fw::data::fb
