#include "framework/web/server.h"

#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fcntl.h>
#include <pthread.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <future>
#include <list>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "framework/util/worker_pool.h"
#include "framework/web/application.h"
#include "framework/web/listen.h"

namespace fw::web {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {
// Without progress for this long a connection is closed (waiting for a
// request or sending an answer alike).
constexpr auto kIdleTimeout = std::chrono::seconds(75);
constexpr auto kHandshakeTimeout = std::chrono::seconds(30);
constexpr auto kShutdownTimeout = std::chrono::seconds(5);
// At the stop a TLS handshake under way may already carry its client's first
// request behind it: it gets this long to finish, so the request is refused
// (503) instead of the connection being reset under it.
constexpr auto kStopHandshakeGrace = std::chrono::seconds(1);
// What the TLS layer has taken off the socket is not seen from here: at the
// stop a read gets this long to show what its client already sent.
constexpr auto kStopReadGrace = std::chrono::milliseconds(100);
// A request refused at the stop while it still arrives: its rest is read
// for this long at most before the connection is closed.
constexpr auto kStopDrain = std::chrono::seconds(2);
constexpr auto kSweepInterval = std::chrono::seconds(10);

// Everything of a connection is bound to the one context that accepted it,
// run by one thread: no strand, no polymorphic executor.
using Executor = net::io_context::executor_type;
using Socket = net::basic_stream_socket<tcp, Executor>;
using TlsStream = ssl::stream<Socket>;
using Timer = net::basic_waitable_timer<Clock, net::wait_traits<Clock>, Executor>;

//! At most so many requests run at once; the others wait their turn in
//! arrival order (each connection has at most one request), so an
//! overloaded server answers late instead of refusing.
class Admission {
public:
    explicit Admission(int limit) : m_limit(std::max(1, limit)) {}

    //! Runs `go` now when there is room, else when a running request ends.
    void Enter(std::function<void()> go) {
        {
            std::lock_guard lock(m_mutex);
            if (m_running >= m_limit && !m_open) return m_waiting.push_back(std::move(go));
            ++m_running;
        }
        go();
    }

    //! The server stops: the waiting requests go now (to be refused, not
    //! run), and none waits from now on.
    void Open() {
        std::deque<std::function<void()>> waiting;
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
            waiting.swap(m_waiting);
            m_running += int(waiting.size());
        }
        for (auto& go : waiting) go();
    }

    //! A request has its answer: its room goes to the first one waiting.
    void Leave() {
        std::function<void()> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty()) {
                --m_running;
                return;
            }
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        next();
    }

private:
    std::mutex m_mutex;
    const int m_limit;
    int m_running = 0;
    bool m_open = false;  //!< stopping: nothing waits
    std::deque<std::function<void()>> m_waiting;
};

//! What a stop asks of a connection, on the connection's own thread.
class Stoppable {
public:
    virtual ~Stoppable() = default;
    virtual Executor GetExecutor() = 0;
    //! Accepting has stopped: an idle connection closes, a request begun is
    //! read and refused, one with the application is answered, then it closes.
    virtual void Stopping() = 0;
    //! The stop's time is up (or its threads are gone): closed as it stands.
    virtual void CloseNow() = 0;
};

//! The open connections, so that a stop can reach them.
class LiveConnections {
public:
    using Entry = std::list<std::weak_ptr<Stoppable>>::iterator;

