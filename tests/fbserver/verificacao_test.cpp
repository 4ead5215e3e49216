// Start-up as a site's administrator meets it: `tolvarinda --check` against a
// private Firebird server, case by case (the login, the module user's
// rights, SYSDBA, the ini file, the HTTPS files), each failure one log line
// that names what to mend, and a warning naming the lists' indexes the main
// database lacks (at the start too); the log's line format, level and file. And a
// server that stops answering: every wait is bounded by the ini's limits,
// and a user's click, however many calls it chains, by one of them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/conexao.h"
#include "framework/web/test_session.h"
#include "inspection/registries/f_providencias.h"
#include "shell/main_module.h"
#include "shell/programa.h"
#include "shell/server_module.h"
#include "framework/data/firebird/outages.h"
#include "tests/fbserver/bancos_no_servidor.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

//! The ini of a site on the server, with `mais` appended (the password comes
//! from the environment unless `senha` writes it in the file).
std::string EscreveIni(const TempFolder& dir, const BancosNoServidor& b, const std::string& usuario, const std::string& mais,
                       const std::string& senha = "") {
    const std::string ini = dir.File("tolvarinda.ini");
    std::ofstream(ini) << "[Dados]\nPasta=" << dir.File("data") << "\nPrincipal=" << b.remotos.main
                       << "\nLog=" << b.remotos.log << "\nFotos=" << b.remotos.photo
                       << "\nCriarDemonstracao=0\nUsuario=" << usuario << "\nSenha=" << senha << "\n"
                       << "[Cifra]\nGeral=#$%&\nQuorvant=TOLVDEMO\nSaude=saude\nWeb=WEBDEM\n"
                       << mais;
    return ini;
}

std::string Openssl(const std::vector<std::string>& argumentos) {
    std::vector<std::string> argv = {"openssl"};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    int status = 0;
    const std::string saida = testing::RunProgram(argv, {}, status);
    EXPECT_EQ(status, 0) << saida;
    return saida;
}

