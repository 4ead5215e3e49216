#include "framework/web/server.h"

#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <spdlog/spdlog.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/web/application.h"

namespace fw::web {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {
constexpr auto kIdleTimeout = std::chrono::seconds(75);
constexpr auto kSweepInterval = std::chrono::seconds(10);

struct Counters {
    std::atomic<int> connections{0};
    std::atomic<int> in_flight{0};
};

HttpRequest ToRequest(const http::request<http::string_body>& req) {
    HttpRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    r.ParseTarget();
    for (const auto& field : req) {
        std::string name(field.name_string());
        for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        auto [it, fresh] = r.headers.emplace(name, std::string(field.value()));
        if (!fresh) it->second += (name == "cookie" ? "; " : ", ") + std::string(field.value());
    }
    r.body = req.body();
    return r;
}

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(Stream stream, Application& app, Counters& counters)
        : m_stream(std::move(stream)), m_app(app), m_counters(counters) {
        ++m_counters.connections;
    }
    ~Connection() { --m_counters.connections; }

    void Run() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            net::dispatch(m_stream.get_executor(), [self = this->shared_from_this()] { self->Read(); });
        } else {
            beast::get_lowest_layer(m_stream).expires_after(std::chrono::seconds(30));
            m_stream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->Read();
            });
        }
    }

private:
    void Read() {
        m_parser.emplace();
        m_parser->body_limit(m_app.Config().body_limit);
        m_parser->header_limit(32 * 1024);
        beast::get_lowest_layer(m_stream).expires_after(kIdleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            m_keep_alive = false;
            return Write(HttpResponse::Text(413, "Conteúdo grande demais"), false);
        }
        if (ec) return Close();
        const auto& req = m_parser->get();
        m_keep_alive = req.keep_alive();
        m_head = req.method() == http::verb::head;
        if (++m_counters.in_flight > m_app.Config().max_requests) {
            --m_counters.in_flight;
            HttpResponse busy = HttpResponse::Text(503, m_app.Messages().unavailable);
            busy.headers.emplace_back("Retry-After", "1");
            return Write(std::move(busy), false);
        }
        HttpRequest request = ToRequest(req);
        auto self = this->shared_from_this();
        m_app.Handle(request, [self](HttpResponse response) {
            --self->m_counters.in_flight;
            // Inline when answered on the connection's own strand (files, routes).
            net::dispatch(self->m_stream.get_executor(),
                          [self, response = std::move(response)]() mutable { self->Write(std::move(response), false); });
        });
    }

    void Write(HttpResponse response, bool) {
        // Cached files go out from the cache itself, without a copy.
        if (response.shared_body && !m_head) {
            auto body = response.shared_body;
            auto res = std::make_shared<http::response<http::span_body<const char>>>();
            Prepare(*res, response);
            res->body() = boost::beast::span<const char>(body->data(), body->size());
            res->prepare_payload();
            return Send(res, body);
        }
        auto res = std::make_shared<http::response<http::string_body>>();
        Prepare(*res, response);
        if (m_head) {
            res->content_length(response.Body().size());
        } else {
            res->body() = response.shared_body ? *response.shared_body : std::move(response.body);
            res->prepare_payload();
        }
        Send(res, nullptr);
    }

    template <class Res>
    void Prepare(Res& res, const HttpResponse& response) {
        res.version(11);
        res.result(static_cast<http::status>(response.status));
        res.set(http::field::server, "tolvarinda");
        res.set(http::field::content_type, response.content_type);
        res.set("X-Content-Type-Options", "nosniff");
        for (auto& [name, value] : response.headers) res.insert(name, value);
        res.keep_alive(m_keep_alive);
    }

    template <class Res>
    void Send(std::shared_ptr<Res> res, std::shared_ptr<const std::string> keep) {
        beast::get_lowest_layer(m_stream).expires_after(std::chrono::seconds(60));
        http::async_write(m_stream, *res,
                          [self = this->shared_from_this(), res, keep](beast::error_code ec, size_t) {
                              if (ec || !self->m_keep_alive) return self->Close();
                              self->Read();
                          });
    }

    void Close() {
        beast::error_code ec;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        } else {
            beast::get_lowest_layer(m_stream).expires_after(std::chrono::seconds(5));
            m_stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        }
    }

    Stream m_stream;
    Application& m_app;
    Counters& m_counters;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_keep_alive = true;
    bool m_head = false;
};
}  // namespace

struct Server::Impl {
    explicit Impl(Application& a) : app(a), ssl_ctx(ssl::context::tls_server), acceptor(ioc), sweeper(ioc) {}

    void Accept() {
        acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                if (acceptor.is_open()) Accept();
                return;
            }
            if (counters.connections >= app.Config().max_connections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else if (tls) {
                std::make_shared<Connection<ssl::stream<beast::tcp_stream>>>(
                    ssl::stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), ssl_ctx), app, counters)
                    ->Run();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), app, counters)->Run();
            }
            Accept();
        });
    }

    void Sweep() {
        sweeper.expires_after(kSweepInterval);
        sweeper.async_wait([this](beast::error_code ec) {
            if (ec) return;
            const size_t n = app.SweepIdleSessions();
            if (n) spdlog::info("{} idle session(s) ended", n);
            Sweep();
        });
    }

    Application& app;
    net::io_context ioc;
    ssl::context ssl_ctx;
    bool tls = false;
    tcp::acceptor acceptor;
    net::steady_timer sweeper;
    Counters counters;
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool stopped = false;
};

Server::Server(Application& app) : m_impl(std::make_unique<Impl>(app)) {}

Server::~Server() { Stop(); }

void Server::Start() {
    Impl& d = *m_impl;
    const WebConfig& cfg = d.app.Config();
    if (!cfg.tls_certificate.empty()) {
        d.ssl_ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                              ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        d.ssl_ctx.use_certificate_chain_file(cfg.tls_certificate);
        d.ssl_ctx.use_private_key_file(cfg.tls_key, ssl::context::pem);
        d.tls = true;
    }
    const tcp::endpoint endpoint(net::ip::make_address(cfg.address), cfg.port);
    d.acceptor.open(endpoint.protocol());
    d.acceptor.set_option(net::socket_base::reuse_address(true));
    d.acceptor.bind(endpoint);
    d.acceptor.listen(net::socket_base::max_listen_connections);
    d.port = d.acceptor.local_endpoint().port();
    d.Accept();
    d.Sweep();
    int n = cfg.threads > 0 ? cfg.threads : int(std::thread::hardware_concurrency());
    if (n < 1) n = 1;
    for (int i = 0; i < n; ++i) d.threads.emplace_back([&d] { d.ioc.run(); });
    spdlog::info("serving on {}:{}{}", cfg.address, d.port, d.tls ? " (TLS)" : "");
}

uint16_t Server::Port() const { return m_impl->port; }

void Server::Stop() {
    Impl& d = *m_impl;
    if (d.stopped) return;
    d.stopped = true;
    net::post(d.ioc, [&d] {
        beast::error_code ec;
        d.acceptor.close(ec);
        d.sweeper.cancel();
    });
    d.app.EndAllSessions();
    d.ioc.stop();
    for (auto& t : d.threads)
        if (t.joinable()) t.join();
}

void Server::Wait() {
    for (auto& t : m_impl->threads)
        if (t.joinable()) t.join();
}

}  // namespace fw::web
