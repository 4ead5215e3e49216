#include "core/database_files.h"

#include <filesystem>

#include "framework/data/firebird/script.h"

namespace tolv {

namespace fb = fw::data::fb;
namespace fs = std::filesystem;

bool IsServerPath(const std::string& database) {
    auto colon = database.find(':');
    return colon != std::string::npos && colon > 1;
}

namespace {

void CreateOne(const std::string& path, const fs::path& dir, const std::string& name, bool demo) {
    const fs::path target(path);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    const fs::path partial = target.string() + ".creating";
    fs::remove(partial);
    {
        // Built under a temporary name so that a failed run never leaves a
        // half-made database that the next start would take as complete.
        auto att = fb::Attachment::Create({.database = partial.string()});
        fb::RunScriptFile(att, (dir / (name + ".sql")).string());
        if (demo && fs::exists(dir / ("demo_" + name + ".sql")))
            fb::RunScriptFile(att, (dir / ("demo_" + name + ".sql")).string());
    }
    fs::rename(partial, target);
}

}  // namespace

std::string CreateMissingDatabases(const DatabasePaths& paths, const std::string& schema_dir, bool demo) {
    std::string made;
    const std::pair<const std::string*, const char*> all[] = {
        {&paths.main, "main"}, {&paths.log, "log"}, {&paths.photo, "photo"}};
    for (const auto& [path, name] : all) {
        if (path->empty() || IsServerPath(*path) || fs::exists(*path))
            continue;
        CreateOne(*path, schema_dir, name, demo);
        made += made.empty() ? name : std::string(", ") + name;
    }
    return made;
}

}  // namespace tolv