    Entry Add(std::weak_ptr<Stoppable> c) {
        std::lock_guard lock(m_mutex);
        return m_live.insert(m_live.end(), std::move(c));
    }
    void Remove(Entry e) {
        std::lock_guard lock(m_mutex);
        m_live.erase(e);
        if (m_live.empty()) m_none.notify_all();
    }
    std::vector<std::shared_ptr<Stoppable>> All() {
        std::vector<std::shared_ptr<Stoppable>> out;
        std::lock_guard lock(m_mutex);
        for (auto& w : m_live)
            if (auto c = w.lock()) out.push_back(std::move(c));
        return out;
    }
    size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_live.size();
    }
    //! True when every connection went before `deadline`.
    bool WaitForNone(Clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        return m_none.wait_until(lock, deadline, [this] { return m_live.empty(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_none;
    std::list<std::weak_ptr<Stoppable>> m_live;
};

struct Counters {
    explicit Counters(int max_requests) : requests(max_requests) {}
    std::atomic<int> connections{0};
    Admission requests;
    LiveConnections live;
    //! Called when a connection goes while accepting waits for room.
    std::function<void()> room;
    std::atomic<bool> accept_waits{false};
    std::atomic<bool> stopping{false};
};

HttpRequest ToRequest(http::request<http::string_body>&& req) {
    HttpRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    r.ParseTarget();
    for (const auto& field : req) {
        std::string name(field.name_string());
        for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        auto [it, fresh] = r.headers.emplace(std::move(name), std::string(field.value()));
        if (!fresh) it->second += (it->first == "cookie" ? "; " : ", ") + std::string(field.value());
    }
    r.body = std::move(req.body());
    return r;
}

bool HasBody(int status) { return status >= 200 && status != 204 && status != 304; }

//! Status line and header fields of an answer, into `out` (kept by the connection, so no allocation once warm).
void WriteHead(std::string& out, const HttpResponse& response, size_t content_length, bool keep_alive) {
    char number[24];
    out.clear();
    out += "HTTP/1.1 ";
    out.append(number, std::to_chars(number, number + sizeof number, response.status).ptr);
    out += ' ';
    const auto reason = http::obsolete_reason(static_cast<http::status>(response.status));
    out.append(reason.data(), reason.size());
    out += "\r\nServer: tolvarinda\r\nContent-Type: ";
    out += response.content_type;
    out += "\r\nX-Content-Type-Options: nosniff\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (!keep_alive) out += "Connection: close\r\n";
    if (HasBody(response.status)) {
        out += "Content-Length: ";
        out.append(number, std::to_chars(number, number + sizeof number, content_length).ptr);
        out += "\r\n";
    }
    out += "\r\n";
}

template <class Stream>
class Connection : public Stoppable, public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(Stream stream, Application& app, Counters& counters)
        : m_stream(std::move(stream)), m_timer(Lowest().get_executor()), m_app(app), m_counters(counters) {
        ++m_counters.connections;
    }
    ~Connection() override {
        if (m_registered) m_counters.live.Remove(m_entry);
        --m_counters.connections;
        if (!m_counters.stopping && m_counters.accept_waits.exchange(false)) m_counters.room();
    }

    void Run() {
        m_entry = m_counters.live.Add(this->weak_from_this());
        m_registered = true;
        if constexpr (std::is_same_v<Stream, Socket>) {
            Read();
        } else {
            m_phase = Phase::Handshake;
            ExpireAfter(kHandshakeTimeout);
            m_stream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) return self->Read();  // at the stop, Read refuses what came
                self->m_phase = Phase::Closing;
            });
        }
    }

    Executor GetExecutor() override { return Lowest().get_executor(); }

    void Stopping() override {
        switch (m_phase) {
            case Phase::Handshake:
                m_deadline = std::min(m_deadline, Clock::now() + kStopHandshakeGrace);
                return ArmTimer();
            case Phase::Reading: {
                // The wait ends: at rest OnRead closes; part of a request
                // (its body still arriving, say) has not begun, so OnRead
                // refuses it now instead of waiting for the rest. A read
                // already done is not undone: OnRead refuses what it brought.
                m_refuse = m_refuse || !BetweenRequests();
                beast::error_code ignored;
                Lowest().cancel(ignored);
                // A read whose last part is done but not yet handled has
                // nothing pending to cancel and reads on: the timer ends it.
                m_deadline = Clock::now() + kStopReadGrace;
                return ArmTimer();
            }
            case Phase::Application: m_keep_alive = false; return;  // answered, then closed
            // Written as its head said: closed, or, told it stays, its
            // client may already send the next request (Read refuses it).
            case Phase::Writing: return;
            case Phase::Closing: return;
        }
    }

    void CloseNow() override {
        m_phase = Phase::Closing;
        beast::error_code ignored;
        Lowest().close(ignored);  // what was pending ends with an error
        m_timer.cancel();
    }

