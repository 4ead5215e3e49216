/*
 * Answers the web requests of a module and keeps one session per opened page. Handle classifies a
 * request, answers static files on the calling thread and passes the rest to the runner, when one
 * is set. Events and uploads then wait in their session's own job queue, so two jobs of one
 * session do not overlap while separate sessions run in parallel. m_mutex guards the session maps
 * and each slot's mutex guards its queue; neither is held while a job runs, which lets a job queue
 * another or end its own session. Once m_stopping is set, work not yet begun is refused.
 */
#include "framework/web/application.h"

#include <malloc.h>
#include <spdlog/spdlog.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <deque>

#include "framework/data/firebird/error_text.h"
#include "framework/web/component.h"
#include "framework/web/page_files.h"
#include "framework/web/random_id.h"

namespace fw::web {

namespace fs = std::filesystem;

namespace {
// Cookie with the browser key. HandleEntry sets it, and events, uploads and session files are
// refused unless it matches the key their session was opened with.
constexpr const char* kBrowserCookie = "tolv_bk";
constexpr size_t kEndedMemory = 20000;  // ended sessions whose text is kept for late posts

//! "https" in any case, as a proxy that ended TLS forwards it.
bool ForwardedHttps(const HttpRequest& request) {
    std::string proto = request.Header("x-forwarded-proto");
    // The cast matters: tolower is undefined for a negative char. The whole value must match
    // afterwards, so a list such as "https, http" counts as not HTTPS.
    for (char& c : proto) c = char(std::tolower(static_cast<unsigned char>(c)));
    return proto == "https";
}

// Exactly 32 hex digits in either case. It decides both whether a browser's cookie is kept as its
// key and whether a folder name is a session folder of the older layout.
bool IsHexId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The replace handler turns invalid UTF-8 in `what` into replacement characters; the default one
// would throw while the error is being answered.
HttpResponse JsonError(int status, const std::string& what) {
    return HttpResponse::Json(status, Json{{"error", what}}.dump(-1, ' ', false, Json::error_handler_t::replace));
}

//! A file name of one segment, safe inside a folder.
bool PlainFileName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", and refusing both slashes keeps the name
    // to a single segment. The longest accepted name has 199 bytes.
    return !name.empty() && name.size() < 200 && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

//! A session with the queue that runs its work one job at a time.
struct Application::SessionSlot {
    // Set before the slot enters the map and not replaced later, so it is read without the mutex.
    std::shared_ptr<Session> session;
    std::mutex mutex;                           //!< guards the two below
    std::deque<std::function<void()>> jobs;
    bool busy = false;                          //!< a thread is draining the queue
};

namespace {
// Applied while m_config is initialised. m_static is declared after m_config and is built from the
// finished web_root, so that declaration order must stay.
WebConfig WithDefaults(WebConfig config) {
    if (config.web_root.empty()) config.web_root = fs::path(TOLV_SOURCE_DIR) / "web";
    return config;
}
}  // namespace

namespace {
//! A process's folder holds its sessions' folders; a process killed before
//! it could remove them leaves its folder behind, removed by the next start
//! that finds its process gone (and the session folders of older versions,
//! which sat directly below the root).
void RemoveStaleSessionFolders(const fs::path& root) {
    std::error_code ec;
    size_t removed = 0;
    // With the error_code form a root that does not exist yet gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory(ec)) continue;
        bool stale = IsHexId(name);
        // At most nine digits, so the largest name, 999999999, still fits stol and a 32-bit pid_t.
        if (!stale && !name.empty() && name.size() < 10 &&
            std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const pid_t pid = pid_t(std::stol(name));
            // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone
            // means it is gone: a process of another user fails with EPERM and keeps its folder.
            // Our own folder is kept too, as another application of this process may be using it.
            stale = pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
        }
        // remove_all returns the largest uintmax_t on failure, so a folder counts only when it
        // went completely.
        if (stale && fs::remove_all(entry.path(), ec) != static_cast<std::uintmax_t>(-1) && !ec) ++removed;
    }
    if (removed) spdlog::info("{} pasta(s) de sessão deixada(s) por processos encerrados removida(s) de {}", removed, root.string());
}
}  // namespace

Application::Application(WebConfig config)
    : m_config(WithDefaults(std::move(config))), m_static(m_config.web_root, m_config.mime_types) {
    const fs::path root =
        m_config.cache_root.empty() ? fs::temp_directory_path() / "tolvarinda-sessions" : m_config.cache_root;
    RemoveStaleSessionFolders(root);
    // The folder is named by the bare process id, for example 4321 below the root, because that is
    // the form RemoveStaleSessionFolders recognises at a later start.
    m_session_root = root / std::to_string(getpid());
}

Application::~Application() {
    // With no runner set, the sessions end on this thread, except one whose queue another thread
    // is draining.
    EndAllSessions();
    std::error_code ec;
    fs::remove(m_session_root, ec);  // only when empty: another application of this process may use it
}

// Only stores the handler. Until one is set, Classify finds no entry URL and the path falls
// through to the routes and static files.
void Application::SetEntry(std::string path, EntryHandler start) {
    m_entry_path = std::move(path);
    m_entry = std::move(start);
}

// Routes are tried in the order added and the first match wins, so a specific path must come
// before a prefix that covers it. Add them before requests arrive: Handle passes pointers into
// this vector to the runner, and growing it would leave them dangling.
void Application::AddRoute(std::string method, std::string path, RouteHandler handler, bool prefix) {
    m_routes.push_back({std::move(method), std::move(path), prefix, std::move(handler)});
}

// Includes sessions whose end is queued or running, since they leave the map only when it is done.
size_t Application::SessionCount() const {
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

// The returned pointer keeps the slot and its queue alive even if the session is taken out of the
// map meanwhile.
std::shared_ptr<Application::SessionSlot> Application::FindSlot(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
}

std::shared_ptr<Session> Application::FindSession(const std::string& id) const {
    auto slot = FindSlot(id);
    return slot ? slot->session : nullptr;
}

std::shared_ptr<Session> Application::OpenSession(QueryParams query, std::string browser_key) {
    auto slot = std::make_shared<SessionSlot>();
    // Built before the lock is taken, so constructing a session holds up no lookup of the others.
    slot->session = std::make_shared<Session>(*this, RandomId(), RandomId(), std::move(browser_key), std::move(query));
    std::lock_guard lock(m_mutex);
    m_sessions[slot->session->Id()] = slot;
    return slot->session;
}

// May return before the job has run, when another thread is draining the queue; whatever the job
// captures must outlive this call. An ended session has no slot, so its job runs right here and
// its exceptions reach the caller.
void Application::RunSerial(const std::shared_ptr<Session>& session, std::function<void()> job) {
    auto slot = FindSlot(session->Id());
    if (!slot) {
        job();  // ended: the job sees an ended session
        return;
    }
    Enqueue(slot, std::move(job));
}

// The first thread to find the slot idle becomes its worker. If A is running job 1 when B adds job
// 2, B sees busy and returns at once, and A runs job 2 after job 1. A job that adds to its own
// slot is therefore served after it finishes, on the same thread.
void Application::Enqueue(const std::shared_ptr<SessionSlot>& slot, std::function<void()> job) {
    {
        std::lock_guard lock(slot->mutex);
        slot->jobs.push_back(std::move(job));
        if (slot->busy) return;  // the thread draining the queue runs it
        slot->busy = true;
    }
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(slot->mutex);
            // The empty check and the clearing of busy share one lock. Were they apart, a job
            // added between them would see busy still set and lie there until the next one came.
            if (slot->jobs.empty()) {
                slot->busy = false;
                return;
            }
            next = std::move(slot->jobs.front());
            slot->jobs.pop_front();
        }
        // An exception that left this loop would keep busy set, and no later job of the session
        // would run.
        try {
            next();
        } catch (const std::exception& e) {
            spdlog::error("sessão {}: {}", slot->session->Id().substr(0, 8), fw::data::fb::ErrorText(e));
        }
    }
}