TEST(Verificacao, CheckTellsWhatToMendOneCaseAtATime) {
    BancosNoServidor b;
    FirebirdServer::Isql(b.remotos.main, "SYSDBA", b.servidor.SysdbaPassword(),
                         "CREATE USER SEMDIREITOS PASSWORD 'Sem-Direitos-1';\nCOMMIT;\n");
    TempFolder tls;
    const std::string cert = tls.File("cert.pem"), chave = tls.File("chave.pem");
    Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", cert, "-days", "2", "-subj",
             "/CN=localhost"});
    const std::string cert_senha = tls.File("cert_senha.pem"), chave_senha = tls.File("chave_senha.pem");
    Openssl({"req", "-x509", "-newkey", "rsa:2048", "-keyout", chave_senha, "-out", cert_senha, "-days", "2", "-subj",
             "/CN=localhost", "-passout", "pass:Segredo-1"});
    const std::string chave_lixo = tls.File("lixo.pem");
    std::ofstream(chave_lixo) << "-----BEGIN PRIVATE KEY-----\nnão é uma chave\n-----END PRIVATE KEY-----\n";
    const std::string ausente = tls.File("ausente.pem");
    const auto https = [](const std::string& c, const std::string& k) {
        return "[Servidor]\nCertificado=" + c + "\nChavePrivada=" + k + "\n";
    };

    struct Caso {
        const char* nome;
        std::string usuario, senha, mais;
        int saida;
        std::vector<std::string> diz;
        bool sem_ini = false;
        //! The password written in the ini, whose mode is this (else it comes from the environment).
        std::optional<fs::perms> ini_com_senha = {};
        std::vector<std::string> nao_diz = {};
        std::vector<std::string> ambiente = {};  //!< besides the password
    };
    const std::string exposta = "guarda a senha dos bancos ([Dados] Senha) e qualquer usuário desta máquina pode lê-lo";
    const Caso casos[] = {
        {"tudo certo", kUsuario, b.senha, "", 0, {"verificação concluída: tudo certo", "banco " + b.remotos.photo + " aberto"},
         false, {}, {"índices das listas"}},
        {"com HTTPS", kUsuario, b.senha, https(cert, chave), 0, {"verificação concluída: tudo certo"}},
        {"senha errada", kUsuario, "Errada-1", "", 1,
         {"banco " + b.remotos.main + " inacessível: login do usuário TOLVARINDA recusado: "}},
        {"usuário sem os direitos", "SEMDIREITOS", "Sem-Direitos-1", "", 1,
         {"banco " + b.remotos.main + ": o usuário SEMDIREITOS não tem os direitos de que o módulo precisa",
          "AGENTES", "rode db/grant_module_user.sql"}},
        // A warning is no failure, but the check does not end "tudo certo" after it.
        {"SYSDBA", "SYSDBA", b.servidor.SysdbaPassword(), "", 0,
         {"aviso: o módulo entra nos bancos como SYSDBA", "verificação concluída sem erros, mas com 1 aviso (veja acima)"},
         false, {}, {"tudo certo"}},
        {.nome = "allowed locations without the databases",
         .usuario = kUsuario,
         .senha = b.senha,
         .saida = 0,
         .diz = {"aviso: [Dados] LocaisPermitidos não inclui " + b.remotos.main,
                 "verificação concluída sem erros, mas com 3 avisos (veja acima)"},
         .nao_diz = {"tudo certo"},
         .ambiente = {"TOLV_DADOS_LOCAISPERMITIDOS=/srv/bancos/"}},
        // A message that runs over lines (here a path) is one line of the log.
        {.nome = "a line break in a message",
         .usuario = kUsuario,
         .senha = b.senha,
         .saida = 1,
         .diz = {"banco " + b.remotos.photo + " .bak inacessível: ",
                 "verificação concluída com falhas: 1 erro, 0 avisos (veja acima)"},
         .ambiente = {"TOLV_DADOS_FOTOS=" + b.remotos.photo + "\n.bak"}},
        {"sem o arquivo", kUsuario, b.senha, "", 78, {"crítico: arquivo de configuração ", " não encontrado"}, true},
        {"certificado ausente", kUsuario, b.senha, https(ausente, chave), 78,
         {"certificado " + ausente + " não encontrado ou sem permissão de leitura"}},
        {"chave ausente", kUsuario, b.senha, https(cert, ausente), 78,
         {"chave privada " + ausente + " não encontrada ou sem permissão de leitura"}},
        {"chave ilegível", kUsuario, b.senha, https(cert, chave_lixo), 78,
         {"chave privada " + chave_lixo + " ilegível: não é uma chave PEM válida"}},
        {"chave com senha", kUsuario, b.senha, https(cert_senha, chave_senha), 78,
         {"chave privada " + chave_senha + " protegida por senha"}},
        {"chave de outro certificado", kUsuario, b.senha, https(cert_senha, chave), 78,
         {"chave privada " + chave + " não corresponde ao certificado " + cert_senha}},
        {"senha num ini que todos leem", kUsuario, b.senha, "", 0, {exposta, "chmod o-rwx", "mas com 1 aviso"}, false,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
         {"tudo certo"}},
        {"senha num ini só do serviço", kUsuario, b.senha, "", 0, {"tudo certo"}, false,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, {exposta}},
        {"senha no ambiente, ini que todos leem", kUsuario, b.senha, "", 0, {"tudo certo"}, false, {}, {exposta}},
    };
    // date, time with milliseconds, zone, [process id], level in Portuguese
    const std::regex linha(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d \[(\d+)\] (debug|info|aviso|erro|crítico): .+)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TempFolder dir;
        const std::string ini = c.sem_ini ? dir.File("tolvarinda.ini")
                                          : EscreveIni(dir, b, c.usuario, c.mais, c.ini_com_senha ? c.senha : "");
        if (!c.sem_ini) fs::permissions(ini, c.ini_com_senha.value_or(fs::perms(0644)));
        int status = -1;
        auto ambiente = c.ini_com_senha ? std::vector<std::string>{} : std::vector{"TOLV_DADOS_SENHA=" + c.senha};
        ambiente.insert(ambiente.end(), c.ambiente.begin(), c.ambiente.end());
        const std::string saida = testing::RunProgram({TOLV_PROGRAM, "--check", ini}, ambiente, status);
        EXPECT_EQ(status, c.saida) << saida;
        for (const std::string& trecho : c.diz) EXPECT_NE(saida.find(trecho), std::string::npos) << trecho << "\n" << saida;
        for (const std::string& trecho : c.nao_diz) EXPECT_EQ(saida.find(trecho), std::string::npos) << trecho << "\n" << saida;
        EXPECT_EQ(saida.find(c.senha), std::string::npos) << saida;
        EXPECT_EQ(saida.find("Enter PEM pass phrase"), std::string::npos) << saida;
        std::istringstream in(saida);
        for (std::string l; std::getline(in, l);) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(l, m, linha)) << l;
        }
    }
}

