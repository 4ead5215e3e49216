// The program: reads its configuration, makes sure the databases exist and
// opens them, then serves the module.
#include <spdlog/spdlog.h>

#include <exception>
#include <filesystem>
#include <string>

#include "core/database_files.h"
#include "framework/data/firebird/database.h"
#include "shell/configuration.h"

namespace {

namespace fb = fw::data::fb;

void CheckDatabases(const tolv::Configuration& config) {
    const bool any_embedded = !tolv::IsServerPath(config.databases.main) || !tolv::IsServerPath(config.databases.log) ||
                              !tolv::IsServerPath(config.databases.photo);
    if (any_embedded) {
        std::filesystem::create_directories(config.data_folder);
        fb::Environment::PrepareEmbedded(config.data_folder);
    }
    if (config.create_demo) {
        auto made = tolv::CreateMissingDatabases(config.databases, config.schema_folder, true);
        if (!made.empty())
            spdlog::info("bancos de demonstração criados: {}", made);
    }
    for (const auto* path : {&config.databases.main, &config.databases.log, &config.databases.photo}) {
        auto att = fb::Attachment::Connect({.database = *path});
        spdlog::info("banco {} aberto (servidor {}, ODS {})", *path, att.ServerVersion(), att.OdsVersion());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // tolvarinda [--check] [file.ini]: --check stops once the databases are open.
    std::string ini = "tolvarinda.ini";
    bool check_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check")
            check_only = true;
        else
            ini = arg;
    }
    try {
        const auto config = tolv::LoadConfiguration(ini);
        CheckDatabases(config);
        if (check_only)
            return 0;
        return 0;
    } catch (const std::exception& e) {
        spdlog::critical("{}", e.what());
        return 1;
    }
}
