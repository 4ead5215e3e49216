// A stop of the server: what runs is answered, what has not started is
// refused whole (503) and never runs, connections at rest are closed, and
// the sessions end all at once, none waiting for another.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/web/application.h"
#include "framework/web/controls.h"
#include "framework/web/random_id.h"
#include "framework/web/server.h"
#include "tests/web/http_client.h"

using namespace fw::web;
using fw::web::http_test::KeptAlive;
using fw::web::http_test::Request;
namespace fs = std::filesystem;
namespace net = boost::asio;

namespace {

//! Holds whoever enters until it is opened.
class Gate {
public:
    void Enter() {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    //! True once `n` entered (false after 30 s).
    bool WaitEntered(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_entered >= n; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int Entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
};

//! A page whose "Salvar" takes as long as the gate holds it.
class SavingForm : public Form {
public:
    SavingForm(Session& s, Gate& gate) : Form(s), m_gate(gate) {
        SetName("SavingForm");
        SetPage(true);
        btnSalvar = Add<Button>("Salvar");
        btnSalvar->SetName("btnSalvar");
        btnSalvar->OnClick.Connect(this, &SavingForm::btnSalvarClick);
    }
    void btnSalvarClick() {
        m_gate.Enter();
        GetSession().ShowMessage("Registro salvo com sucesso!");
    }
    Button* btnSalvar;

private:
    Gate& m_gate;
};

class ServerStop : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tolv-stop-" + RandomId().substr(0, 10));
        fs::create_directories(m_dir / "web");
        std::ofstream(m_dir / "web" / "pagina.html") << "<p>ok</p>";
        m_cfg.port = 0;
        m_cfg.threads = 2;
        m_cfg.web_root = m_dir / "web";
        m_cfg.cache_root = m_dir / "cache";
    }
    void TearDown() override {
        m_gate.Open();
        if (m_server) m_server->Stop();
        m_server.reset();
        m_app.reset();
        fs::remove_all(m_dir);
    }
    void Start() {
        m_app = std::make_unique<Application>(m_cfg);
        m_app->SetEntry("/modulo", [this](Session& s) {
            auto& f = s.CreateForm<SavingForm>(m_gate);
            s.SetMainForm(&f);
            f.Show();
        });
        m_server = std::make_unique<Server>(*m_app);
        m_server->Start();
        m_port = m_server->Port();
    }

    //! A page opened and started: its cookie and the body of its next event post.
    struct Page {
        std::string cookie;
        Json post;
    };
    Page Open() {
        const auto page = Request(m_port, "GET", "/modulo");
        EXPECT_EQ(page.status, 200);
        const auto attr = [&](const std::string& name) {
            const size_t at = page.body.find(name + "=\"");
            return page.body.substr(at + name.size() + 2, 32);
        };
        Page p;
        p.cookie = page.headers.at("set-cookie").substr(0, page.headers.at("set-cookie").find(';'));
        p.post = {{"session", attr("data-session")}, {"token", attr("data-token")}, {"seq", 1}, {"event", "start"}};
        const auto started = Request(m_port, "POST", "/_ev", p.post.dump(), {{"Cookie", p.cookie}, {"Content-Type", "application/json"}});
        EXPECT_EQ(started.status, 200) << started.body;
        const Json answer = Json::parse(started.body);
        for (const Json& c : answer["commands"])
            if (c.value("op", "") == "create" && c["props"].value("Name", "") == "btnSalvar") p.post["component"] = c["id"];
        p.post["event"] = "click";
        return p;
    }
    //! The raw bytes of the page's next click on "Salvar".
    static std::string Click(Page& p) {
        p.post["seq"] = p.post["seq"].get<int>() + 1;
        return Bytes(p);
    }
    //! The raw bytes of the page's post as it stands.
    static std::string Bytes(const Page& p) {
        const std::string text = p.post.dump();
        return "POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + p.cookie +
               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
    }

