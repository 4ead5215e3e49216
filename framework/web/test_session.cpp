/*
 * Plays the browser's part against a real session. Run and the posting methods hand work to the
 * session, and Take sorts the commands that come back into the logs and the table of open dialogs.
 * Run and Post then use up queued answers, each answer being a post of its own that may open the
 * next dialog.
 */
#include "framework/web/test_session.h"

#include "framework/web/random_id.h"

namespace fw::web {

namespace {
WebConfig WithTempCache(WebConfig config) {
    // The random name keeps tests that run at the same time out of each other's folders.
    if (config.cache_root.empty())
        config.cache_root = std::filesystem::temp_directory_path() / ("tolv-test-" + RandomId().substr(0, 12));
    return config;
}
}  // namespace

TestSession::TestSession(WebConfig config) : m_app(std::make_unique<Application>(WithTempCache(std::move(config)))) {
    m_app_ref = m_app.get();
    m_session = m_app->OpenSession({}, RandomId());
}

TestSession::TestSession(Application& app, QueryParams query) : m_app_ref(&app) {
    m_session = app.OpenSession(std::move(query), RandomId());
}

TestSession::~TestSession() {
    // A borrowed application stays with its owner and must outlive this object; only the session
    // opened here is ended.
    if (!m_app) {
        m_app_ref->EndSession(m_session);
        return;
    }
    // Copied first, because the application is gone when the folder is removed. The sessions end
    // and the pointer is dropped before the application is destroyed.
    const auto root = m_app->Config().cache_root;
    m_app->EndAllSessions();
    m_session.reset();
    m_app.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void TestSession::Take(const Json& response) {
    for (const Json& c : response.at("commands")) {
        m_last.Add(c);
        m_all.Add(c);
        const std::string op = c.value("op", "");
        // Only a message or input with a nonzero id counts as a dialog waiting for an answer.
        if ((op == "message" || op == "input") && c.value("id", 0u) != 0) m_dialogs[c["id"].get<uint32_t>()] = c;
        if (op == "closeMessage") m_dialogs.erase(c.value("id", 0u));
    }
}

void TestSession::Run(std::function<void()> fn) {
    m_last.Clear();
    Take(m_session->RunAsEvent(std::move(fn)));
    AnswerQueued();
}

void TestSession::Start() {
    m_last.Clear();
    Post({{"event", "start"}});
}

int TestSession::Post(Json body) {
    if (!body.contains("seq")) body["seq"] = ++m_seq;
    // Typed values leave with this post and are gone even if it is refused. A body with its own
    // "values" leaves them for a later post.
    if (!body.contains("values")) {
        body["values"] = m_values;
        m_values = Json::object();
    }
    try {
        Take(m_session->HandlePost(body));
    } catch (const ProtocolError& e) {
        return e.Status();
    }
    // Must precede AnswerQueued, or the next queued answer would go to the dialog just answered. A
    // refused post returns earlier and leaves the dialog open.
    if (body.value("event", "") == "dialog") m_dialogs.erase(body.value("component", 0u));
    AnswerQueued();
    return 200;
}

// Adds nothing to the body and uses no queued answers; the dialog table changes only through the
// commands received.
int TestSession::PostRaw(const Json& body) {
    m_last.Clear();
    try {
        Take(m_session->HandlePost(body));
    } catch (const ProtocolError& e) {
        return e.Status();
    }
    return 200;
}

void TestSession::SetValue(Component* c, const std::string& prop, Json value) {
    m_values[std::to_string(c->Id())][prop] = std::move(value);
}

int TestSession::Fire(Component* c, const std::string& event, Json params) {
    m_last.Clear();
    return Post({{"component", c->Id()}, {"event", event}, {"params", std::move(params)}});
}

void TestSession::WillAnswer(int result, std::string text) { m_answers.emplace_back(result, std::move(text)); }

Json TestSession::OpenDialog() const {
    if (m_dialogs.empty()) return nullptr;
    // The map is ordered by id, so the highest id is taken as the dialog shown last.
    return m_dialogs.rbegin()->second;
}

int TestSession::Answer(int result, std::string text) {
    Json d = OpenDialog();
    if (d.is_null()) return 404;
    m_last.Clear();
    return Post({{"component", d["id"]}, {"event", "dialog"}, {"params", {{"result", result}, {"text", text}}}});
}

void TestSession::AnswerQueued() {
    while (!m_answers.empty() && !OpenDialog().is_null()) {
        auto [result, text] = m_answers.front();
        // Removed before posting, because Post calls this method again and would send the same
        // answer twice. m_last is not cleared here, so it gathers the commands of the whole chain.
        m_answers.pop_front();
        Json d = OpenDialog();
        Post({{"component", d["id"]}, {"event", "dialog"}, {"params", {{"result", result}, {"text", text}}}});
    }
}

}  // namespace fw::web
