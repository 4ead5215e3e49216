// Memory of idle web sessions: runs the real server in this process over
// fresh demo databases and has a child process enter users over loopback
// HTTP (portal hand-over, unit chooser, main page), then open the
// "Providências" registry from the menu, and leave them idle. After each step
// it prints, per session, the heap in use (glibc's count of allocated bytes),
// what malloc holds from the system and the resident memory; then the
// database attachments open and what the engine reports it allocated for
// them. The embedded engine runs in this process, so the resident figure
// holds the attachments; the heap figure holds almost none of them. The child
// keeps the browser side, so only the server's memory is counted.
//
// A warm-up round pays the process's one-time costs first; each round ends
// its sessions and prints what they leave behind. The last lines give the
// cost of bare attachments alone (main + log), to set a session's figures
// against.
//
//   bench_session_memory [--sessions 50,200] [--workers 8] [--user mfernandes]
//                        [--unit NAME] [--data FOLDER] [--left-in-chooser 1] [--search TEXT]
// --data: copies tolvarinda.fdb, tolvarinda_log.fdb and tolvarinda_fotos.fdb
// from FOLDER (e.g. the load run's build/bench-load/template/data) instead of
// making demo databases. --left-in-chooser 1: the users stop at the unit
// chooser, each session's handler waiting on that modal window. --search:
// in the open registry each user then searches TEXT, and the list stays.
#include <fmt/core.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "app/cadastros.h"
#include "bench/http_client.h"
#include "bench/load/ui_session.h"
#include "core/database_files.h"
#include "framework/data/firebird/database.h"
#include "framework/web/server.h"
#include "portal/portal.h"
#include "reports/sessao_relatorio.h"
#include "shell/main_module.h"
#include "shell/programa.h"
#include "shell/server_module.h"

namespace fs = std::filesystem;
namespace fb = fw::data::fb;
using namespace bench;

namespace {

constexpr const char* kMenuProvidencias = "01.05.01. Providências";

struct Options {
    std::vector<int> sessions = {50, 200};
    int workers = 8;
    std::string user = "mfernandes";
    std::string unit = "VIGILÂNCIA SANITÁRIA MUNICIPAL";
    std::string data;
    bool left_in_chooser = false;  //!< users stop at the unit chooser
    std::string search;            //!< searched in the registry when not empty
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--sessions") {
            o.sessions.clear();
            std::stringstream in(v);
            for (std::string part; std::getline(in, part, ',');) o.sessions.push_back(std::max(1, std::stoi(part)));
        } else if (k == "--workers") o.workers = std::max(1, std::stoi(v));
        else if (k == "--user") o.user = v;
        else if (k == "--unit") o.unit = v;
        else if (k == "--data") o.data = v;
        else if (k == "--left-in-chooser") o.left_in_chooser = v == "1";
        else if (k == "--search") o.search = v;
        else throw std::runtime_error("unknown option " + k);
    }
    return o;
}

// ---- The browser side (child process) ---------------------------------------------------

//! A user's tab, entered to the main page; empty error when it got there.
struct Tab {
    explicit Tab(uint16_t port) : client(port), ui(client) {}
    HttpClient client;
    UiSession ui;
};

std::string Enter(Tab& t, const Options& o) {
    Response portal = t.client.Send(http::verb::get, "/");
    const std::string& html = portal.body();
    const size_t at = html.find("data-usuario=\"" + o.user + "\" href=\"");
    if (at == std::string::npos) return "user not listed by the portal";
    const size_t from = html.find("href=\"", at) + 6;
    std::string link = html.substr(from, html.find('"', from) - from);
    for (size_t p; (p = link.find("&amp;")) != std::string::npos;) link.replace(p, 5, "&");
    int status = 0;
    if (!t.ui.Load(link, status)) return fmt::format("no session page ({})", status);
    if (t.ui.Start().status != 200) return "start failed";
    if (const UiComponent* chooser = t.ui.Find("frmEscolhe_Unidade")) {
        if (o.left_in_chooser) return {};
        const UiComponent* grid = t.ui.Find("dbgUnidades", chooser->id);
        const UiComponent* ok = t.ui.Find("btnok", chooser->id);
        if (!grid || !ok) return "chooser without its grid";
        const Json rows = grid->props.value("Rows", Json::array());
        int row = -1;
        for (size_t i = 0; i < rows.size() && row < 0; ++i)
            for (const Json& cell : rows[i])
                if (cell.is_string() && cell.get<std::string>() == o.unit) row = int(i);
        if (row < 0) return "unit not offered";
        if (row != grid->props.value("Row", -1) && t.ui.Post(grid->id, "select", {{"row", row}}).status != 200)
            return "unit select failed";
        if (t.ui.Post(ok->id, "click").status != 200) return "unit ok failed";
    }
    if (!t.ui.FindCaption("menuitem", kMenuProvidencias)) return "main page without the registry menu";
    return {};
}

