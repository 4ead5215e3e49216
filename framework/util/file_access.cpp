/*
 * Asks the kernel what the process's effective account may do with a path and turns a refusal into
 * Portuguese text, with nullopt meaning no problem. Reading is tested by really opening the file,
 * while writing is judged from status and permission queries, so nothing gets created. A missing
 * file is judged by its folder, and a missing folder by its nearest existing ancestor.
 */
#include "framework/util/file_access.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fw::util {

namespace fs = std::filesystem;

namespace {

// AT_EACCESS checks the effective ids, the same account AccountName reports; the default would
// check the real ones. On refusal errno holds the reason.
bool Permits(const fs::path& path, int mode) { return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0; }

std::string Cause(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "sem permissão para a conta " + AccountName();
        case EROFS: return "sistema de arquivos somente leitura";
        case ENOENT: return "não existe";
        case ENOTDIR: return "um dos nomes do caminho não é uma pasta";
        default: return std::strerror(error);
    }
}

}  // namespace

std::string AccountName() {
    const uid_t uid = geteuid();
    // pw_name points into this buffer, so it is copied into the returned string before the buffer
    // goes. An entry too large for it falls back to the uid text.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return "uid " + std::to_string(uid);
}

std::optional<std::string> ReadProblem(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return std::nullopt;
    }
    // Saved first, since the lookup in AccountName may overwrite errno.
    const int error = errno;
    if (error == EACCES || error == EPERM) return "sem permissão de leitura para a conta " + AccountName();
    return Cause(error);
}

std::optional<std::string> FolderProblem(const fs::path& folder) {
    // A relative name such as "logs" has an empty parent; made absolute, it has folders to climb.
    const fs::path path = fs::absolute(folder);
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) return "existe e não é uma pasta";
        if (Permits(path, W_OK | X_OK)) return std::nullopt;
        const int error = errno;
        return error == EROFS ? Cause(error) : "a conta " + AccountName() + " não pode escrever nela";
    }
    // Neither found nor plainly missing, for instance behind a folder that may not be searched: ec
    // holds the cause.
    if (status.type() != fs::file_type::not_found) return Cause(ec.value());
    // The nearest folder above that exists is where it would be made.
    fs::path above = path.parent_path();
    // With only /srv existing, /srv/app/logs tries /srv/app and stops at /srv. The root ends the
    // climb untested, and the check below covers it.
    for (; above != above.root_path(); above = above.parent_path()) {
        status = fs::status(above, ec);
        if (fs::exists(status)) break;
        if (status.type() != fs::file_type::not_found) return Cause(ec.value());
    }
    if (!fs::is_directory(fs::status(above, ec)))
        return "não existe e não pode ser criada: " + above.string() + " não é uma pasta";
    // Adding an entry to a folder takes both write and search permission.
    if (Permits(above, W_OK | X_OK)) return std::nullopt;
    const int error = errno;
    return "não existe, e a conta " + AccountName() + " não pode criá-la em " + above.string() +
           (error == EROFS ? " (somente leitura)" : "");
}

std::optional<std::string> WriteProblem(const fs::path& file) {
    const fs::path path = fs::absolute(file);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A folder that is missing too is no problem as long as it could be made.
    if (status.type() == fs::file_type::not_found) {
        if (auto problema = FolderProblem(path.parent_path())) return "pasta " + path.parent_path().string() + ": " + *problema;
        return std::nullopt;
    }
    if (!fs::exists(status)) return Cause(ec.value());
    if (fs::is_directory(status)) return "é uma pasta, não um arquivo";
    if (Permits(path, W_OK)) return std::nullopt;
    const int error = errno;
    return error == EROFS ? Cause(error) : "a conta " + AccountName() + " não pode escrever nele";
}

}  // namespace fw::util