// Works in two steps: the text for late posts is recorded at once, the real end is queued. Until
// that job has run the session is still found in m_sessions.
void Application::EndSession(const std::shared_ptr<Session>& session) {
    std::shared_ptr<SessionSlot> slot;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sessions.find(session->Id());
        if (it == m_sessions.end()) return;
        slot = it->second;
        // Bounds the map. A session whose entry was dropped is answered with the general
        // invalid-session text by GoneResponse.
        if (m_ended.size() >= kEndedMemory) m_ended.erase(m_ended.begin());
        // A session that terminated itself leaves its own text; one ended by the idle sweep or the
        // stop leaves the general one.
        m_ended[session->Id()] =
            session->Terminating() ? session->TerminateText() : m_config.messages.invalid_session;
    }
    // Queued behind whatever the session is doing; then the slot goes.
    Enqueue(slot, [this, session] {
        // Runs before m_mutex is taken, because an end may wait for a database and would otherwise
        // block every lookup.
        session->End();
        ++m_ended_unreturned;
        std::lock_guard lock(m_mutex);
        // Until the process ends a resend still gets the answer it had.
        if (m_stopping) m_ended_at_stop[session->Id()] = session;
        // Comes after End, so WaitForNoSessions cannot report an empty map while this session is
        // still ending. It shares the lock with the m_ended_at_stop entry, so HandleEventAtStop
        // finds the session in one map or the other.
        m_sessions.erase(session->Id());
        m_session_gone.notify_all();
    });
}

