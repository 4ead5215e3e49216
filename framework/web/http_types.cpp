/*
 * Turns a request's raw target and headers into decoded values, builds responses by content type,
 * and holds the text codecs. ParseTarget fills path and query from target through UrlDecode, so it
 * must run after target is set and before either is read. Header and Cookie search the headers at
 * each call and give an empty string for what is absent.
 */
#include "framework/web/http_types.h"

#include <cctype>

namespace fw::web {

std::string HttpRequest::Header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
}

std::string HttpRequest::Cookie(std::string_view name) const {
    const std::string all = Header("cookie");
    size_t pos = 0;
    while (pos < all.size()) {
        // A last item without a semicolon runs to the end. In "a=1; b=2" the second item starts at
        // 4 with its blank, which is trimmed before the names are compared.
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string_view item(all.data() + pos, end - pos);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        const size_t eq = item.find('=');
        if (eq != std::string_view::npos && item.substr(0, eq) == name) return std::string(item.substr(eq + 1));
        pos = end + 1;
    }
    return {};
}

void HttpRequest::ParseTarget() {
    const size_t q = target.find('?');
    std::string raw_path = target.substr(0, q);
    // A bad escape leaves path half decoded, so it is overwritten; the query is still parsed.
    if (!UrlDecode(raw_path, path, false)) path = "\x01";  // never matches a route or a file
    query.clear();
    if (q == std::string::npos) return;
    std::string_view rest(target);
    rest.remove_prefix(q + 1);
    while (!rest.empty()) {
        size_t amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        const size_t eq = item.find('=');
        std::string key, value;
        // A key without '=' gets an empty value; a bad escape or empty key drops just that pair.
        // emplace keeps the first of repeated keys: "x=1&x=2" gives 1.
        if (UrlDecode(item.substr(0, eq), key, true) &&
            (eq == std::string_view::npos || UrlDecode(item.substr(eq + 1), value, true)) && !key.empty())
            query.emplace(std::move(key), std::move(value));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
}

HttpResponse HttpResponse::Text(int status, std::string text) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(text);
    return r;
}

HttpResponse HttpResponse::Json(int status, std::string json) {
    HttpResponse r;
    r.status = status;
    r.content_type = "application/json; charset=utf-8";
    r.body = std::move(json);
    return r;
}

HttpResponse HttpResponse::Html(int status, std::string html) {
    HttpResponse r;
    r.status = status;
    r.content_type = "text/html; charset=utf-8";
    r.body = std::move(html);
    return r;
}

bool UrlDecode(std::string_view in, std::string& out, bool plus_is_space) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // Both digits are checked first: stoi would throw on "zz" and accept a sign or a
            // blank. On false, out holds what was decoded so far.
            if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
                return false;
            out.push_back(char(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

std::string UrlEncode(std::string_view in) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 0x80 up: 0xC3 becomes %C3.
    for (unsigned char c : in) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string HtmlEscape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    // One pass over the input, so the & of an entity just written is not escaped again.
    for (char c : in) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace fw::web
