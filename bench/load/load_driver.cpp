// Load driver for the running program: plays inspection staff over HTTP on
// loopback, each a browser tab of its own. A user comes in through the
// portal stand-in's link (the portal page is read once: it is not part of the
// program under test), chooses his unit, opens the measures registry from the
// main menu, then searches, moves through the rows, inserts and saves
// measures and prints the listing, with a think time between his actions.
// Every few rounds he also works in the establishment register: opens it
// (once), searches it, changes the CEVS of one activity of a listed
// establishment and saves master and activities; and in the visits: counts
// the month in the visit calendar, and records a visit (new, agent and
// establishment typed, a purpose and a procedure picked in the lookup,
// saved with its details). Each user starts at a round of his own
// (--first-round same: all at the first, which does everything).
//
// Prints events per second, latency per event kind, errors, the server's
// resident memory and Firebird attachments per session (idle and active),
// and, as the last lines, the registry search against the bare statements it
// runs and bench_web's static-file ratio against nginx.
//
//   bench_load --port P --server-pid PID --database main.fdb [--log-database F]
//              [--photo-database F] [--sessions 100] [--think 2] [--duration 60]
//              [--workers 64] [--user mfernandes] [--unit NAME] [--search T1,T2,...]
//              [--ratio-search T] [--ratio-rounds 200] [--bench-web PATH]
//              [--kill-pid PID] [--saves-file F]
//              [--estab-every 2] [--estab-search T1,T2,...]
//              [--visit-every 2] [--visit-estabs C1,C2,...] [--first-round spread|same]
// See bench/load/run.sh, which makes the databases and starts the program.
// With databases on a server the driver logs in as $ISC_USER (SYSDBA when
// unset) with $ISC_PASSWORD. --kill-pid ends that process (SIGKILL) halfway
// through the active part: its users' next event finds the session ended,
// which is counted apart, not as an error (so is the proxy's 502 for a
// request the process died under, and a report's PDF it took with it). --saves-file gets one line per
// save the driver saw confirmed (the measure's description, unique).
#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/http_client.h"
#include "bench/load/ui_session.h"
#include "framework/data/firebird/database.h"

namespace fb = fw::data::fb;
using namespace bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kMenuProvidencias = "01.05.01. Providências";
constexpr const char* kMenuEstabelecimentos = "01.01. Estabelecimentos";
constexpr const char* kMenuAgenda = "03.02. Agendamento";
constexpr const char* kMenuVisitas = "03.01. Registro de Visita";
constexpr const char* kSalvo = "Registro salvo com sucesso!";
//! How long past the end of the active part a pending request is waited for.
constexpr std::chrono::seconds kGrace{30};

struct Options {
    uint16_t port = 8077;
    pid_t server_pid = 0;
    std::string database, log_database, photo_database;
    int sessions = 100;
    double think = 2.0;       //!< mean seconds between one user's actions
    double duration = 60.0;   //!< seconds of the active part
    int workers = 64;
    std::string user = "mfernandes";
    std::string unit = "VIGILÂNCIA SANITÁRIA MUNICIPAL";
    std::vector<std::string> searches = {"COZINHA", "DEPÓSITO", "NOTIFICAÇÃO - BALCÃO", "AMOSTRA", "MULTA", "CÂMARA FRIA", "ALVARÁ"};
    std::string ratio_search = "COZINHA";  //!< about one measure in thirty
    int ratio_rounds = 200;
    int insert_every = 4;    //!< a user inserts a measure every n-th round of actions
    int print_every = 8;     //!< and prints the listing every n-th
    int estab_every = 2;     //!< and edits an establishment every n-th
    std::vector<std::string> estab_searches = {"BAR", "RESTAURANTE", "SUPERMERCADO", "FARMÁCIA", "DROGARIA", "PADARIA",
                                               "MERCEARIA", "LANCHONETE"};
    int visit_every = 2;     //!< and counts the calendar month and records a visit every n-th
    //! Every user starts at a round of his own, as staff at work are each at
    //! some point of their day; "same": all at the first, which does it all,
    //! so the first seconds carry every user's insert, establishment and visit.
    bool same_start = false;
    std::vector<std::string> visit_estabs = {"138", "177", "275", "15", "42"};
    std::vector<std::string> visit_agents = {"01", "02", "03", "04"};
    std::string bench_web;
    pid_t kill_pid = 0;
    std::string saves_file;
};

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--port") o.port = uint16_t(std::stoi(v));
        else if (k == "--server-pid") o.server_pid = pid_t(std::stoi(v));
        else if (k == "--database") o.database = v;
        else if (k == "--log-database") o.log_database = v;
        else if (k == "--photo-database") o.photo_database = v;
        else if (k == "--sessions") o.sessions = std::max(1, std::stoi(v));
        else if (k == "--think") o.think = std::stod(v);
        else if (k == "--duration") o.duration = std::min(3600.0, std::stod(v));
        else if (k == "--workers") o.workers = std::max(1, std::stoi(v));
        else if (k == "--user") o.user = v;
        else if (k == "--unit") o.unit = v;
        else if (k == "--search") o.searches = Split(v);
        else if (k == "--ratio-search") o.ratio_search = v;
        else if (k == "--ratio-rounds") o.ratio_rounds = std::stoi(v);
        else if (k == "--insert-every") o.insert_every = std::max(1, std::stoi(v));
        else if (k == "--print-every") o.print_every = std::max(1, std::stoi(v));
        else if (k == "--bench-web") o.bench_web = v;
        else if (k == "--kill-pid") o.kill_pid = pid_t(std::stoi(v));
        else if (k == "--saves-file") o.saves_file = v;
        else if (k == "--estab-every") o.estab_every = std::max(1, std::stoi(v));
        else if (k == "--estab-search") o.estab_searches = Split(v);
        else if (k == "--visit-every") o.visit_every = std::max(1, std::stoi(v));
        else if (k == "--visit-estabs") o.visit_estabs = Split(v);
        else if (k == "--first-round") {
            if (v != "same" && v != "spread") throw std::runtime_error("--first-round takes same or spread");
            o.same_start = v == "same";
        }
        else throw std::runtime_error("unknown option " + k);
    }
    if (o.database.empty()) throw std::runtime_error("--database is required");
    if (o.searches.empty()) throw std::runtime_error("--search needs a text");
    return o;
}

