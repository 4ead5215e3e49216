#pragma once
// Requests and responses as the application sees them, apart from the
// transport, so that tests can drive the application without sockets.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw::web {

struct HttpRequest {
    std::string method;                          //!< "GET", "POST", ...
    std::string target;                          //!< as sent: path and query
    std::string path;                            //!< decoded path, without the query
    std::map<std::string, std::string> query;    //!< decoded query parameters
    std::map<std::string, std::string> headers;  //!< names in lower case
    std::string body;

    std::string Header(const std::string& lower_name) const;
    std::string Cookie(std::string_view name) const;
    //! Splits target into path and query (percent-decoding both).
    void ParseTarget();
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
    std::shared_ptr<const std::string> shared_body;  //!< cached files, sent without a copy
    std::vector<std::pair<std::string, std::string>> headers;

    const std::string& Body() const { return shared_body ? *shared_body : body; }
    static HttpResponse Text(int status, std::string text);
    static HttpResponse Json(int status, std::string json);
    static HttpResponse Html(int status, std::string html);
};

//! Percent-decoding; '+' becomes a blank when `plus_is_space`. Returns false on a bad escape.
bool UrlDecode(std::string_view in, std::string& out, bool plus_is_space);
std::string UrlEncode(std::string_view in);
//! Escapes text for an HTML text node or attribute.
std::string HtmlEscape(std::string_view in);

}  // namespace fw::web
