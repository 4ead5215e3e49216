// The program: reads its configuration, makes sure the embedded databases
// exist and tries every database once, then serves the module until it is
// told to stop (a database server still away is logged, not fatal).
#include <signal.h>
#include <sysexits.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <exception>
#include <string>

#include "app/cadastros.h"
#include "framework/data/firebird/database.h"
#include "framework/web/server.h"
#include "inspection/reports/relatorios_menu.h"
#include "portal/portal.h"
#include "reports/sessao_relatorio.h"
#include "shell/configuration.h"
#include "shell/main_module.h"
#include "shell/preparo_bancos.h"
#include "shell/programa.h"
#include "shell/registro_log.h"
#include "shell/server_module.h"
#include "shell/verificacao_inicial.h"

namespace {

bool IsDesign(const std::string& arg) {
    std::string up = arg;
    for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
    return up == "DESIGN";
}

}  // namespace

int main(int argc, char** argv) {
    // tolvarinda [design] [--check] [file.ini]: "design" (first) is the developer
    // mode; --check stops once the configuration, the HTTPS files and the
    // databases (login and rights) were checked: 1 when any failed. A start
    // that the settings stop exits with EX_CONFIG (the service is not
    // restarted for it), any later failure with 1.
    std::string ini = "tolvarinda.ini";
    std::string first = argc > 1 ? argv[1] : "";
    bool check_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check")
            check_only = true;
        else if (i == 1 && IsDesign(arg))
            continue;
        else
            ini = arg;
    }
    // A hang-up (a closed terminal, a log rotation's kill -HUP) reopens the
    // log file and the program goes on: blocked before any thread starts,
    // so that only the wait below takes it.
    sigset_t hangup;
    sigemptyset(&hangup);
    sigaddset(&hangup, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &hangup, nullptr);
    tolv::IniciaLog();
    bool configurado = false;
    try {
        const auto config = tolv::LoadConfiguration(ini);
        tolv::ConfiguraLog(config.log_level, config.log_file);
        // The same checks for a start and for --check: either stops here.
        tolv::VerificaTls(config);
        tolv::VerificaPastaWeb(config);
        tolv::AvisaSenhaExposta(config);
        tolv::PreparaBancos(config);
        configurado = true;
        if (check_only) {
            tolv::EstadoBancos estado;
            const bool ok = tolv::VerificaBancos(config, estado);
            spdlog::info(ok ? "verificação concluída: tudo certo" : "verificação concluída com falhas (veja acima)");
            return ok ? 0 : 1;
        }

        // Stop on SIGINT/SIGTERM: blocked in every thread, waited for here.
        sigset_t stop_signals;
        sigemptyset(&stop_signals);
        sigaddset(&stop_signals, SIGINT);
        sigaddset(&stop_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
        sigaddset(&stop_signals, SIGHUP);

        tolv::TUniServerModule module(config, first);
        tolv::VerificaBancos(config, module.Estado());
        tolv::RegistraShell(module);
        module.CriaRelatorio = [](fw::web::Session& s) {
            tolv::REL(s);  // made on the session's cache folder, with its messages and preview
            return tolv::uMM(s)._REL;
        };
        tolv::RegistraCadastros([&](std::string acao, tolv::AbreCadastro abre) { module.RegistraAba(acao, abre); });
        tolv::RegistraRelatorios(
            [&](std::string acao, tolv::AbreRelatorio abre) { module.RegistraRelatorio(acao, abre); });
        tolv::RegistraPortal(module);
        fw::web::Server server(module.App());
        server.Start();
        spdlog::info("{}: abra http{}://{}:{}/ e escolha um usuário", tolv::TUniServerModule::kTitulo,
                     config.tls_certificate.empty() ? "" : "s", config.address, server.Port());
        int signal_number = 0;
        while (sigwait(&stop_signals, &signal_number) == 0 && signal_number == SIGHUP) tolv::ReabreLog();
        spdlog::info("encerrando (sinal {})", signal_number);
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        spdlog::critical("{}", e.what());
        return configurado || check_only ? 1 : EX_CONFIG;
    }
}