    fs::path m_dir;
    WebConfig m_cfg;
    Gate m_gate;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<Server> m_server;
    uint16_t m_port = 0;
};

// A stop while a save runs: the save is answered (the connection closing
// after it), a connection at rest is closed, new connections are refused,
// and what had not started is refused whole and never runs: requests
// waiting for room (another page's click, a file), and one whose last bytes
// come after the stop began.
TEST_F(ServerStop, AnswersWhatRunsAndRefusesWhatHasNotStarted) {
    m_cfg.max_requests = 1;
    Start();
    Page a = Open(), b = Open(), c = Open();

    // Connections served before the stop.
    KeptAlive at_rest(m_port), other_page(m_port), file(m_port), late(m_port);
    for (KeptAlive* k : {&at_rest, &other_page, &file, &late}) ASSERT_EQ(k->Get("/pagina.html"), 200);

    // a's save runs, held by the gate, in the one room for a request: b's
    // click and a file wait for it. c's click is under way.
    KeptAlive saving(m_port);
    saving.Send(Click(a));
    ASSERT_TRUE(m_gate.WaitEntered(1));
    other_page.Send(Click(b));
    file.Send("GET /pagina.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const std::string post = Click(c);
    late.Send(post.substr(0, post.size() - 5));

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    // Should a check fail, the save goes on before the stop is waited for.
    struct OpenAtEnd {
        Gate& gate;
        ~OpenAtEnd() { gate.Open(); }
    } open_at_end{m_gate};
    EXPECT_TRUE(at_rest.Closed());
    boost::system::error_code ec;
    {
        net::io_context ioc;
        net::ip::tcp::socket fresh(ioc);
        fresh.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port), ec);
    }
    EXPECT_TRUE(ec) << "a connection was accepted after the stop began";
    late.Send(post.substr(post.size() - 5));
    for (KeptAlive* k : {&late, &other_page, &file}) {
        const auto refused = k->Answer();
        EXPECT_TRUE(refused.has_value()) << "no answer, not even a refusal";
        if (!refused) continue;
        EXPECT_EQ(refused->result_int(), 503);
        EXPECT_EQ(refused->body(), ServerMessages().unavailable);
        EXPECT_FALSE(refused->keep_alive());
        EXPECT_TRUE(k->Closed());
    }
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the stop did not wait";

    m_gate.Open();
    const auto saved = saving.Answer();
    ASSERT_TRUE(saved.has_value()) << "the save that ran got no answer";
    EXPECT_EQ(saved->result_int(), 200);
    EXPECT_NE(saved->body().find("Registro salvo com sucesso!"), std::string::npos) << saved->body();
    EXPECT_FALSE(saved->keep_alive());
    EXPECT_TRUE(stopped.get());
    EXPECT_EQ(m_gate.Entered(), 1);
    EXPECT_EQ(m_app->SessionCount(), 0u);
}

// Requests of which only a part came when the stop began (the head cut
// short, or the body still arriving) have not begun: each is refused at once
// (503), not waited for until the stop's time is up.
TEST_F(ServerStop, RequestsStillArrivingAreRefusedAtOnce) {
    Start();
    Page page = Open();
    const std::string post = Click(page);
    const size_t head = post.find("\r\n\r\n") + 4;
    const size_t cuts[] = {head / 2, head, head + (post.size() - head) / 2};
    std::vector<std::unique_ptr<KeptAlive>> clients;
    for (int i = 0; i < 120; ++i) {
        clients.push_back(std::make_unique<KeptAlive>(m_port));
        ASSERT_EQ(clients.back()->Get("/pagina.html"), 200);  // accepted, and at rest between requests
        clients.back()->Send(post.substr(0, cuts[i % std::size(cuts)]));
    }

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    // The clients send nothing more until they have their answers.
    for (size_t i = 0; i < clients.size(); ++i) {
        const auto refused = clients[i]->Answer();
        ASSERT_TRUE(refused.has_value()) << "client " << i << " (" << cuts[i % std::size(cuts)] << " of "
                                         << post.size() << " bytes sent) had no answer";
        EXPECT_EQ(refused->result_int(), 503);
        EXPECT_EQ(refused->body(), ServerMessages().unavailable);
        EXPECT_FALSE(refused->keep_alive());
        EXPECT_TRUE(clients[i]->Closed());
    }
    EXPECT_TRUE(stopped.get()) << "the stop waited out its " << m_cfg.stop_timeout.count() << " s";
    EXPECT_EQ(m_gate.Entered(), 0);
}

