// Load driver for the web framework: N sessions posting events to a simple
// form over HTTP on loopback (events/s, p50/p99 latency at 1, 100 and 1000
// sessions), resident memory per idle session, and static-file throughput
// against nginx serving the same file (when /usr/sbin/nginx is there),
// alternating rounds of the two, medians quoted, the ratio on the last line.
//
//   bench_web [seconds-per-run] [server threads, 0: one per core] [static rounds] [static]
//   (a fourth argument "static" skips the event and idle-session parts)
#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/web/application.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"
#include "bench/http_client.h"

using namespace fw::web;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The page each simulated user drives: one edit, one button and one label. A click writes the
// edit's text and a running count into the label, so a click event exercises the path from a
// posted value to an answer with a changed control.
class BenchForm : public Form {
public:
    explicit BenchForm(Session& s) : Form(s) {
        SetPage(true);
        edNome = Add<Edit>();
        edNome->SetCharCase(CharCase::Upper);
        btnOk = Add<Button>("OK");
        btnOk->OnClick.Connect(this, &BenchForm::btnOkClick);
        lblEco = Add<Label>();
    }
    // The count makes each caption differ from the last even when the typed text is the same, so a
    // click always has a new caption to set. The first click ends in "(1)".
    void btnOkClick() { lblEco->SetCaption("Olá, " + edNome->Text() + " (" + std::to_string(++m_clicks) + ")"); }
    Edit* edNome;
    Button* btnOk;
    Label* lblEco;

private:
    int m_clicks = 0;
};

using Client = bench::HttpClient;
using bench::RssKb;

// What a client must send back to act as one session: the identifiers taken from the page, the ids
// of the two controls it uses, and the last sequence number sent. EventLoad gives each session to
// a single worker, so seq needs no lock.
struct BenchSession {
    std::string id, token, cookie;
    uint32_t edit = 0, button = 0;
    int64_t seq = 0;
};

// Plays the browser's part in opening a session: it fetches the page, then posts the "start"
// event, whose answer lists the controls with their ids. Clicks can be posted only after that,
// since they name the button and the edit by id.
BenchSession Open(Client& c) {
    auto page = c.Send(http::verb::get, "/bench");
    BenchSession s;
    const std::string body = page.body();
    // Takes the 32 characters after name=" where the extra 2 in the offset skips the equals sign
    // and the quote. Both attributes must therefore be exactly 32 characters long; a change of
    // token length has to be made here too.
    auto attr = [&](const std::string& name) { return body.substr(body.find(name + "=\"") + name.size() + 2, 32); };
    s.id = attr("data-session");
    s.token = attr("data-token");
    const std::string set_cookie(page[http::field::set_cookie]);
    // Keeps only the name=value pair: "sid=abc; Path=/" becomes "sid=abc". Without a semicolon the
    // whole header is kept.
    s.cookie = set_cookie.substr(0, set_cookie.find(';'));
    // The start event takes sequence number 1, so the session's first click in EventLoad goes out
    // as 2.
    Json start = {{"session", s.id}, {"token", s.token}, {"seq", ++s.seq}, {"event", "start"}};
    auto res = c.Send(http::verb::post, "/_ev", start.dump(), s.cookie);
    const Json answer = Json::parse(res.body());
    for (const auto& cmd : answer["commands"]) {
        // Commands without a kind compare as empty and are skipped. The form has one edit and one
        // button, so the kind is enough to tell them apart.
        if (cmd.value("kind", "") == "edit") s.edit = cmd["id"];
        if (cmd.value("kind", "") == "button") s.button = cmd["id"];
    }
    return s;
}

struct LoadResult {
    double per_second = 0;
    double p50_ms = 0, p99_ms = 0;
    size_t errors = 0;
};

