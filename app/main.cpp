// The program: reads its configuration, makes sure the embedded databases
// exist, then serves the module (or only checks, or makes the lists' indexes) until it is told to stop, trying every
// database once meanwhile (a database server still away is logged, not fatal).
#include <signal.h>
#include <sysexits.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/cadastros.h"
#include "app/indices_listas.h"
#include "app/parada.h"
#include "core/conexao.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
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

//! The last line of --check: "tudo certo" only when nothing was warned of.
std::string ConclusaoDaVerificacao(bool ok, tolv::ContagemDoLog contagem) {
    const auto quantos = [](size_t n, const char* um, const char* varios) {
        return std::to_string(n) + " " + (n == 1 ? um : varios);
    };
    const std::string avisos = quantos(contagem.avisos, "aviso", "avisos");
    if (!ok || contagem.erros > 0)
        return "verificação concluída com falhas: " + quantos(contagem.erros, "erro", "erros") + ", " + avisos +
               " (veja acima)";
    if (contagem.avisos > 0) return "verificação concluída sem erros, mas com " + avisos + " (veja acima)";
    return "verificação concluída: tudo certo";
}

//! --create-indexes: makes the lists' indexes the main database lacks or
//! holds otherwise, and only those; the exit code.
int CriaIndices(const tolv::Configuration& config) {
    tolv::CorrecaoIndices feito;
    try {
        auto att = fw::data::fb::Attachment::Connect({.database = config.databases.main,
                                                     .user = config.database_user,
                                                     .password = config.database_password,
                                                     .connect_timeout_seconds = config.connect_timeout_seconds,
                                                     .statement_timeout_seconds = config.statement_timeout_seconds});
        feito = tolv::CorrigeIndices(att, tolv::IndicesDasListas());
    } catch (const fw::data::fb::DatabaseError& e) {
        spdlog::error("banco principal {} inacessível: {}", config.databases.main,
                      tolv::MotivoDaFalha(e, config.database_user));
        return 1;
    }
    const auto [feitos, falhas] = feito;
    if (falhas > 0) {
        spdlog::error("{} de {} índices das listas não foram criados no banco principal {} (veja acima): o login "
                      "precisa poder alterar as tabelas (o dono delas ou SYSDBA, por exemplo com "
                      "TOLV_DADOS_USUARIO=SYSDBA e TOLV_DADOS_SENHA no ambiente)",
                      falhas, feitos + falhas, config.databases.main);
        return 1;
    }
    if (feitos == 0)
        spdlog::info("o banco principal {} já tem todos os índices das listas", config.databases.main);
    else
        spdlog::info("{} {} no banco principal {}; os demais já estavam certos", feitos,
                     feitos == 1 ? "índice das listas feito" : "índices das listas feitos", config.databases.main);
    return 0;
}

enum class Modo { Servir, Verificar, CriarIndices };

//! Checks the settings and either ends (--check, --create-indexes) or
//! serves until INT or TERM (in `sinais`, with HUP); the exit code.
//! `verificados`: the start's check of the databases, running apart.
int Executa(const std::string& ini, const std::string& first, Modo modo, const sigset_t& sinais,
            std::shared_ptr<const std::atomic<bool>>& verificados) {
    const bool check_only = modo != Modo::Servir;
    bool configurado = false;
    try {
        // The same checks for a start and for --check: every bad setting is
        // one line, and either stops here.
        std::vector<std::string> erros;
        const auto config = tolv::LoadConfiguration(ini, erros);
        try {
            tolv::ConfiguraLog(config.log_level, config.log_file, !check_only);
        } catch (const std::runtime_error& e) {
            erros.push_back(e.what());
        }
        for (auto& e : tolv::VerificaConfiguracao(config, check_only)) erros.push_back(std::move(e));
        if (!erros.empty()) {
            for (const auto& e : erros) spdlog::critical("{}", e);
            spdlog::critical("{} problema(s) nas configurações de {}: {}", erros.size(), config.file,
                             check_only ? "verificação concluída com falhas" : "o programa não foi iniciado");
            return EX_CONFIG;
        }
        tolv::AvisaSenhaExposta(config);
        if (modo != Modo::CriarIndices) tolv::AvisaLocaisPermitidos(config);
        tolv::PreparaBancos(config);
        configurado = true;
        if (modo == Modo::CriarIndices) return CriaIndices(config);
        if (check_only) {
            tolv::EstadoBancos estado;
            const bool ok = tolv::VerificaBancos(config, estado, tolv::IndicesDasListas());
            spdlog::info("{}", ConclusaoDaVerificacao(ok, tolv::Contagem()));
            return ok ? 0 : 1;
        }

        tolv::PrazoDeParada parada;  // outlives what the stop ends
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
        fw::web::Server server(module.App());
        server.Start();
        spdlog::info("{}: abra http{}://{}:{}/ e escolha um usuário", tolv::TUniServerModule::kTitulo,
                     config.tls_certificate.empty() ? "" : "s", config.address, server.Port());
        // Once it listens, and apart: a silent database server holds
        // neither the start nor its stop.
        verificados = tolv::VerificaBancosAParte(config, module.EstadoCompartilhado(), tolv::IndicesDasListas());
        int signal_number = 0;
        while (sigwait(&sinais, &signal_number) == 0 && signal_number == SIGHUP) tolv::ReabreLog();
        spdlog::info("encerrando (sinal {})", signal_number);
        parada.Para(server, module.App().Config().stop_timeout);
        return 0;
    } catch (const std::exception& e) {
        spdlog::critical("{}", fw::data::fb::ErrorText(e));
        return configurado ? 1 : EX_CONFIG;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // tolvarinda [design] [--check | --create-indexes] [file.ini]: "design"
    // (first) is the developer mode; --check stops once the settings, the
    // HTTPS files and the databases (login and rights) were checked;
    // --create-indexes makes the lists' indexes the main database lacks. A setting that would stop a
    // start ends either with EX_CONFIG, every one logged (the service is not
    // restarted for them); a database --check finds wrong ends it with 1, and
    // so does any later failure of a start.
    std::string ini = "tolvarinda.ini";
    std::string first = argc > 1 ? argv[1] : "";
    Modo modo = Modo::Servir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check")
            modo = Modo::Verificar;
        else if (arg == "--create-indexes")
            modo = Modo::CriarIndices;
        else if (i == 1 && IsDesign(arg))
            continue;
        else
            ini = arg;
    }
    // A hang-up (a closed terminal, a log rotation's kill -HUP) reopens the
    // log file and the program goes on; INT and TERM stop it. Blocked before
    // any thread starts, so that only the wait below takes them: a stop
    // asked during the start is taken as soon as it listens. --check leaves
    // INT and TERM to end it as they end any program.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGHUP);
    if (modo == Modo::Servir) {
        sigaddset(&sinais, SIGINT);
        sigaddset(&sinais, SIGTERM);
    }
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    tolv::IniciaLog();
    // The start's check of the databases, when still waiting for a server at the end.
    std::shared_ptr<const std::atomic<bool>> verificados;
    const int codigo = Executa(ini, first, modo, sinais, verificados);
    // A check still waiting for a server (no limit set) is left behind: the
    // server and the sessions have ended, the rest is the process's own.
    if (verificados && !*verificados) {
        spdlog::info("verificação dos bancos interrompida pela parada");
        spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
        std::_Exit(codigo);
    }
    return codigo;
}