// A client still sending its request when the refusal comes reads it and
// finishes sending: the connection is closed once the rest came, not reset
// under its writes.
TEST_F(ServerStop, AClientStillSendingWhenRefusedFinishesItsRequest) {
    Start();
    const std::string body(4 << 20, ' ');
    KeptAlive client(m_port);
    ASSERT_EQ(client.Get("/pagina.html"), 200);
    client.Send("POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 4096));

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    const auto refused = client.Answer();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 503);
    // Piece by piece: a write after the connection was closed fails.
    for (size_t at = 4096; at < body.size(); at += 4096)
        ASSERT_TRUE(client.SendUnlessClosed(body.substr(at, 4096))) << at << " of " << body.size() << " bytes sent";
    EXPECT_TRUE(client.Closed());
    EXPECT_TRUE(stopped.get());
}

// An answer that began before the stop said the connection stays, so its
// client sent the next request on it: once the answer is written that
// request is refused (503), not lost with a connection closed under it.
// The same for a request of which only a part came: refused once the answer
// is written, not waited for.
TEST_F(ServerStop, ARequestSentAfterAnAnswerSayingTheConnectionStaysIsRefused) {
    // More than the sockets hold: its writing ends only as the client reads.
    const std::string large(16 << 20, 'x');
    std::ofstream(m_dir / "web" / "grande.bin", std::ios::binary) << large;
    Start();
    KeptAlive at_rest(m_port), whole(m_port), part(m_port);
    ASSERT_EQ(at_rest.Get("/pagina.html"), 200);
    const std::string next[] = {"GET /pagina.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                "POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{\"seq\":"};
    KeptAlive* clients[] = {&whole, &part};
    for (int i = 0; i < 2; ++i) {
        clients[i]->Send("GET /grande.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_TRUE(clients[i]->AnswerBegun());
        clients[i]->Send(next[i]);
    }

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    EXPECT_TRUE(at_rest.Closed());
    for (KeptAlive* client : clients) {
        const auto file = client->Answer();
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->result_int(), 200);
        EXPECT_TRUE(file->keep_alive());
        EXPECT_EQ(file->body().size(), large.size());
        const auto refused = client->Answer();
        ASSERT_TRUE(refused.has_value()) << "a request sent before the stop got no answer";
        EXPECT_EQ(refused->result_int(), 503);
        EXPECT_EQ(refused->body(), ServerMessages().unavailable);
        EXPECT_FALSE(refused->keep_alive());
        EXPECT_TRUE(client->Closed());
    }
    EXPECT_TRUE(stopped.get()) << "the stop waited out its " << m_cfg.stop_timeout.count() << " s";
}

// A page whose answer was lost sends the event again. Sent as the stop
// begins (behind an answer that said the connection stays), it gets the
// answer the event had, and nothing runs again; a new event, or another post
// under the same number, is refused whole.
TEST_F(ServerStop, AResendDuringTheStopGetsTheAnswerItHad) {
    const std::string large(16 << 20, 'x');
    std::ofstream(m_dir / "web" / "grande.bin", std::ios::binary) << large;
    Start();
    m_gate.Open();
    Page page = Open();
    const std::string click = Click(page);
    KeptAlive first(m_port);
    first.Send(click);
    const auto saved = first.Answer();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->result_int(), 200);
    ASSERT_NE(saved->body().find("Registro salvo com sucesso!"), std::string::npos) << saved->body();

    Page other = page;
    other.post["params"] = {{"outro", 1}};
    Page next = page;
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {{"the resend", click, 200}, {"another post under its number", Bytes(other), 503},
                 {"the next event", Click(next), 503}};
    std::vector<std::unique_ptr<KeptAlive>> clients;
    for (const auto& c : cases) {
        clients.push_back(std::make_unique<KeptAlive>(m_port));
        clients.back()->Send("GET /grande.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_TRUE(clients.back()->AnswerBegun());
        clients.back()->Send(c.bytes);
    }

    auto stopped = std::async(std::launch::async, [&] { return m_server->Stop(); });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto file = clients[i]->Answer();
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->body().size(), large.size());
        const auto answer = clients[i]->Answer();
        ASSERT_TRUE(answer.has_value()) << "no answer";
        EXPECT_EQ(answer->result_int(), cases[i].status);
        EXPECT_EQ(answer->body(), cases[i].status == 200 ? saved->body() : ServerMessages().unavailable);
        EXPECT_FALSE(answer->keep_alive());
    }
    EXPECT_TRUE(stopped.get());
    EXPECT_EQ(m_gate.Entered(), 1) << "the save ran again";
}

