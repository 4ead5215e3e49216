// The module on a real Firebird 3 server of its own (SuperServer on a free
// loopback port, its own security database, SYSDBA's password not the
// default one), reached as the README sets a site up: the module's own user
// TOLVARINDA with the rights db/grant_module_user.sql gives, never SYSDBA.
// In one process: enter, save, read back, the server killed and started
// again under the open session. The real program: started while the server
// is down, it answers with the connection-failure message, logs each
// database's failure once, and serves once the server is up; its log file
// holds each line within a second, and a hang-up (a log rotation's kill
// -HUP) has it write to a new file at the same path and go on serving (and
// say, in Portuguese, when it cannot). Started while the server is frozen, it
// listens at once, and a TERM ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/mensagens.h"
#include "common/trata_erro.h"
#include "framework/web/test_session.h"
#include "inspection/registries/f_providencias.h"
#include "tests/badinput/servidor_real.h"
#include "tests/fbserver/bancos_no_servidor.h"
#include "tests/support/firebird_server.h"

namespace tolv {
namespace {

//! True once the file holds `trecho`, looked for during a second.
bool LogoNoArquivo(const std::string& arquivo, const std::string& trecho) {
    for (int i = 0; i < 10; ++i) {
        if (LeArquivo(arquivo).find(trecho) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return LeArquivo(arquivo).find(trecho) != std::string::npos;
}

//! Inserts a measure through the registry window; returns the messages shown.
std::vector<std::string> Insere(fw::web::TestSession& s, TfrmProvidencias& f, const std::string& descricao) {
    s.Click(f.btnIncluir);
    if (!f.btnSalvar->Enabled()) return s.Sent().Messages();
    s.Type(f.EditDoCampo("PV_DESCRI"), descricao);
    s.Click(f.btnSalvar);
    return s.Sent().Messages();
}

TEST(ServidorFirebird, EntersSavesAndReadsBackAcrossAServerRestart) {
    BancosNoServidor b;
    CapturaLog log;
    TempFolder dir;
    Configuration config = b.Configuracao(dir);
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
    const std::vector<std::string> salvo{"Registro salvo com sucesso!"};
    EXPECT_EQ(Insere(s, *f, "VISTORIA NO SERVIDOR"), salvo);
    const auto lidos = [&] {
        std::vector<std::string> out;
        for (const auto& r : b.Consulta(b.remotos.main, "SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_CODIGO > 14 ORDER BY PV_CODIGO").rows)
            out.push_back(r[0].AsString());
        return out;
    };
    EXPECT_EQ(lidos(), std::vector<std::string>{"VISTORIA NO SERVIDOR"});
    EXPECT_EQ(f->Registro().FieldByName("PV_DESCRI").AsString(), "VISTORIA NO SERVIDOR");

    // The server goes away under the open session: the user is told the
    // connection failed, and the log tells the cause once however often it is met.
    b.servidor.Kill();
    const std::vector<std::string> falha{TextoMensagem(FalhaDeConexao())};
    EXPECT_EQ(Insere(s, *f, "PERDIDA"), falha);
    EXPECT_EQ(Insere(s, *f, "PERDIDA"), falha);
    const std::string fora = log.Texto();
    EXPECT_EQ(Ocorrencias(fora, "banco " + b.remotos.main + " inacessível: "), 1u) << fora;
    EXPECT_EQ(Ocorrencias(fora, "acessível de novo"), 0u) << fora;

    // Back: the same session saves again, and the log says so once.
    b.servidor.Start();
    EXPECT_EQ(Insere(s, *f, "RETORNO DO SERVIDOR"), salvo);
    EXPECT_EQ(Insere(s, *f, "OUTRA DEPOIS DO RETORNO"), salvo);
    EXPECT_EQ(lidos(), (std::vector<std::string>{"VISTORIA NO SERVIDOR", "RETORNO DO SERVIDOR", "OUTRA DEPOIS DO RETORNO"}));
    EXPECT_EQ(f->Registro().FieldByName("PV_DESCRI").AsString(), "OUTRA DEPOIS DO RETORNO");
    const std::string depois = log.Texto();
    EXPECT_EQ(Ocorrencias(depois, "banco " + b.remotos.main + " acessível de novo"), 1u) << depois;

    // One audit row per saved record, written as the module's user; the
    // password is in no row, no log line and nothing sent to the browser.
    const auto auditoria =
        b.Consulta(b.remotos.log, "SELECT USUARIO, ACAO, LOG FROM LOG WHERE TABELA = 'ZQ_TBPROV' ORDER BY ID").rows;
    ASSERT_EQ(auditoria.size(), 3u);
    for (const auto& r : auditoria) {
        EXPECT_EQ(r[0].AsString(), "admin");
        EXPECT_EQ(r[1].AsString(), "INCLUIU");
    }
    std::string tudo = depois;
    for (const auto& r : b.Consulta(b.remotos.log, "SELECT LOG FROM LOG").rows) tudo += r[0].AsString();
    tudo += s.AllSent().ToJson().dump();
    EXPECT_EQ(tudo.find(b.senha), std::string::npos);
    EXPECT_EQ(tudo.find(b.servidor.SysdbaPassword()), std::string::npos);
}

TEST(ServidorFirebird, TheProgramStartsWithTheServerDownAndServesOnceItIsUp) {
    BancosNoServidor b;
    const std::string entrega = b.Entrega("1");
    b.servidor.Stop();

    TempFolder dir;
    const uint16_t porta = PortaLivre();
    // As shipped: the password left empty in the file, given by the environment.
    const std::string ini = b.Ini(dir, porta);
    const std::string arquivo = dir.File("log/tolvarinda.log");
    Programa programa(ini, dir.File("programa.log"), {"TOLV_DADOS_SENHA=" + b.senha});

    badinput::Resposta portal;
    for (int i = 0; i < 300 && programa.Vivo(); ++i) {
        portal = badinput::Pedido(porta, "GET", "/");
        if (portal.status) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(programa.Vivo()) << programa.Saida();
    EXPECT_EQ(portal.status, 503) << portal.body;
    EXPECT_EQ(portal.body.rfind("Falha de conexão!", 0), 0u) << portal.body;
    EXPECT_TRUE(LogoNoArquivo(arquivo, "abra http://127.0.0.1:")) << LeArquivo(arquivo);

    // A new entry is told the same and ends.
    const std::string alvo = std::string(TUniServerModule::kEntrada) + "?user=" + entrega;
    {
        badinput::Aba aba(porta);
        ASSERT_TRUE(aba.AbrePagina(alvo));
        ASSERT_EQ(aba.Inicia().status, 200);
        const auto fim = badinput::DoTipo(aba.comandos, "terminate");
        ASSERT_EQ(fim.size(), 1u) << aba.comandos.dump().substr(0, 500);
        EXPECT_EQ(fim[0]["text"].get<std::string>().rfind("Falha de conexão!", 0), 0u) << fim[0].dump();
    }
    // The start checks the three databases apart, each in its own time.
    for (const std::string* banco : {&b.remotos.main, &b.remotos.log, &b.remotos.photo})
        EXPECT_TRUE(programa.Disse("banco " + *banco + " inacessível: ")) << programa.Saida();
    const std::string fora = programa.Saida();
    for (const std::string* banco : {&b.remotos.main, &b.remotos.log, &b.remotos.photo})
        EXPECT_EQ(Ocorrencias(fora, "banco " + *banco + " inacessível: "), 1u) << fora;

    // The log is rotated: the file moved away, a hang-up, and the program
    // writes on to a new file at the same path.
    std::filesystem::rename(arquivo, arquivo + ".1");
    programa.Sinal(SIGHUP);
    EXPECT_TRUE(LogoNoArquivo(arquivo, "sinal HUP: arquivo de log " + arquivo + " reaberto")) << programa.Saida();
    ASSERT_TRUE(programa.Vivo()) << programa.Saida();
    const std::string antigo = LeArquivo(arquivo + ".1");
    EXPECT_NE(antigo.find("abra http://127.0.0.1:"), std::string::npos) << antigo;
    EXPECT_EQ(antigo.find("reaberto"), std::string::npos) << antigo;
    // A path it cannot open (a folder put there): said in the log's words,
    // and the file in use kept.
    std::filesystem::rename(arquivo, arquivo + ".2");
    std::filesystem::create_directory(arquivo);
    programa.Sinal(SIGHUP);
    EXPECT_TRUE(LogoNoArquivo(arquivo + ".2", "erro: sinal HUP: arquivo de log " + arquivo +
                                                  " não pôde ser reaberto (é uma pasta, não um arquivo); o anterior "
                                                  "continua em uso"))
        << programa.Saida();
    std::filesystem::remove(arquivo);
    std::filesystem::rename(arquivo + ".2", arquivo);
    EXPECT_EQ(programa.Saida().find("Failed opening"), std::string::npos) << programa.Saida();

    // The server comes up: the same program serves.
    b.servidor.Start();
    portal = badinput::Pedido(porta, "GET", "/");
    EXPECT_EQ(portal.status, 200);
    EXPECT_NE(portal.body.find("ADMINISTRADOR DO SISTEMA"), std::string::npos);
    {
        badinput::Aba aba(porta);
        ASSERT_TRUE(aba.AbrePagina(alvo));
        ASSERT_EQ(aba.Inicia().status, 200);
        EXPECT_TRUE(badinput::DoTipo(aba.comandos, "terminate").empty()) << aba.comandos.dump().substr(0, 500);
        EXPECT_FALSE(badinput::DoTipo(aba.comandos, "showForm").empty()) << aba.comandos.dump().substr(0, 500);
    }
    EXPECT_TRUE(LogoNoArquivo(arquivo, "banco " + b.remotos.main + " acessível de novo")) << LeArquivo(arquivo);
    EXPECT_EQ(programa.Para(), 0);
    const std::string saida = programa.Saida();
    EXPECT_EQ(Ocorrencias(saida, "banco " + b.remotos.main + " acessível de novo"), 1u) << saida;
    EXPECT_EQ(saida.find(b.senha), std::string::npos);
}

// Started while the database server is frozen (SIGSTOP), the program
// listens at once and tries its three databases apart and all at once: its
// portal answers "Falha de conexão!" within about one limit, not one per
// database. With no limits at all it listens all the same, and a TERM while
// it still waits for the server ends it at once, cleanly.
TEST(ServidorFirebird, AStartOnAFrozenServerListensAndATermEndsIt) {
    using Relogio = std::chrono::steady_clock;
    BancosNoServidor b;
    b.servidor.Freeze();
    for (const int limite : {5, 0}) {
        SCOPED_TRACE("limits of " + std::to_string(limite) + " s");
        TempFolder dir;
        const uint16_t porta = PortaLivre();
        const auto inicio = Relogio::now();
        Programa programa(b.Ini(dir, porta), dir.File("programa.log"),
                          {"TOLV_DADOS_SENHA=" + b.senha, "TOLV_DADOS_TEMPOLIMITECONEXAO=" + std::to_string(limite),
                           "TOLV_DADOS_TEMPOLIMITECOMANDO=" + std::to_string(limite)});
        bool escuta = false;
        while (!escuta && programa.Vivo() && Relogio::now() < inicio + std::chrono::seconds(30)) {
            escuta = programa.Saida().find("abra http://127.0.0.1:") != std::string::npos;
            if (!escuta) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(escuta) << programa.Saida();
        if (limite > 0) {
            EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(limite)) << programa.Saida();
            const badinput::Resposta portal = badinput::Pedido(porta, "GET", "/");
            EXPECT_EQ(portal.status, 503) << portal.body;
            EXPECT_EQ(portal.body.rfind("Falha de conexão!", 0), 0u) << portal.body;
            EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(2 * limite)) << programa.Saida();
        }
        const auto parada = Relogio::now();
        programa.Sinal(SIGTERM);
        const std::optional<int> saiu = programa.EsperaAte(parada + std::chrono::seconds(5));
        ASSERT_TRUE(saiu.has_value()) << "still running 5 s after TERM\n" << programa.Saida();
        EXPECT_EQ(*saiu, 0) << programa.Saida();
        EXPECT_NE(programa.Saida().find("encerrando (sinal 15)"), std::string::npos) << programa.Saida();
    }
    b.servidor.Thaw();
}

}  // namespace
}  // namespace tolv
