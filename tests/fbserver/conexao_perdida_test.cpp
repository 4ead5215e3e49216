// A save on the measures registry meeting its database server killed
// (scripts/firebird-server kill) or frozen (SIGSTOP) at a known point: in
// the key draw, in the audit row on the log database, or after the commit.
// Another session's write holds the row the save is about to write, so the
// save is inside that statement when the server goes. Each click gets one
// answer: "Falha de conexão!" when the save was lost, "Registro salvo com
// sucesso!" alone when it was committed; never the engine's words, a host
// or a path. Inserir during an outage says the same, and a registry opened
// during one is left browsing, with no Salvar for a record never opened.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "common/mensagens.h"
#include "common/trata_erro.h"
#include "framework/web/test_session.h"
#include "inspection/registries/f_providencias.h"
#include "shell/programa.h"
#include "shell/server_module.h"
#include "tests/fbserver/bancos_no_servidor.h"
#include "tests/support/trava_banco.h"

namespace tolv {
namespace {

using testing::Trava;

//! The measures registry, with a step right after a save went through.
class ProvidenciasComPasso : public TfrmProvidencias {
public:
    using TfrmProvidencias::TfrmProvidencias;
    std::function<void()> AposGravar;

protected:
    void RegistroSalvo() override {
        if (AposGravar) AposGravar();
    }
};

//! Nothing of the server's words, its address or its files.
void SemTextoDoServidor(const std::vector<std::string>& mensagens, const BancosNoServidor& b) {
    for (const std::string& m : mensagens) {
        for (const char* trecho : {"127.0.0.1", ".fdb", "Server error", "Error", "error", "servidor não respondeu"})
            EXPECT_EQ(m.find(trecho), std::string::npos) << trecho << " in: " << m;
        EXPECT_EQ(m.find(std::to_string(b.servidor.Port())), std::string::npos) << m;
    }
}

//! The log's lines in Portuguese: the engine's words of a lost connection
//! or a refusal never stand bare.
void SemIngles(const std::string& log) {
    for (const char* trecho : {"connection rejected", "Error reading data", "connection shutdown", "Record not found",
                               "deadlock", "Unable to complete network request"}) {
        for (size_t p = log.find(trecho); p != std::string::npos; p = log.find(trecho, p + 1)) {
            const size_t linha = log.rfind('\n', p) + 1;
            EXPECT_NE(log.substr(linha, p - linha).find("(motor: "), std::string::npos) << trecho << " in: " << log;
        }
    }
}

//! A server that stops answering is given up on within fifteen seconds: a
//! shorter limit is met by a busy machine's slow statements too.
Configuration LimitesCurtos(Configuration config) {
    config.statement_timeout_seconds = 15;
    config.connect_timeout_seconds = 15;
    return config;
}

//! The module with its shell, ready for a session.
class ModuloComShell : public TUniServerModule {
public:
    explicit ModuloComShell(const Configuration& config) : TUniServerModule(config) { RegistraShell(*this); }
};

class ConexaoPerdida : public ::testing::Test {
protected:
    ConexaoPerdida() {
        s.Start();
        s.Run([&] {
            f = &s.Get().FormInstance<ProvidenciasComPasso>();
            f->Show();
        });
    }

    fw::data::fb::ConnectParams Acesso(const std::string& banco) const {
        return {.database = banco, .user = kUsuario, .password = b.senha};
    }
    //! Rows of the registry with this description.
    size_t Gravadas(const std::string& descricao) const {
        return b.Consulta(b.remotos.main, "SELECT 1 FROM ZQ_TBPROV WHERE PV_DESCRI = :D", {{"D", descricao}}).rows.size();
    }
    //! Inserir, a description typed; the edit page open.
    void Inclui(const std::string& descricao) {
        s.Click(f->btnIncluir);
        ASSERT_TRUE(f->btnSalvar->Enabled()) << ::testing::PrintToString(s.Sent().Messages());
        s.Type(f->EditDoCampo("PV_DESCRI"), descricao);
    }

