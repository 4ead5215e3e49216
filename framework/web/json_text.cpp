/*
 * Writes a JSON value as compact text by walking it recursively and appending to one string.
 * JsonText starts the walk; Append handles containers and scalars, and sends keys and string
 * values alike through AppendString, which copies plain text and leaves the rest to the library.
 */
#include "framework/web/json_text.h"

namespace fw::web {

namespace {

//! Nothing to escape and nothing to check: printable ASCII without quote or backslash.
bool Plain(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    return true;
}

void AppendString(std::string& out, const std::string& s) {
    if (Plain(s)) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Append(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                AppendString(out, it.key());
                out += ':';
                Append(out, it.value());
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& e : v) {
                if (!first) out += ',';
                first = false;
                Append(out, e);
            }
            out += ']';
            return;
        }
        case Json::value_t::string: AppendString(out, v.get_ref<const std::string&>()); return;
        case Json::value_t::null: out += "null"; return;
        case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); return;
        // Kept apart from the signed case: values above 9223372036854775807 do not fit int64_t.
        case Json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); return;
        // Float formatting is left to the library because std::to_string would write 0.5 as
        // 0.500000.
        default:  // floats, binary: as the library writes them
            out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

}  // namespace

std::string JsonText(const Json& value) {
    std::string out;
    Append(out, value);
    return out;
}

}  // namespace fw::web