private:
    enum class Phase { Handshake, Reading, Application, Writing, Closing };

    //! Waiting for a request of which not a byte came (a kept-alive
    //! connection at rest): closing it loses nothing.
    bool BetweenRequests() {
        beast::error_code ec;
        return m_buffer.size() == 0 && !m_parser->got_some() && Lowest().available(ec) == 0 && !ec;
    }

    Socket& Lowest() {
        if constexpr (std::is_same_v<Stream, Socket>)
            return m_stream;
        else
            return m_stream.next_layer();
    }

    // One timer per connection, re-armed only when it fires before the
    // current deadline (or the deadline comes nearer): moving the deadline
    // on every request costs a clock read, not a timer operation.
    void ExpireAfter(Clock::duration d) {
        m_deadline = Clock::now() + d;
        if (!m_timer_armed || m_deadline < m_timer.expiry()) ArmTimer();
    }

    void ArmTimer() {
        m_timer_armed = true;
        m_timer.expires_at(m_deadline);
        m_timer.async_wait([weak = this->weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self) return;  // re-armed, or the connection is gone
            self->m_timer_armed = false;
            // An answer the application is still working on (a long report)
            // is waited for; the time counts again when it is written.
            if (self->m_phase == Phase::Application) self->m_deadline = Clock::now() + kIdleTimeout;
            if (Clock::now() < self->m_deadline) return self->ArmTimer();
            // At the stop a read's grace is over: ended as at the stop.
            if (self->m_counters.stopping && self->m_phase == Phase::Reading) return self->Stopping();
            beast::error_code ignored;
            self->Lowest().close(ignored);  // what was pending ends with an error
        });
    }

    void Read() {
        m_parser.emplace();
        m_parser->body_limit(m_app.Config().body_limit);
        m_parser->header_limit(32 * 1024);
        m_head = false;
        m_phase = Phase::Reading;
        // Stopping: at rest it closes; a request its client already began
        // (told by the last answer that the connection stays) is refused:
        // what has come of it is read, then the read is ended as at the stop.
        constexpr bool plain = std::is_same_v<Stream, Socket>;
        if (plain && m_counters.stopping && BetweenRequests()) return Close();
        ExpireAfter(kIdleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
        if (!m_counters.stopping) return;
        if constexpr (plain) {
            net::post(GetExecutor(), [self = this->shared_from_this()] {
                if (self->m_phase == Phase::Reading) self->Stopping();
            });
        } else {
            m_deadline = Clock::now() + kStopReadGrace;
            ArmTimer();
        }
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            m_keep_alive = false;
            // An upload's page shows the message; other posts only need the status.
            if (m_parser->get().target().starts_with("/_up"))
                return Write(HttpResponse::Json(413, "{\"error\":\"file too large\",\"message\":" +
                                                         Json(m_app.Messages().file_too_large).dump() + "}"));
            return Write(HttpResponse::Text(413, "Conteúdo grande demais"));
        }
        // A request line or header over the limit, or one that is not HTTP, gets an answer before the close.
        if (ec == http::error::header_limit) {
            m_keep_alive = false;
            return Write(HttpResponse::Text(431, "Pedido grande demais"));
        }
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            m_keep_alive = false;
            return Write(HttpResponse::Text(400, "Pedido inválido"));
        }
        // Ended by the stop (a request begun is refused, the rest of it
        // read after the answer) or by the timer.
        if (ec == net::error::operation_aborted && m_refuse && m_phase == Phase::Reading) {
            m_keep_alive = false;
            m_drain = true;
            return Write(m_app.StopRefusal());
        }
        if (ec == net::error::operation_aborted) return CloseNow();
        if (ec) return Close();
        auto& req = m_parser->get();
        m_keep_alive = req.keep_alive();
        m_head = req.method() == http::verb::head;
        // Read after the stop began, it goes to the application all the
        // same: that refuses it, or answers the resend of an event it ran.
        // Waiting for room counts as being with the application: the idle timer lets it be.
        m_phase = Phase::Application;
        m_counters.requests.Enter([self = this->shared_from_this()]() mutable {
            // On this thread when there was room; from the thread of the request that made room otherwise.
            auto executor = self->Lowest().get_executor();
            net::dispatch(executor, [self = std::move(self)] { self->Dispatch(); });
        });
    }

    void Dispatch() {
        // Waited for room until the stop, it is refused there (or answered as a resend).
        m_app.Handle(ToRequest(m_parser->release()), [self = this->shared_from_this()](HttpResponse response) {
            self->m_counters.requests.Leave();
            // Inline when answered on the connection's own thread (files);
            // answers from the application's workers come over by a post.
            net::dispatch(self->Lowest().get_executor(),
                          [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
        });
    }

    void Write(HttpResponse response) {
        if (m_phase == Phase::Closing) return;  // closed by the stop meanwhile
        m_phase = Phase::Writing;
        if (m_counters.stopping) m_keep_alive = false;
        m_response = std::move(response);
        const std::string& body = m_response.Body();
        WriteHead(m_head_text, m_response, body.size(), m_keep_alive);
        std::array<net::const_buffer, 2> buffers{net::buffer(m_head_text), net::const_buffer()};
        if (!m_head && HasBody(m_response.status)) buffers[1] = net::buffer(body);
        ExpireAfter(kIdleTimeout);
        net::async_write(m_stream, buffers, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            // A kept-alive connection may sit idle for long: the answer (a
            // page, a grid, a document) is not kept with it.
            // (Moved out: assigning an empty string would keep the buffer.)
            HttpResponse written = std::move(self->m_response);
            std::string().swap(self->m_head_text);
            if (!ec && self->m_drain) return self->Drain();
            if (ec || !self->m_keep_alive) return self->Close();
            self->Read();
        });
    }

    //! A request refused while its client still sends it: the rest is read
    //! (for a while at most) before the close, so that the client's writes
    //! do not meet a reset connection before it reads the answer.
    void Drain() {
        m_phase = Phase::Closing;
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, Socket>) m_stream.shutdown(tcp::socket::shutdown_send, ignored);
        ExpireAfter(kStopDrain);  // then closed by the timer
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = this->shared_from_this()](beast::error_code, size_t) { self->Close(); });
    }

    void Close() {
        m_phase = Phase::Closing;
        beast::error_code ec;
        if constexpr (std::is_same_v<Stream, Socket>) {
            m_stream.shutdown(tcp::socket::shutdown_send, ec);
            m_timer.cancel();
        } else {
            ExpireAfter(kShutdownTimeout);
            m_stream.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->m_timer.cancel(); });
        }
    }

    Stream m_stream;
    Timer m_timer;
    Clock::time_point m_deadline;  //!< the connection is closed when the timer fires after it
    bool m_timer_armed = false;
    Phase m_phase = Phase::Reading;
    Application& m_app;
    Counters& m_counters;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    HttpResponse m_response;   //!< being written (its body is sent from here)
    std::string m_head_text;   //!< status line and header fields being written
    bool m_keep_alive = true;
    bool m_head = false;
    bool m_refuse = false;  //!< the read was ended by the stop with part of a request come
    bool m_drain = false;   //!< that request's rest is read once it is refused
    LiveConnections::Entry m_entry;
    bool m_registered = false;
};

