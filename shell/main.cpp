// The program: reads its configuration, makes sure the databases exist and
// opens them, then serves the module until it is told to stop.
#include <signal.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <exception>
#include <filesystem>
#include <string>

#include "core/database_files.h"
#include "framework/data/firebird/database.h"
#include "framework/web/server.h"
#include "inspection/forms/cadastros.h"
#include "portal/portal.h"
#include "reports/forms/relatorios_menu.h"
#include "reports/sessao_relatorio.h"
#include "shell/configuration.h"
#include "shell/main_module.h"
#include "shell/programa.h"
#include "shell/server_module.h"

namespace {

namespace fb = fw::data::fb;

// Runs before the server exists, so an exception from any step here reaches main's handler, which
// logs it and returns 1. Folders and missing databases are dealt with first because the last loop
// opens all three paths.
void CheckDatabases(const tolv::Configuration& config) {
    // One path that is not a server path is enough: with main and log on a server and only photo a
    // local file, the embedded engine is still prepared.
    const bool any_embedded = !tolv::IsServerPath(config.databases.main) || !tolv::IsServerPath(config.databases.log) ||
                              !tolv::IsServerPath(config.databases.photo);
    if (any_embedded) {
        // An existing folder is accepted, so this can run at each start; it comes before
        // PrepareEmbedded, which is given the same folder.
        std::filesystem::create_directories(config.data_folder);
        fb::Environment::PrepareEmbedded(config.data_folder);
    }
    if (config.create_demo) {
        auto made = tolv::CreateMissingDatabases(config.databases, config.schema_folder, true);
        if (!made.empty())
            spdlog::info("bancos de demonstração criados: {}", made);
    }
    // Each attachment lives for one turn of the loop: it is opened, reported and released before
    // the next path is tried.
    for (const auto* path : {&config.databases.main, &config.databases.log, &config.databases.photo}) {
        auto att = fb::Attachment::Connect({.database = *path});
        spdlog::info("banco {} aberto (servidor {}, ODS {})", *path, att.ServerVersion(), att.OdsVersion());
    }
}

bool IsDesign(const std::string& arg) {
    std::string up = arg;
    // The cast keeps accented letters, negative where char is signed, out of toupper, whose
    // behaviour is undefined for such values.
    for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
    return up == "DESIGN";
}

}  // namespace

int main(int argc, char** argv) {
    // tolvarinda [design] [--check] [file.ini]: "design" (first) is the developer
    // mode; --check stops once the databases are open.
    std::string ini = "tolvarinda.ini";
    std::string first = argc > 1 ? argv[1] : "";
    bool check_only = false;
    // "design --check a.ini" sets check_only and ini to "a.ini". The last file named wins, and
    // "design" after the first place is taken as a file name.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check")
            check_only = true;
        else if (i == 1 && IsDesign(arg))
            continue;
        else
            ini = arg;
    }
    try {
        const auto config = tolv::LoadConfiguration(ini);
        CheckDatabases(config);
        if (check_only)
            return 0;

        // Stop on SIGINT/SIGTERM: blocked in every thread, waited for here.
        sigset_t stop_signals;
        sigemptyset(&stop_signals);
        sigaddset(&stop_signals, SIGINT);
        sigaddset(&stop_signals, SIGTERM);
        // New threads inherit this mask, so it is set before the module and the server are made; a
        // thread with the signals unblocked could take one and end the process without reaching
        // Stop.
        pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

        tolv::TUniServerModule module(config, first);
        tolv::RegistraShell(module);
        module.CriaRelatorio = [](fw::web::Session& s) {
            tolv::REL(s);  // made on the session's cache folder, with its messages and preview
            return tolv::uMM(s)._REL;
        };
        tolv::RegistraCadastros([&](std::string acao, tolv::AbreCadastro abre) { module.RegistraAba(acao, abre); });
        tolv::RegistraRelatorios(
            [&](std::string acao, tolv::AbreRelatorio abre) { module.RegistraRelatorio(acao, abre); });
        tolv::RegistraPortal(module);
        // Made after all the registrations, so the first session already finds its tabs and
        // reports.
        fw::web::Server server(module.App());
        server.Start();
        spdlog::info("{}: abra http{}://{}:{}/ e escolha um usuário", tolv::TUniServerModule::kTitulo,
                     config.tls_certificate.empty() ? "" : "s", config.address, server.Port());
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        spdlog::info("encerrando (sinal {})", signal_number);
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        spdlog::critical("{}", e.what());
        return 1;
    }
}
