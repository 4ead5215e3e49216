/*
 * Opens a listening socket step by step and turns the first failure into a ListenError with a
 * Portuguese text. Listen does the work on the caller's acceptor, and Refusal maps the system's
 * error to a cause. CheckListen runs the same steps on an acceptor of its own, so both report the
 * same refusals.
 */
#include "framework/web/listen.h"

#include <boost/asio/io_context.hpp>

#include <fcntl.h>

#include <cerrno>

namespace fw::web {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

ListenError Refusal(const std::string& address, uint16_t port, const boost::system::error_code& ec) {
    using Cause = ListenError::Cause;
    const std::string porta = "porta " + std::to_string(port) + " de " + address;
    // On POSIX systems asio's socket errors carry errno values, so they compare directly with
    // these constants.
    switch (ec.value()) {
        case EADDRINUSE: return {Cause::InUse, "a " + porta + " já está em uso por outro programa"};
        case EACCES:
            return {Cause::Privileged, "sem permissão para escutar na " + porta +
                                           ": portas abaixo de 1024 são privilegiadas (use uma de 1024 em diante, "
                                           "com um proxy na frente se preciso)"};
        case EADDRNOTAVAIL:
            return {Cause::NotHere, "o endereço " + address + " (porta " + std::to_string(port) +
                                        ") não é desta máquina: use um endereço dela, 127.0.0.1 ou 0.0.0.0"};
        default: return {Cause::Other, "não foi possível escutar na " + porta + ": " + ec.message()};
    }
}

}  // namespace

void Listen(tcp::acceptor& acceptor, const std::string& address, uint16_t port) {
    boost::system::error_code ec;
    const auto ip = net::ip::make_address(address, ec);
    if (ec)
        throw ListenError(ListenError::Cause::BadAddress,
                          "o endereço " + address + " (porta " + std::to_string(port) +
                              ") não é um endereço IP: use um desta máquina, 127.0.0.1 ou 0.0.0.0");
    const tcp::endpoint endpoint(ip, port);
    // Each step below runs only while ec is clear, so the first error is the one reported. The
    // protocol, IPv4 or IPv6, follows from the parsed address.
    acceptor.open(endpoint.protocol(), ec);
    // A program the server starts (a compressor, say) must not take the
    // listening socket with it.
    if (!ec) ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
    // Must come before bind, which is where address reuse is decided.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        // Closing gets its own error code so that ec still holds the cause for Refusal.
        boost::system::error_code ignored;
        acceptor.close(ignored);
        throw Refusal(address, port, ec);
    }
}

void CheckListen(const std::string& address, uint16_t port) {
    net::io_context context(1);
    tcp::acceptor acceptor(context);
    // The acceptor's destructor frees the port on return; the context is never run.
    Listen(acceptor, address, port);
}

}  // namespace fw::web