// ---- Figures ---------------------------------------------------------------------------

struct KindStats {
    std::vector<double> ms;
    size_t errors = 0;
};

//! Latencies and errors by event kind, one per thread, merged at the end.
class Stats {
public:
    void Add(const std::string& kind, double ms) { m_kinds[kind].ms.push_back(ms); }
    void Error(const std::string& kind, const std::string& what) {
        ++m_kinds[kind].errors;
        if (m_samples.size() < 5) m_samples.push_back(kind + ": " + what);
    }
    void Merge(Stats& other) {
        for (auto& [k, s] : other.m_kinds) {
            auto& mine = m_kinds[k];
            mine.ms.insert(mine.ms.end(), s.ms.begin(), s.ms.end());
            mine.errors += s.errors;
        }
        for (auto& s : other.m_samples)
            if (m_samples.size() < 5) m_samples.push_back(s);
    }
    std::map<std::string, KindStats>& Kinds() { return m_kinds; }
    const std::vector<std::string>& Samples() const { return m_samples; }

private:
    std::map<std::string, KindStats> m_kinds;
    std::vector<std::string> m_samples;
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

double Median(std::vector<double> v) { return Percentile(v, 0.5); }

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// ---- Database side ---------------------------------------------------------------------

//! Points this process's embedded engine at the program's private root (the
//! folder holding the main database has it as engine/).
void UseEngineOf(const std::string& database) {
    const auto root = std::filesystem::absolute(database).parent_path() / "engine";
    if (!std::filesystem::exists(root / "firebird.conf")) return;
    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    setenv("FIREBIRD_TMP", (root / "tmp").c_str(), 1);
}

//! Login for a database on a server, from the environment.
fb::ConnectParams Login(const std::string& database) {
    fb::ConnectParams p{.database = database};
    if (const char* user = std::getenv("ISC_USER")) p.user = user;
    if (const char* password = std::getenv("ISC_PASSWORD")) p.password = password;
    return p;
}

//! Attachments of other connections to one database, user ones only.
long Attachments(const std::string& database) {
    if (database.empty()) return 0;
    auto att = fb::Attachment::Connect(Login(database));
    auto tr = att.StartTransaction();
    const auto r = fb::Query(att, tr,
                             "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                             "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    return long(r.rows.at(0).at(0).AsInteger());
}

struct ServerState {
    long rss_kb = 0;
    long main = 0, log = 0, photo = 0;
    long Total() const { return main + log + photo; }
};

ServerState Measure(const Options& o) {
    ServerState s;
    s.rss_kb = o.server_pid ? RssKb(o.server_pid) : 0;
    s.main = Attachments(o.database);
    s.log = Attachments(o.log_database);
    s.photo = Attachments(o.photo_database);
    return s;
}

// ---- One user --------------------------------------------------------------------------

//! A user of the module in his own browser tab.
class User {
public:
    User(net::io_context& ioc, const Options& o, unsigned seed)
        : m_client(ioc, o.port), m_ui(m_client), m_rng(seed), m_seed(seed), m_end_expected(o.kill_pid != 0) {
        if (o.same_start) return;
        const int cycle = std::lcm(std::lcm(o.insert_every, o.print_every), std::lcm(o.estab_every, o.visit_every));
        m_round = int(m_rng() % unsigned(cycle));
    }

    //! Portal (unless its link is given), hand-over, unit choice: the main
    //! page. False when it broke.
    bool Enter(const Options& o, Stats& st, const std::string& link = {}) {
        try {
            return EnterSteps(o, st, link);
        } catch (const std::exception& e) {
            st.Error("enter", e.what());
            return false;
        }
    }

    //! Opens the registry from the main menu.
    bool OpenRegistry(Stats& st) {
        const UiComponent* item = m_ui.FindCaption("menuitem", kMenuProvidencias);
        if (!item) return Fail(st, "menu", "no menu item " + std::string(kMenuProvidencias));
        if (!Event(st, "menu", item->id, "click")) return false;
        const UiComponent* form = m_ui.FindLast("frmProvidencias");
        if (!form) return Fail(st, "menu", "registry window not shown");
        m_registry = form->id;
        return true;
    }

    //! Types a text into the search box and presses Pesquisa; returns the rows listed.
    std::optional<size_t> Search(Stats& st, const std::string& text) {
        const UiComponent* box = Named("edNome");
        const UiComponent* button = Named("btnPesquisa");
        if (!box || !button) return Fail(st, "search", "no search box"), std::nullopt;
        Json values = {{std::to_string(box->id), {{"Text", text}}}};
        if (!Event(st, "search", button->id, "click", Json::object(), std::move(values))) return std::nullopt;
        return Rows();
    }

    //! Picks a row of the list, as a click on it does.
    bool Select(Stats& st, size_t row) {
        const UiComponent* grid = Named("dbgLista");
        if (!grid) return Fail(st, "select", "no list");
        return Event(st, "select", grid->id, "select", {{"row", row}});
    }

    //! One step of the user's round: search, pick a row, move on, and now and
    //! then insert a measure or print the listing.
    void Step(const Options& o, Stats& st) {
        try {
            DoStep(o, st);
        } catch (const std::exception& e) {
            // The run's own deadline cut a request the server had not answered yet.
            if (m_client.Aborted())
                st.Error("unanswered", fmt::format("no answer {} s after the end of the run; cut by the driver", kGrace.count()));
            else
                st.Error("connection", e.what());
            m_broken = true;
        }
    }

    bool Broken() const { return m_broken; }
    //! The session ended under the user (its process was killed).
    bool Ended() const { return m_ended; }
    //! A request of the user was in the killed process when it died.
    bool Cut() const { return m_cut; }
    //! Descriptions of the measures whose save was confirmed.
    const std::vector<std::string>& Saved() const { return m_saved; }
    HttpClient& Client() { return m_client; }
    UiSession& Ui() { return m_ui; }
    std::mt19937& Rng() { return m_rng; }
    Clock::time_point due;

    //! The portal's link the user came in by.
    const std::string& EntryLink() const { return m_link; }

    //! Rows the list holds, on every page.
    size_t Rows() const {
        const UiComponent* grid = Named("dbgLista");
        if (grid && grid->props.contains("Page") && grid->props["Page"].value("on", false))
            return size_t(grid->props["Page"].value("total", 0));
        return Shown();
    }
    //! Rows of the page in view, and the first of them among all.
    size_t Shown() const {
        const UiComponent* grid = Named("dbgLista");
        return grid && grid->props.contains("Rows") ? grid->props["Rows"].size() : 0;
    }
    size_t First() const { return FirstShown(Named("dbgLista")); }
    static size_t FirstShown(const UiComponent* grid) {
        return grid && grid->props.contains("Page") ? size_t(std::max(0, grid->props["Page"].value("first", 0))) : 0;
    }
    //! The list's current row (the record the edit page holds).
    size_t CurrentRow() const {
        const UiComponent* grid = Named("dbgLista");
        return grid ? size_t(std::max(0, grid->props.value("Row", 0))) : 0;
    }
    //! The key (first column) of a listed row.
    std::string KeyOfRow(size_t row) const {
        const UiComponent* grid = Named("dbgLista");
        row -= std::min(row, FirstShown(grid));
        if (!grid || !grid->props.contains("Rows") || row >= grid->props["Rows"].size()) return {};
        return grid->props["Rows"][row][0].get<std::string>();
    }

private:
    bool EnterSteps(const Options& o, Stats& st, const std::string& given) {
        m_link = given;
        auto t0 = Clock::now();
        if (m_link.empty()) {
            // The portal lists the users with their enciphered links.
            Response portal = m_client.Send(http::verb::get, "/");
            st.Add("portal", Ms(t0));
            if (portal.result_int() != 200) return Fail(st, "portal", "status " + std::to_string(portal.result_int()));
            const std::string& html = portal.body();
            const size_t at = html.find("data-usuario=\"" + o.user + "\" href=\"");
            if (at == std::string::npos) return Fail(st, "portal", "user " + o.user + " not listed");
            const size_t from = html.find("href=\"", at) + 6;
            m_link = html.substr(from, html.find('"', from) - from);
            for (size_t p; (p = m_link.find("&amp;")) != std::string::npos;) m_link.replace(p, 5, "&");
        }

        t0 = Clock::now();
        int status = 0;
        const bool loaded = m_ui.Load(m_link, status);
        st.Add("entry", Ms(t0));
        if (!loaded) return Fail(st, "entry", "no session page, status " + std::to_string(status));
        t0 = Clock::now();
        UiAnswer a = m_ui.Start();
        st.Add("start", Ms(t0));
        if (!Check(st, "start", a)) return false;

        // A user of two units picks one in the chooser.
        if (const UiComponent* chooser = m_ui.Find("frmEscolhe_Unidade")) {
            const UiComponent* grid = m_ui.Find("dbgUnidades", chooser->id);
            const UiComponent* ok = m_ui.Find("btnok", chooser->id);
            if (!grid || !ok) return Fail(st, "unit", "chooser without its grid");
            int row = -1;
            const Json& rows = grid->props.value("Rows", Json::array());
            for (size_t i = 0; i < rows.size() && row < 0; ++i)
                for (const Json& cell : rows[i])
                    if (cell.is_string() && cell.get<std::string>() == o.unit) row = int(FirstShown(grid) + i);
            if (row < 0) return Fail(st, "unit", "unit " + o.unit + " not offered");
            if (row != grid->props.value("Row", -1) && !Event(st, "unit.select", grid->id, "select", {{"row", row}}))
                return false;
            if (!Event(st, "unit.ok", ok->id, "click")) return false;
        }
        if (!m_ui.FindCaption("menuitem", kMenuProvidencias)) return Fail(st, "enter", "main page without the registry menu");
        return true;
    }

    void DoStep(const Options& o, Stats& st) {
        if (!m_registry) {
            if (!OpenRegistry(st)) m_broken = true;
            return;
        }
        switch (m_step++) {
            case 0: {
                const std::string& text = o.searches[m_rng() % o.searches.size()];
                Search(st, text);
                break;
            }
            case 1: {
                // A row of the page in view, as a click picks it.
                const size_t rows = Shown();
                if (rows > 1) Select(st, First() + 1 + m_rng() % (rows - 1));
                break;
            }
            case 2: {
                // As a user can: only with rows listed, and not while the button is hidden or disabled.
                const UiComponent* next = Named("btnProximo");
                if (Rows() > 0 && next && next->props.value("Visible", true) && next->props.value("Enabled", true))
                    Event(st, "next", next->id, "click");
                break;
            }
            case 3:
                if (m_round % o.insert_every == 0) Insert(st);
                break;
            case 4:
                if (m_round % o.print_every == o.print_every / 2) Print(st);
                if (m_round % o.estab_every != 0) m_step = 7;
                break;
            case 5:
                EstabSearch(o, st);
                break;
            case 6:
                EstabEdit(o, st);
                break;
            case 7:
                if (m_round % o.visit_every != 0) {
                    m_step = 0;
                    ++m_round;
                    break;
                }
                CalendarMonth(st);
                break;
            case 8:
                RecordVisit(o, st);
                m_step = 0;
                ++m_round;
                break;
        }
    }

    //! Opens the visit calendar (once) and counts its month.
    void CalendarMonth(Stats& st) {
        if (!m_agenda) {
            const UiComponent* item = m_ui.FindCaption("menuitem", kMenuAgenda);
            if (!item) return void(Fail(st, "calendar.open", "no menu item"));
            if (!Event(st, "calendar.open", item->id, "click")) return;
            const UiComponent* form = m_ui.FindLast("frmAgenda_Visitas");
            if (!form) return void(Fail(st, "calendar.open", "calendar not shown"));
            m_agenda = form->id;
        }
        const UiComponent* count = m_ui.Find("btnCalendario", m_agenda);
        if (!count) return void(Fail(st, "calendar.month", "no count button"));
        Event(st, "calendar.month", count->id, "click");
    }

    //! Picks the first row the generic lookup now shown lists for `text`.
    bool PickInLookup(Stats& st, const std::string& text) {
        const UiComponent* lookup = m_ui.FindLast("frmPesquisa_Simples");
        const UiComponent* box = lookup ? m_ui.Find("edConteudo", lookup->id) : nullptr;
        const UiComponent* search = lookup ? m_ui.Find("btnPesquisa", lookup->id) : nullptr;
        if (!box || !search) return Fail(st, "visit.lookup", "no lookup shown");
        Json values = {{std::to_string(box->id), {{"Text", text}}}};
        if (!Event(st, "visit.lookup", search->id, "click", Json::object(), std::move(values))) return false;
        const UiComponent* list = m_ui.Find("dbgLista", lookup->id);
        if (!list || !list->props.contains("Rows") || list->props["Rows"].empty())
            return Fail(st, "visit.lookup", "nothing found for " + text);
        return Event(st, "visit.pick", list->id, "dblclick", {{"row", 0}});
    }

    //! Opens the visit record (once), and saves a new visit with a purpose and a procedure.
    void RecordVisit(const Options& o, Stats& st) {
        if (!m_visitas) {
            const UiComponent* item = m_ui.FindCaption("menuitem", kMenuVisitas);
            if (!item) return void(Fail(st, "visit.open", "no menu item"));
            if (!Event(st, "visit.open", item->id, "click")) return;
            const UiComponent* form = m_ui.FindLast("frmVisitas");
            if (!form) return void(Fail(st, "visit.open", "visit record not shown"));
            m_visitas = form->id;
        }
        auto named = [&](std::string_view name) { return m_ui.Find(name, m_visitas); };
        const UiComponent* insert = named("btnIncluir");
        if (!insert || !Event(st, "visit.insert", insert->id, "click")) return;
        const UiComponent* agent = named("dbeCD_AGENTE");
        const UiComponent* estab = named("dbeCD_ESTABELECIMENTO");
        const UiComponent* purpose = named("btnIncluirVisFin");
        const UiComponent* procedure = named("btnIncluirVisProd");
        const UiComponent* pages = named("pgcDetalhes");
        const UiComponent* save = named("btnSalvar");
        if (!agent || !estab || !purpose || !procedure || !pages || !save)
            return void(Fail(st, "visit.insert", "edit page without its fields"));
        // Typed as a user types and leaves each box, then a purpose picked.
        Json typed = {{std::to_string(agent->id), {{"Text", o.visit_agents[m_rng() % o.visit_agents.size()]}}},
                      {std::to_string(estab->id), {{"Text", o.visit_estabs[m_rng() % o.visit_estabs.size()]}}}};
        if (!Event(st, "visit.purpose", purpose->id, "click", Json::object(), std::move(typed))) return;
        if (!PickInLookup(st, "INSPE")) return;
        // The report page, then a procedure.
        Json page = {{std::to_string(pages->id), {{"ActivePageIndex", 2}}}};
        if (!Event(st, "visit.procedure", procedure->id, "click", Json::object(), std::move(page))) return;
        if (!PickInLookup(st, "INSPE")) return;
        std::vector<UiMessage> shown;
        if (!Event(st, "visit.save", save->id, "click", Json::object(), Json::object(), &shown)) return;
        if (std::none_of(shown.begin(), shown.end(), [](const UiMessage& m) { return m.text == kSalvo; }))
            Fail(st, "visit.save", "no confirmation");
    }

    //! Opens the establishment register (once) and searches it by name.
    void EstabSearch(const Options& o, Stats& st) {
        if (!m_estab) {
            const UiComponent* item = m_ui.FindCaption("menuitem", kMenuEstabelecimentos);
            if (!item) return void(Fail(st, "estab.open", "no menu item"));
            if (!Event(st, "estab.open", item->id, "click")) return;
            const UiComponent* form = m_ui.FindLast("frmEstabelecimento");
            if (!form) return void(Fail(st, "estab.open", "register not shown"));
            m_estab = form->id;
        }
        const UiComponent* box = m_ui.Find("edNome", m_estab);
        const UiComponent* button = m_ui.Find("btnPesquisa", m_estab);
        if (!box || !button) return void(Fail(st, "estab.search", "no search box"));
        // Each user has his own establishment (see EstabEdit): the search is his.
        const std::string& text = o.estab_searches[m_seed % o.estab_searches.size()];
        Json values = {{std::to_string(box->id), {{"Text", text}}}};
        Event(st, "estab.search", button->id, "click", Json::object(), std::move(values));
    }

    //! Picks a listed establishment, changes one activity's CEVS and saves.
    void EstabEdit(const Options& o, Stats& st) {
        const UiComponent* list = m_estab ? m_ui.Find("dbgLista", m_estab) : nullptr;
        const size_t rows = list && list->props.contains("Rows") ? list->props["Rows"].size() : 0;
        if (rows == 0) return;
        // Users of one search take different rows, as inspectors each work on
        // their own establishments: two saving one row at the same moment
        // would be refused by the database, a conflict and not a fault. The
        // user pages to his row as the pager does.
        const Json page = list->props.value("Page", Json::object());
        const size_t total = size_t(std::max(1, page.value("total", int(rows))));
        const size_t size = size_t(std::max(1, page.value("size", int(rows))));
        const size_t row = (m_seed / o.estab_searches.size()) % total;
        if (row / size != FirstShown(list) / size) {
            if (!Event(st, "estab.page", list->id, "page", {{"page", row / size}})) return;
            list = m_ui.Find("dbgLista", m_estab);
            if (!list) return;
        }
        if (total > 1 && !Event(st, "estab.select", list->id, "select", {{"row", row}})) return;
        const UiComponent* change = m_ui.Find("btnAlterar", m_estab);
        const UiComponent* pages = m_ui.Find("pgcEstab", m_estab);
        const UiComponent* grid = m_ui.Find("dbgEstCna", m_estab);
        const UiComponent* save = m_ui.Find("btnSalvar", m_estab);
        if (!change || !pages || !grid || !save) return void(Fail(st, "estab.edit", "edit page without its grid"));
        if (!Event(st, "estab.edit", change->id, "click")) return;
        grid = m_ui.Find("dbgEstCna", m_estab);
        const size_t activities = grid->props.contains("Rows") ? grid->props["Rows"].size() : 0;
        if (activities > 0) {
            // The activities tab shown, then the CEVS cell typed.
            Json values = {{std::to_string(pages->id), {{"ActivePageIndex", 1}}}};
            const std::string cevs = fmt::format("31382001-{:03d}-{:06d}-1-1", m_rng() % 1000, m_rng() % 1000000);
            if (!Event(st, "estab.cell", grid->id, "edit", {{"row", 0}, {"field", "CD_CEVS"}, {"text", cevs}},
                       std::move(values)))
                return;
            // A licensed activity needs its CEVS's validity too; the data set leaves some without.
            const std::string validade = fmt::format("{:02d}/{:02d}/{}", 1 + m_rng() % 28, 1 + m_rng() % 12, 2027 + m_rng() % 3);
            if (!Event(st, "estab.cell", grid->id, "edit", {{"row", 0}, {"field", "DT_VALIDADE"}, {"text", validade}}))
                return;
        }
        std::vector<UiMessage> shown;
        const bool posted = Event(st, "estab.save", save->id, "click", Json::object(), Json::object(), &shown);
        if (posted && std::any_of(shown.begin(), shown.end(), [](const UiMessage& m) { return m.text == kSalvo; })) return;
        if (posted)
            Fail(st, "estab.save", "no confirmation: " + (shown.empty() ? std::string("nothing shown") : shown.front().text));
        // Left in the edit state, the list would refuse the next rounds.
        if (const UiComponent* cancel = m_ui.Find("btnCancelar", m_estab)) Event(st, "estab.cancel", cancel->id, "click");
    }

    void Insert(Stats& st) {
        const UiComponent* insert = Named("btnIncluir");
        if (!insert || !Event(st, "insert", insert->id, "click")) return;
        const UiComponent* edit = Named("dbePV_DESCRI");
        const UiComponent* save = Named("btnSalvar");
        if (!edit || !save) {
            Fail(st, "insert", "edit page without its fields");
            return;
        }
        // Unique, so every confirmed save can be looked up afterwards.
        const std::string text = fmt::format("COLETA DE AMOSTRA DE CARGA {}-{}", m_seed, ++m_inserts);
        Json values = {{std::to_string(edit->id), {{"Text", text}}}};
        std::vector<UiMessage> shown;
        if (!Event(st, "save", save->id, "click", Json::object(), std::move(values), &shown)) return;
        const bool saved = std::any_of(shown.begin(), shown.end(), [](const UiMessage& m) { return m.text == kSalvo; });
        if (saved) m_saved.push_back(text);
        else Fail(st, "save", "no confirmation");
    }

    void Print(Stats& st) {
        if (Rows() == 0) return;
        const UiComponent* print = Named("btnImprimir");
        if (!print || !Event(st, "print", print->id, "click")) return;
        const UiComponent* frame = m_ui.FindLast("fmeRelatorio");
        if (!frame) {
            Fail(st, "print", "no preview");
            return;
        }
        std::string url = frame->props.value("Url", "");
        url = url.substr(0, url.find('#'));
        const uint32_t preview = m_ui.FormOf(frame->id);
        auto t0 = Clock::now();
        size_t bytes = 0;
        const int status = url.empty() ? 0 : m_ui.Get(url, &bytes);
        st.Add("pdf", Ms(t0));
        if (const UiComponent* exit = m_ui.FindLast("btnSair", preview)) Event(st, "preview.close", exit->id, "click");
        // A PDF whose process was killed before it was fetched went with it:
        // the closing above finds the session ended, which is counted apart.
        if ((status != 200 || bytes < 5) && !m_ended)
            Fail(st, "pdf", fmt::format("status {} ({} bytes) for '{}'", status, bytes, url));
    }

    const UiComponent* Named(std::string_view name) const { return m_ui.Find(name, m_registry); }

    bool Fail(Stats& st, const std::string& kind, const std::string& what) {
        st.Error(kind, what);
        return false;
    }

    //! A post and its answer's checks; waiting message boxes are answered with OK.
    bool Event(Stats& st, const std::string& kind, uint32_t component, const std::string& event,
               Json params = Json::object(), Json values = Json::object(), std::vector<UiMessage>* shown = nullptr) {
        auto t0 = Clock::now();
        UiAnswer a = m_ui.Post(component, event, std::move(params), std::move(values));
        st.Add(kind, Ms(t0));
        if (!Check(st, kind, a)) return false;
        for (size_t i = 0; i < a.messages.size(); ++i) {
            if (shown) shown->push_back(a.messages[i]);
            if (a.messages[i].id == 0) continue;
            t0 = Clock::now();
            UiAnswer r = m_ui.Post(a.messages[i].id, "dialog", {{"result", 1}});
            st.Add("dialog", Ms(t0));
            if (!Check(st, "dialog", r)) return false;
            a.messages.insert(a.messages.end(), r.messages.begin(), r.messages.end());
        }
        return true;
    }

    bool Check(Stats& st, const std::string& kind, const UiAnswer& a) {
        if (m_end_expected && (a.status == 410 || (a.status == 200 && a.terminated))) {
            m_broken = m_ended = true;
            return false;
        }
        // The proxy's answer for a request its process died under.
        if (m_end_expected && a.status == 502) {
            m_broken = m_ended = m_cut = true;
            return false;
        }
        if (a.status != 200) {
            m_broken = a.status == 410 || a.status == 403 || a.status >= 500 || a.status == 0;
            return Fail(st, kind, fmt::format("status {} {}", a.status, a.body.substr(0, 160)));
        }
        if (a.terminated) {
            m_broken = true;
            return Fail(st, kind, "session terminated");
        }
        for (const UiMessage& m : a.messages)
            if (m.icon == "error" || m.icon == "warning") return Fail(st, kind, "message: " + m.text);
        return true;
    }

    HttpClient m_client;
    UiSession m_ui;
    std::string m_link;  //!< the portal's link this user came in by
    std::mt19937 m_rng;
    uint32_t m_registry = 0;
    uint32_t m_estab = 0;  //!< the establishment register, once opened
    uint32_t m_agenda = 0;   //!< the visit calendar, once opened
    uint32_t m_visitas = 0;  //!< the visit record, once opened
    int m_step = 0;
    int m_round = 0;
    bool m_broken = false;
    unsigned m_seed;
    int m_inserts = 0;
    bool m_end_expected;
    bool m_ended = false;
    bool m_cut = false;
    std::vector<std::string> m_saved;
};

// ---- Phases ----------------------------------------------------------------------------

//! Runs fn(i) for i in [0, n) on `threads` threads.
void Parallel(int n, int threads, const std::function<void(int, Stats&)>& fn, Stats& out) {
    std::atomic<int> next{0};
    std::vector<Stats> local(size_t(std::max(1, threads)));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i; (i = next++) < n;) fn(i, local[size_t(t)]);
        });
    for (auto& t : pool) t.join();
    for (auto& s : local) out.Merge(s);
}

