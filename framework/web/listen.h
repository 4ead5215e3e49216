#pragma once
// Listening on an address and port: what the server does at start, and what
// a check before a start does (listen and let go), a refusal told in
// Portuguese with the address, the port and the cause.

#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fw::web {

//! Why an address and port could not be listened on; the text names both.
class ListenError : public std::runtime_error {
public:
    enum class Cause { BadAddress, NotHere, InUse, Privileged, Other };
    ListenError(Cause cause, const std::string& text) : std::runtime_error(text), m_cause(cause) {}
    Cause Why() const { return m_cause; }
    //! The address is at fault (no IP address, or none of this machine's), not the port.
    bool AddressFault() const { return m_cause == Cause::BadAddress || m_cause == Cause::NotHere; }

private:
    Cause m_cause;
};

//! Opens `acceptor` listening on `address` and `port` (address reuse on, so a
//! port whose last connections linger is taken again); throws ListenError.
void Listen(boost::asio::ip::tcp::acceptor& acceptor, const std::string& address, uint16_t port);

//! Listens on them and lets them go, as a start would meet them; throws ListenError.
void CheckListen(const std::string& address, uint16_t port);

}  // namespace fw::web