// At most 32 threads share the sessions, and each waits for an answer before its next post. Going
// from 100 to 1000 sessions thus raises the number of live sessions, not the number of requests in
// flight.
LoadResult EventLoad(uint16_t port, int sessions, double seconds) {
    const int workers = std::min(sessions, 32);
    std::vector<std::vector<BenchSession>> owned(static_cast<size_t>(workers));
    {
        Client c(port);
        // Dealt round robin, so no worker is left without a session and the modulo by mine.size()
        // below has a nonzero divisor. With 1000 sessions, workers 0 to 7 get 32 each and the
        // others 31. Opening happens before the clock starts and is not measured.
        for (int i = 0; i < sessions; ++i) owned[size_t(i % workers)].push_back(Open(c));
    }
    // One list per worker, so threads append without a lock; they are merged after the joins.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(workers));
    std::atomic<size_t> errors{0};
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            Client c(port);
            auto& mine = owned[size_t(w)];
            size_t k = 0;
            while (Clock::now() < until) {
                // Cycles through the worker's sessions. k is already incremented when the text is
                // built, so the first post types "maria 1" and each later one a different value.
                BenchSession& s = mine[k++ % mine.size()];
                Json ev = {{"session", s.id},         {"token", s.token},  {"seq", ++s.seq},
                           {"component", s.button},   {"event", "click"},
                           {"values", {{std::to_string(s.edit), {{"Text", "maria " + std::to_string(k)}}}}}};
                // Taken after the event is built, but ev.dump() still falls inside the measured
                // time.
                const auto t0 = Clock::now();
                auto res = c.Send(http::verb::post, "/_ev", ev.dump(), s.cookie);
                latencies[size_t(w)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // The counter moves only on a status other than 200, and the atomic increment lets
                // exactly one thread see 0, so one message is printed however many posts fail.
                // Failed posts still count in the latencies and the rate.
                if (res.result_int() != 200 && errors++ == 0)
                    fmt::print(stderr, "first error: {} {}\n", res.result_int(), res.body());
            }
        });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    LoadResult r;
    r.per_second = double(all.size()) / seconds;
    if (!all.empty()) {
        // The upper middle for an even count: of 4 samples, index 2. For p99, 1000 samples give
        // index 990.
        r.p50_ms = all[all.size() / 2];
        r.p99_ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    r.errors = errors;
    return r;
}

// Each thread has its own client and sends its next request once the last is answered, so
// `connections` is also the number of requests in flight. Only answers with status 200 count
// towards the rate.
double StaticLoad(uint16_t port, const std::string& target, double seconds, int connections) {
    std::atomic<size_t> done{0};
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i)
        threads.emplace_back([&] {
            Client c(port);
            while (Clock::now() < until) {
                auto res = c.Send(http::verb::get, target);
                if (res.result_int() == 200) ++done;
            }
        });
    for (auto& t : threads) t.join();
    return double(done) / seconds;
}

