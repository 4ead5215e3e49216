#pragma once
// Pieces the load drivers share: a blocking keep-alive HTTP/1.1 client on
// loopback, and the resident memory of a process.
#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Response = http::response<http::string_body>;

//! One keep-alive connection. As a browser does, a request that finds a
//! reused connection closed before any byte of its answer came (the server
//! let an idle one go) is sent again once on a new connection; any other
//! failure, and any failure of a new connection, is the request's.
class HttpClient {
public:
    //! Owns its io_context (one connection per thread).
    explicit HttpClient(uint16_t port) : m_own(std::make_unique<net::io_context>()), m_socket(*m_own), m_port(port) {
        Connect();
    }
    //! Shares an io_context (many connections, blocking calls only).
    HttpClient(net::io_context& ioc, uint16_t port) : m_socket(ioc), m_port(port) { Connect(); }

    Response Send(http::verb verb, const std::string& target, const std::string& body = "",
                  const std::string& cookie = "") {
        http::request<http::string_body> req(verb, target, 11);
        req.set(http::field::host, "127.0.0.1");
        req.keep_alive(true);
        if (!cookie.empty()) req.set(http::field::cookie, cookie);
        if (!body.empty()) req.set(http::field::content_type, "application/json");
        req.body() = body;
        req.prepare_payload();
        for (int attempt = 0;; ++attempt) {
            beast::error_code ec;
            if (!m_socket.is_open()) Connect();
            const bool reused = m_answered > 0;
            http::write(m_socket, req, ec);
            http::response_parser<http::string_body> parser;
            parser.body_limit(64 * 1024 * 1024);
            if (!ec) http::read(m_socket, m_buffer, parser, ec);
            if (!ec) {
                ++m_answered;
                Response res = parser.release();
                if (res.need_eof()) Close();
                return res;
            }
            Close();
            const bool gone = ec == http::error::end_of_stream || ec == net::error::connection_reset ||
                              ec == net::error::broken_pipe || ec == net::error::eof;
            if (attempt > 0 || !reused || parser.got_some() || !gone || m_aborted) throw beast::system_error(ec);
            ++m_retried;
        }
    }

    //! Requests sent again after their reused connection was found closed.
    size_t Retried() const { return m_retried; }

    //! Abort was called: a failure since is the caller's cut, not the server's.
    bool Aborted() const { return m_aborted; }

    //! Ends a blocked request from another thread (the run's deadline).
    void Abort() {
        m_aborted = true;
        if (m_socket.is_open()) ::shutdown(m_socket.native_handle(), SHUT_RDWR);
    }

private:
    void Connect() {
        m_buffer.clear();
        m_socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
        m_socket.set_option(tcp::no_delay(true));
        m_answered = 0;
    }
    void Close() {
        beast::error_code ignored;
        m_socket.close(ignored);
        m_buffer.clear();
        m_answered = 0;
    }

    std::unique_ptr<net::io_context> m_own;
    tcp::socket m_socket;
    beast::flat_buffer m_buffer;
    uint16_t m_port;
    size_t m_answered = 0;  //!< answers on the open connection
    size_t m_retried = 0;
    std::atomic<bool> m_aborted{false};
};

//! VmRSS of a process (this one when pid is 0), in KB.
inline long RssKb(pid_t pid = 0) {
    std::ifstream in(pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace bench
