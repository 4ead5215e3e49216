// The server's connections on loopback: TLS, the limits on requests in
// flight and on connections, and module routes that block without holding
// up the files of the web folder.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio/ssl.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/util/child_process.h"
#include "framework/web/application.h"
#include "framework/web/random_id.h"
#include "framework/web/server.h"
#include "tests/web/http_client.h"

using namespace fw::web;
using fw::web::http_test::KeptAlive;
using fw::web::http_test::Request;
namespace fs = std::filesystem;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

//! A self-signed certificate and its key for 127.0.0.1, as PEM files in `dir`.
void WriteSelfSigned(const fs::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* f = fopen((dir / "cert.pem").c_str(), "w");
    PEM_write_X509(f, cert);
    fclose(f);
    f = fopen((dir / "key.pem").c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

class ServerConnections : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tolv-conn-" + RandomId().substr(0, 10));
        fs::create_directories(m_dir / "web");
        std::ofstream(m_dir / "web" / "pagina.html") << "<p>ok</p>";
    }
    void TearDown() override {
        if (m_server) m_server->Stop();
        m_server.reset();
        m_app.reset();
        fs::remove_all(m_dir);
    }
    WebConfig Config() const {
        WebConfig cfg;
        cfg.port = 0;
        cfg.threads = 2;
        cfg.web_root = m_dir / "web";
        cfg.cache_root = m_dir / "cache";
        return cfg;
    }
    void Start(WebConfig cfg) {
        m_app = std::make_unique<Application>(std::move(cfg));
        if (m_setup) m_setup(*m_app);
        m_server = std::make_unique<Server>(*m_app);
        m_server->Start();
        m_port = m_server->Port();
    }

    //! Serves over TLS with a self-signed certificate, on `threads` threads.
    void StartTls(int threads = 2) {
        WriteSelfSigned(m_dir);
        WebConfig cfg = Config();
        cfg.threads = threads;
        cfg.tls_certificate = (m_dir / "cert.pem").string();
        cfg.tls_key = (m_dir / "key.pem").string();
        Start(cfg);
    }

    fs::path m_dir;
    std::function<void(Application&)> m_setup;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<Server> m_server;
    uint16_t m_port = 0;
};

TEST_F(ServerConnections, TlsServesOnAKeptAliveConnection) {
    StartTls();

    net::io_context ioc;
    ssl::context ctx(ssl::context::tls_client);
    ctx.set_verify_mode(ssl::verify_none);
    ssl::stream<net::ip::tcp::socket> stream(ioc, ctx);
    stream.next_layer().connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
    stream.handshake(ssl::stream_base::client);
    beast::flat_buffer buffer;
    for (int i = 0; i < 2; ++i) {
        http::request<http::empty_body> req(http::verb::get, "/pagina.html", 11);
        req.set(http::field::host, "127.0.0.1");
        http::write(stream, req);
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        EXPECT_EQ(res.result_int(), 200);
        EXPECT_EQ(res.body(), "<p>ok</p>");
        EXPECT_TRUE(res.keep_alive());
    }
}