//! The users act until the deadline, each after his think time; a pool of
//! workers takes whoever is due first.
size_t ActivePhase(std::vector<std::unique_ptr<User>>& users, const Options& o, Stats& out) {
    using Entry = std::pair<Clock::time_point, User*>;
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> due(later);
    std::mt19937 rng(7);
    const auto start = Clock::now();
    // Spread the first actions over one think time.
    for (auto& u : users)
        if (!u->Broken())
            due.push({start + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(o.think * std::uniform_real_distribution<>(0, 1)(rng))),
                      u.get()});
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.duration));
    std::mutex mutex;
    std::atomic<size_t> steps{0};
    std::vector<Stats> local(size_t(o.workers));
    std::vector<std::thread> pool;
    for (int w = 0; w < o.workers; ++w)
        pool.emplace_back([&, w] {
            std::mt19937 mine(unsigned(w) + 100);
            for (;;) {
                Entry e;
                {
                    std::lock_guard lock(mutex);
                    if (due.empty()) return;
                    e = due.top();
                    if (e.first >= until) return;
                    due.pop();
                }
                std::this_thread::sleep_until(e.first);
                e.second->Step(o, local[size_t(w)]);
                ++steps;
                if (e.second->Broken()) continue;
                const double think = o.think * std::uniform_real_distribution<>(0.5, 1.5)(mine);
                std::lock_guard lock(mutex);
                due.push({Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(think)),
                          e.second});
            }
        });
    // The run is bounded: a request still hanging well past the end is cut.
    std::atomic<bool> finished{false};
    std::thread killer([&] {
        if (!o.kill_pid) return;
        const auto half = start + (until - start) / 2;
        while (!finished && Clock::now() < half) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (finished) return;
        ::kill(o.kill_pid, SIGKILL);
        fmt::print("killed process {} (SIGKILL) at {:.1f} s of the active part\n", o.kill_pid, Ms(start) / 1000);
    });
    std::thread watchdog([&] {
        while (!finished && Clock::now() < until + kGrace)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished)
            for (auto& u : users) u->Client().Abort();
    });
    for (auto& t : pool) t.join();
    finished = true;
    watchdog.join();
    killer.join();
    for (auto& s : local) out.Merge(s);
    return steps;
}