// A server on the v6 loopback, its databases named "[::1]/PORT:path" in
// the settings and the allowed locations a folder written so: --check
// opens the three as named, and the portal's hand-over naming them is let
// in and works on them.
TEST(Verificacao, DatabasesNamedByAV6AddressAreOpenedAndAllowed) {
    BancosNoServidor b("::1");
    ASSERT_EQ(b.remotos.log.rfind("[::1]/" + std::to_string(b.servidor.Port()) + ":/", 0), 0u) << b.remotos.log;
    TempFolder dir;
    const std::string pasta = fs::path(b.arquivos.Paths().main).parent_path().string() + "/";
    const std::string ini = EscreveIni(dir, b, kUsuario,
                                       "[Dados]\nLocaisPermitidos=[::1]/" + std::to_string(b.servidor.Port()) + ":" + pasta + "\n",
                                       b.senha);
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
    int status = -1;
    const std::string saida = testing::RunProgram({TOLV_PROGRAM, "--check", ini}, {}, status);
    EXPECT_EQ(status, 0) << saida;
    for (const std::string* banco : {&b.remotos.main, &b.remotos.log, &b.remotos.photo})
        EXPECT_NE(saida.find("info: banco " + *banco + " aberto"), std::string::npos) << *banco << "\n" << saida;
    EXPECT_NE(saida.find("verificação concluída: tudo certo"), std::string::npos) << saida;

    Configuration config = LoadConfiguration(ini);
    config.port = 0;
    TUniServerModule modulo(config);
    RegistraShell(modulo);
    fw::web::TestSession s(modulo.App(), {{"user", b.Entrega("1")}});
    s.Start();
    EXPECT_FALSE(s.Get().Terminating()) << fw::web::Json(s.Sent().Messages()).dump();
    EXPECT_EQ(uMM(s.Get()).CAM_LOG, b.remotos.log);
}