void Application::ReturnFreedMemory() {
    m_stacks.ReleaseFree();
    // Reads and resets in one step: a session that ends during the trim is counted for the next
    // call. With none ended, the trim is skipped.
    if (m_ended_unreturned.exchange(0) == 0) return;
    // The allocator keeps the pages of freed blocks for reuse; an ended
    // session leaves hundreds of KB of them spread over its arenas.
    malloc_trim(0);
}

size_t Application::SweepIdleSessions() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Session>> idle;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, slot] : m_sessions) {
            const auto& s = slot->session;
            // The smaller limit applies until the page's first event. With 20 minutes for sessions
            // and 2 for unstarted ones, an unused page goes after 2; with 1 and 2, both go after
            // 1.
            const auto limit = s->Started() ? m_config.session_timeout
                                            : std::min(m_config.session_timeout, m_config.unstarted_timeout);
            if (now - s->LastActivity() > limit) idle.push_back(s);
        }
    }
    // Done after the lock is released, since EndSession takes m_mutex itself and the mutex is not
    // recursive.
    for (auto& s : idle) EndSession(s);
    return idle.size();
}

void Application::EndAllSessions() {
    std::vector<std::shared_ptr<Session>> all;
    {
        // Works on a copy, because ending a session locks m_mutex and erases from the map. With a
        // runner this returns before the sessions have ended; WaitForNoSessions is the way to wait
        // for them.
        std::lock_guard lock(m_mutex);
        for (auto& [id, slot] : m_sessions) all.push_back(slot->session);
    }
    // A session's end may wait for a database (its logout row): one after
    // another they would wait one limit each.
    for (auto& s : all) {
        if (m_runner)
            m_runner([this, s] { EndSession(s); });
        else
            EndSession(s);
    }
}

bool Application::WaitForNoSessions(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(m_mutex);
    // The condition is tested under the lock on each wake-up and once more at the deadline, so a
    // map emptied at the last moment still gives true.
    return m_session_gone.wait_until(lock, deadline, [this] { return m_sessions.empty(); });
}