std::string OpenRegistry(Tab& t) {
    const UiComponent* item = t.ui.FindCaption("menuitem", kMenuProvidencias);
    if (!item) return "no registry menu item";
    const UiAnswer a = t.ui.Post(item->id, "click");
    if (a.status != 200 || !a.messages.empty()) return "registry did not open";
    if (!t.ui.FindLast("frmProvidencias")) return "registry window not shown";
    return {};
}

std::string Search(Tab& t, const std::string& text) {
    const UiComponent* form = t.ui.FindLast("frmProvidencias");
    const UiComponent* box = form ? t.ui.Find("edNome", form->id) : nullptr;
    const UiComponent* button = form ? t.ui.Find("btnPesquisa", form->id) : nullptr;
    if (!box || !button) return "no search box";
    const UiAnswer a = t.ui.Post(button->id, "click", Json::object(), {{std::to_string(box->id), {{"Text", text}}}});
    return a.status == 200 ? std::string() : "search failed";
}

//! Runs fn on every tab with `workers` threads; returns the errors.
int ForEach(std::vector<std::unique_ptr<Tab>>& tabs, int workers, const std::function<std::string(Tab&)>& fn) {
    std::atomic<size_t> next{0};
    std::atomic<int> errors{0};
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < tabs.size();) try {
                    const std::string e = fn(*tabs[i]);
                    if (e.empty()) continue;
                    if (errors++ == 0) fmt::print(stderr, "bench_session_memory: {}\n", e);
                } catch (const std::exception& e) {
                    if (errors++ == 0) fmt::print(stderr, "bench_session_memory: {}\n", e.what());
                }
        });
    for (auto& t : pool) t.join();
    return errors;
}

//! The child: reads commands from `in` ("enter N", "registry", "search", "close",
//! "quit"), answers each with the count of errors on `out`.
int Browser(const Options& o, FILE* in, FILE* out) {
    unsigned port = 0;
    if (std::fscanf(in, "%u", &port) != 1) return 1;
    std::vector<std::unique_ptr<Tab>> tabs;
    for (char cmd[32]; std::fscanf(in, "%31s", cmd) == 1;) {
        const std::string c = cmd;
        int errors = 0;
        if (c == "enter") {
            int n = 0;
            if (std::fscanf(in, "%d", &n) != 1) return 1;
            tabs.clear();
            for (int i = 0; i < n; ++i) tabs.push_back(std::make_unique<Tab>(uint16_t(port)));
            errors = ForEach(tabs, o.workers, [&](Tab& t) { return Enter(t, o); });
        } else if (c == "registry") {
            errors = ForEach(tabs, o.workers, OpenRegistry);
        } else if (c == "search") {
            errors = ForEach(tabs, o.workers, [&](Tab& t) { return Search(t, o.search); });
        } else if (c == "close") {
            tabs.clear();
        } else {
            break;
        }
        std::fprintf(out, "%d\n", errors);
        std::fflush(out);
    }
    return 0;
}

// ---- The server side (this process) ------------------------------------------------------

struct Figures {
    size_t heap = 0;  //!< bytes in use by malloc
    size_t held = 0;  //!< bytes malloc holds from the system, in use or free
    long rss_kb = 0;
};