//! Loads the files into `ctx`; the messages name the file and the cause.
void LoadTls(ssl::context& ctx, const std::string& certificate, const std::string& key) {
    for (const auto& [file, what, found] : {std::tuple{certificate, "certificado", "encontrado"},
                                            std::tuple{key, "chave privada", "encontrada"}}) {
        std::ifstream in(file);
        if (!in)
            throw std::runtime_error(std::string(what) + " " + file + " não " + found + " ou sem permissão de leitura");
    }
    // A key under a passphrase would make OpenSSL ask on the terminal,
    // which a service has not: no passphrase is given, and it is said so.
    bool asked = false;
    ctx.set_password_callback([&asked](std::size_t, ssl::context::password_purpose) {
        asked = true;
        return std::string();
    });
    // The key first: loaded after the certificate, one of another
    // certificate would be refused as if it did not parse.
    boost::system::error_code ec;
    ctx.use_private_key_file(key, ssl::context::pem, ec);
    if (ec && asked)
        throw std::runtime_error("chave privada " + key +
                                 " protegida por senha: use uma chave sem senha, legível só pela conta do serviço");
    if (ec) throw std::runtime_error("chave privada " + key + " ilegível: não é uma chave PEM válida");
    ctx.use_certificate_chain_file(certificate, ec);
    if (ec) throw std::runtime_error("certificado " + certificate + " ilegível: não é um certificado PEM válido");
    if (SSL_CTX_check_private_key(ctx.native_handle()) != 1)
        throw std::runtime_error("chave privada " + key + " não corresponde ao certificado " + certificate);
}

