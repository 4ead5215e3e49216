// The real server on loopback: static files that cannot leave the web
// folder, the entry URL, event posts that need the session's cookie and
// token, and the texts of expired and ended sessions.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <zlib.h>

#include <fstream>

#include "framework/web/application.h"
#include "framework/web/controls.h"
#include "framework/web/random_id.h"
#include "framework/web/server.h"
#include "tests/web/http_client.h"

using namespace fw::web;
using fw::web::http_test::Request;
namespace fs = std::filesystem;

namespace {

// The entry form that SetUp registers under "/modulo". Its single button ends the session from
// inside an event handler, which gives the tests an ending that carries its own text rather than
// the expiry text.
class MainForm : public Form {
public:
    explicit MainForm(Session& s) : Form(s) {
        SetName("MainForm");
        SetPage(true);
        // The form exists before its button, and EachTabHasItsOwnSessionAndEndedText counts on
        // that: in the reply to "start" it reads command 1 as the button, command 0 being the
        // form. Another control added ahead of this one would shift that index.
        btnSair = Add<Button>("Sair");
        btnSair->OnClick.Connect(this, &MainForm::btnSairClick);
    }
    // The text takes the user from the query of the page's URL, so a session opened with ?user=ana
    // ends with "Sessão encerrada pelo usuário ana." and a test can tell whose ending it got.
    void btnSairClick() { GetSession().Terminate("Sessão encerrada pelo usuário " + GetSession().QueryParam("user") + "."); }
    Button* btnSair;
};

// Unpacks a whole gzip body in one inflate call. The output buffer is fixed at 1 MiB, ample for
// the 4019-byte script used here; a test with a larger file needs a larger buffer.
std::string Gunzip(const std::string& in) {
    z_stream zs{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer instead
    // of its own zlib wrapper.
    inflateInit2(&zs, 15 + 16);
    std::string out(1 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    inflate(&zs, Z_FINISH);
    // Cuts the buffer down to the bytes really written, since the comparison with the script is by
    // exact length.
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

class ServerTest : public ::testing::Test {
protected:
    //! Runs a job in the session's queue and waits for it: RunSerial only
    //! queues it when another thread is still draining the session.
    template <class F>
    auto InSession(const std::shared_ptr<Session>& session, F job) {
        // The promise and the job are captured by reference, which works because this method
        // blocks until the value is set. The job has to return something: set_value(job()) does
        // not compile for void, so a job without a result returns a dummy such as true.
        std::promise<decltype(job())> done;
        m_app->RunSerial(session, [&] { done.set_value(job()); });
        return done.get_future().get();
    }

    // Builds a throwaway folder tree and starts a server on it. The random part of the name keeps
    // tests that run at the same time apart. "outside" lies next to "web", so one step up from the
    // web root is enough to reach the secret.
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tolv-srv-" + RandomId().substr(0, 10));
        fs::create_directories(m_dir / "web" / "client");
        fs::create_directories(m_dir / "outside");
        std::ofstream(m_dir / "outside" / "secret.txt") << "segredo";
        std::ofstream(m_dir / "web" / ".hidden") << "oculto";
        // 4000 spaces plus 19 characters of code: long and repetitive, so its gzip form is clearly
        // smaller than the original.
        m_script = std::string(4000, ' ') + "export const x = 1;";
        std::ofstream(m_dir / "web" / "client" / "main.js") << m_script;
        std::ofstream(m_dir / "web" / "client" / "favicon.svg") << "<svg/>";
        std::ofstream(m_dir / "web" / "dados.RET") << "retorno";
        // A link inside the web folder that points out of it: its path looks harmless as text, and
        // only resolving it on disk shows where it leads.
        fs::create_symlink(m_dir / "outside", m_dir / "web" / "link");
        WebConfig cfg;
        // Port 0 lets the system pick a free port, so the real number is known only after Start
        // and is read back from the server.
        cfg.port = 0;
        cfg.threads = 2;
        cfg.web_root = m_dir / "web";
        cfg.cache_root = m_dir / "cache";
        cfg.mime_types["RET"] = "text";
        cfg.body_limit = 100000;
        m_app = std::make_unique<Application>(cfg);
        m_app->SetEntry("/modulo", [](Session& s) {
            auto& f = s.CreateForm<MainForm>();
            s.SetMainForm(&f);
            f.Show();
        });
        m_server = std::make_unique<Server>(*m_app);
        m_server->Start();
        m_port = m_server->Port();
    }
    // The server holds a reference to the application, so it is stopped and destroyed first. The
    // folders go last, when neither object is left to use them.
    void TearDown() override {
        m_server->Stop();
        m_server.reset();
        m_app.reset();
        fs::remove_all(m_dir);
    }

    struct Page {
        std::string session, token, cookie;
    };
    // Loads the entry page as a browser without cookies would, so each call makes a new session
    // and gets a new cookie. The result holds what later event posts must present.
    Page OpenPage(const std::string& query = "?user=ana") {
        auto r = Request(m_port, "GET", "/modulo" + query);
        EXPECT_EQ(r.status, 200);
        Page p;
        auto attr = [&](const std::string& name) {
            const size_t at = r.body.find(name + "=\"");
            // Takes the 32 characters that follow name=" in the page, so the ids must have exactly
            // that length; +2 skips the equals sign and the quote.
            return r.body.substr(at + name.size() + 2, 32);
        };
        p.session = attr("data-session");
        p.token = attr("data-token");
        const std::string set_cookie = r.headers["set-cookie"];
        // Keeps only the name=value pair, which is the part a browser sends back; attributes such
        // as Path come after the first semicolon.
        p.cookie = set_cookie.substr(0, set_cookie.find(';'));
        return p;
    }
    http_test::Reply PostEvent(const Page& p, Json body, const std::string& cookie) {
        body["session"] = p.session;
        // A token already in the body is left alone, which is how a test posts with a wrong one.
        // The cookie is a separate argument for the same reason.
        if (!body.contains("token")) body["token"] = p.token;
        return Request(m_port, "POST", "/_ev", body.dump(), {{"Cookie", cookie}, {"Content-Type", "application/json"}});
    }

    fs::path m_dir;
    std::string m_script;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<Server> m_server;
    uint16_t m_port = 0;
};

TEST_F(ServerTest, StaticFilesNeverLeaveTheWebFolder) {
    // Covers plain and percent-encoded dots, encoded and doubled slashes, backslashes, a link, a
    // hidden file and a NUL byte. "/client/./main.js" names a file that exists, yet it is refused
    // as well: dot segments are not tidied up and then served. "/nada.js" is merely missing and
    // gets the same 404, so the status does not tell the cases apart.
    for (const char* target : {"/../outside/secret.txt", "/%2e%2e/outside/secret.txt", "/client/../../outside/secret.txt",
                               "//etc/passwd", "/%2Fetc%2Fpasswd", "/link/secret.txt", "/.hidden", "/client/./main.js",
                               "/client\\..\\..\\outside\\secret.txt", "/client/main.js%00.png", "/nada.js"}) {
        auto r = Request(m_port, "GET", target);
        EXPECT_EQ(r.status, 404) << target;
        EXPECT_EQ(r.body.find("segredo"), std::string::npos) << target;
    }
}

TEST_F(ServerTest, StaticFilesHaveTypesValidatorsAndGzip) {
    auto plain = Request(m_port, "GET", "/client/main.js");
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, m_script);
    EXPECT_EQ(plain.headers["content-type"], "text/javascript; charset=utf-8");
    EXPECT_EQ(plain.headers["cache-control"], "no-cache");
    auto gz = Request(m_port, "GET", "/client/main.js", "", {{"Accept-Encoding", "gzip, deflate"}});
    EXPECT_EQ(gz.headers["content-encoding"], "gzip");
    EXPECT_LT(gz.body.size(), m_script.size());
    EXPECT_EQ(Gunzip(gz.body), m_script);
    auto again = Request(m_port, "GET", "/client/main.js", "", {{"If-None-Match", plain.headers["etag"]}});
    EXPECT_EQ(again.status, 304);
    // With a version in the query the answer may be kept for a year (365 × 86400 = 31536000
    // seconds), whereas the bare URL above must be revalidated each time.
    EXPECT_EQ(Request(m_port, "GET", "/client/main.js?v=1").headers["cache-control"],
              "public, max-age=31536000, immutable");
    EXPECT_EQ(Request(m_port, "GET", "/dados.RET").headers["content-type"], "text");
    // What browsers ask for by themselves is the page's icon.
    auto icon = Request(m_port, "GET", "/favicon.ico");
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.body, "<svg/>");
    EXPECT_EQ(icon.headers["content-type"].rfind("image/svg+xml", 0), 0u) << icon.headers["content-type"];
}

TEST_F(ServerTest, BodiesOverTheLimitAreRefused) {
    // 200000 bytes against the limit of 100000 set in SetUp. The body is neither JSON nor sent
    // with a cookie, so a 413 instead of 400 or 403 shows that size decides first.
    auto r = Request(m_port, "POST", "/_ev", std::string(200000, 'x'));
    EXPECT_EQ(r.status, 413);
}

TEST_F(ServerTest, EventPostsNeedTheSessionsCookieAndToken) {
    Page p = OpenPage();
    EXPECT_EQ(p.cookie.rfind("tolv_bk=", 0), 0u);
    auto ok = PostEvent(p, {{"seq", 1}, {"event", "start"}}, p.cookie);
    ASSERT_EQ(ok.status, 200);
    Json commands = Json::parse(ok.body)["commands"];
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0]["op"], "create");

    // Each of the next three posts spoils one thing only: a wrong token, another browser's cookie,
    // then no cookie.
    EXPECT_EQ(PostEvent(p, {{"seq", 2}, {"event", "start"}, {"token", RandomId()}}, p.cookie).status, 403);
    EXPECT_EQ(PostEvent(p, {{"seq", 2}, {"event", "start"}}, "tolv_bk=" + RandomId()).status, 403);
    EXPECT_EQ(PostEvent(p, {{"seq", 2}, {"event", "start"}}, "").status, 403);
    EXPECT_EQ(Request(m_port, "POST", "/_ev", "{not json", {{"Cookie", p.cookie}}).status, 400);
    // An unknown session id gets the same 410 and text as an expired one.
    auto gone = PostEvent({RandomId(), RandomId(), ""}, {{"seq", 1}, {"event", "start"}}, p.cookie);
    EXPECT_EQ(gone.status, 410);
    EXPECT_EQ(Json::parse(gone.body)["message"], "Sessão inválida... tempo da sessão expirou.");
}