Figures Measure() {
    const struct mallinfo2 m = mallinfo2();
    return {.heap = m.uordblks + m.hblkhd, .held = m.arena + m.hblkhd, .rss_kb = RssKb()};
}

//! User attachments to one database other than the asking one, and the
//! memory the engine reports allocated for them.
struct Engine {
    long attachments = 0;
    double kb = 0;
};

Engine Attachments(const std::string& database) {
    auto att = fb::Attachment::Connect({.database = database});
    auto tr = att.StartTransaction();
    const auto r = fb::Query(att, tr,
                             "SELECT COUNT(*), COALESCE(SUM(M.MON$MEMORY_ALLOCATED), 0) FROM MON$ATTACHMENTS A "
                             "JOIN MON$MEMORY_USAGE M ON M.MON$STAT_ID = A.MON$STAT_ID "
                             "WHERE A.MON$SYSTEM_FLAG = 0 AND A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    return {long(r.rows.at(0).at(0).AsInteger()), double(r.rows.at(0).at(1).AsInteger()) / 1024};
}

void Print(const char* what, const Figures& f, const Figures& base, int n) {
    fmt::print("  {:<15} per session: heap {:>5.0f} KB, malloc holds {:>5.0f} KB, resident {:>5.0f} KB"
               "   (process: heap {:.1f} MB, resident {:.1f} MB)\n",
               what, (double(f.heap) - double(base.heap)) / 1024 / n, (double(f.held) - double(base.held)) / 1024 / n,
               double(f.rss_kb - base.rss_kb) / n, double(f.heap) / 1048576, double(f.rss_kb) / 1024);
}

//! Counted after the memory: asking the engine for its monitoring tables has
//! every attachment write its state into shared memory mapped in this
//! process, which adds to the resident figure from then on.
void PrintAttachments(const tolv::DatabasePaths& dbs, int n) {
    const Engine main = Attachments(dbs.main), log = Attachments(dbs.log);
    fmt::print("  {:<15} attachments main {}, log {}; the engine allocated {:.0f} KB per session for them\n", "", main.attachments,
               log.attachments, (main.kb + log.kb) / n);
}

class Server {
public:
    Server(const Options& o) : m_folder(fs::temp_directory_path() / fmt::format("tolv-session-memory-{}", getpid())) {
        fs::create_directories(m_folder);
        fb::Environment::PrepareEmbedded(m_folder.string());
        m_config.databases = {(m_folder / "tolvarinda.fdb").string(), (m_folder / "tolvarinda_log.fdb").string(),
                              (m_folder / "tolvarinda_fotos.fdb").string()};
        if (!o.data.empty())
            for (const std::string* p : {&m_config.databases.main, &m_config.databases.log, &m_config.databases.photo})
                fs::copy_file(fs::path(o.data) / fs::path(*p).filename(), *p);
        tolv::CreateMissingDatabases(m_config.databases, std::string(TOLV_SOURCE_DIR) + "/db", true);
        m_config.port = 0;
        m_config.cache_folder = (m_folder / "cache").string();
        m_config.web_folder = std::string(TOLV_SOURCE_DIR) + "/web";
        m_config.allowed_database_locations = {m_config.databases.main, m_config.databases.log, m_config.databases.photo};
        m_config.cipher_keys = {"#$%&", "TOLVDEMO", "saude", "WEBDEM"};
        m_module = std::make_unique<tolv::TUniServerModule>(m_config);
        tolv::RegistraShell(*m_module);
        m_module->CriaRelatorio = [](fw::web::Session& s) {
            tolv::REL(s);
            return tolv::uMM(s)._REL;
        };
        tolv::RegistraCadastros([this](std::string acao, tolv::AbreCadastro abre) { m_module->RegistraAba(acao, abre); });
        tolv::RegistraPortal(*m_module);
        m_server = std::make_unique<fw::web::Server>(m_module->App());
        m_server->Start();
    }
    ~Server() {
        m_server->Stop();
        m_server.reset();
        m_module.reset();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    uint16_t Port() const { return m_server->Port(); }
    size_t Sessions() { return m_module->App().SessionCount(); }
    //! Ends every session and, as the server's next sweep does, gives their memory back.
    void EndSessions() {
        m_module->App().EndAllSessions();
        m_module->App().ReturnFreedMemory();
    }
    const tolv::DatabasePaths& Databases() const { return m_config.databases; }

private:
    fs::path m_folder;
    tolv::Configuration m_config;
    std::unique_ptr<tolv::TUniServerModule> m_module;
    std::unique_ptr<fw::web::Server> m_server;
};

//! Sends a command to the browser child and waits for its count of errors.
int Ask(FILE* to, FILE* from, const std::string& command) {
    std::fprintf(to, "%s\n", command.c_str());
    std::fflush(to);
    int errors = -1;
    if (std::fscanf(from, "%d", &errors) != 1) throw std::runtime_error("the browser process stopped");
    return errors;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const std::exception& e) {
        fmt::print(stderr, "bench_session_memory: {}\n", e.what());
        return 2;
    }
    // The browser side is forked before anything else runs, so it shares nothing with the server.
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        close(down[1]);
        close(up[0]);
        return Browser(o, fdopen(down[0], "r"), fdopen(up[1], "w"));
    }
    close(down[0]);
    close(up[1]);
    FILE* to = fdopen(down[1], "w");
    FILE* from = fdopen(up[0], "r");

    int status = 0;
    try {
        Server server(o);
        const auto& dbs = server.Databases();
        std::fprintf(to, "%u\n", unsigned(server.Port()));
        fmt::print("idle sessions of {} ({} workers entering), {} databases\n", o.user, o.workers,
                   o.data.empty() ? "demo" : o.data);

        // Warm-up: process-wide caches, statement tables, static files and the
        // pool of database attachments (as many as the workers use at once) are made once.
        if (Ask(to, from, fmt::format("enter {}", 2 * o.workers)) + (o.left_in_chooser ? 0 : Ask(to, from, "registry")) != 0)
            throw std::runtime_error("warm-up failed");
        Ask(to, from, "close");
        server.EndSessions();

        for (int n : o.sessions) {
            // Every round starts from freed memory given back, so that pages one
            // round freed do not hide what the next one takes.
            malloc_trim(0);
            const Figures base = Measure();
            fmt::print("\n{} sessions (before: heap {:.1f} MB, resident {:.1f} MB)\n", n, double(base.heap) / 1048576,
                       double(base.rss_kb) / 1024);
            int errors = Ask(to, from, fmt::format("enter {}", n));
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (o.left_in_chooser) {
                Print("in the chooser", Measure(), base, n);
            } else {
                Print("main page", Measure(), base, n);
                errors += Ask(to, from, "registry");
                std::this_thread::sleep_for(std::chrono::seconds(1));
                Print("registry open", Measure(), base, n);
                if (!o.search.empty()) {
                    errors += Ask(to, from, "search");
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    Print("list searched", Measure(), base, n);
                }
            }
            PrintAttachments(dbs, n);
            if (errors) fmt::print("  {} errors; {} sessions open\n", errors, server.Sessions());
            Ask(to, from, "close");
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Print("tabs closed", Measure(), base, n);
            server.EndSessions();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Print("sessions ended", Measure(), base, n);
        }

        // Bare attachments, as many pairs as the largest round had sessions.
        const int n = *std::max_element(o.sessions.begin(), o.sessions.end());
        const Figures base = Measure();
        std::vector<fb::Attachment> held;
        for (int i = 0; i < n; ++i) {
            held.push_back(fb::Attachment::Connect({.database = dbs.main}));
            held.push_back(fb::Attachment::Connect({.database = dbs.log}));
        }
        fmt::print("\n{} bare attachment pairs (main + log), no statement run\n", n);
        Print("attached", Measure(), base, n);
        PrintAttachments(dbs, n);
    } catch (const std::exception& e) {
        fmt::print(stderr, "bench_session_memory: {}\n", e.what());
        status = 1;
    }
    std::fprintf(to, "quit\n");
    std::fclose(to);
    waitpid(child, nullptr, 0);
    return status;
}