void NameThread(std::thread& t, const std::string& name) {
    pthread_setname_np(t.native_handle(), name.substr(0, 15).c_str());
}
}  // namespace

// Connections are spread over one I/O context per thread, round robin, and
// stay there: their events never meet another thread, and the contexts share
// no lock. Application work that may block (events, uploads, module routes)
// runs on a worker pool so that it never holds up the connections of a
// context; static files are answered on the connection's own thread.
struct Server::Impl {
    explicit Impl(Application& a) : app(a), ssl_ctx(ssl::context::tls_server) {}

    net::io_context& NextContext() { return *contexts[next_context++ % contexts.size()]; }

    void Accept() {
        acceptor->async_accept(NextContext(), [this](beast::error_code ec, Socket socket) {
            if (ec) {
                if (!acceptor->is_open()) return;
                // Out of descriptors or memory: the connection stays queued;
                // asking again at once would only spin.
                accept_pause->expires_after(std::chrono::milliseconds(100));
                accept_pause->async_wait([this](beast::error_code e) {
                    if (!e && acceptor->is_open()) Accept();
                });
                return;
            }
            // Not inherited by a program started meanwhile: a child holding
            // the socket would keep the connection open, unanswered, after
            // the server closed its own end.
            ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
            if (tls)
                std::make_shared<Connection<TlsStream>>(TlsStream(std::move(socket), ssl_ctx), app, counters)->Run();
            else
                std::make_shared<Connection<Socket>>(std::move(socket), app, counters)->Run();
            AcceptWhenRoom();
        });
    }

    // At the connection limit the next ones wait in the listen queue (the
    // kernel's, then the client's own retries) until a connection goes:
    // none is accepted only to be closed under its client.
    void AcceptWhenRoom() {
        if (!acceptor->is_open()) return;
        if (counters.connections < app.Config().max_connections) return Accept();
        counters.accept_waits = true;
        // One may have gone between the count and the flag.
        if (counters.connections < app.Config().max_connections && counters.accept_waits.exchange(false)) Accept();
    }

    void Sweep() {
        sweeper->expires_after(kSweepInterval);
        sweeper->async_wait([this](beast::error_code ec) {
            if (ec) return;
            workers->Post([this] {
                const size_t n = app.SweepIdleSessions();
                if (n) spdlog::info("{} sessão(ões) ociosa(s) encerrada(s)", n);
                app.ReturnFreedMemory();
            });
            Sweep();
        });
    }

    //! Runs `job` on the acceptor's context and waits for it.
    void OnAcceptorThread(std::function<void()> job) {
        std::promise<void> done;
        net::post(*contexts.front(), [&] {
            job();
            done.set_value();
        });
        done.get_future().wait();
    }

    //! Tells every open connection, each on its own thread.
    void TellConnections(void (Stoppable::*what)()) {
        for (auto& c : counters.live.All()) net::post(c->GetExecutor(), [c, what] { ((*c).*what)(); });
    }

    Application& app;
    Counters counters{app.Config().max_requests};  // before the contexts: connections left in them count down when they go
    ssl::context ssl_ctx;
    bool tls = false;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<Executor>> guards;
    size_t next_context = 0;  //!< used on the acceptor's context only
    std::optional<tcp::acceptor> acceptor;
    std::optional<Timer> sweeper;
    std::optional<Timer> accept_pause;
    std::optional<fw::util::WorkerPool> workers;
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool started = false;
    bool stopped = false;
};

