// The program over fresh demo databases on a private Firebird server of its
// own (scripts/firebird-server), the portal stand-in at "/" and the module's
// screens as the program opens them; a server that stops answering is given
// up on within eight seconds. Prints "DIA <YYYY-MM-DD>" (the day the demo
// rows are dated from) and "PORT <n>" once listening. Each line of
// its input is a command on the database server or on the data, answered
// "OK <command>" (or "ERRO <command>: <why>") once done:
//   mata / congela / descongela / inicia     the server killed (as the
//       script kills it), stopped with SIGSTOP, let go on, started again
//       (answered once the program's databases open on it);
//   trava-contador TABELA | trava-log | trava-preferencia USUARIO TELA OPCAO
//       another session's write holding the row a save is about to write
//       (the key counter's, the next audit row's, a preference's);
//   espera TEXTO     until a statement of the program holding TEXTO waits;
//   confirma / solta the hold committed, or given up (rolled back).
// Serves until its input closes.
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/cadastros.h"
#include "framework/web/server.h"
#include "inspection/reports/relatorios_menu.h"
#include "portal/portal.h"
#include "shell/programa.h"
#include "shell/registro_log.h"
#include "shell/server_module.h"
#include "tests/support/firebird_server.h"
#include "tests/support/test_databases.h"
#include "tests/support/trava_banco.h"

namespace {

using tolv::testing::Trava;

std::string Senha() {
    std::random_device rd;
    return "Fb-" + std::to_string(rd()) + "x" + std::to_string(rd());
}

}  // namespace

int main() {
    tolv::IniciaLog();  // on stderr, as the program logs: a failed test shows it
    tolv::testing::TestDatabases dbs;  // outlives the server that opens them
    tolv::testing::FirebirdServer servidor(Senha());
    tolv::testing::TempFolder dir;
    const tolv::DatabasePaths remotos{servidor.Database(dbs.Paths().main), servidor.Database(dbs.Paths().log),
                                      servidor.Database(dbs.Paths().photo)};
    tolv::Configuration config;
    config.port = 0;
    config.cache_folder = dir.File("cache");
    config.databases = remotos;
    config.allowed_database_locations = {remotos.main, remotos.log, remotos.photo};
    config.cipher_keys = {"#$%&", "TOLVDEMO", "saude", "WEBDEM"};
    config.web_folder = std::string(TOLV_SOURCE_DIR) + "/web";
    config.database_user = "SYSDBA";
    config.database_password = servidor.SysdbaPassword();
    config.connect_timeout_seconds = 15;
    config.statement_timeout_seconds = 15;

    auto acesso = [&](const std::string& banco) {
        return fw::data::fb::ConnectParams{.database = banco, .user = "SYSDBA", .password = servidor.SysdbaPassword()};
    };
    // A server's first open of each database takes seconds on a busy
    // machine, out of the program's connect limit: opened once before the
    // program serves, and again after each restart.
    auto abre_bancos = [&] {
        for (const std::string& banco : {remotos.main, remotos.log, remotos.photo})
            fw::data::fb::Attachment::Connect(acesso(banco));
    };
    abre_bancos();

    tolv::TUniServerModule module(config);
    tolv::RegistraShell(module);
    tolv::RegistraPortal(module);
    tolv::RegistraCadastros([&module](std::string acao, tolv::AbreCadastro abre) { module.RegistraAba(acao, abre); });
    tolv::RegistraRelatorios(
        [&module](std::string acao, tolv::AbreRelatorio abre) { module.RegistraRelatorio(acao, abre); });
    fw::web::Server server(module.App());
    server.Start();
    std::cout << "DIA " << dbs.Dia() << "\nPORT " << server.Port() << std::endl;

    std::optional<Trava> trava;
    std::string linha;
    while (std::getline(std::cin, linha)) {
        std::istringstream in(linha);
        std::string comando;
        in >> comando;
        try {
            if (comando == "mata") {
                servidor.Kill();
            } else if (comando == "congela") {
                servidor.Freeze();
            } else if (comando == "descongela") {
                servidor.Thaw();
            } else if (comando == "inicia") {
                servidor.Start();
                abre_bancos();
            } else if (comando == "trava-contador") {
                std::string tabela;
                in >> tabela;
                trava.emplace(Trava::DoContador(acesso(remotos.main), tabela));
            } else if (comando == "trava-log") {
                trava.emplace(Trava::DoLog(acesso(remotos.log)));
            } else if (comando == "trava-preferencia") {
                int usuario = 0;
                std::string tela, opcao;
                in >> usuario >> tela >> opcao;
                trava.emplace(Trava::DaPreferencia(acesso(remotos.main), usuario, tela, opcao, "0"));
            } else if (comando == "espera") {
                std::string trecho;
                std::getline(in >> std::ws, trecho);
                const bool log = trecho.find("LOG") != std::string::npos;
                if (!tolv::testing::EsperaComando(acesso(log ? remotos.log : remotos.main), trecho))
                    throw std::runtime_error("nenhum comando com " + trecho);
            } else if (comando == "confirma") {
                if (trava) trava->Confirma();
                trava.reset();
            } else if (comando == "solta") {
                trava.reset();
            } else {
                throw std::runtime_error("comando desconhecido");
            }
            std::cout << "OK " << comando << std::endl;
        } catch (const std::exception& e) {
            std::cout << "ERRO " << comando << ": " << e.what() << std::endl;
        }
    }
    servidor.Thaw();  // a hold is given up only on a server that answers
    trava.reset();
    server.Stop();
    return 0;
}
