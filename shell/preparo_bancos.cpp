/*
 * Readies the embedded engine first and then, with create_demo on, makes the missing databases;
 * each step logs a line only when it returns something.
 */
#include "shell/preparo_bancos.h"

#include <spdlog/spdlog.h>

#include "core/database_files.h"
#include "core/motor_embutido.h"

namespace tolv {

void PreparaBancos(const Configuration& config) {
    const std::string pasta = PrepareEmbeddedEngine(config.databases);
    if (!pasta.empty()) spdlog::info("motor dos bancos embutidos em {}/engine", pasta);
    if (config.create_demo) {
        auto made = CreateMissingDatabases(config.databases, config.schema_folder, true);
        if (!made.empty()) spdlog::info("bancos de demonstração criados: {}", made);
    }
}

}  // namespace tolv