//! The search event and the select event of the registry, timed over HTTP,
//! against the statements they run, timed bare through the database layer.
struct RatioResult {
    double event_ms = 0, bare_ms = 0;
    size_t rows = 0;
    size_t errors = 0;
};

RatioResult SearchRatio(User& user, const Options& o) {
    RatioResult r;
    const std::string param = "%" + o.ratio_search + "%";
    const std::string search_sql = "SELECT * FROM ZQ_TBPROV WHERE PV_DESCRI LIKE :PV_DESCRI ";
    const std::string by_key_sql = "SELECT * FROM ZQ_TBPROV WHERE PV_CODIGO = :PV_CODIGO";
    auto att = fb::Attachment::Connect(Login(o.database));
    // One read as the program's provider does it: in a read-only transaction
    // (the attachment's open reader), the statement prepared, every row fetched.
    auto read = [&](const std::string& sql, const std::string& name, fw::data::Value v) {
        auto tr = att.StartTransaction({.read_only = true});
        fb::Statement st(att, tr, sql);
        fw::data::Params p;
        p.Set(name, std::move(v));
        auto packet = st.FetchAll(p);
        tr.Commit();
        return packet;
    };
    std::vector<double> events, bare;
    Stats ignored;
    for (int i = 0; i < o.ratio_rounds; ++i) {
        // Over HTTP: the search lists the rows and loads the current one; a click picks another.
        auto t0 = Clock::now();
        const auto rows = user.Search(ignored, o.ratio_search);
        if (!rows || *rows < 2) {
            ++r.errors;
            continue;
        }
        const size_t shown = user.Shown();
        if (shown < 2) {
            ++r.errors;
            continue;
        }
        const size_t pick = user.First() + 1 + size_t(i) % (shown - 1);
        const std::string first_key = user.KeyOfRow(user.CurrentRow());
        const std::string picked_key = user.KeyOfRow(pick);
        if (!user.Select(ignored, pick)) ++r.errors;
        events.push_back(Ms(t0));
        r.rows = *rows;

        // Bare: the same statements with the same values.
        t0 = Clock::now();
        const auto listed = read(search_sql, "PV_DESCRI", fw::data::Value(param));
        read(by_key_sql, "PV_CODIGO", fw::data::Value(int64_t(std::stoll(first_key))));
        read(by_key_sql, "PV_CODIGO", fw::data::Value(int64_t(std::stoll(picked_key))));
        bare.push_back(Ms(t0));
        if (listed.rows.size() != *rows) ++r.errors;
    }
    for (auto& [k, s] : ignored.Kinds()) r.errors += s.errors;
    r.event_ms = Median(events);
    r.bare_ms = Median(bare);
    return r;
}