//! A port nobody listens on now (for nginx).
uint16_t FreePort() {
    net::io_context ioc;
    // Port 0 lets the kernel choose a free one. The acceptor closes on return, which releases the
    // port for nginx to bind.
    tcp::acceptor a(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

//! True once something answers on the port (nginx started and bound).
bool Answers(uint16_t port) {
    // Up to 50 tries with a 100 ms pause, about 5 seconds in all before giving up. A failed
    // connection shows up as an exception from the client's constructor.
    for (int i = 0; i < 50; ++i) {
        try {
            Client c(port);
            return true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

// Takes a copy because it sorts; callers keep their rounds in order. An even count averages the
// middle two: 1, 2, 3, 10 gives 2.5. Empty input gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

//! The first figure of /proc/loadavg (the machine may be shared).
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

//! nginx with as many workers as our server has threads.
pid_t StartNginx(const std::filesystem::path& root, uint16_t port, const std::filesystem::path& dir, int workers) {
    std::filesystem::create_directories(dir / "logs");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // nginx reads it. "daemon off" keeps nginx in the forked process, so the returned pid is the
    // one to signal and wait for. The high keepalive_requests keeps nginx from closing the load's
    // connections during a run.
    std::ofstream(dir / "nginx.conf") << fmt::format(
        "worker_processes {};\ndaemon off;\npid {}/nginx.pid;\nerror_log {}/logs/error.log crit;\n"
        "events {{ worker_connections 4096; }}\n"
        "http {{ access_log off; sendfile on; tcp_nopush on; keepalive_requests 1000000;\n"
        "  include /etc/nginx/mime.types;\n"
        "  server {{ listen 127.0.0.1:{}; root {}; }} }}\n",
        workers, dir.string(), dir.string(), port, root.string());
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/sbin/nginx", "nginx", "-p", dir.c_str(), "-c", (dir / "nginx.conf").c_str(), nullptr);
        // Reached only when exec fails. _exit leaves without running the parent's exit handlers or
        // flushing its copied output buffers a second time.
        _exit(127);
    }
    return pid;
}

//! Event posts at 1, 100 and 1000 sessions, then the memory of idle sessions.
void EventAndIdleParts(Application& app, uint16_t port, double seconds) {
    fmt::print("\nevents (click with a typed value, answer with the changed label)\n");
    fmt::print("{:>9} {:>12} {:>10} {:>10} {:>7}\n", "sessions", "events/s", "p50 ms", "p99 ms", "errors");
    for (int n : {1, 100, 1000}) {
        const LoadResult r = EventLoad(port, n, seconds);
        fmt::print("{:>9} {:>12.0f} {:>10.3f} {:>10.3f} {:>7}\n", n, r.per_second, r.p50_ms, r.p99_ms, r.errors);
    }
    // Ends the 1101 sessions the three runs opened, so they do not stay live during the idle
    // measurement.
    app.EndAllSessions();

    // Idle sessions: opened and started, then left alone.
    {
        const int n = 2000;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Server and client share this process, so the growth includes the little the client
        // itself holds. Growth of 50000 KB over 2000 sessions prints as 25.0 KB each.
        const long before = RssKb();
        Client c(port);
        for (int i = 0; i < n; ++i) Open(c);
        const long after = RssKb();
        fmt::print("\nidle sessions: {} open, resident memory {:+.0f} KB in all, {:.1f} KB per session\n", n,
                   double(after - before), double(after - before) / n);
        app.EndAllSessions();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    spdlog::set_level(spdlog::level::warn);
    // The process id keeps simultaneous runs apart. copy_file below throws if its target already
    // exists, so the folder has to be fresh.
    const auto tmp = std::filesystem::temp_directory_path() / fmt::format("tolv-bench-{}", getpid());
    std::filesystem::create_directories(tmp / "web");
    // The static file: the client runtime's style sheet, as browsers fetch it.
    const auto web_root = std::filesystem::path(TOLV_SOURCE_DIR) / "web";
    std::filesystem::copy_file(web_root / "client" / "style.css", tmp / "web" / "style.css");

    WebConfig cfg;
    // Port 0 asks for any free port; the real one is read from the server after Start.
    cfg.port = 0;
    cfg.threads = argc > 2 ? std::atoi(argv[2]) : 0;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    const bool static_only = argc > 4 && std::string(argv[4]) == "static";
    cfg.web_root = tmp / "web";
    cfg.cache_root = tmp / "cache";
    Application app(cfg);
    app.SetEntry("/bench", [](Session& s) {
        auto& f = s.CreateForm<BenchForm>();
        s.SetMainForm(&f);
        f.Show();
    });
    Server server(app);
    server.Start();
    const uint16_t port = server.Port();
    // Resolves the "one per core" setting to a number, because nginx is given the same count
    // explicitly.
    const int threads = cfg.threads > 0 ? cfg.threads : int(std::thread::hardware_concurrency());
    fmt::print("web bench: {} cores, {} server threads (and nginx workers), {:.0f} s per run\n",
               std::thread::hardware_concurrency(), threads, seconds);

    if (!static_only) EventAndIdleParts(app, port, seconds);

    // Static file: rounds alternate between the two servers so that both see
    // the same load from the rest of the machine.
    fmt::print("\nstatic file ({} bytes, 32 keep-alive connections, {} rounds, load average {})\n",
               std::filesystem::file_size(tmp / "web" / "style.css"), rounds, LoadAverage());
    bool with_nginx = std::filesystem::exists("/usr/sbin/nginx");
    const uint16_t nginx_port = FreePort();
    // Without nginx the pid stays 0, and kill with 0 would signal this program's own process
    // group. Every kill below is therefore guarded by with_nginx.
    const pid_t pid = with_nginx ? StartNginx(tmp / "web", nginx_port, tmp / "nginx", threads) : 0;
    if (with_nginx && !Answers(nginx_port)) {
        fmt::print("  nginx did not start (see {})\n", (tmp / "nginx" / "logs" / "error.log").string());
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // The child is already stopped and reaped here; clearing the flag skips the nginx rounds
        // and the second kill at the end.
        with_nginx = false;
    }
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(StaticLoad(port, "/style.css", seconds, 32));
        fmt::print("  round {}  tolvarinda {:>9.0f} req/s", i + 1, ours.back());
        if (with_nginx) {
            theirs.push_back(StaticLoad(nginx_port, "/style.css", seconds, 32));
            // The guard avoids dividing by zero when nginx answered nothing; such a round counts
            // as ratio 0.
            ratios.push_back(theirs.back() > 0 ? ours.back() / theirs.back() : 0.0);
            fmt::print("  nginx {:>9.0f} req/s  ratio {:.2f}", theirs.back(), ratios.back());
        }
        fmt::print("\n");
    }
    if (with_nginx) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    fmt::print("  median   tolvarinda {:>9.0f} req/s", Median(ours));
    // The ratio is the median of the per-round ratios, not the ratio of the medians. Ours 100,
    // 200, 300 against 100, 400, 300 gives 1.00, while the medians alone would give 0.67.
    if (with_nginx)
        fmt::print("  nginx {:>9.0f} req/s  (load average {})\n  ratio {:.2f}\n", Median(theirs), LoadAverage(),
                   Median(ratios));
    else
        fmt::print("\n  no nginx to compare with (bench/web_bench.sh installs it)\n");
    // The server stops before the folder it serves from is removed.
    server.Stop();
    std::filesystem::remove_all(tmp);
    return 0;
}