void CheckTlsFiles(const std::string& certificate, const std::string& key) {
    ssl::context ctx(ssl::context::tls_server);
    LoadTls(ctx, certificate, key);
}

Server::Server(Application& app) : m_impl(std::make_unique<Impl>(app)) {}

Server::~Server() { Stop(); }

void Server::Start() {
    Impl& d = *m_impl;
    const WebConfig& cfg = d.app.Config();
    if (!cfg.tls_certificate.empty()) {
        d.ssl_ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                              ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        LoadTls(d.ssl_ctx, cfg.tls_certificate, cfg.tls_key);
        d.tls = true;
    }
    int n = cfg.threads > 0 ? cfg.threads : int(std::thread::hardware_concurrency());
    if (n < 1) n = 1;
    for (int i = 0; i < n; ++i) {
        d.contexts.push_back(std::make_unique<net::io_context>(1));
        d.guards.push_back(net::make_work_guard(d.contexts.back()->get_executor()));
    }
    d.acceptor.emplace(*d.contexts.front());
    Listen(*d.acceptor, cfg.address, cfg.port);
    d.port = d.acceptor->local_endpoint().port();
    d.workers.emplace(size_t(cfg.workers > 0 ? cfg.workers : std::max(4, 2 * n)));
    d.app.SetRunner([&d](std::function<void()> job) { d.workers->Post(std::move(job)); });
    d.sweeper.emplace(d.contexts.front()->get_executor());
    d.accept_pause.emplace(d.contexts.front()->get_executor());
    d.counters.room = [&d] { net::post(*d.contexts.front(), [&d] { d.AcceptWhenRoom(); }); };
    d.Accept();
    d.Sweep();
    for (int i = 0; i < n; ++i) {
        d.threads.emplace_back([ctx = d.contexts[size_t(i)].get()] { ctx->run(); });
        NameThread(d.threads.back(), "tolv-io-" + std::to_string(i));
    }
    d.started = true;
    spdlog::info("servindo em {}:{}{} ({} threads)", cfg.address, d.port, d.tls ? " (TLS)" : "", n);
}

uint16_t Server::Port() const { return m_impl->port; }

bool Server::Stop() {
    Impl& d = *m_impl;
    if (d.stopped || !d.started) return true;
    d.stopped = true;
    const auto deadline = Clock::now() + d.app.Config().stop_timeout;
    // Nothing new is taken: what has not started is refused whole (503), so
    // a page never sees half an event; what runs is answered.
    d.app.BeginStop();
    d.counters.stopping = true;
    d.OnAcceptorThread([&d] {
        beast::error_code ec;
        d.acceptor->close(ec);
        d.sweeper->cancel();
        d.accept_pause->cancel();
    });
    d.counters.requests.Open();
    d.TellConnections(&Stoppable::Stopping);
    spdlog::info("parando: {} conexão(ões) aberta(s) e {} sessão(ões); novos pedidos recusados", d.counters.live.Count(),
                 d.app.SessionCount());
    // Each session ends after its running job, all at once (a logout row
    // each may wait for a database); an entry page still being made opens
    // one more, ended once every answer went.
    d.app.EndAllSessions();
    bool done = d.counters.live.WaitForNone(deadline);
    if (done) d.app.EndAllSessions();
    done = done && d.app.WaitForNoSessions(deadline);
    if (!done)
        spdlog::warn("parada: {} conexão(ões) e {} sessão(ões) não terminaram em {} s", d.counters.live.Count(),
                     d.app.SessionCount(), d.app.Config().stop_timeout.count());
    for (auto& c : d.contexts) c->stop();
    for (auto& t : d.threads)
        if (t.joinable()) t.join();
    // The threads are gone: what is left of the connections is closed from here.
    for (auto& c : d.counters.live.All()) c->CloseNow();
    d.workers->Join();
    d.app.SetRunner(nullptr);
    return done;
}

void Server::Wait() {
    for (auto& t : m_impl->threads)
        if (t.joinable()) t.join();
}

}  // namespace fw::web
