#pragma once
// Files of the web folder: resolved so that no request leaves the folder
// (no "..", no absolute paths, no symbolic link pointing out), with MIME
// types, validators and gzip when the browser takes it. Small files are
// kept in memory, checked against the disk on every request.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/web/http_types.h"

namespace fw::web {

class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path root, std::map<std::string, std::string> extra_types = {});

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

    std::filesystem::path m_root;                      //!< canonical
    std::map<std::string, std::string> m_extra_types;  //!< lower-case extension -> type
    mutable std::mutex m_mutex;                        //!< guards the cache
    mutable std::unordered_map<std::string, std::shared_ptr<const Entry>> m_cache;
};

//! Gzip of a buffer (RFC 1952).
std::string GzipCompress(std::string_view data);
//! MIME type of a file by its extension alone.
std::string DefaultMimeType(std::string_view extension_lower);

}  // namespace fw::web
