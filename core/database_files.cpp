/*
 * Builds missing database files by running schema scripts in order. CreateMissingDatabases skips
 * blank, server-held and existing paths; for the rest CreateOne runs the scripts listed by
 * ScriptsOf in a temporary file and then renames it, so a file made here gets its final name only
 * after its scripts ran without error.
 */
#include "core/database_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "framework/data/firebird/script.h"
#include "framework/data/firebird/server_address.h"

namespace tolv {

namespace fb = fw::data::fb;
namespace fs = std::filesystem;

namespace {

//! "main.sql" then "main_*.sql" in name order: each subsystem keeps its
//! tables in a file of its own.
std::vector<fs::path> ScriptsOf(const fs::path& dir, const std::string& name) {
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto file = entry.path().filename().string();
        if (file.rfind(name + "_", 0) == 0 && entry.path().extension() == ".sql")
            parts.push_back(entry.path());
    }
    // directory_iterator gives no fixed order; the sort makes the parts run in the same order on
    // every machine.
    std::sort(parts.begin(), parts.end());
    std::vector<fs::path> out;
    if (fs::exists(dir / (name + ".sql")))
        out.push_back(dir / (name + ".sql"));
    out.insert(out.end(), parts.begin(), parts.end());
    return out;
}

void CreateOne(const std::string& path, const fs::path& dir, const std::string& name, bool demo) {
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    const fs::path partial = target.string() + ".creating";
    // Clears what an interrupted run may have left, so the scripts start on a new database.
    fs::remove(partial);
    {
        // Built under a temporary name so that a failed run never leaves a
        // half-made database that the next start would take as complete.
        auto att = fb::Attachment::Create({.database = partial.string()});
        for (const auto& script : ScriptsOf(dir, name))
            fb::RunScriptFile(att, script.string());
        if (demo)
            for (const auto& script : ScriptsOf(dir, "demo_" + name))
                fb::RunScriptFile(att, script.string());
    }
    // The inner block has ended att by now, so the rename comes after this attachment is gone.
    fs::rename(partial, target);
}

}  // namespace

std::string CreateMissingDatabases(const DatabasePaths& paths, const std::string& schema_dir, bool demo) {
    std::string made;
    const std::pair<const std::string*, const char*> all[] = {
        {&paths.main, "main"}, {&paths.log, "log"}, {&paths.photo, "photo"}};
    for (const auto& [path, name] : all) {
        if (path->empty() || fb::OnServer(*path) || fs::exists(*path))
            continue;
        CreateOne(*path, schema_dir, name, demo);
        // Builds a list such as "main, photo" when the log database was already there.
        made += made.empty() ? name : std::string(", ") + name;
    }
    return made;
}

bool AnyOnServer(const DatabasePaths& paths) {
    return fb::OnServer(paths.main) || fb::OnServer(paths.log) || fb::OnServer(paths.photo);
}

}  // namespace tolv
