#pragma once
// A small blocking HTTP client for tests of the real server on loopback.

#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <poll.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace fw::web::http_test {

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  //!< lower-case names
    std::string body;
};

inline Reply Request(uint16_t port, const std::string& method, const std::string& target, const std::string& body = "",
                     std::map<std::string, std::string> headers = {}) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    req.set(http::field::host, "127.0.0.1");
    for (auto& [k, v] : headers) req.set(k, v);
    req.body() = body;
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    beast::error_code ec;
    http::read(stream, buffer, parser, ec);
    Reply r;
    if (ec) return r;
    const auto& res = parser.get();
    r.status = res.result_int();
    for (const auto& f : res) {
        std::string name(f.name_string());
        for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        r.headers[name] = std::string(f.value());
    }
    r.body = res.body();
    return r;
}

//! One kept-alive connection of a test.
class KeptAlive {
public:
    explicit KeptAlive(uint16_t port) : m_stream(m_ioc) {
        m_stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    }
    int Native() { return m_stream.socket().native_handle(); }
    //! The status of a GET on this connection; 0 when the server closed it.
    int Get(const std::string& target) {
        namespace http = boost::beast::http;
        http::request<http::empty_body> req(http::verb::get, target, 11);
        req.set(http::field::host, "127.0.0.1");
        boost::beast::error_code ec;
        http::write(m_stream, req, ec);
        http::response<http::string_body> res;
        if (!ec) http::read(m_stream, m_buffer, res, ec);
        return ec ? 0 : res.result_int();
    }
    //! Writes bytes as they are (a request, or part of one).
    void Send(const std::string& bytes) { boost::asio::write(m_stream, boost::asio::buffer(bytes)); }
    //! Writes bytes the server may no longer read (it answered and closed
    //! meanwhile); false when the write failed. The answer is read all the same.
    bool SendUnlessClosed(const std::string& bytes) {
        boost::system::error_code ec;
        boost::asio::write(m_stream, boost::asio::buffer(bytes), ec);
        return !ec;
    }
    //! The next answer; nullopt when the server closed the connection first
    //! (or sent nothing for 30 s).
    std::optional<boost::beast::http::response<boost::beast::http::string_body>> Answer() {
        namespace http = boost::beast::http;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        boost::beast::error_code result;
        m_stream.expires_after(std::chrono::seconds(30));  // async operations only
        http::async_read(m_stream, m_buffer, parser, [&](boost::beast::error_code ec, size_t) { result = ec; });
        RunAll();
        if (result) return std::nullopt;
        return parser.release();
    }
    //! True once bytes of an answer came, none read yet (false after 30 s).
    bool AnswerBegun() {
        pollfd p{Native(), POLLIN, 0};
        return ::poll(&p, 1, 30000) == 1;
    }
    //! True when the server closes the connection (false after 30 s without it).
    bool Closed() {
        char byte;
        boost::beast::error_code result;
        m_stream.expires_after(std::chrono::seconds(30));
        m_stream.async_read_some(boost::asio::buffer(&byte, 1), [&](boost::beast::error_code ec, size_t) { result = ec; });
        RunAll();
        return result == boost::asio::error::eof || result == boost::asio::error::connection_reset;
    }

private:
    void RunAll() {
        m_ioc.restart();
        m_ioc.run();
        m_stream.expires_never();
    }

    boost::asio::io_context m_ioc;
    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
};

}  // namespace fw::web::http_test
