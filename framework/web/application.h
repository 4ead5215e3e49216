#pragma once
// The web application apart from its transport: the route table, the
// module's entry URL, the sessions, static files and the event protocol.
// The server feeds it requests; tests may do the same without sockets.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/web/http_types.h"
#include "framework/web/session.h"
#include "framework/web/stack_pool.h"
#include "framework/web/static_files.h"
#include "framework/web/web_config.h"

namespace fw::web {

class Application {
public:
    using EntryHandler = std::function<void(Session&)>;
    using RouteHandler = std::function<HttpResponse(const HttpRequest&)>;
    using Reply = std::function<void(HttpResponse)>;
    using Runner = std::function<void(std::function<void()>)>;

    explicit Application(WebConfig config);
    ~Application();

    WebConfig& Config() { return m_config; }
    //! This process's folder of session folders (below the cache root).
    const std::filesystem::path& SessionRoot() const { return m_session_root; }
    const ServerMessages& Messages() const { return m_config.messages; }

    //! A GET of `path` opens a new session (one per browser tab) and answers its
    //! page; the page's first event runs `start`, which builds the main form.
    void SetEntry(std::string path, EntryHandler start);
    //! Adds a URL of the module's own; a `prefix` route takes every path below it.
    void AddRoute(std::string method, std::string path, RouteHandler handler, bool prefix = false);
    //! Handler of exceptions that escape an event handler (default: a message box).
    std::function<void(Session&, std::exception_ptr)> OnException;
    //! Stacks of the sessions' event handlers.
    StackPool& Stacks() { return m_stacks; }
    //! The handler that builds a new session's main form.
    const EntryHandler& Entry() const { return m_entry; }
    //! Runs in every session that ends, before its forms go.
    std::function<void(Session&)> OnSessionEnd;

    //! Answers one request; `reply` may run later on another thread. Static
    //! files are answered on the calling thread; the rest goes to the runner.
    void Handle(HttpRequest request, Reply reply);
    //! Where requests that may block run (events, uploads, the module's routes,
    //! pages and session files); unset, on the calling thread. The server sets
    //! its workers here while it runs.
    void SetRunner(Runner runner) { m_runner = std::move(runner); }
    //! Ends sessions idle for longer than the time-out; returns how many.
    size_t SweepIdleSessions();
    size_t SessionCount() const;
    //! Ends every session (server stop): each after its running job, all at
    //! once on the runner when there is one, so that none waits for another.
    void EndAllSessions();
    //! Waits until no session is left or `deadline` passed; true when none is left.
    bool WaitForNoSessions(std::chrono::steady_clock::time_point deadline) const;
    //! The server is stopping: from now on every request that has not started
    //! (an event queued behind its session's running one too) is refused
    //! whole with StopRefusal(), but the resend of an event its session
    //! already ran gets the answer it had; what runs finishes.
    void BeginStop() { m_stopping = true; }
    bool Stopping() const { return m_stopping; }
    //! 503 with the unavailable text: the page shows it as a server that is gone.
    HttpResponse StopRefusal() const;
    //! Gives the memory freed by sessions ended since the last call, and the
    //! pages of the handler stacks kept for reuse, back to the system; the
    //! server calls it after each sweep.
    void ReturnFreedMemory();

    // For tests and the load driver.
    std::shared_ptr<Session> FindSession(const std::string& id) const;
    //! Opens a session as the entry URL would; returns it.
    std::shared_ptr<Session> OpenSession(QueryParams query, std::string browser_key);
    //! The page of a session (what the entry URL answers).
    std::string PageHtml(const Session& session) const;
    //! Runs a job of a session after the session's earlier jobs, never two at once.
    void RunSerial(const std::shared_ptr<Session>& session, std::function<void()> job);
    //! Ends one session (on its serial queue) and remembers its text for later posts.
    void EndSession(const std::shared_ptr<Session>& session);

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix;
        RouteHandler handler;
    };
    struct SessionSlot;
    enum class Kind { Event, Upload, SessionFile, Entry, Route, StaticFile, NotAllowed };

    //! What a request asks for; `route` is set for Kind::Route.
    Kind Classify(const HttpRequest& request, const Route** route) const;
    void Dispatch(const HttpRequest& request, Kind kind, const Route* route, Reply reply);
    void HandleEntry(const HttpRequest& request, Reply reply);
    void HandleEvent(const HttpRequest& request, Reply reply);
    //! At the stop an event is refused whole, unless it is the resend of
    //! one its session ran: that gets the answer it had.
    void HandleEventAtStop(const HttpRequest& request, Reply reply);
    HttpResponse KeptOrRefused(const Session& session, const Json& body) const;
    void HandleUpload(const HttpRequest& request, Reply reply);
    HttpResponse HandleSessionFile(const HttpRequest& request);
    HttpResponse GoneResponse(const std::string& session_id) const;
    std::shared_ptr<SessionSlot> FindSlot(const std::string& id) const;
    void Enqueue(const std::shared_ptr<SessionSlot>& slot, std::function<void()> job);

    WebConfig m_config;
    std::filesystem::path m_session_root;
    StaticFiles m_static;
    StackPool m_stacks{2 * 1024 * 1024};  //!< reserved, pages taken as touched
    std::string m_entry_path;
    EntryHandler m_entry;
    std::vector<Route> m_routes;
    Runner m_runner;

    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex;                                        //!< guards the two maps below
    mutable std::condition_variable m_session_gone;                    //!< a session left m_sessions
    std::map<std::string, std::shared_ptr<SessionSlot>> m_sessions;    //!< by session id
    std::map<std::string, std::string> m_ended;                        //!< id of an ended session -> its text
    std::map<std::string, std::shared_ptr<Session>> m_ended_at_stop;  //!< ended by the stop, for their kept answers
    std::atomic<size_t> m_ended_unreturned{0};                         //!< sessions ended since ReturnFreedMemory
};

}  // namespace fw::web