// Without the server: a click queued behind its session's running one is
// refused once the stop began, and the first is answered as usual.
TEST(ApplicationStop, AnEventQueuedBehindItsSessionsRunningOneIsRefused) {
    Gate gate;
    WebConfig cfg;
    cfg.cache_root = fs::temp_directory_path() / ("tolv-stop-" + RandomId().substr(0, 10));
    Application app(cfg);
    std::vector<std::thread> threads;
    app.SetRunner([&](std::function<void()> job) { threads.emplace_back(std::move(job)); });
    auto s = app.OpenSession({}, RandomId());
    std::promise<void> started;
    app.RunSerial(s, [&] {
        s->RunAsEvent([&] {
            auto& f = s->CreateForm<SavingForm>(gate);
            f.Show();
        });
        started.set_value();
    });
    started.get_future().wait();
    const auto click = [&](int seq) {
        HttpRequest r;
        r.method = "POST";
        r.path = "/_ev";
        r.headers["cookie"] = "tolv_bk=" + s->BrowserKey();
        r.body = Json{{"session", s->Id()}, {"token", s->Token()}, {"seq", seq}, {"event", "click"},
                      {"component", s->FindIf([](Component& c) { return c.Name() == "btnSalvar"; })->Id()}}
                     .dump();
        auto answer = std::make_shared<std::promise<int>>();
        auto status = answer->get_future();
        app.Handle(std::move(r), [answer](HttpResponse res) { answer->set_value(res.status); });
        return status;
    };
    auto first = click(1);
    ASSERT_TRUE(gate.WaitEntered(1));
    auto second = click(2);
    threads.back().join();  // queued behind the first
    app.BeginStop();
    gate.Open();
    EXPECT_EQ(first.get(), 200);
    EXPECT_EQ(second.get(), 503);
    EXPECT_EQ(gate.Entered(), 1);
    for (auto& t : threads)
        if (t.joinable()) t.join();
    app.SetRunner(nullptr);
    fs::remove_all(cfg.cache_root);
}