TEST(Verificacao, TheListIndexesTheMainDatabaseLacksAreNamedAtCheckAndStartAndMadeOnRequest) {
    BancosNoServidor b;
    TempFolder dir;
    const std::string ini = b.Ini(dir, PortaLivre());
    const std::vector<std::string> senha = {"TOLV_DADOS_SENHA=" + b.senha};
    const std::string aviso = "aviso: banco principal " + b.remotos.main + " sem ";
    const std::string como = " das listas como db/main_sort_indexes.sql os define (para criar só esses, rode "
                             "tolvarinda --create-indexes com este arquivo de configuração e um login que possa "
                             "alterar as tabelas): ";
    const std::vector<std::string> ruas = {"IX_RUAS_O_NOME",     "IX_RUAS_OD_NOME",     "IX_RUAS_O_CEP",
                                           "IX_RUAS_OD_CEP",     "IX_RUAS_O_NR_INI",    "IX_RUAS_OD_NR_INI",
                                           "IX_RUAS_O_NR_FIM",   "IX_RUAS_OD_NR_FIM",   "IX_RUAS_O_SEGMENTO",
                                           "IX_RUAS_OD_SEGMENTO", "IX_RUAS_O_AREA",     "IX_RUAS_OD_AREA"};
    struct Caso {
        const char* nome;
        std::vector<std::string> ddl;  //!< run as SYSDBA on what the case before left
        std::string diz;               //!< the warning's line from "sem"; empty: none
    };
    std::vector<std::string> sem_ruas;
    for (const std::string& i : ruas) sem_ruas.push_back("DROP INDEX " + i);
    const std::string errados = "IX_ZQ_ESTAB_OD_CHAVE (outra definição), IX_ZQ_ESTAB_O_NOME_FANTASIA (outra definição), "
                                "IX_ZQ_ESTAB_OD_RAZAO_SOCIAL (outra definição), ";
    const Caso casos[] = {
        {"every index", {}, ""},
        {"two dropped", {"DROP INDEX IX_RUAS_OD_CHAVE", "DROP INDEX IX_ZQ_AGENDA_VI_O_HR_VISITA"},
         "2 índices" + como + "IX_ZQ_AGENDA_VI_O_HR_VISITA, IX_RUAS_OD_CHAVE\n"},
        {"one more inactive", {"ALTER INDEX IX_CADMUN_O_UF INACTIVE"},
         "3 índices" + como + "IX_ZQ_AGENDA_VI_O_HR_VISITA, IX_RUAS_OD_CHAVE, IX_CADMUN_O_UF (inativo)\n"},
        // Made again under the right names: ascending where descending, on
        // a plain column, over another expression.
        {"remade otherwise",
         {"DROP INDEX IX_ZQ_ESTAB_OD_CHAVE", "CREATE INDEX IX_ZQ_ESTAB_OD_CHAVE ON ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO)",
          "DROP INDEX IX_ZQ_ESTAB_O_NOME_FANTASIA",
          "CREATE INDEX IX_ZQ_ESTAB_O_NOME_FANTASIA ON ZQ_ESTABELECIMENTO (NOME_FANTASIA)",
          "DROP INDEX IX_ZQ_ESTAB_OD_RAZAO_SOCIAL",
          "CREATE DESCENDING INDEX IX_ZQ_ESTAB_OD_RAZAO_SOCIAL ON ZQ_ESTABELECIMENTO COMPUTED BY (TRIM(RAZAO_SOCIAL))"},
         "6 índices" + como + errados + "IX_ZQ_AGENDA_VI_O_HR_VISITA, IX_RUAS_OD_CHAVE, IX_CADMUN_O_UF (inativo)\n"},
        {"more than are shown", sem_ruas,
         "18 índices" + como + errados + "IX_ZQ_AGENDA_VI_O_HR_VISITA, IX_RUAS_OD_CHAVE, IX_RUAS_O_NOME, IX_RUAS_OD_NOME, "
         "IX_RUAS_O_CEP e mais 10\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string ddl;
        for (const std::string& d : c.ddl) ddl += d + ";\n";
        if (!ddl.empty()) FirebirdServer::Isql(b.remotos.main, "SYSDBA", b.servidor.SysdbaPassword(), ddl + "COMMIT;\n");
        int status = -1;
        const std::string saida = testing::RunProgram({TOLV_PROGRAM, "--check", ini}, senha, status);
        EXPECT_EQ(status, 0) << saida;  // a warning: the check passes
        if (c.diz.empty()) {
            EXPECT_EQ(saida.find("índices das listas"), std::string::npos) << saida;
            EXPECT_NE(saida.find("verificação concluída: tudo certo"), std::string::npos) << saida;
        } else {
            EXPECT_NE(saida.find(aviso + c.diz), std::string::npos) << aviso + c.diz << "\n" << saida;
            EXPECT_NE(saida.find("verificação concluída sem erros, mas com 1 aviso"), std::string::npos) << saida;
        }
    }

    // The start says the same in its log, and serves all the same.
    {
        Programa programa(ini, dir.File("programa.log"), senha);
        const std::string linha = aviso + casos[4].diz;
        bool dito = false;
        for (int i = 0; i < 600 && !dito && programa.Vivo(); ++i) {
            dito = programa.Saida().find(linha) != std::string::npos;
            if (!dito) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(dito) << programa.Saida();
        EXPECT_TRUE(programa.Vivo()) << programa.Saida();
        EXPECT_EQ(programa.Para(), 0) << programa.Saida();
    }

    // --create-indexes makes those and only those, with a login that may
    // alter the tables; the module's own may not, and is told so.
    int status = -1;
    std::string saida = testing::RunProgram({TOLV_PROGRAM, "--create-indexes", ini}, senha, status);
    EXPECT_EQ(status, 1) << saida;
    EXPECT_NE(saida.find("erro: índice IX_ZQ_ESTAB_OD_CHAVE em ZQ_ESTABELECIMENTO não foi criado: "), std::string::npos)
        << saida;
    EXPECT_NE(saida.find("18 de 18 índices das listas não foram criados no banco principal " + b.remotos.main +
                         " (veja acima): o login precisa poder alterar as tabelas"),
              std::string::npos)
        << saida;
    const std::vector<std::string> sysdba = {"TOLV_DADOS_USUARIO=SYSDBA", "TOLV_DADOS_SENHA=" + b.servidor.SysdbaPassword()};
    saida = testing::RunProgram({TOLV_PROGRAM, "--create-indexes", ini}, sysdba, status);
    EXPECT_EQ(status, 0) << saida;
    EXPECT_EQ(Ocorrencias(saida, "info: índice "), 18u) << saida;
    EXPECT_NE(saida.find("info: índice IX_ZQ_ESTAB_OD_CHAVE refeito como db/main_sort_indexes.sql o define em "
                         "ZQ_ESTABELECIMENTO\n"),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("info: índice IX_CADMUN_O_UF ativado em CADMUN\n"), std::string::npos) << saida;
    EXPECT_NE(saida.find("info: índice IX_RUAS_O_NOME criado em RUAS\n"), std::string::npos) << saida;
    EXPECT_NE(saida.find("info: 18 índices das listas feitos no banco principal " + b.remotos.main +
                         "; os demais já estavam certos"),
              std::string::npos)
        << saida;
    EXPECT_EQ(saida.find("erro"), std::string::npos) << saida;
    saida = testing::RunProgram({TOLV_PROGRAM, "--check", ini}, senha, status);
    EXPECT_EQ(status, 0) << saida;
    EXPECT_NE(saida.find("verificação concluída: tudo certo"), std::string::npos) << saida;
    saida = testing::RunProgram({TOLV_PROGRAM, "--create-indexes", ini}, sysdba, status);
    EXPECT_EQ(status, 0) << saida;
    EXPECT_NE(saida.find("o banco principal " + b.remotos.main + " já tem todos os índices das listas"), std::string::npos)
        << saida;
}

TEST(Verificacao, TheLogKeepsItsLevelAndGoesToItsFile) {
    BancosNoServidor b;
    TempFolder dir;
    const std::string arquivo = dir.File("log/tolvarinda.log");
    const std::string ini = EscreveIni(dir, b, "SYSDBA", "[Log]\nNivel=aviso\nArquivo=" + arquivo + "\n");
    // As the service's start made it: a check appends to it, but makes none.
    fs::create_directories(fs::path(arquivo).parent_path());
    std::ofstream{arquivo};
    int status = -1;
    const std::string saida =
        testing::RunProgram({TOLV_PROGRAM, "--check", ini}, {"TOLV_DADOS_SENHA=" + b.servidor.SysdbaPassword()}, status);
    EXPECT_EQ(status, 0) << saida;
    const std::string gravado = LeArquivo(arquivo);
    EXPECT_EQ(gravado, saida);  // the same lines in both places
    EXPECT_NE(gravado.find("aviso: o módulo entra nos bancos como SYSDBA"), std::string::npos) << gravado;
    EXPECT_EQ(gravado.find("info:"), std::string::npos) << gravado;  // below the level set
}

TEST(Verificacao, AFrozenServerHoldsNoWaitPastItsLimit) {
    BancosNoServidor b;
    CapturaLog log;
    uint64_t obra = 1;  // the piece of work running
    fb::ConnectParams params{.database = b.remotos.main,
                             .user = kUsuario,
                             .password = b.senha,
                             .connect_timeout_seconds = 2,
                             .statement_timeout_seconds = 2,
                             .outages = std::make_shared<fb::Outages>([&] { return obra; })};
    auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(params));
    b.servidor.Freeze();

    // A statement on an open attachment: cut off at its limit, as a lost connection.
    auto inicio = Relogio::now();
    try {
        auto tr = att.StartTransaction();
        fb::Query(att, tr, "SELECT COUNT(*) FROM USUARIOS");
        ADD_FAILURE() << "a frozen server answered";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
        EXPECT_NE(std::string(e.what()).find("o servidor não respondeu em 2 s"), std::string::npos) << e.what();
    }
    EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(10));

    // The same piece of work calls that server no more, for any database on it.
    inicio = Relogio::now();
    fb::ConnectParams log_params = params;
    log_params.database = b.remotos.log;
    try {
        fb::Attachment::Connect(log_params);
        ADD_FAILURE() << "a frozen server accepted a connection";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
        EXPECT_EQ(std::string(e.what()), "o servidor não respondeu em 2 s; a conexão com " + b.remotos.main + " foi encerrada");
    }
    EXPECT_LT(Relogio::now() - inicio, std::chrono::milliseconds(500));

    // The next one asks again: a new connection gives up at its own limit,
    // saying so (not that the server "rejected" it).
    ++obra;
    inicio = Relogio::now();
    try {
        fb::Attachment::Connect(params);
        ADD_FAILURE() << "a frozen server accepted a connection";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
        EXPECT_EQ(std::string(e.what()), "o servidor não respondeu em 2 s; a conexão com " + b.remotos.main + " não foi aberta");
    }
    EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(10));

    // Through the module, with limits of 3 s to connect and 4 s a call: each
    // click is one action however many calls it chains (kept connections
    // tried, a new one, the log database): once one call met the silent
    // server the rest fail at once, so the click waits one limit, not one
    // per call. The user gets the connection message, the log one line an outage.
    b.servidor.Thaw();
    TempFolder dir;
    Configuration config = b.Configuracao(dir);
    config.connect_timeout_seconds = 3;
    config.statement_timeout_seconds = 4;
    const auto um_limite = std::chrono::milliseconds(5500);
    TUniServerModule modulo(config);
    RegistraShell(modulo);
    fw::web::TestSession s(modulo.App(), {{"user", b.Entrega("1")}});
    s.Start();
    ASSERT_FALSE(s.Get().Terminating());
    TfrmProvidencias* f = nullptr;
    s.Run([&] {
        f = &s.Get().FormInstance<TfrmProvidencias>();
        f->Show();
    });
    const auto clique = [&](fw::web::Component* botao) {
        const auto antes = Relogio::now();
        s.Click(botao);
        EXPECT_LT(Relogio::now() - antes, um_limite) << botao->Name();
        const auto mensagens = s.Sent().Messages();
        return mensagens.empty() ? std::string() : mensagens.back();
    };
    const std::string inacessivel = "banco " + b.remotos.main + " inacessível: o servidor não respondeu em ";
    const std::string acessivel = "banco " + b.remotos.main + " acessível de novo";
    b.servidor.Freeze();
    for (int vez = 0; vez < 2; ++vez) {  // the kept connections, then a new one
        const std::string mensagem = clique(f->btnPesquisa);
        EXPECT_EQ(mensagem.rfind("Falha de conexão!", 0), 0u) << mensagem;
    }
    // One line for the outage, however many calls met it (the show's too,
    // when a busy machine held one of its calls past the limit).
    const std::string congelado = log.Texto();
    EXPECT_EQ(Ocorrencias(congelado, inacessivel), 1u) << congelado;
    // A save: the main database's statements and the log's audit row. On a
    // busy machine the thawed server may answer Inserir past the limit:
    // Inserir again until the edit page opens.
    b.servidor.Thaw();
    for (int vez = 0; vez < 5 && !f->btnSalvar->Enabled(); ++vez) s.Click(f->btnIncluir);
    ASSERT_TRUE(f->btnSalvar->Enabled()) << fw::web::Json(s.Sent().Messages()).dump();
    ASSERT_EQ(f->Registro().State(), fw::data::DataSetState::Insert);
    s.Type(f->EditDoCampo("PV_DESCRI"), "CONGELADA");
    const size_t antes_da_gravacao = log.Texto().size();
    b.servidor.Freeze();
    const std::string gravacao = clique(f->btnSalvar);
    EXPECT_EQ(s.Sent().Messages().size(), 1u) << fw::web::Json(s.Sent().Messages()).dump();
    EXPECT_EQ(gravacao.rfind("Falha de conexão!", 0), 0u) << gravacao;
    b.servidor.Thaw();
    // The edit stays as typed, for Salvar once the server answers.
    EXPECT_TRUE(f->btnSalvar->Enabled());
    EXPECT_EQ(f->Registro().State(), fw::data::DataSetState::Insert);
    EXPECT_EQ(f->Registro().FieldByName("PV_DESCRI").AsString(), "CONGELADA");
    const std::string texto = log.Texto();
    // The server came back, and the save met a second outage: one line.
    EXPECT_NE(texto.find(acessivel, congelado.size()), std::string::npos) << texto;
    EXPECT_EQ(Ocorrencias(texto.substr(antes_da_gravacao), inacessivel), 1u) << texto;
    EXPECT_EQ(texto.find("rejected"), std::string::npos) << texto;
    EXPECT_TRUE(b.Consulta(b.remotos.main, "SELECT 1 FROM ZQ_TBPROV WHERE PV_DESCRI = 'CONGELADA'").rows.empty());
}

