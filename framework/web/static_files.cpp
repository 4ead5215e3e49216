/*
 * Answers requests for files below a root folder. Serve first looks for the URL path among those
 * checked a moment ago; on a miss it resolves the path to a file inside the root and gets its
 * bytes, type, validator and gzip form from memory or disk. Loaded entries are shared and
 * read-only, so one in use outlives its removal from a cache. A single mutex guards both caches
 * and is not held while a file is read or compressed.
 */
#include "framework/web/static_files.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fw::web {

namespace fs = std::filesystem;

namespace {
constexpr uintmax_t kCacheLimit = 4 * 1024 * 1024;  // bigger files are read each time
// Counts URL paths, not bytes. At the limit Serve empties the whole map, which costs a new Resolve
// for each path but no reading of unchanged files, as m_cache stays.
constexpr size_t kRecentLimit = 4096;

std::string Lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Compressible(const std::string& mime) {
    return mime.starts_with("text/") || mime.find("javascript") != std::string::npos ||
           mime.find("json") != std::string::npos || mime.find("svg") != std::string::npos;
}

//! The value of a request header, without a copy ("" when absent).
const std::string& HeaderRef(const HttpRequest& request, const std::string& lower_name) {
    // Static, so that the reference returned for an absent header stays valid after the call.
    static const std::string kNone;
    auto it = request.headers.find(lower_name);
    return it == request.headers.end() ? kNone : it->second;
}

bool AcceptsGzip(const HttpRequest& request) {
    const std::string& ae = HeaderRef(request, "accept-encoding");
    constexpr std::string_view kGzip = "gzip";
    return std::search(ae.begin(), ae.end(), kGzip.begin(), kGzip.end(), [](char a, char b) {
               // Only the header's letters are lowered, so kGzip must stay in lower case;
               // "deflate, GZIP" matches.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != ae.end();
}
}  // namespace

std::string DefaultMimeType(std::string_view ext) {
    static const std::map<std::string, std::string, std::less<>> kTypes = {
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},   {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"}, {"json", "application/json"},
        {"map", "application/json"},          {"txt", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},           {"svg", "image/svg+xml"},
        {"png", "image/png"},                 {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},               {"gif", "image/gif"},
        {"ico", "image/x-icon"},              {"webp", "image/webp"},
        {"pdf", "application/pdf"},           {"woff", "font/woff"},
        {"woff2", "font/woff2"},              {"ttf", "font/ttf"},
        {"zip", "application/zip"},           {"7z", "application/x-7z-compressed"},
        {"csv", "text/csv; charset=utf-8"},
    };
    // The map's std::less<> lets a string_view be looked up without building a string. Keys are
    // lower case without the dot, and the caller must pass the extension in that form.
    auto it = kTypes.find(ext);
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

std::string GzipCompress(std::string_view data) {
    z_stream zs{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can reach
    // Z_STREAM_END without a loop that grows the buffer.
    out.resize(deflateBound(&zs, uLong(data.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    // Comes before the throw, so zlib's state is freed when compression fails too.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

StaticFiles::StaticFiles(fs::path root, std::map<std::string, std::string> extra_types,
                         std::chrono::steady_clock::duration recheck_after)
    : m_recheck_after(recheck_after) {
    std::error_code ec;
    // canonical fails for a folder that does not exist, and the absolute path then stands in. An
    // empty root leaves m_root empty, which makes Resolve refuse every path.
    m_root = fs::canonical(root, ec);
    if (ec && !root.empty()) m_root = fs::absolute(root).lexically_normal();
    // Lowered because MimeType looks up lower-case extensions. Of two keys that differ only in
    // case the later in map order wins: "csv" over "CSV".
    for (auto& [ext, type] : extra_types) m_extra_types[Lower(ext)] = type;
}

std::optional<fs::path> StaticFiles::Resolve(std::string_view url_path) const {
    if (m_root.empty() || url_path.empty() || url_path.front() != '/') return std::nullopt;
    url_path.remove_prefix(1);
    if (url_path.empty()) return std::nullopt;
    // Every segment must be a plain name: no "", ".", "..", backslashes or NULs.
    fs::path rel;
    size_t pos = 0;
    // The "<=" lets a trailing slash produce one last empty segment: for "css/" the second round
    // starts at 4, the size, finds "" and refuses the path.
    while (pos <= url_path.size()) {
        size_t end = url_path.find('/', pos);
        if (end == std::string_view::npos) end = url_path.size();
        std::string_view seg = url_path.substr(pos, end - pos);
        // The empty test must come first, as front() needs a character. Refusing a leading dot
        // covers "." and ".." and also hidden files; refusing ':' keeps out Windows drive names,
        // which could replace the path built so far.
        if (seg.empty() || seg.front() == '.' || seg.find('\\') != std::string_view::npos ||
            seg.find('\0') != std::string_view::npos || seg.find(':') != std::string_view::npos)
            return std::nullopt;
        rel /= std::string(seg);
        pos = end + 1;
    }
    std::error_code ec;
    const fs::path full = fs::canonical(m_root / rel, ec);  // follows symbolic links
    if (ec) return std::nullopt;
    // Compares whole path elements, not characters, so root /srv/web does not match
    // /srv/web2/a.js. The root must be used up and something must follow it, which refuses the
    // root itself.
    auto [root_end, full_it] = std::mismatch(m_root.begin(), m_root.end(), full.begin(), full.end());
    if (root_end != m_root.end() || full_it == full.end()) return std::nullopt;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    return full;
}

// "App.JS" becomes "js" before the lookups. Serve passes the resolved path, so for a symbolic link
// the target's extension decides.
std::string StaticFiles::MimeType(const fs::path& file) const {
    std::string ext = file.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    ext = Lower(ext);
    auto it = m_extra_types.find(ext);
    if (it != m_extra_types.end()) return it->second;
    return DefaultMimeType(ext);
}

std::shared_ptr<const StaticFiles::Entry> StaticFiles::Load(const fs::path& file) const {
    std::error_code ec;
    // Time and size are taken before the content is read: if the file is written to meanwhile, the
    // entry keeps the old values, and the next comparison with the disk sees the difference and
    // reads again.
    const auto mtime = fs::last_write_time(file, ec);
    if (ec) return nullptr;
    const auto size = fs::file_size(file, ec);
    if (ec) return nullptr;
    const std::string key = file.string();
    {
        std::shared_lock lock(m_mutex);
        auto it = m_cache.find(key);
        if (it != m_cache.end() && it->second->mtime == mtime && it->second->size == size) return it->second;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream buf;
    buf << in.rdbuf();
    auto entry = std::make_shared<Entry>();
    entry->mtime = mtime;
    entry->size = size;
    entry->body = std::make_shared<const std::string>(buf.str());
    entry->mime = MimeType(file);
    std::ostringstream etag;
    // The hex format applies to both numbers: a 4096-byte file gets a tag starting with "1000-",
    // followed by its modification time in clock ticks.
    etag << '"' << std::hex << size << '-' << mtime.time_since_epoch().count() << '"';
    entry->etag = etag.str();
    if (Compressible(entry->mime) && size > 256) {
        auto gz = std::make_shared<const std::string>(GzipCompress(*entry->body));
        // Kept only when it is smaller than the file; otherwise gzip stays null and Serve sends
        // the plain body.
        if (gz->size() < size) entry->gzip = std::move(gz);
    }
    // Two threads may load the same file at once, since the lock was released; the later one
    // replaces the entry and the other's stays valid for its holder. Bigger files are loaded anew
    // for each request.
    if (size <= kCacheLimit) {
        std::lock_guard lock(m_mutex);
        m_cache[key] = entry;
    }
    return entry;
}

std::shared_ptr<const StaticFiles::Entry> StaticFiles::Recent(const std::string& url_path) const {
    std::shared_lock lock(m_mutex);
    auto it = m_recent.find(url_path);
    // An expired item is not erased here, as the lock is shared; Serve overwrites it after a new
    // check. A recheck time of zero makes every lookup miss.
    if (it == m_recent.end() || std::chrono::steady_clock::now() - it->second.checked >= m_recheck_after) return nullptr;
    return it->second.entry;
}

HttpResponse StaticFiles::Serve(const HttpRequest& request) const {
    auto entry = Recent(request.path);
    if (!entry) {
        auto file = Resolve(request.path);
        if (!file) return HttpResponse::Text(404, "Não encontrado");
        entry = Load(*file);
        if (!entry) return HttpResponse::Text(404, "Não encontrado");
        // Only files found are remembered, so a path that gave 404 is looked up again on the next
        // request. With the default of one second, a file changed 0.2 s after its check is still
        // served in its old form for up to 0.8 s.
        if (entry->size <= kCacheLimit) {
            std::lock_guard lock(m_mutex);
            if (m_recent.size() >= kRecentLimit) m_recent.clear();
            m_recent[request.path] = {entry, std::chrono::steady_clock::now()};
        }
    }
    HttpResponse r;
    r.content_type = entry->mime;
    r.headers.emplace_back("ETag", entry->etag);
    r.headers.emplace_back("Vary", "Accept-Encoding");
    // Versioned links (?v=...) never change; the rest is revalidated.
    r.headers.emplace_back("Cache-Control", request.query.count("v") ? "public, max-age=31536000, immutable" : "no-cache");
    // The headers above are already set, so a 304 carries them too. An absent header reads as "",
    // which cannot equal a tag, since tags include their quotes.
    if (HeaderRef(request, "if-none-match") == entry->etag) {
        r.status = 304;
        return r;
    }
    if (entry->gzip && AcceptsGzip(request)) {
        r.shared_body = entry->gzip;
        r.headers.emplace_back("Content-Encoding", "gzip");
    } else {
        r.shared_body = entry->body;
    }
    return r;
}

}  // namespace fw::web