TEST_F(ServerTest, EachTabHasItsOwnSessionAndEndedText) {
    Page ana = OpenPage("?user=ana");
    auto second = Request(m_port, "GET", "/modulo?user=bia", "", {{"Cookie", ana.cookie}});
    EXPECT_EQ(second.headers.count("set-cookie"), 0u);  // the browser keeps its cookie
    Page bia = OpenPage("?user=bia");
    ASSERT_NE(ana.session, bia.session);
    // Three, not two: the request that brought ana's cookie also made a session, although it got
    // no new cookie.
    EXPECT_EQ(m_app->SessionCount(), 3u);

    auto start = PostEvent(ana, {{"seq", 1}, {"event", "start"}}, ana.cookie);
    const uint32_t sair = Json::parse(start.body)["commands"][1]["id"];
    auto bye = PostEvent(ana, {{"seq", 2}, {"event", "click"}, {"component", sair}}, ana.cookie);
    ASSERT_EQ(bye.status, 200);
    const Json last = Json::parse(bye.body)["commands"].back();
    EXPECT_EQ(last["op"], "terminate");
    EXPECT_EQ(last["text"], "Sessão encerrada pelo usuário ana.");
    // Later posts of that tab get its own text; the other tab is untouched.
    auto late = PostEvent(ana, {{"seq", 3}, {"event", "click"}, {"component", sair}}, ana.cookie);
    EXPECT_EQ(late.status, 410);
    EXPECT_EQ(Json::parse(late.body)["message"], "Sessão encerrada pelo usuário ana.");
    EXPECT_EQ(PostEvent(bia, {{"seq", 1}, {"event", "start"}}, bia.cookie).status, 200);
}