// Each outage is one log line naming the database whose call met it, in
// Portuguese, and its end one line at the first call that database answers,
// on any connection. A click that met the silent server on the log database
// (an audit row) fails the main one's calls at once, naming the log's, and
// leaves the main connection open: the main database is told down only once
// a call of its own meets the silent server. Nothing is told recovered while
// the server stays frozen; once it answers, a connection opened before and
// unused meanwhile tells it at its first call (no new connect needed).
TEST(Verificacao, AnOutageIsLoggedOnceForItsDatabaseAndItsEndAtItsFirstAnswer) {
    BancosNoServidor b;
    CapturaLog log;
    EstadoBancos estado;
    uint64_t obra = 1;  // the clicks of one user
    const auto perdas = std::make_shared<fb::Outages>([&] { return obra; });
    // Opened before the freeze; the connects after it have the short limit.
    const auto conexao = [&](ConexaoBanco& c, const std::string& banco, std::shared_ptr<fb::Outages> de) {
        const fb::ConnectParams params{.database = banco,
                                       .user = kUsuario,
                                       .password = b.senha,
                                       .connect_timeout_seconds = 2,
                                       .statement_timeout_seconds = 2,
                                       .outages = std::move(de)};
        c.Params() = testing::ComFolgaNaEntrada(params);
        c.UsaEstado(&estado);
        c.Open();
        c.Params().connect_timeout_seconds = params.connect_timeout_seconds;
    };
    ConexaoBanco principal("Conexao"), registro("CnxLog"), outra("Conexao");  // `outra`: another user's
    conexao(principal, b.remotos.main, perdas);
    conexao(registro, b.remotos.log, perdas);
    conexao(outra, b.remotos.main, nullptr);
    // A call on a connection, as the screens make them: a lost one is closed.
    const auto chama = [](ConexaoBanco& c) -> std::optional<fb::DatabaseError> {
        try {
            auto tr = c.Banco().StartTransaction();
            fb::Query(c.Banco(), tr, "SELECT COUNT(*) FROM RDB$DATABASE");
            return std::nullopt;
        } catch (const fb::DatabaseError& e) {
            c.FechaSePerdida(std::current_exception());
            return e;
        }
    };
    const std::string principal_fora = "banco " + b.remotos.main + " inacessível: o servidor não respondeu em 2 s";
    const std::string registro_fora = "banco " + b.remotos.log + " inacessível: o servidor não respondeu em 2 s";
    const std::string principal_volta = "banco " + b.remotos.main + " acessível de novo";
    const std::string registro_volta = "banco " + b.remotos.log + " acessível de novo";

    b.servidor.Freeze();
    // The click's audit row meets the silent server; its main call fails at once.
    ASSERT_TRUE(chama(registro).has_value());
    const auto repetida = chama(principal);
    ASSERT_TRUE(repetida.has_value());
    EXPECT_EQ(repetida->Database(), b.remotos.log);
    EXPECT_TRUE(principal.Connected());
    std::string texto = log.Texto();
    EXPECT_EQ(Ocorrencias(texto, registro_fora), 1u) << texto;
    EXPECT_EQ(Ocorrencias(texto, "banco " + b.remotos.main + " "), 0u) << texto;
    // The next clicks meet it on the main database: one line, once.
    for (int clique = 0; clique < 2; ++clique) {
        ++obra;
        EXPECT_TRUE(chama(principal).has_value());
    }
    texto = log.Texto();
    EXPECT_EQ(Ocorrencias(texto, principal_fora), 1u) << texto;
    EXPECT_EQ(Ocorrencias(texto, registro_fora), 1u) << texto;
    EXPECT_EQ(Ocorrencias(texto, "acessível de novo"), 0u) << texto;

    b.servidor.Thaw();
    for (int vez = 0; vez < 2; ++vez) EXPECT_FALSE(chama(outra).has_value());
    texto = log.Texto();
    EXPECT_EQ(Ocorrencias(texto, principal_volta), 1u) << texto;
    EXPECT_EQ(Ocorrencias(texto, registro_volta), 0u) << texto;
    ++obra;
    EXPECT_FALSE(chama(registro).has_value());
    EXPECT_FALSE(chama(principal).has_value());
    texto = log.Texto();
    EXPECT_EQ(Ocorrencias(texto, registro_volta), 1u) << texto;
    EXPECT_EQ(Ocorrencias(texto, principal_volta), 1u) << texto;
    EXPECT_FALSE(estado.Inacessivel(b.remotos.main));
    EXPECT_FALSE(estado.Inacessivel(b.remotos.log));
}

}  // namespace
}  // namespace tolv