    BancosNoServidor b;
    CapturaLog log;
    TempFolder dir;
    ModuloComShell modulo{LimitesCurtos(b.Configuracao(dir))};
    fw::web::TestSession s{modulo.App(), {{"user", b.Entrega("1")}}};
    ProvidenciasComPasso* f = nullptr;
};

TEST_F(ConexaoPerdida, ASaveCaughtByTheServersEndIsOneFailureOfConnection) {
    enum class Fim { Morto, Congelado };
    struct Caso {
        const char* nome;
        bool auditoria;  //!< held at the audit row, else at the key draw
        Fim fim;
    };
    const Caso casos[] = {
        {"key draw, server killed", false, Fim::Morto},
        {"key draw, server frozen", false, Fim::Congelado},
        {"audit row, server killed", true, Fim::Morto},
        {"audit row, server frozen", true, Fim::Congelado},
    };
    const std::vector<std::string> falha{TextoMensagem(FalhaDeConexao())};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string descricao = "PERDIDA " + std::to_string(&c - casos);
        Inclui(descricao);
        if (HasFatalFailure()) return;
        const auto banco = Acesso(c.auditoria ? b.remotos.log : b.remotos.main);
        std::optional<Trava> trava;
        if (c.auditoria) trava.emplace(Trava::DoLog(banco));
        else trava.emplace(Trava::DoContador(banco, "ZQ_TBPROV"));
        bool esperou = false;
        std::thread fim([&] {
            esperou = testing::EsperaComando(banco, c.auditoria ? "INTO LOG" : " PK ");
            if (c.fim == Fim::Morto) b.servidor.Kill();
            else b.servidor.Freeze();
        });
        s.Click(f->btnSalvar);
        fim.join();
        const std::vector<std::string> mensagens = s.Sent().Messages();
        if (c.fim == Fim::Congelado) b.servidor.Thaw();
        trava.reset();
        b.servidor.Start();
        EXPECT_TRUE(esperou);
        EXPECT_EQ(mensagens, falha);
        SemTextoDoServidor(mensagens, b);
        EXPECT_EQ(Gravadas(descricao), 0u);
        // The edit stays as typed; the same click saves it once the server is back.
        EXPECT_TRUE(f->btnSalvar->Enabled());
        s.Click(f->btnSalvar);
        EXPECT_EQ(s.Sent().Messages(), std::vector<std::string>{"Registro salvo com sucesso!"});
        EXPECT_EQ(Gravadas(descricao), 1u);
    }
    // The server's own words are the log's.
    EXPECT_NE(log.Texto().find("não respondeu em 15 s"), std::string::npos) << log.Texto();
    SemIngles(log.Texto());
}

// The commit went through and the server goes before the list is read
// again: the user is told it was saved, and only that; the failure is logged.
TEST_F(ConexaoPerdida, AFailureAfterTheCommitIsTheLogsAndTheSaveIsTold) {
    Inclui("GRAVADA ANTES DA QUEDA");
    if (HasFatalFailure()) return;
    f->AposGravar = [&] { b.servidor.Kill(); };
    s.Click(f->btnSalvar);
    f->AposGravar = nullptr;
    const std::vector<std::string> mensagens = s.Sent().Messages();
    b.servidor.Start();
    EXPECT_EQ(mensagens, std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Gravadas("GRAVADA ANTES DA QUEDA"), 1u);
    // Once, in Portuguese: the engine's words only as its details.
    const std::string texto = log.Texto();
    EXPECT_EQ(Ocorrencias(texto, "falha depois de concluída a ação"), 1u) << texto;
    EXPECT_EQ(Ocorrencias(texto, "falha depois de concluída a ação, só no log: o servidor "), 1u) << texto;
    SemIngles(texto);
}

// The commit reached the server, which froze before it answered: the change
// may be stored (the server carries the commit out when it goes on), so
// the user is told it could not be confirmed, in a save's words or in a
// deletion's, never a plain failure, and within the limit. The same when
// the server is killed there, its connection lost under the commit. A
// commit trigger holds the commit inside the server (made before the
// program connects: an attachment reads them once). The log says why in
// one line, in Portuguese.
TEST(ConexaoPerdidaNoCommit, ACommitTheServerHeldIsNotToldFailed) {
    struct Caso {
        const char* nome;
        bool exclusao;  //!< Excluir on the record, else Inserir and Salvar
        bool mata;      //!< the server killed, else frozen
        std::string texto;
        std::vector<std::string> linhas;  //!< the log's line of it, one of these
    };
    const std::vector<std::string> silencio{
        "gravação sem confirmação do servidor: o servidor não respondeu em 15 s; a conexão com "};
    // Killed, the server may end its connections itself before it goes.
    const std::vector<std::string> morto{"gravação sem confirmação do servidor: a conexão com o servidor caiu\n",
                                         "gravação sem confirmação do servidor: a conexão foi encerrada pelo servidor\n"};
    const Caso casos[] = {
        {"save", false, false, GravacaoNaoConfirmada(), silencio},
        {"deletion", true, false, ExclusaoNaoConfirmada(), silencio},
        {"save, server killed", false, true, GravacaoNaoConfirmada(), morto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        BancosNoServidor b;
        CapturaLog log;
        const fw::data::fb::ConnectParams sysdba{.database = b.remotos.main, .user = "SYSDBA",
                                                 .password = b.servidor.SysdbaPassword()};
        FirebirdServer::Isql(b.remotos.main, "SYSDBA", b.servidor.SysdbaPassword(), R"(
CREATE TABLE TRAVA_COMMIT (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE COMMIT_ESPERANDO (ID INTEGER);
INSERT INTO TRAVA_COMMIT VALUES (1);
INSERT INTO ZQ_TBPROV (PV_CODIGO, PV_DESCRI) VALUES (900, 'SEGURA NA EXCLUSAO');
COMMIT;
SET TERM ^ ;
CREATE TRIGGER MARCA_EXCLUSAO FOR ZQ_TBPROV BEFORE DELETE AS
DECLARE X INTEGER;
BEGIN
  IF (OLD.PV_DESCRI = 'SEGURA NA EXCLUSAO') THEN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'SEGURA', '1');
END^
CREATE TRIGGER ESPERA_NO_COMMIT ON TRANSACTION COMMIT AS
BEGIN
  IF (CURRENT_USER = 'TOLVARINDA' AND (RDB$GET_CONTEXT('USER_TRANSACTION', 'SEGURA') = '1'
      OR EXISTS (SELECT 1 FROM ZQ_TBPROV WHERE PV_DESCRI = 'SEGURA NO COMMIT'))) THEN
  BEGIN
    IN AUTONOMOUS TRANSACTION DO INSERT INTO COMMIT_ESPERANDO VALUES (1);
    UPDATE TRAVA_COMMIT SET ID = ID WHERE ID = 1;
  END
END^
SET TERM ; ^
GRANT SELECT ON ZQ_TBPROV TO TRIGGER ESPERA_NO_COMMIT;
GRANT INSERT ON COMMIT_ESPERANDO TO TRIGGER ESPERA_NO_COMMIT;
GRANT UPDATE ON TRAVA_COMMIT TO TRIGGER ESPERA_NO_COMMIT;
COMMIT;
)");
        TempFolder dir;
        ModuloComShell modulo{LimitesCurtos(b.Configuracao(dir))};
        fw::web::TestSession s{modulo.App(), {{"user", b.Entrega("1")}}};
        s.Start();
        TfrmProvidencias* f = nullptr;
        s.Run([&] {
            f = &s.Get().FormInstance<TfrmProvidencias>();
            f->Show();
        });
        fw::web::Button* clique = f->btnSalvar;
        if (c.exclusao) {
            s.Type(f->edNome, "SEGURA NA EXCLUSAO");
            s.Click(f->btnPesquisa);
            ASSERT_EQ(f->cdsLista->RecordCount(), 1) << ::testing::PrintToString(s.Sent().Messages());
            s.WillAnswer(fw::web::mrYes);
            clique = f->btnExcluir;
        } else {
            s.Click(f->btnIncluir);
            ASSERT_TRUE(f->btnSalvar->Enabled()) << ::testing::PrintToString(s.Sent().Messages());
            s.Type(f->EditDoCampo("PV_DESCRI"), "SEGURA NO COMMIT");
        }
        std::optional<Trava> trava;
        trava.emplace(sysdba);
        trava->Executa("UPDATE TRAVA_COMMIT SET ID = ID");
        bool esperou = false;
        std::thread congela([&] {
            for (const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                 !esperou && std::chrono::steady_clock::now() < ate;
                 std::this_thread::sleep_for(std::chrono::milliseconds(50)))
                esperou = [&] {
                    auto att = fb::Attachment::Connect(sysdba);
                    auto tr = att.StartTransaction();
                    return !fb::Query(att, tr, "SELECT 1 FROM COMMIT_ESPERANDO").rows.empty();
                }();
            if (c.mata) b.servidor.Kill();
            else b.servidor.Freeze();
        });
        const auto inicio = std::chrono::steady_clock::now();
        s.Click(clique);
        const auto levou = std::chrono::steady_clock::now() - inicio;
        congela.join();
        const std::vector<std::string> mensagens = s.Sent().Messages();
        if (!c.mata) b.servidor.Thaw();
        trava.reset();
        EXPECT_TRUE(esperou);
        ASSERT_FALSE(mensagens.empty());
        EXPECT_EQ(mensagens.back(), TextoMensagem(c.texto));
        EXPECT_EQ(mensagens.size(), c.exclusao ? 2u : 1u);  // a deletion is asked first
        SemTextoDoServidor(mensagens, b);
        EXPECT_LT(levou, std::chrono::seconds(15 + 5));
        const std::string texto = log.Texto();
        EXPECT_EQ(Ocorrencias(texto, "gravação sem confirmação do servidor"), 1u) << texto;
        size_t vistas = 0;
        for (const std::string& linha : c.linhas) vistas += Ocorrencias(texto, linha);
        EXPECT_EQ(vistas, 1u) << texto;
        SemIngles(texto);
    }
}

// Inserir while the server is down: the connection's message, not the
// registry's "Impossível incluir registro!".
TEST_F(ConexaoPerdida, InserirDuringAnOutageIsAFailureOfConnection) {
    b.servidor.Kill();
    s.Click(f->btnIncluir);
    const std::vector<std::string> mensagens = s.Sent().Messages();
    EXPECT_EQ(mensagens, std::vector<std::string>{TextoMensagem(FalhaDeConexao())});
    SemTextoDoServidor(mensagens, b);
    EXPECT_FALSE(f->btnSalvar->Enabled());
}

// The registry opened while the server is down: the window is left
// browsing, so Salvar is not there to click until Inserir has opened a
// record (not a missing field that asks to update the system); with the
// server back, Inserir and Salvar save the record once.
TEST(ConexaoPerdidaNaAbertura, ARegistryOpenedDuringAnOutageHasNothingToSave) {
    BancosNoServidor b;
    TempFolder dir;
    ModuloComShell modulo{LimitesCurtos(b.Configuracao(dir))};
    fw::web::TestSession s{modulo.App(), {{"user", b.Entrega("1")}}};
    s.Start();
    ASSERT_FALSE(s.Get().Terminating());
    const std::vector<std::string> falha{TextoMensagem(FalhaDeConexao())};
    b.servidor.Kill();
    TfrmProvidencias* f = nullptr;
    s.Run([&] {
        f = &s.Get().FormInstance<TfrmProvidencias>();
        f->Show();
    });
    EXPECT_EQ(s.Sent().Messages(), falha);
    EXPECT_FALSE(f->btnSalvar->Enabled());
    s.Click(f->btnIncluir);
    EXPECT_EQ(s.Sent().Messages(), falha);
    EXPECT_FALSE(f->btnSalvar->Enabled());
    s.Click(f->btnSalvar);
    EXPECT_EQ(s.Sent().Messages(), std::vector<std::string>{});
    b.servidor.Start();
    s.Click(f->btnIncluir);
    ASSERT_TRUE(f->btnSalvar->Enabled()) << ::testing::PrintToString(s.Sent().Messages());
    s.Type(f->EditDoCampo("PV_DESCRI"), "ABERTA NA QUEDA");
    s.Click(f->btnSalvar);
    EXPECT_EQ(s.Sent().Messages(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(b.Consulta(b.remotos.main, "SELECT 1 FROM ZQ_TBPROV WHERE PV_DESCRI = 'ABERTA NA QUEDA'").rows.size(), 1u);
}

}  // namespace
}  // namespace tolv