// Without the server: the resend of a click queued behind the click itself
// (a proxy gave up waiting for it) gets its answer once the click ran after
// the stop began, and so does one that comes once the stop ended the
// session. Nothing runs twice, and only the page's own resend gets it.
TEST(ApplicationStop, AResendGetsTheAnswerItHadBeforeAndAfterItsSessionEnds) {
    Gate gate;
    WebConfig cfg;
    cfg.cache_root = fs::temp_directory_path() / ("tolv-stop-" + RandomId().substr(0, 10));
    Application app(cfg);
    std::vector<std::thread> threads;
    std::mutex threads_mutex;
    app.SetRunner([&](std::function<void()> job) {
        std::lock_guard lock(threads_mutex);
        threads.emplace_back(std::move(job));
    });
    auto s = app.OpenSession({}, RandomId());
    s->RunAsEvent([&] { s->CreateForm<SavingForm>(gate).Show(); });
    const Json click{{"session", s->Id()}, {"token", s->Token()}, {"seq", 1}, {"event", "click"},
                     {"component", s->FindIf([](Component& c) { return c.Name() == "btnSalvar"; })->Id()}};
    const auto post = [&](const Json& body, const std::string& cookie) {
        HttpRequest r;
        r.method = "POST";
        r.path = "/_ev";
        r.headers["cookie"] = "tolv_bk=" + cookie;
        r.body = body.dump();
        auto answer = std::make_shared<std::promise<HttpResponse>>();
        auto got = answer->get_future();
        app.Handle(std::move(r), [answer](HttpResponse res) { answer->set_value(std::move(res)); });
        return got;
    };
    auto first = post(click, s->BrowserKey());
    ASSERT_TRUE(gate.WaitEntered(1));
    auto queued = post(click, s->BrowserKey());
    {
        std::lock_guard lock(threads_mutex);
        threads.back().join();  // queued behind the first
    }
    app.BeginStop();
    gate.Open();
    const HttpResponse saved = first.get();
    ASSERT_EQ(saved.status, 200);
    ASSERT_NE(saved.Body().find("Registro salvo com sucesso!"), std::string::npos) << saved.Body();
    const HttpResponse resent = queued.get();
    EXPECT_EQ(resent.status, 200);
    EXPECT_EQ(resent.Body(), saved.Body());

    app.EndAllSessions();
    ASSERT_TRUE(app.WaitForNoSessions(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    Json other_token = click, other_params = click, next = click;
    other_token["token"] = RandomId();
    other_params["params"] = {{"outro", 1}};
    next["seq"] = 2;
    const struct {
        const char* what;
        Json body;
        std::string cookie;
        int status;
    } cases[] = {{"the resend", click, s->BrowserKey(), 200},
                 {"another token", other_token, s->BrowserKey(), 503},
                 {"another browser", click, RandomId(), 503},
                 {"another post under its number", other_params, s->BrowserKey(), 503},
                 {"the next event", next, s->BrowserKey(), 503}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpResponse r = post(c.body, c.cookie).get();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.Body(), c.status == 200 ? saved.Body() : ServerMessages().unavailable);
    }
    EXPECT_EQ(gate.Entered(), 1);
    std::lock_guard lock(threads_mutex);
    for (auto& t : threads)
        if (t.joinable()) t.join();
    app.SetRunner(nullptr);
    fs::remove_all(cfg.cache_root);
}

// Sessions whose ends each wait (a logout row on a silent database) end all
// at once at a stop, not one after another.
TEST(ApplicationStop, SessionsEndAllAtOnce) {
    Gate gate;
    WebConfig cfg;
    cfg.cache_root = fs::temp_directory_path() / ("tolv-stop-" + RandomId().substr(0, 10));
    Application app(cfg);
    app.OnSessionEnd = [&](Session&) { gate.Enter(); };
    std::vector<std::thread> threads;
    std::mutex threads_mutex;
    app.SetRunner([&](std::function<void()> job) {
        std::lock_guard lock(threads_mutex);
        threads.emplace_back(std::move(job));
    });
    constexpr int kSessions = 6;
    for (int i = 0; i < kSessions; ++i) app.OpenSession({}, RandomId())->RunAsEvent([] {});
    auto ending = std::async(std::launch::async, [&] { app.EndAllSessions(); });
    EXPECT_TRUE(gate.WaitEntered(kSessions)) << gate.Entered() << " of " << kSessions << " sessions ending at once";
    gate.Open();
    ending.get();
    EXPECT_TRUE(app.WaitForNoSessions(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    std::lock_guard lock(threads_mutex);
    for (auto& t : threads) t.join();
    app.SetRunner(nullptr);
    fs::remove_all(cfg.cache_root);
}

}  // namespace
