// The program as a new user meets it, over fresh demo databases: the portal
// stand-in at "/" and the module with its main page. The registries built so
// far open as the program opens them; the other tab actions open small
// stand-in forms here. The company registry and the postcode service are
// local stand-ins.
// Prints "DIA <YYYY-MM-DD>" (the day the demo rows are dated from), "PASTA
// <folder>" (the sessions' files lie below it) and "PORT <n>" once
// listening, and serves until its input closes. Each line of its input is a
// command, answered "OK <command>" (or "ERRO <command>: <why>") once done:
//   reinicia     the server started again as a stop and a start of the
//                program would;
//   segura-commit [TABELA] / espera-commit / solta-commit / espera TEXTO
//                a save held at its commit (tests/support/segura_commit.h).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/cadastros.h"
#include "framework/data/firebird/database.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"
#include "inspection/reports/relatorios_menu.h"
#include "portal/portal.h"
#include "shell/programa.h"
#include "shell/server_module.h"
#include "tests/inspection/respostas_cnpj.h"
#include "tests/support/segura_commit.h"
#include "tests/support/servico_falso.h"
#include "tests/support/test_databases.h"

using namespace fw::web;

namespace {

template <int N>
class TfrmAba : public Form {
public:
    explicit TfrmAba(Session& s) : Form(s) {
        SetName("frmAba" + std::to_string(N));
        auto* l = Add<Label>("Formulário " + std::to_string(N));
        l->SetName("lblAba" + std::to_string(N));
        l->SetBounds(16, 16, 200, 20);
    }
};

const char* const kAcoesAba[] = {"acEstabelecimento", "acVisita",       "acOrigem",          "acFinalidade",
                                 "acProcedimento",    "acProvidencia",  "acAgenda_Visita",   "acControle_Visitas",
                                 "acAgente",          "acResponsavel",  "acCNAE",            "acProducao"};

template <int... I>
void RegistraAbas(tolv::TUniServerModule& m, std::integer_sequence<int, I...>) {
    (m.RegistraAba(kAcoesAba[I], [](Session& s) -> Form& { return s.FormInstance<TfrmAba<I>>(); }), ...);
}

//! TOLV_ESTABELECIMENTOS=N: establishments added up to N in all, a list
//! long enough to be read along its indexes: six named "00 LISTA 1" to 6,
//! which sort first by name, and the others "ZZ LISTA 0001" on, which sort last.
void AcrescentaEstabelecimentos(const tolv::testing::TestDatabases& dbs, int total) {
    auto att = dbs.ConnectMain();
    int64_t ha = 0;
    {
        auto tr = att.StartTransaction();
        ha = fw::data::fb::Query(att, tr, "SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO").rows.at(0).at(0).AsInteger();
        tr.Commit();
    }
    if (total <= ha) return;
    att.ExecuteImmediate(
        "INSERT INTO ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO, NOME_FANTASIA, RAZAO_SOCIAL, FLG_ATIVO, CD_LOGRADOURO, "
        "ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO) "
        "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < " +
        std::to_string(total - ha) +
        "), E AS (SELECT FIRST 1 * FROM ZQ_ESTABELECIMENTO WHERE CD_LOGRADOURO IS NOT NULL AND NUMERO > '' AND "
        "CD_BAIRRO IS NOT NULL AND CD_MUNICIPIO IS NOT NULL ORDER BY CD_ESTABELECIMENTO) "
        "SELECT 90000 + I, IIF(I <= 6, '00 LISTA ' || I, 'ZZ LISTA ' || LPAD(I - 6, 4, '0')), 'LISTA LTDA', 'S', "
        "E.CD_LOGRADOURO, E.ENDERECO, E.NUMERO, E.CD_BAIRRO, E.CD_MUNICIPIO FROM N CROSS JOIN E");
}

//! TOLV_AGENTES=N: N agents more (N up to 90), coded from 10 on and named
//! "AGENTE <bird> <code>", so that their names sort apart from their codes
//! and before the demo's.
void AcrescentaAgentes(const tolv::testing::TestDatabases& dbs, int n) {
    auto att = dbs.ConnectMain();
    att.ExecuteImmediate(
        "INSERT INTO AGENTES (CD_AGENTE, NOME) "
        "WITH RECURSIVE N AS (SELECT 10 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < " +
        std::to_string(9 + std::clamp(n, 0, 90)) +
        ") SELECT I, 'AGENTE ' || DECODE(MOD(I, 9), 0, 'ÁGUIA', 1, 'BEM-TE-VI', 2, 'CORUJA', 3, 'ESTRELA', 4, "
        "'FALCÃO', 5, 'GAIVOTA', 6, 'HARPIA', 7, 'ÍBIS', 'JURITI') || ' ' || I FROM N");
}

}  // namespace

