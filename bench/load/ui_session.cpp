/*
 * Plays one browser tab against the server over HTTP and keeps a copy of the page's component
 * tree. Load must succeed first, since it takes the session id, token and cookie that Post sends
 * back with each event. Post hands the returned command list to Apply, which edits the id-keyed
 * component map and collects messages for the caller. The look-ups read that same map, so they
 * show the tree as of the last applied answer.
 */
#include "bench/load/ui_session.h"

#include <algorithm>

namespace bench {

namespace {

//! The value of attribute `name` in the page's HTML.
std::string Attribute(const std::string& html, const std::string& name) {
    // The opening quote is part of the key, so the value starts right after it: data-token="ab1"
    // gives ab1. A missing attribute or closing quote gives an empty string, which Load counts as
    // failure.
    const std::string key = name + "=\"";
    const size_t at = html.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    const size_t to = html.find('"', from);
    return to == std::string::npos ? std::string() : html.substr(from, to - from);
}

}  // namespace

bool UiSession::Load(const std::string& target, int& status) {
    Response page = m_client.Send(http::verb::get, target, "", m_cookie);
    status = page.result_int();
    m_id = Attribute(page.body(), "data-session");
    m_token = Attribute(page.body(), "data-token");
    const std::string set_cookie(page[http::field::set_cookie]);
    // Only the name=value pair goes back to the server: "sid=4f; Path=/" becomes "sid=4f". Without
    // a Set-Cookie header the earlier cookie stays in use.
    if (!set_cookie.empty()) m_cookie = set_cookie.substr(0, set_cookie.find(';'));
    m_components.clear();
    m_seq = 0;
    // By now the old id, token and tree are gone, so a failed Load does not leave the previous
    // session usable.
    return status == 200 && !m_id.empty() && !m_token.empty() && !m_cookie.empty();
}

UiAnswer UiSession::Post(uint32_t component, const std::string& event, Json params, Json values) {
    // The number goes up before sending, so the first post after Load carries 1 and a failed post
    // still uses one up.
    Json body = {{"session", m_id}, {"token", m_token},          {"seq", ++m_seq},
                 {"component", component}, {"event", event}, {"params", std::move(params)},
                 {"values", std::move(values)}};
    Response res = m_client.Send(http::verb::post, "/_ev", body.dump(), m_cookie);
    UiAnswer answer;
    answer.status = res.result_int();
    if (answer.status != 200) {
        answer.body = res.body();
        return answer;
    }
    // With exceptions off, bad JSON comes back as a discarded value; status 0 then tells it apart
    // from an HTTP error.
    const Json data = Json::parse(res.body(), nullptr, false);
    if (data.is_discarded() || !data.contains("commands")) {
        answer.status = 0;
        answer.body = res.body().substr(0, 200);
        return answer;
    }
    Apply(data["commands"], answer);
    return answer;
}

int UiSession::Get(const std::string& target, size_t* bytes) {
    Response res = m_client.Send(http::verb::get, target, "", m_cookie);
    if (bytes) *bytes = res.body().size();
    return res.result_int();
}

void UiSession::Apply(const Json& commands, UiAnswer& answer) {
    for (const Json& c : commands) {
        const std::string op = c.value("op", "");
        if (op == "create") {
            const uint32_t id = c.value("id", 0u);
            // A reused id drops its old subtree and its entry in the old parent's children, so it
            // is not listed twice.
            if (m_components.count(id)) Remove(id);
            UiComponent& u = m_components[id];
            u.id = id;
            u.kind = c.value("kind", "");
            u.parent = c.value("parent", 0u);
            if (c.contains("props")) u.props = c["props"];
            u.name = u.props.value("Name", "");
            // The link is made only if the parent is already in the map, so parents have to be
            // created before their children.
            if (u.parent)
                if (auto it = m_components.find(u.parent); it != m_components.end()) it->second.children.push_back(id);
        } else if (op == "set") {
            auto it = m_components.find(c.value("id", 0u));
            if (it != m_components.end() && c.contains("props"))
                for (const auto& [k, v] : c["props"].items()) {
                    // Props are merged: keys the command leaves out keep their values, and name
                    // has to follow Name for Find to work.
                    it->second.props[k] = v;
                    if (k == "Name" && v.is_string()) it->second.name = v.get<std::string>();
                }
        } else if (op == "remove") {
            Remove(c.value("id", 0u));
        } else if (op == "message" || op == "input") {
            answer.messages.push_back({c.value("id", 0u), c.value("text", c.value("label", "")), c.value("icon", "")});
        } else if (op == "terminate") {
            answer.terminated = true;
        }
    }
}

void UiSession::Remove(uint32_t id) {
    auto it = m_components.find(id);
    if (it == m_components.end()) return;
    // Copied because the erase destroys them. Erasing before the recursion also means a child no
    // longer finds this parent and skips editing its list.
    const std::vector<uint32_t> children = it->second.children;
    const uint32_t parent = it->second.parent;
    m_components.erase(it);
    for (uint32_t c : children) Remove(c);
    if (auto p = m_components.find(parent); p != m_components.end()) std::erase(p->second.children, id);
}

// Climbs the parent links, so a component counts as inside itself; a missing ancestor ends the
// climb with false.
bool UiSession::Inside(uint32_t id, uint32_t within) const {
    if (within == 0) return true;
    for (uint32_t at = id; at != 0;) {
        if (at == within) return true;
        auto it = m_components.find(at);
        if (it == m_components.end()) return false;
        at = it->second.parent;
    }
    return false;
}

const UiComponent* UiSession::Find(std::string_view name, uint32_t within) const {
    // The map is ordered by id, so the first match is the lowest id, and FindLast gives the
    // highest. The pointer holds until that component is removed or Load clears the tree.
    for (const auto& [id, c] : m_components)
        if (c.name == name && Inside(id, within)) return &c;
    return nullptr;
}

const UiComponent* UiSession::FindLast(std::string_view name, uint32_t within) const {
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it)
        if (it->second.name == name && Inside(it->first, within)) return &it->second;
    return nullptr;
}

const UiComponent* UiSession::FindCaption(std::string_view kind, std::string_view caption) const {
    // A component without a Caption compares as empty text.
    for (const auto& [id, c] : m_components)
        if (c.kind == kind && c.props.value("Caption", "") == caption) return &c;
    return nullptr;
}

const UiComponent* UiSession::ById(uint32_t id) const {
    auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : &it->second;
}

uint32_t UiSession::FormOf(uint32_t id) const {
    for (uint32_t at = id; at != 0;) {
        auto it = m_components.find(at);
        if (it == m_components.end()) return 0;
        if (it->second.kind == "form") return at;
        at = it->second.parent;
    }
    return 0;
}

}  // namespace bench
