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

//! One keep-alive connection. A connection the server closed while idle is
//! opened again once before a request fails.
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
            http::write(m_socket, req, ec);
            Response res;
            if (!ec) http::read(m_socket, m_buffer, res, ec);
            if (!ec) {
                if (res.need_eof()) Close();
                return res;
            }
            Close();
            // Only a request that found the idle connection already gone is sent again.
            const bool gone = ec == http::error::end_of_stream || ec == net::error::connection_reset ||
                              ec == net::error::broken_pipe || ec == net::error::eof;
            if (attempt > 0 || !gone || m_aborted) throw beast::system_error(ec);
        }
    }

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
    }
    void Close() {
        beast::error_code ignored;
        m_socket.close(ignored);
        m_buffer.clear();
    }

    std::unique_ptr<net::io_context> m_own;
    tcp::socket m_socket;
    beast::flat_buffer m_buffer;
    uint16_t m_port;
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
