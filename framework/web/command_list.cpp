/*
 * Joins command lists and answers questions about them by scanning the commands in order. A
 * command without "op", "text" or "id" reads as "" or 0 there.
 */
#include "framework/web/command_list.h"

namespace fw::web {

void CommandList::Append(const CommandList& other) {
    m_commands.insert(m_commands.end(), other.m_commands.begin(), other.m_commands.end());
}

std::vector<Json> CommandList::OfKind(std::string_view op) const {
    std::vector<Json> out;
    for (const auto& c : m_commands)
        if (c.value("op", "") == op) out.push_back(c);
    return out;
}

bool CommandList::HasMessage(std::string_view text) const {
    for (const auto& c : m_commands) {
        const std::string op = c.value("op", "");
        if ((op == "message" || op == "notify" || op == "input") && c.value("text", "") == text) return true;
    }
    return false;
}

std::vector<std::string> CommandList::Messages() const {
    std::vector<std::string> out;
    for (const auto& c : m_commands)
        if (c.value("op", "") == "message") out.push_back(c.value("text", ""));
    return out;
}

// The scan runs to the end, so a later command overwrites an earlier one: a create with Width 80,
// then a set with Width 120, gives 120. Null also results when a create left the property out.
Json CommandList::LastSet(int component_id, std::string_view prop) const {
    Json found;
    const std::string key(prop);
    for (const auto& c : m_commands) {
        const std::string op = c.value("op", "");
        if ((op == "set" || op == "create") && c.value("id", 0) == component_id && c.contains("props") &&
            c["props"].contains(key))
            found = c["props"][key];
    }
    return found;
}

}  // namespace fw::web