TEST_F(ServerTest, IdleSessionsExpireAndTheirCacheFolderGoes) {
    Page p = OpenPage();
    PostEvent(p, {{"seq", 1}, {"event", "start"}}, p.cookie);
    auto session = m_app->FindSession(p.session);
    ASSERT_TRUE(session);
    const fs::path folder = InSession(session, [&] { return session->CacheFolder(); });
    ASSERT_TRUE(fs::exists(folder));
    // The timeout drops to zero only now, so the session could start normally; the short sleep
    // makes its idle time greater than zero.
    m_app->Config().session_timeout = std::chrono::seconds(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_app->SweepIdleSessions();  // the server's own sweep may have ended it first
    // The end may be queued behind the session's last job on a worker.
    for (int i = 0; i < 500 && fs::exists(folder); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above gives up after 500 × 10 ms, about 5 seconds, so a folder that stays fails
    // here instead of hanging the test.
    EXPECT_FALSE(fs::exists(folder));
    auto r = PostEvent(p, {{"seq", 2}, {"event", "start"}}, p.cookie);
    EXPECT_EQ(r.status, 410);
    EXPECT_EQ(Json::parse(r.body)["message"], "Sessão inválida... tempo da sessão expirou.");
}

TEST_F(ServerTest, TheCookieIsSecureBehindAProxyThatEndsHttps) {
    const auto cookie = [&](std::map<std::string, std::string> headers) {
        return Request(m_port, "GET", "/modulo?user=ana", "", headers).headers["set-cookie"];
    };
    EXPECT_EQ(cookie({}).find("Secure"), std::string::npos);
    EXPECT_EQ(cookie({{"X-Forwarded-Proto", "http"}}).find("Secure"), std::string::npos);
    EXPECT_NE(cookie({{"X-Forwarded-Proto", "https"}}).find("; Secure"), std::string::npos);
    EXPECT_NE(cookie({{"X-Forwarded-Proto", "HTTPS"}}).find("; Secure"), std::string::npos);
    m_app->Config().secure_cookie = true;  // [Servidor] CookieSeguro
    EXPECT_NE(cookie({}).find("; Secure"), std::string::npos);
}

TEST(SessionFolders, AKilledProcesssFoldersGoAtTheNextStart) {
    const fs::path root = fs::temp_directory_path() / ("tolv-pastas-" + RandomId().substr(0, 10));
    // A process that ended (its id taken by a child that was reaped), this
    // process's own, one of a process still running, and an older version's.
    const pid_t morto = fork();
    // _exit leaves the child without running the exit handlers or flushing the buffers it copied
    // from the test process.
    if (morto == 0) _exit(0);
    // Until it is reaped, an ended child still occupies its process id and would look alive.
    waitpid(morto, nullptr, 0);
    const fs::path deixada = root / std::to_string(morto) / RandomId();
    // Process 1 runs for as long as the system does, so it stands for another live owner.
    const fs::path viva = root / "1" / RandomId();
    const fs::path antiga = root / RandomId();
    for (const auto& p : {deixada, viva, antiga}) {
        fs::create_directories(p);
        std::ofstream(p / "upload.bin") << "x";
    }
    {
        WebConfig cfg;
        cfg.cache_root = root;
        // The constructor alone does the cleaning; no server is started.
        Application app(cfg);
        EXPECT_FALSE(fs::exists(deixada.parent_path()));
        EXPECT_FALSE(fs::exists(antiga));
        EXPECT_TRUE(fs::exists(viva));
        EXPECT_EQ(app.SessionRoot(), root / std::to_string(getpid()));
    }
    fs::remove_all(root);
}

TEST_F(ServerTest, PagesNeverStartedAreEndedSoon) {
    // Fetching the entry page makes a session; one that never sends its first
    // event must not be kept for the whole idle time.
    Page idle = OpenPage();
    Page working = OpenPage();
    PostEvent(working, {{"seq", 1}, {"event", "start"}}, working.cookie);
    // Only the limit for unstarted sessions is lowered, so the session that sent "start" survives
    // the same sweep.
    m_app->Config().unstarted_timeout = std::chrono::seconds(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_app->SweepIdleSessions();
    EXPECT_FALSE(m_app->FindSession(idle.session));
    EXPECT_TRUE(m_app->FindSession(working.session));
}

TEST_F(ServerTest, SessionFilesNeedTheirBrowser) {
    Page p = OpenPage();
    auto session = m_app->FindSession(p.session);
    InSession(session, [&] {
        std::ofstream(session->CacheFolder() / "relatorio.pdf") << "%PDF-1.4";
        return true;
    });
    const std::string url = "/_file/" + p.session + "/relatorio.pdf";
    auto ok = Request(m_port, "GET", url, "", {{"Cookie", p.cookie}});
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.headers["content-type"], "application/pdf");
    EXPECT_EQ(Request(m_port, "GET", url, "", {{"Cookie", "tolv_bk=" + RandomId()}}).status, 403);
    // The cookie is the right one here, so the 404 comes from the encoded path and not from the
    // browser check.
    EXPECT_EQ(Request(m_port, "GET", "/_file/" + p.session + "/..%2f..%2fetc%2fpasswd", "", {{"Cookie", p.cookie}}).status,
              404);
}

}  // namespace
