#pragma once
// Files of the web folder: resolved so that no request leaves the folder
// (no "..", no absolute paths, no symbolic link pointing out), with MIME
// types, validators and gzip when the browser takes it. Small files are
// kept in memory with their gzip form and validator, made once; a URL is
// checked against the disk again at most once per `recheck_after`.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/web/http_types.h"

namespace fw::web {

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path root, std::map<std::string, std::string> extra_types = {},
                         std::chrono::steady_clock::duration recheck_after = std::chrono::seconds(1));

    //! The file a URL path names, or nothing when it is not a plain file inside the root.
    std::optional<std::filesystem::path> Resolve(std::string_view url_path) const;
    //! Answers a GET or HEAD for a URL path.
    HttpResponse Serve(const HttpRequest& request) const;
    //! MIME type by file extension (the extra types first).
    std::string MimeType(const std::filesystem::path& file) const;
    const std::filesystem::path& Root() const { return m_root; }

private:
    struct Entry {
        std::filesystem::file_time_type mtime;
        uintmax_t size = 0;
        std::shared_ptr<const std::string> body;
        std::shared_ptr<const std::string> gzip;  //!< null when not worth it
        std::string etag;
        std::string mime;
    };

    std::shared_ptr<const Entry> Load(const std::filesystem::path& file) const;
    //! A URL path resolved and loaded within the last second, or null.
    std::shared_ptr<const Entry> Recent(const std::string& url_path) const;

    struct Resolved {
        std::shared_ptr<const Entry> entry;
        std::chrono::steady_clock::time_point checked;
    };

    std::filesystem::path m_root;                      //!< canonical
    std::map<std::string, std::string> m_extra_types;  //!< lower-case extension -> type
    std::chrono::steady_clock::duration m_recheck_after;  //!< a resolved URL is trusted this long
    mutable std::shared_mutex m_mutex;                 //!< guards the caches
    mutable std::unordered_map<std::string, std::shared_ptr<const Entry>> m_cache;  //!< by file
    mutable std::unordered_map<std::string, Resolved> m_recent;                      //!< by URL path
};

//! Gzip of a buffer (RFC 1952).
std::string GzipCompress(std::string_view data);
//! MIME type of a file by its extension alone.
std::string DefaultMimeType(std::string_view extension_lower);

}  // namespace fw::web
