#pragma once
// The ordered commands one response sends to the browser. Every text in a
// command is data: the client sets it as text, never as markup.

#include <string>
#include <string_view>
#include <vector>

#include "framework/web/json.h"

namespace fw::web {

//! Icons of message boxes, as the client names them.
enum class MessageIcon { None, Warning, Error, Information, Question };

class CommandList {
public:
    void Add(Json command) { m_commands.push_back(std::move(command)); }
    const std::vector<Json>& Items() const { return m_commands; }
    bool Empty() const { return m_commands.empty(); }
    size_t Size() const { return m_commands.size(); }
    void Clear() { m_commands.clear(); }
    void Append(const CommandList& other);

    Json ToJson() const { return Json(m_commands); }
    //! The commands as a JSON array, leaving the list empty and without
    //! the room a large response took.
    Json Take() {
        Json out(std::move(m_commands));
        m_commands = {};
        return out;
    }

    // Queries for tests.
    //! Commands whose "op" is the given one.
    std::vector<Json> OfKind(std::string_view op) const;
    //! True when a message box or notification shows exactly this text.
    bool HasMessage(std::string_view text) const;
    //! Texts of every message box in order.
    std::vector<std::string> Messages() const;
    //! The last value sent for a property of a component, or null.
    Json LastSet(int component_id, std::string_view prop) const;

private:
    std::vector<Json> m_commands;  //!< in the order the browser applies them
};

}  // namespace fw::web