HttpResponse Application::StopRefusal() const {
    HttpResponse r = HttpResponse::Text(503, m_config.messages.unavailable);
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

HttpResponse Application::GoneResponse(const std::string& session_id) const {
    // Stays in place for an id that was never known or is no longer remembered.
    std::string text = m_config.messages.invalid_session;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_ended.find(session_id);
        if (it != m_ended.end()) text = it->second;
    }
    return HttpResponse::Json(410, Json{{"gone", true}, {"message", text}}.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The order of the tests is the precedence: the fixed /_ev, /_up and /_file/ paths come first, so
// no route of the module can take them, then the entry URL, then the routes.
Application::Kind Application::Classify(const HttpRequest& request, const Route** route) const {
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (request.path == "/_ev") return request.method == "POST" ? Kind::Event : Kind::NotAllowed;
    if (request.path == "/_up") return request.method == "POST" ? Kind::Upload : Kind::NotAllowed;
    if (request.path.starts_with("/_file/")) return Kind::SessionFile;
    if (m_entry && request.path == m_entry_path && get) return Kind::Entry;
    for (const Route& r : m_routes) {
        // A prefix is compared as plain text: "/api" takes "/api/x" but also "/apix". End it with
        // a slash to take only what lies below.
        const bool path_ok = r.prefix ? request.path.starts_with(r.path) : request.path == r.path;
        if (path_ok && (r.method == request.method || (r.method == "GET" && request.method == "HEAD"))) {
            *route = &r;
            return Kind::Route;
        }
    }
    // A GET that matches no route, even one whose path exists for POST only, is looked up as a
    // static file.
    return get ? Kind::StaticFile : Kind::NotAllowed;
}

void Application::Handle(HttpRequest request, Reply reply) {
    // Browsers ask for /favicon.ico by themselves on pages that link no icon
    // (the portal's, a PDF): the page's icon answers it.
    if (request.path == "/favicon.ico" && m_config.favicon.starts_with("/") && !m_static.Resolve(request.path))
        request.path = m_config.favicon;
    const Route* route = nullptr;
    // Classified after the favicon rewrite, and before the request is moved into the runner's job.
    const Kind kind = Classify(request, &route);
    if (kind == Kind::StaticFile || kind == Kind::NotAllowed || !m_runner)
        return Dispatch(request, kind, route, std::move(reply));
    m_runner([this, request = std::move(request), kind, route, reply = std::move(reply)]() mutable {
        Dispatch(request, kind, route, std::move(reply));
    });
}

void Application::Dispatch(const HttpRequest& request, Kind kind, const Route* route, Reply reply) {
    // Checked here and not in Handle, so a request that waited in the runner while the stop began
    // is refused as well.
    if (m_stopping) return kind == Kind::Event ? HandleEventAtStop(request, std::move(reply)) : reply(StopRefusal());
    try {
        switch (kind) {
            case Kind::Event: return HandleEvent(request, std::move(reply));
            case Kind::Upload: return HandleUpload(request, std::move(reply));
            case Kind::SessionFile: return reply(HandleSessionFile(request));
            case Kind::Entry: return HandleEntry(request, std::move(reply));
            // The handler finishes before reply is called, so an exception from it is still
            // answered with the 500 below.
            case Kind::Route: return reply(route->handler(request));
            case Kind::StaticFile: return reply(m_static.Serve(request));
            case Kind::NotAllowed:
                if (request.path == "/_ev" || request.path == "/_up") return reply(HttpResponse::Text(405, "POST"));
                return reply(HttpResponse::Text(405, "Método não permitido"));
        }
    } catch (const std::exception& e) {
        spdlog::error("{} {}: {}", request.method, request.path, fw::data::fb::ErrorText(e));
        return reply(HttpResponse::Text(500, "Erro interno"));
    }
}

void Application::HandleEntry(const HttpRequest& request, Reply reply) {
    std::string key = request.Cookie(kBrowserCookie);
    // A valid key is reused, so the tabs of one browser share the key while each has its own
    // session and token.
    const bool new_key = !IsHexId(key);
    if (new_key) key = RandomId();
    QueryParams query(request.query.begin(), request.query.end());
    auto session = OpenSession(std::move(query), key);
    HttpResponse r = HttpResponse::Html(200, PageHtml(*session));
    // The page carries its session's id and token; a cached copy would bring back an old session
    // instead of opening a new one.
    r.headers.emplace_back("Cache-Control", "no-store");
    if (new_key) {
        std::string cookie = std::string(kBrowserCookie) + "=" + key + "; Path=/; HttpOnly; SameSite=Strict";
        // Secure is added only when HTTPS is configured or forwarded. Over plain HTTP a browser
        // would generally not send such a cookie back, and the page's posts would be refused with
        // 403.
        if (!m_config.tls_certificate.empty() || m_config.secure_cookie || ForwardedHttps(request))
            cookie += "; Secure";
        r.headers.emplace_back("Set-Cookie", cookie);
    }
    reply(std::move(r));
}

// Checks in order: malformed body 400, unknown or ended session 410, wrong token or cookie 403.
// Only then is the event queued, with its body and reply moved into the job, which may run later
// on another thread.
void Application::HandleEvent(const HttpRequest& request, Reply reply) {
    // Parsing with exceptions off gives a discarded value for bad JSON, tested on the next line.
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return reply(JsonError(400, "malformed JSON"));
    const auto sid = body.find("session");
    const auto token = body.find("token");
    if (sid == body.end() || !sid->is_string() || token == body.end() || !token->is_string())
        return reply(JsonError(400, "session and token required"));
    auto slot = FindSlot(sid->get<std::string>());
    if (!slot) return reply(GoneResponse(sid->get<std::string>()));
    auto session = slot->session;
    if (!SecretsEqual(token->get<std::string>(), session->Token()) ||
        !SecretsEqual(request.Cookie(kBrowserCookie), session->BrowserKey()))
        return reply(JsonError(403, "token refused"));
    RunSerial(session, [this, session, body = std::move(body), reply = std::move(reply)] {
        if (m_stopping) return reply(KeptOrRefused(*session, body));  // not begun: refused whole
        HttpResponse r;
        try {
            // The text kept for a resend is the text sent.
            session->HandlePost(body);
            r = HttpResponse::Json(200, session->LastAnswer());
        } catch (const ProtocolError& e) {
            // A 410 from the session goes through GoneResponse so that the page gets the text
            // recorded for it, if there is one.
            r = e.Status() == 410 ? GoneResponse(session->Id()) : JsonError(e.Status(), e.what());
        }
        r.headers.emplace_back("Cache-Control", "no-store");
        // Queued before the answer goes: a post the page sends after it
        // finds the session ended. Runs right after this job.
        if (session->Terminating()) EndSession(session);
        // The end queued above waits for this job to return, so the page has its answer without
        // waiting for the session to close.
        reply(std::move(r));
    });
}

void Application::HandleEventAtStop(const HttpRequest& request, Reply reply) {
    Json body = Json::parse(request.body, nullptr, false);
    // Gives an empty string for a missing field, a field that is not a string or a body that is
    // not an object, so such posts simply fail the checks below.
    const auto text = [&body](const char* name) {
        const auto it = body.is_object() ? body.find(name) : body.end();
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string sid = text("session");
    std::shared_ptr<Session> session;
    bool live = false;
    {
        // One lock covers both lookups, so a session whose end completes at this moment cannot be
        // missed between the two maps.
        std::lock_guard lock(m_mutex);
        if (const auto it = m_sessions.find(sid); it != m_sessions.end())
            session = it->second->session, live = true;
        else if (const auto ended = m_ended_at_stop.find(sid); ended != m_ended_at_stop.end())
            session = ended->second;
    }
    // An unknown session, a wrong token and a wrong cookie all get the same 503 here, not the 410
    // or 403 of normal running.
    if (!session || !SecretsEqual(text("token"), session->Token()) ||
        !SecretsEqual(request.Cookie(kBrowserCookie), session->BrowserKey()))
        return reply(StopRefusal());
    // A live session's answer is read on its queue, after the job that may be giving it.
    if (!live) return reply(KeptOrRefused(*session, body));
    RunSerial(session, [this, session, body = std::move(body), reply = std::move(reply)] {
        reply(KeptOrRefused(*session, body));
    });
}

HttpResponse Application::KeptOrRefused(const Session& session, const Json& body) const {
    // Null when the session holds no answer for this post. The text belongs to the session, so it
    // is copied into the response here, on the session's queue or after its end.
    const std::string* kept = session.AnswerKeptFor(body);
    if (!kept) return StopRefusal();
    HttpResponse r = HttpResponse::Json(200, *kept);
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// The fields come in the query because the request body is the file itself.
void Application::HandleUpload(const HttpRequest& request, Reply reply) {
    auto sid = request.query.find("session");
    auto token = request.query.find("token");
    auto name = request.query.find("name");
    auto seq_it = request.query.find("seq");
    if (sid == request.query.end() || token == request.query.end() || name == request.query.end())
        return reply(JsonError(400, "session, token and name required"));
    // An upload is a post of the page's sequence: its number lets a resend be known.
    int64_t seq = 0;
    // The number must read back as the same text: "7" passes, while "07" and "7x" parse as 7 but
    // differ from "7". A value too large for int64_t fails in from_chars. A negative one such as
    // "-5" passes this check.
    if (seq_it == request.query.end() ||
        std::from_chars(seq_it->second.data(), seq_it->second.data() + seq_it->second.size(), seq).ec != std::errc{} ||
        std::to_string(seq) != seq_it->second)
        return reply(JsonError(400, "seq missing"));
    auto slot = FindSlot(sid->second);
    if (!slot) return reply(GoneResponse(sid->second));
    auto session = slot->session;
    if (!SecretsEqual(token->second, session->Token()) ||
        !SecretsEqual(request.Cookie(kBrowserCookie), session->BrowserKey()))
        return reply(JsonError(403, "token refused"));
    // Tested before the body is copied into a queued job. A file of exactly the limit is accepted.
    if (request.body.size() > m_config.upload_limit)
        return reply(HttpResponse::Json(413, Json{{"error", "file too large"}, {"message", m_config.messages.file_too_large}}.dump()));
    // The body is copied because the request is only borrowed and may be gone when the job runs.
    RunSerial(session, [this, session, seq, original = name->second, body = request.body, reply = std::move(reply)] {
        if (m_stopping) return reply(StopRefusal());  // not begun: refused whole
        HttpResponse r;
        try {
            r = HttpResponse::Json(200, session->HandleUpload(seq, original, body));
        } catch (const ProtocolError& e) {
            r = e.Status() == 410 ? GoneResponse(session->Id()) : JsonError(e.Status(), e.what());
        } catch (const std::exception& e) {
            // Answered here because the catch in Enqueue only logs and has no reply to call.
            spdlog::error("sessão {}: arquivo enviado não guardado: {}", session->Id().substr(0, 8),
                          fw::data::fb::ErrorText(e));
            r = JsonError(500, "not stored");
        }
        r.headers.emplace_back("Cache-Control", "no-store");
        reply(std::move(r));
    });
}

HttpResponse Application::HandleSessionFile(const HttpRequest& request) {
    // /_file/<session>/<name>
    const std::string rest = request.path.substr(7);
    // With "/_file/" cut off, "ab12/report.pdf" splits into session "ab12" and file "report.pdf".
    // A further slash would stay in the name, which PlainFileName then refuses.
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return HttpResponse::Text(404, "Não encontrado");
    const std::string sid = rest.substr(0, slash);
    const std::string name = rest.substr(slash + 1);
    auto session = FindSession(sid);
    if (!session || !PlainFileName(name)) return HttpResponse::Text(404, "Não encontrado");
    // The cookie alone is checked, since a file link carries no token. The file is read outside
    // the session's queue, so a long-running event does not hold it up.
    if (!SecretsEqual(request.Cookie(kBrowserCookie), session->BrowserKey())) return HttpResponse::Text(403, "Proibido");
    StaticFiles files(m_session_root / sid, m_config.mime_types);
    // The copy keeps the method and headers of the request while its path becomes relative to the
    // session's folder.
    HttpRequest inner = request;
    inner.path = "/" + name;
    HttpResponse r = files.Serve(inner);
    if (r.status == 200) {
        r.headers.emplace_back("Cache-Control", "no-store");
        // The mere presence of the key asks for a download, whatever its value. The filename* form
        // carries the name percent-encoded, so accented letters survive.
        if (request.query.count("download"))
            r.headers.emplace_back("Content-Disposition", "attachment; filename*=UTF-8''" + UrlEncode(name));
    }
    return r;
}

std::string Application::PageHtml(const Session& session) const {
    // The keys are a contract with the page's scripts, which receive this object in data-messages;
    // renaming one here needs the same change there.
    const Json messages = {{"loading", m_config.messages.loading},
                           {"waiting", m_config.messages.waiting},
                           {"invalidSession", m_config.messages.invalid_session},
                           {"terminated", m_config.messages.terminated},
                           {"unavailable", m_config.messages.unavailable},
                           {"connectionError", m_config.messages.connection_error},
                           {"retrying", m_config.messages.retrying},
                           {"connectionLost", m_config.messages.connection_lost},
                           {"actionUnknown", m_config.messages.action_unknown},
                           {"actionNotDone", m_config.messages.action_not_done},
                           {"restart", m_config.messages.restart},
                           {"fileTooLarge", m_config.messages.file_too_large},
                           {"uploadRefused", m_config.messages.upload_refused},
                           {"ajaxTimeout", m_config.messages.ajax_timeout},
                           {"appTitle", m_config.app_title}};
    std::string links, scripts;
    for (const std::string& f : PageFiles(m_config)) {
        // The type is judged without the query: "/client/main.js?v=1" is compared as
        // "/client/main.js", while the link keeps the full form.
        const std::string path = f.substr(0, f.find('?'));
        if (path.ends_with(".css"))
            links += "<link rel=\"stylesheet\" href=\"" + HtmlEscape(f) + "\">\n";
        else if (path == "/client/main.js")
            scripts += "<script type=\"module\" src=\"" + HtmlEscape(f) + "\"></script>\n";
        else if (path.ends_with(".js"))
            scripts += "<script defer src=\"" + HtmlEscape(f) + "\"></script>\n";
    }
    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + HtmlEscape(m_config.page_title) + "</title>\n";
    html += "<link rel=\"icon\" href=\"" + HtmlEscape(m_config.favicon) + "\">\n";
    html += links;
    html += scripts;
    html += "</head>\n<body style=\"background:" + HtmlEscape(m_config.background) + "\"";
    html += " data-session=\"" + session.Id() + "\" data-token=\"" + session.Token() + "\"";
    // count() drops the unit, so the page's script must assume the one the configuration's
    // duration type has.
    html += " data-ajax-timeout=\"" + std::to_string(m_config.ajax_timeout.count()) + "\"";
    html += " data-reconnect-time=\"" + std::to_string(m_config.reconnect_time.count()) + "\"";
    // The JSON is full of double quotes, which would close the attribute if they were not escaped.
    html += " data-messages=\"" + HtmlEscape(messages.dump(-1, ' ', false, Json::error_handler_t::replace)) + "\">\n";
    html += "<noscript>Este módulo precisa de JavaScript.</noscript>\n</body>\n</html>\n";
    return html;
}

}  // namespace fw::web
