// The program: reads its configuration, makes sure the embedded databases
// exist and tries every database once, then serves the module until it is
// told to stop (a database server still away is logged, not fatal).
#include <signal.h>
#include <sysexits.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <exception>
#include <string>
#include <vector>

#include "app/cadastros.h"
#include "app/parada.h"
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
    // mode; --check stops once the settings, the HTTPS files and the
    // databases (login and rights) were checked. A setting that would stop a
    // start ends either with EX_CONFIG, every one logged (the service is not
    // restarted for them); a database --check finds wrong ends it with 1, and
    // so does any later failure of a start.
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
        // The same checks for a start and for --check: every bad setting is
        // one line, and either stops here.
        std::vector<std::string> erros;
        const auto config = tolv::LoadConfiguration(ini, erros);
        try {
            tolv::ConfiguraLog(config.log_level, config.log_file);
        } catch (const std::runtime_error& e) {
            erros.push_back(e.what());
        }
        for (auto& e : tolv::VerificaConfiguracao(config)) erros.push_back(std::move(e));
        if (!erros.empty()) {
            for (const auto& e : erros) spdlog::critical("{}", e);
            spdlog::critical("{} problema(s) nas configurações de {}: {}", erros.size(), config.file,
                             check_only ? "verificação concluída com falhas" : "o programa não foi iniciado");
            return EX_CONFIG;
        }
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

        tolv::PrazoDeParada parada;  // outlives what the stop ends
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
        parada.Para(server, module.App().Config().stop_timeout);
        return 0;
    } catch (const std::exception& e) {
        spdlog::critical("{}", e.what());
        return configurado ? 1 : EX_CONFIG;
    }
}