int main() {
    tolv::testing::TestDatabases dbs;
    // Before anything attaches: an attachment reads the commit triggers once.
    const fw::data::fb::ConnectParams principal{.database = dbs.Paths().main};
    tolv::testing::SeguraCommit::Instala(principal);
    tolv::testing::SeguraCommit segura(principal);
    tolv::testing::TempFolder dir;
    tolv::Configuration config;
    config.port = 0;
    config.cache_folder = dir.File("cache");
    if (const char* n = std::getenv("TOLV_ESTABELECIMENTOS")) AcrescentaEstabelecimentos(dbs, std::atoi(n));
    if (const char* n = std::getenv("TOLV_AGENTES")) AcrescentaAgentes(dbs, std::atoi(n));
    config.databases = dbs.Paths();
    config.allowed_database_locations = {dbs.Paths().main, dbs.Paths().log, dbs.Paths().photo};
    config.cipher_keys = {"#$%&", "TOLVDEMO", "saude", "WEBDEM"};
    config.web_folder = std::string(TOLV_SOURCE_DIR) + "/web";
    // The company registry: the first service knows one company.
    tolv::testing::ServicoFalso cnpj;
    cnpj.Responde("/v1/cnpj/11222333000181", {.corpo = tolv::kRespostaA});
    config.company_service = cnpj.Endereco();
    // TOLV_SEM_CNPJ: the company lookup off, as where no service is configured.
    if (std::getenv("TOLV_SEM_CNPJ")) config.company_service.clear();
    // The postcode service: a street of Lavras, and one of a municipality
    // (IBGE 9999999) the register lacks.
    tolv::testing::ServicoFalso cep;
    cep.Responde("/ws/37200999/piped/",
                 {.corpo = "cep:37200-999|logradouro:Avenida Dr. Sílvio Menicucci|complemento:|bairro:Jardim Nova "
                           "Era|localidade:Lavras|uf:MG|ibge:3138203|gia:|ddd:35|siafi:4723",
                  .tipo = "text/plain"});
    cep.Responde("/ws/77999000/piped/",
                 {.corpo = "cep:77999-000|logradouro:Rua do Cerrado|complemento:|bairro:Novo|localidade:Nova "
                           "Aurora|uf:TO|ibge:9999999|gia:|ddd:63|siafi:9999",
                  .tipo = "text/plain"});
    config.postcode_service = cep.Endereco();

    // The module and its server; "reinicia" on the input stops them as a
    // TERM stops the program and starts them again on the same port and
    // databases, every session gone (answered "OK" once it listens again).
    std::optional<tolv::TUniServerModule> module;
    std::optional<Server> server;
    auto inicia = [&] {
        module.emplace(config);
        tolv::RegistraShell(*module);
        tolv::RegistraPortal(*module);
        RegistraAbas(*module, std::make_integer_sequence<int, 12>{});
        tolv::RegistraCadastros([&module](std::string acao, tolv::AbreCadastro abre) { module->RegistraAba(acao, abre); });
        tolv::RegistraRelatorios(
            [&module](std::string acao, tolv::AbreRelatorio abre) { module->RegistraRelatorio(acao, abre); });
        server.emplace(module->App());
        server->Start();
    };
    auto para = [&] {
        server->Stop();
        server.reset();
        module.reset();
    };
    inicia();
    config.port = server->Port();
    std::cout << "DIA " << dbs.Dia() << "\nPASTA " << config.cache_folder << "\nPORT " << server->Port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string comando;
        in >> comando;
        try {
            if (comando == "reinicia") {
                para();
                inicia();
            } else if (!segura.Comando(comando, in)) {
                throw std::runtime_error("comando desconhecido");
            }
            std::cout << "OK " << comando << std::endl;
        } catch (const std::exception& e) {
            std::cout << "ERRO " << comando << ": " << e.what() << std::endl;
        }
    }
    segura.Solta();  // a held save would keep the server from stopping
    para();
    return 0;
}
