/*
 * Reduces the database paths to one local folder and sets up the engine there; a split across
 * folders throws before anything is created on disk.
 */
#include "core/motor_embutido.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "framework/data/firebird/embedded_files.h"
#include "framework/data/firebird/server_address.h"

namespace tolv {

namespace fb = fw::data::fb;
namespace fs = std::filesystem;

std::string EmbeddedFolder(const DatabasePaths& paths) {
    std::vector<std::string> folders;
    for (const auto* path : {&paths.main, &paths.log, &paths.photo}) {
        // An empty path is skipped just like one on a server, so it can't cause a folder mismatch.
        if (path->empty() || fb::OnServer(*path)) continue;
        // Resolved first so that two spellings of one folder compare equal: "data/a.fdb" and
        // "data/../data/b.fdb" both give the absolute "data". The files need not exist yet.
        const std::string folder = fs::weakly_canonical(fs::absolute(fs::path(*path))).parent_path().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    if (folders.empty()) return {};
    if (folders.size() > 1) {
        std::string names;
        for (const auto& f : folders) names += (names.empty() ? "" : ", ") + f;
        throw std::runtime_error("os bancos embutidos estão em pastas diferentes (" + names +
                                 "): ponha-os numa só pasta, cujo motor (<pasta>/engine) todos os processos "
                                 "sobre eles compartilham");
    }
    return folders.front();
}

std::string PrepareEmbeddedEngine(const DatabasePaths& paths) {
    const std::string folder = EmbeddedFolder(paths);
    if (folder.empty()) return {};
    // The folder may still be missing here, since weakly_canonical accepts paths that don't exist;
    // an existing one is left as is.
    fs::create_directories(folder);
    fb::PrepareEmbeddedBeside(folder);
    return folder;
}

}  // namespace tolv