//! Runs bench_web's static-file part (alternating rounds against nginx) and
//! returns its last lines, the ratio among them.
std::pair<std::string, double> StaticRatio(const std::string& bench_web) {
    const std::string cmd = bench_web + " 3 0 5 static 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {"bench_web did not start", 0};
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    const size_t at = out.find("static file");
    const std::string part = at == std::string::npos ? out : out.substr(at);
    double ratio = 0;
    std::stringstream lines(part);
    for (std::string line; std::getline(lines, line);) {
        const size_t r = line.find("ratio");
        if (r == std::string::npos) continue;
        std::stringstream rest(line.substr(r + 5));
        for (std::string word; rest >> word;) try {
                ratio = std::stod(word);
            } catch (const std::exception&) {
            }
    }
    return {part, ratio};
}

void PrintState(const char* what, const ServerState& s, const ServerState& base, int sessions) {
    fmt::print("  {:<8} resident {:>8.1f} MB ({:+.1f} MB, {:.0f} KB per session); attachments main {} log {} photo {} "
               "({:+d}, {:.2f} per session)\n",
               what, double(s.rss_kb) / 1024, double(s.rss_kb - base.rss_kb) / 1024,
               double(s.rss_kb - base.rss_kb) / sessions, s.main, s.log, s.photo, int(s.Total() - base.Total()),
               double(s.Total() - base.Total()) / sessions);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const std::exception& e) {
        fmt::print(stderr, "bench_load: {}\n", e.what());
        return 2;
    }
    UseEngineOf(o.database);
    net::io_context ioc;
    fmt::print("load run: {} sessions of {}, think {:.1f} s, {:.0f} s active, {} workers, first round {}; {} cores, load average {}\n",
               o.sessions, o.user, o.think, o.duration, o.workers, o.same_start ? "the same for all" : "each his own",
               std::thread::hardware_concurrency(), LoadAverage());

    // The registry search against its bare statements, on a quiet server.
    Stats setup;
    auto probe = std::make_unique<User>(ioc, o, 1u);
    if (!probe->Enter(o, setup) || !probe->OpenRegistry(setup)) {
        fmt::print(stderr, "bench_load: the first user could not reach the registry: {}\n",
                   setup.Samples().empty() ? "" : setup.Samples().front());
        return 1;
    }
    const RatioResult ratio = SearchRatio(*probe, o);
    fmt::print("registry search '{}': {} rows listed of ZQ_TBPROV, {} rounds\n", o.ratio_search, ratio.rows,
               o.ratio_rounds);

    // Idle: every user in, at the main page.
    const ServerState base = Measure(o);
    std::vector<std::unique_ptr<User>> users;
    for (int i = 0; i < o.sessions; ++i) users.push_back(std::make_unique<User>(ioc, o, unsigned(i) + 11));
    Stats entering;
    const auto t_enter = Clock::now();
    Parallel(o.sessions, std::min(o.workers, 16),
             [&](int i, Stats& st) { users[size_t(i)]->Enter(o, st, probe->EntryLink()); }, entering);
    const double enter_s = Ms(t_enter) / 1000;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const ServerState idle = Measure(o);

    // Active: the users at work.
    Stats active;
    const auto t_active = Clock::now();
    const size_t steps = ActivePhase(users, o, active);
    const double active_s = Ms(t_active) / 1000;
    const ServerState busy = Measure(o);
    const std::string load_after = LoadAverage();
    size_t broken = 0, ended = 0, cut = 0, saves = 0, resent = 0;
    for (auto& u : users) {
        resent += u->Client().Retried();
        broken += u->Broken() && !u->Ended();
        ended += u->Ended();
        cut += u->Cut();
        saves += u->Saved().size();
    }

    // Figures.
    Stats all;
    all.Merge(entering);
    all.Merge(active);
    size_t events = 0, errors = 0;
    for (auto& [k, s] : active.Kinds()) events += s.ms.size();
    fmt::print("\nentering: {} sessions in {:.1f} s\nactive: {:.1f} s, {} user actions, {} requests, {:.0f} requests/s, "
               "{} sessions broken\n",
               o.sessions, enter_s, active_s, steps, events, double(events) / active_s, broken);
    if (o.kill_pid)
        fmt::print("sessions ended by the killed process: {} ({} of them with a request cut, 502)\n", ended, cut);
    fmt::print("saves confirmed: {}\nrequests sent again on a new connection (the reused one was found closed): {}\n",
               saves, resent);
    if (!o.saves_file.empty()) {
        std::ofstream out(o.saves_file);
        for (auto& u : users)
            for (const auto& s : u->Saved()) out << s << '\n';
    }
    fmt::print("\n{:<14} {:>8} {:>9} {:>9} {:>9} {:>9} {:>7}\n", "event", "count", "p50 ms", "p95 ms", "p99 ms", "max ms",
               "errors");
    for (auto& [k, s] : all.Kinds()) {
        errors += s.errors;
        const double p50 = Percentile(s.ms, 0.5), p95 = Percentile(s.ms, 0.95), p99 = Percentile(s.ms, 0.99);
        fmt::print("{:<14} {:>8} {:>9.2f} {:>9.2f} {:>9.2f} {:>9.2f} {:>7}\n", k, s.ms.size(), p50, p95, p99,
                   s.ms.empty() ? 0.0 : s.ms.back(), s.errors);
    }
    // The registry's own events, pooled, against the goal.
    std::vector<double> registry;
    for (const char* k : {"search", "select", "next", "insert", "save", "dialog", "print", "preview.close"})
        if (active.Kinds().count(k)) registry.insert(registry.end(), active.Kinds()[k].ms.begin(), active.Kinds()[k].ms.end());
    fmt::print("{:<14} {:>8} {:>9.2f} {:>9.2f} {:>9.2f}\n", "registry (all)", registry.size(), Percentile(registry, 0.5),
               Percentile(registry, 0.95), Percentile(registry, 0.99));
    // The establishment register's own events, pooled the same way.
    std::vector<double> estab;
    for (const char* k : {"estab.search", "estab.page", "estab.select", "estab.edit", "estab.cell", "estab.save"})
        if (active.Kinds().count(k)) estab.insert(estab.end(), active.Kinds()[k].ms.begin(), active.Kinds()[k].ms.end());
    fmt::print("{:<14} {:>8} {:>9.2f} {:>9.2f} {:>9.2f}\n", "estab (all)", estab.size(), Percentile(estab, 0.5),
               Percentile(estab, 0.95), Percentile(estab, 0.99));
    fmt::print("errors: {}\n", errors);
    for (const auto& s : all.Samples()) fmt::print("  e.g. {}\n", s.substr(0, 300));

    fmt::print("\nserver (pid {}), against the state before the {} sessions came in:\n", o.server_pid, o.sessions);
    PrintState("before", base, base, o.sessions);
    PrintState("idle", idle, base, o.sessions);
    PrintState("active", busy, base, o.sessions);
    fmt::print("  load average after the active part: {}\n", load_after);

    // The ratios, last.
    std::string static_line = "static file: bench_web not run (--bench-web)";
    if (!o.bench_web.empty()) {
        const auto [text, r] = StaticRatio(o.bench_web);
        fmt::print("\nbench_web, {}", text);
        static_line = fmt::format("ratio static file, tolvarinda/nginx req/s: {:.2f} (goal at least 0.80)", r);
    }
    fmt::print("\nratio registry search + select event / bare statements: {:.2f} ({:.2f} ms against {:.2f} ms, {} rows; "
               "goal at most 1.20)\n",
               ratio.bare_ms > 0 ? ratio.event_ms / ratio.bare_ms : 0.0, ratio.event_ms, ratio.bare_ms, ratio.rows);
    fmt::print("{}\n", static_line);
    return 0;
}
