#pragma once
// Where a database name sends the client library, read as the library reads
// it: "host:path", "host/port:path" (a port number or a service name),
// "[v6 address]:path", and the URL forms "inet://host[:port]/path" (so
// "inet://host//srv/a.fdb" for an absolute path), "inet4://" and "inet6://"
// (one address family only). Anything else is a file opened embedded.

#include <optional>
#include <string>

namespace fw::data::fb {

struct ServerAddress {
    std::string host;     //!< without brackets; "localhost" when the URL gives none
    std::string service;  //!< port or service name as written; empty: the client's default
    int family = 0;       //!< AF_INET or AF_INET6 for inet4:// and inet6://; 0: either
    std::string path;     //!< the database on the server

    //! "host/port" with the port as a number (the client's default when
    //! none was written), the brackets of a v6 address kept.
    std::string Server() const;
};

//! The server a database name goes to; none for an embedded file.
std::optional<ServerAddress> ServerAddressOf(const std::string& database);

}  // namespace fw::data::fb
