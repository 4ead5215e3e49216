#pragma once
// A browser tab as the load driver plays it: the page's session id, token
// and cookie, the component tree the server's commands build, and events
// posted to /_ev the way the client runtime posts them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/http_client.h"

namespace bench {

using Json = nlohmann::json;

//! A component as the browser knows it.
struct UiComponent {
    uint32_t id = 0;
    std::string kind;
    uint32_t parent = 0;
    Json props = Json::object();
    std::vector<uint32_t> children;
    std::string name;  //!< props' Name, kept apart for look-ups
};

//! A message box of an answer; id 0 needs no reply.
struct UiMessage {
    uint32_t id = 0;
    std::string text;
    std::string icon;
};

//! What one post brought back.
struct UiAnswer {
    int status = 0;
    std::vector<UiMessage> messages;
    bool terminated = false;
    std::string body;  //!< kept only when the status is not 200
};

class UiSession {
public:
    explicit UiSession(HttpClient& client) : m_client(client) {}

    //! GET of the entry URL: takes the page's session id, token and cookie.
    //! False when the page is not a session page (a refusal page).
    bool Load(const std::string& target, int& status);

    //! Posts one event with the values typed since the last one; applies the commands.
    UiAnswer Post(uint32_t component, const std::string& event, Json params = Json::object(),
                  Json values = Json::object());
    //! The page's first event.
    UiAnswer Start() { return Post(0, "start"); }

    //! GET of a session file or another URL with the tab's cookie.
    int Get(const std::string& target, size_t* bytes = nullptr);

    //! First component named `name` inside `within` (0: anywhere), or null.
    const UiComponent* Find(std::string_view name, uint32_t within = 0) const;
    //! Last one so named (a form shown later sits after the earlier ones).
    const UiComponent* FindLast(std::string_view name, uint32_t within = 0) const;
    //! First component of a kind with that caption.
    const UiComponent* FindCaption(std::string_view kind, std::string_view caption) const;
    const UiComponent* ById(uint32_t id) const;
    //! The form a component sits in (itself for a form), or 0.
    uint32_t FormOf(uint32_t id) const;

    size_t ComponentCount() const { return m_components.size(); }
    const std::string& Id() const { return m_id; }

private:
    bool Inside(uint32_t id, uint32_t within) const;
    void Apply(const Json& commands, UiAnswer& answer);
    void Remove(uint32_t id);

    HttpClient& m_client;
    std::string m_id, m_token, m_cookie;
    int64_t m_seq = 0;
    std::map<uint32_t, UiComponent> m_components;
};

}  // namespace bench
