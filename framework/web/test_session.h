#pragma once
// Drives a session in-process as the browser would: posts events with the
// values typed since the last post, answers dialogs, and keeps what the
// server sent. Form tests use it instead of a browser.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "framework/web/application.h"
#include "framework/web/command_list.h"
#include "framework/web/component.h"
#include "framework/web/session.h"

namespace fw::web {

class TestSession {
public:
    //! A session of an application with this configuration (cache in a temp folder by default).
    explicit TestSession(WebConfig config = {});
    //! A session of an application made elsewhere (a module's server), opened
    //! with these URL parameters as its entry URL would open it.
    TestSession(Application& app, QueryParams query);
    ~TestSession();

    Session& Get() { return *m_session; }
    Application& App() { return *m_app_ref; }

    //! Creates a session-owned form and shows it, as an event handler would.
    template <class F, class... A>
    F& Open(A&&... args) {
        F* form = nullptr;
        Run([&] {
            form = &m_session->CreateForm<F>(std::forward<A>(args)...);
            form->Show();
        });
        return *form;
    }
    //! Runs code as an event handler (dialogs may block it).
    void Run(std::function<void()> fn);
    //! Runs the entry handler as the page's first event would.
    void Start();

    //! Posts an event like the browser (sequence number and typed values
    //! added when missing); returns the HTTP status (200 or 4xx).
    int Post(Json body);
    //! Posts exactly this body.
    int PostRaw(const Json& body);
    //! The value goes with the next post, as typed text would.
    void SetValue(Component* c, const std::string& prop, Json value);
    void Type(Component* c, const std::string& text) { SetValue(c, "Text", text); }
    int Click(Component* c) { return Fire(c, "click"); }
    int Fire(Component* c, const std::string& event, Json params = Json::object());

    //! Answers given in order to the next dialogs that wait.
    void WillAnswer(int result, std::string text = "");
    //! The blocking dialog shown last and not yet answered (message or input), or null.
    Json OpenDialog() const;
    //! Answers the open dialog.
    int Answer(int result, std::string text = "");

    //! Commands of the last post (and the dialogs answered right after it).
    const CommandList& Sent() const { return m_last; }
    //! Every command since the session began.
    const CommandList& AllSent() const { return m_all; }
    int64_t LastSeq() const { return m_seq; }

private:
    void Take(const Json& response);
    void AnswerQueued();

    std::unique_ptr<Application> m_app;  //!< owned; null for a borrowed one
    Application* m_app_ref = nullptr;     //!< the application in use
    std::shared_ptr<Session> m_session;
    int64_t m_seq = 0;
    Json m_values = Json::object();
    std::deque<std::pair<int, std::string>> m_answers;
    std::map<uint32_t, Json> m_dialogs;  //!< open blocking dialogs by id
    CommandList m_last;
    CommandList m_all;
};

}  // namespace fw::web