// Over TLS too, a request still arriving when the stop begins is refused at
// once, not waited for.
TEST_F(ServerConnections, TlsRequestStillArrivingIsRefusedAtTheStop) {
    StartTls();

    net::io_context ioc;
    ssl::context ctx(ssl::context::tls_client);
    ctx.set_verify_mode(ssl::verify_none);
    ssl::stream<net::ip::tcp::socket> stream(ioc, ctx);
    stream.next_layer().connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
    stream.handshake(ssl::stream_base::client);
    net::write(stream, net::buffer(std::string("POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{\"seq\":")));

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    beast::error_code ec;
    http::read(stream, buffer, res, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(res.result_int(), 503);
    EXPECT_EQ(res.body(), ServerMessages().unavailable);
    stream.shutdown(ec);  // the server's close is answered
    EXPECT_TRUE(stopped.get()) << "the stop waited out its " << m_app->Config().stop_timeout.count() << " s";
}

// The stop may come while the server still waits for its client's last
// handshake message, which the request follows at once: the handshake is
// finished and the request refused, the connection not reset under it.
TEST_F(ServerConnections, TlsRequestBehindAHandshakeUnderWayIsRefusedAtTheStop) {
    StartTls(1);  // one thread: the stop reaches its connections in the order they came

    // A client over memory buffers, so its last handshake message and the
    // request can be held back until the stop has begun.
    net::io_context ioc;
    net::ip::tcp::socket socket(ioc);
    socket.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(ctx.get()), SSL_free);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(tls.get(), in, out);
    SSL_set_connect_state(tls.get());
    auto flush = [&] {
        char chunk[4096];
        for (int n; (n = BIO_read(out, chunk, sizeof chunk)) > 0;) net::write(socket, net::buffer(chunk, n));
    };
    auto receive = [&](boost::system::error_code& ec) {
        char chunk[4096];
        size_t n = socket.read_some(net::buffer(chunk), ec);
        if (n) BIO_write(in, chunk, static_cast<int>(n));
        return n;
    };
    boost::system::error_code ec;
    int done;
    while ((done = SSL_do_handshake(tls.get())) != 1) {
        ASSERT_EQ(SSL_get_error(tls.get(), done), SSL_ERROR_WANT_READ);
        flush();
        receive(ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    const std::string begun = "POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{\"seq\":";
    ASSERT_EQ(SSL_write(tls.get(), begun.data(), static_cast<int>(begun.size())), static_cast<int>(begun.size()));
    // A connection that came after it, served and at rest: the stop closes
    // it once it told the one whose handshake is under way.
    ssl::context client(ssl::context::tls_client);
    client.set_verify_mode(ssl::verify_none);
    ssl::stream<net::ip::tcp::socket> at_rest(ioc, client);
    at_rest.next_layer().connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
    at_rest.handshake(ssl::stream_base::client);
    http::request<http::empty_body> get(http::verb::get, "/pagina.html", 11);
    get.set(http::field::host, "127.0.0.1");
    http::write(at_rest, get);
    beast::flat_buffer buffer;
    http::response<http::string_body> served;
    http::read(at_rest, buffer, served);
    ASSERT_EQ(served.result_int(), 200);

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    for (char chunk[4096]; !ec;) at_rest.next_layer().read_some(net::buffer(chunk), ec);
    ASSERT_TRUE(ec == net::error::eof || ec == net::error::connection_reset) << ec.message();
    ec = {};
    flush();
    std::string answer;
    for (;;) {
        char text[4096];
        int n = SSL_read(tls.get(), text, sizeof text);
        if (n > 0) {
            answer.append(text, n);
            continue;
        }
        if (SSL_get_error(tls.get(), n) != SSL_ERROR_WANT_READ) break;
        if (!receive(ec)) break;
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << (ec ? ec.message() : answer);
    EXPECT_NE(answer.find(ServerMessages().unavailable), std::string::npos) << answer;
    EXPECT_TRUE(stopped.get());
}

TEST_F(ServerConnections, BlockedRoutesHoldNeitherFilesNorMoreThanTheirShareOfTheLimit) {
    // One I/O thread: a route waiting on something slow must not keep the
    // web folder's files from it, and counts against the requests in flight.
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool release = false;
    m_setup = [&](Application& app) {
        app.AddRoute("GET", "/lento", [&](const HttpRequest&) {
            std::unique_lock lock(mutex);
            ++entered;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            return HttpResponse::Text(200, "pronto");
        });
    };
    WebConfig cfg = Config();
    cfg.threads = 1;
    cfg.max_requests = 2;
    Start(cfg);
    auto wait_entered = [&](int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= n; });
    };

    auto first = std::async(std::launch::async, [&] { return Request(m_port, "GET", "/lento"); });
    ASSERT_TRUE(wait_entered(1));
    EXPECT_EQ(Request(m_port, "GET", "/pagina.html").status, 200);
    auto second = std::async(std::launch::async, [&] { return Request(m_port, "GET", "/lento"); });
    ASSERT_TRUE(wait_entered(2));
    // Over the limit a request waits its turn: answered late, never refused.
    auto waiting = std::async(std::launch::async, [&] { return Request(m_port, "GET", "/pagina.html"); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(first.get().body, "pronto");
    EXPECT_EQ(second.get().body, "pronto");
    const auto late = waiting.get();
    EXPECT_EQ(late.status, 200);
    EXPECT_EQ(late.body, "<p>ok</p>");
    EXPECT_EQ(Request(m_port, "GET", "/pagina.html").status, 200);
}

TEST_F(ServerConnections, ConnectionsOverTheLimitWaitUntilOneGoes) {
    WebConfig cfg = Config();
    cfg.max_connections = 2;
    Start(cfg);
    auto a = std::make_unique<KeptAlive>(m_port);
    KeptAlive b(m_port);
    ASSERT_EQ(a->Get("/pagina.html"), 200);
    ASSERT_EQ(b.Get("/pagina.html"), 200);
    // The third is not accepted (nor closed) while the two stay.
    auto third = std::async(std::launch::async, [&] { return KeptAlive(m_port).Get("/pagina.html"); });
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // The kept-alive ones go on.
    EXPECT_EQ(a->Get("/pagina.html"), 200);
    EXPECT_EQ(b.Get("/pagina.html"), 200);
    a.reset();
    // Once the server notices the closed one, the waiting one is answered.
    EXPECT_EQ(third.get(), 200);
    EXPECT_EQ(b.Get("/pagina.html"), 200);
}

}  // namespace

TEST_F(ServerConnections, ItsSocketsAreNotInheritedByAProgramItStarts) {
    // A child started while a connection is open (a compressor, a script)
    // would otherwise hold the connection open after the server closed it,
    // and the browser would wait on it for ever.
    Start(Config());
    KeptAlive client(m_port);
    ASSERT_EQ(client.Get("/pagina.html"), 200);
    // The server's sockets: every one of this process but the client's.
    std::vector<std::string> sockets;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.starts_with("socket:") && std::stoi(e.path().filename().string()) != client.Native())
            sockets.push_back(target);
    }
    ASSERT_GE(sockets.size(), 2u);  // the listener and the accepted connection at least

    // Started through the program's own way, and as a library would start
    // one, keeping every descriptor not marked to close.
    const auto through_popen = [] {
        std::string listing;
        FILE* child = ::popen("ls -l /proc/self/fd", "r");
        if (!child) return listing;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, child)) > 0;) listing.append(buf, n);
        ::pclose(child);
        return listing;
    };
    const std::pair<const char*, std::string> children[] = {
        {"RunProgram", fw::util::RunProgram({"ls", "-l", "/proc/self/fd"}).output},
        {"popen", through_popen()},
    };
    for (const auto& [how, listing] : children) {
        EXPECT_NE(listing.find(" 1 -> "), std::string::npos) << how << ": " << listing;  // it ran and listed
        for (const std::string& socket : sockets)
            EXPECT_EQ(listing.find(socket), std::string::npos) << how << " holds " << socket << ":\n" << listing;
    }
}
