/*
 * Wraps a text in a quote character and doubles that character inside it, so that an inner quote
 * does not end the literal or identifier early.
 */
#include "core/sql_literal.h"

namespace tolv {
namespace {

std::string Enclose(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
    return out;
}

}  // namespace

std::string SqlLiteral(std::string_view text) { return Enclose(text, '\''); }

std::string SqlIdentifier(std::string_view name) { return Enclose(name, '"'); }

}  // namespace tolv
