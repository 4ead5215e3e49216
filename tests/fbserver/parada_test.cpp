// The program stopped (TERM, as systemctl stop and restart send it) while
// users work, on a private Firebird server. Saves under way at the stop are
// finished and answered, so the stored rows are the ones the users were told
// about; a request that comes after the stop began is refused whole; and a
// stop while the database server is silent ends within the bound the
// service unit allows (TimeoutStopSec=30), however many sessions are open,
// their logout rows logged as not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/badinput/servidor_real.h"
#include "tests/fbserver/bancos_no_servidor.h"
#include "tests/support/trava_banco.h"
#include "tests/web/http_client.h"

namespace tolv {
namespace {

using badinput::Aba;
using badinput::Executa;
using badinput::Passo;
using fw::web::Json;
using Relogio = std::chrono::steady_clock;

constexpr auto kTimeoutStopSec = std::chrono::seconds(30);  // deploy/tolvarinda.service.in
constexpr const char* kSalvo = "Registro salvo com sucesso!";

//! The program on the server's databases, serving once its portal answers.
struct ProgramaNoServidor {
    //! `dados`: more lines of the settings' [Dados] section.
    explicit ProgramaNoServidor(const BancosNoServidor& b, const std::string& dados = "")
        : porta(PortaLivre()),
          programa(ComDados(b.Ini(dir, porta), dados), dir.File("programa.log"), {"TOLV_DADOS_SENHA=" + b.senha}) {
        for (int i = 0; i < 300 && programa.Vivo(); ++i) {
            const badinput::Resposta r = badinput::Pedido(porta, "GET", "/");
            if (r.status == 200) {
                portal = r.body;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(portal.empty()) << programa.Saida();
    }
    static std::string ComDados(const std::string& ini, const std::string& dados) {
        std::string texto = LeArquivo(ini);
        texto.insert(texto.find("[Dados]\n") + 8, dados);
        std::ofstream(ini) << texto;
        return ini;
    }
    //! The link the portal stand-in gives a demo user.
    std::string Link(const std::string& usuario) const {
        const size_t at = portal.find("data-usuario=\"" + usuario + "\" href=\"");
        EXPECT_NE(at, std::string::npos) << usuario;
        if (at == std::string::npos) return "";
        const size_t de = portal.find("href=\"", at) + 6;
        std::string link = portal.substr(de, portal.find('"', de) - de);
        for (size_t i; (i = link.find("&amp;")) != std::string::npos;) link.replace(i, 5, "&");
        return link;
    }

    TempFolder dir;
    uint16_t porta;
    Programa programa;
    std::string portal;
};

//! admin's tab on the main page, entered through the portal's link.
void Entra(Aba& aba, const std::string& link) {
    ASSERT_TRUE(aba.AbrePagina(link)) << aba.pagina.status;
    ASSERT_EQ(aba.Inicia().status, 200);
    ASSERT_TRUE(badinput::DoTipo(aba.comandos, "terminate").empty()) << aba.comandos.dump().substr(0, 300);
}

//! On the measures registry's edit page of a new record.
void AbreInclusao(Aba& aba) {
    ASSERT_EQ(Executa(aba, "click", aba.Id("mn010501_Providencias")).status, 200);
    ASSERT_NE(aba.Id("btnIncluir"), 0u) << "registry not shown";
    const Passo inclui = Executa(aba, "click", aba.Id("btnIncluir"));
    ASSERT_EQ(inclui.status, 200) << inclui.corpo;
    ASSERT_TRUE(inclui.mensagens.empty()) << ::testing::PrintToString(inclui.mensagens);
}

//! The "Salvar" click of a tab with the description typed, as the page posts it.
Json Salvar(Aba& aba, const std::string& descricao) {
    return {{"session", aba.sessao},
            {"token", aba.token},
            {"seq", ++aba.seq},
            {"event", "click"},
            {"component", aba.Id("btnSalvar")},
            {"params", Json::object()},
            {"values", {{std::to_string(aba.Id("dbePV_DESCRI")), {{"Text", descricao}}}}}};
}

//! How many of the program's statements wait on the key counter, once
//! `quantos` do (or a minute passed).
int64_t EsperamOContador(const fb::ConnectParams& sysdba, int64_t quantos) {
    const auto esperando = [&] {
        auto mon = fb::Attachment::Connect(sysdba);
        auto tr = mon.StartTransaction();
        return fb::Query(mon, tr,
                         "SELECT COUNT(*) FROM MON$STATEMENTS s JOIN MON$ATTACHMENTS a "
                         "ON a.MON$ATTACHMENT_ID = s.MON$ATTACHMENT_ID WHERE a.MON$USER = 'TOLVARINDA' "
                         "AND s.MON$STATE = 1 AND s.MON$SQL_TEXT CONTAINING 'UPDATE PK'")
            .rows.at(0)
            .at(0)
            .AsInteger();
    };
    int64_t n = 0;
    for (const auto ate = Relogio::now() + std::chrono::seconds(60); (n = esperando()) < quantos && Relogio::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return n;
}

// Users who each clicked Salvar on a new record while the server holds the
// key counter they all draw from: their saves wait inside the server.
struct SalvamentosPresos {
    std::vector<std::future<badinput::Resposta>> respostas;
    std::optional<testing::Trava> trava;  // let go first, so that no save is left waiting on it
};

SalvamentosPresos SalvamParados(BancosNoServidor& b, ProgramaNoServidor& p, int usuarios) {
    SalvamentosPresos presos;
    const std::string link = p.Link("admin");
    std::vector<std::unique_ptr<Aba>> abas;
    for (int i = 0; i < usuarios; ++i) {
        abas.push_back(std::make_unique<Aba>(p.porta));
        Entra(*abas.back(), link);
        AbreInclusao(*abas.back());
        if (::testing::Test::HasFatalFailure()) return presos;
    }
    FirebirdServer::Isql(b.remotos.main, "SYSDBA", b.servidor.SysdbaPassword(),
                         "UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('ZQ_TBPROV', (SELECT MAXVALUE("
                         "COALESCE(MAX(PV_CODIGO), 0), COALESCE((SELECT ID FROM PK WHERE TABELA = 'ZQ_TBPROV'), 0)) "
                         "FROM ZQ_TBPROV)) MATCHING (TABELA);\nCOMMIT;\n");
    const fb::ConnectParams sysdba{.database = b.remotos.main, .user = "SYSDBA", .password = b.servidor.SysdbaPassword()};
    presos.trava.emplace(sysdba);
    presos.trava->Executa("UPDATE PK SET ID = ID WHERE TABELA = 'ZQ_TBPROV'");
    for (int i = 0; i < usuarios; ++i) {
        Aba& aba = *abas[size_t(i)];
        const std::string corpo = Salvar(aba, "PARADA " + std::to_string(i + 1)).dump();
        presos.respostas.push_back(std::async(std::launch::async, [porta = p.porta, cookie = aba.Cookie(), corpo] {
            return badinput::Pedido(porta, "POST", "/_ev", corpo, {{"Cookie", cookie}, {"Content-Type", "application/json"}},
                                    std::chrono::seconds(120));
        }));
    }
    EXPECT_EQ(EsperamOContador(sysdba, usuarios), usuarios) << p.programa.Saida();
    return presos;
}

std::vector<std::string> Gravadas(const BancosNoServidor& b) {
    std::vector<std::string> out;
    for (const auto& r : b.Consulta(b.remotos.main, "SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_DESCRI STARTING WITH 'PARADA ' "
                                                    "ORDER BY PV_DESCRI")
                             .rows)
        out.push_back(r[0].AsString());
    return out;
}

// Eight users save at once, each save held inside the server by a lock the
// test keeps on the key counter, when the program is told to stop. The saves
// finish once the lock goes, each gets its whole answer, and what is stored
// is what they were told. Meanwhile a kept-alive connection at rest is
// closed, and a ninth user's save whose last bytes come after the stop
// began is refused whole (503) and stores nothing.
TEST(Parada, EverySaveUnderWayIsAnsweredAndWhatCameLaterIsRefused) {
    BancosNoServidor b;
    ProgramaNoServidor p(b);
    ASSERT_FALSE(p.portal.empty());
    const std::string link = p.Link("admin");
    constexpr int kUsuarios = 8;
    std::vector<std::unique_ptr<Aba>> abas;
    for (int i = 0; i <= kUsuarios; ++i) {
        abas.push_back(std::make_unique<Aba>(p.porta));
        Entra(*abas.back(), link);
        AbreInclusao(*abas.back());
        if (HasFatalFailure()) return;
    }
    Aba& nona = *abas.back();

    // Declared before the lock: should the test fail, the lock goes first
    // and the saves waiting on it end.
    std::vector<std::future<badinput::Resposta>> salvando;
    // The key counter of the measures, locked by a transaction of the test.
    FirebirdServer::Isql(b.remotos.main, "SYSDBA", b.servidor.SysdbaPassword(),
                         "UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('ZQ_TBPROV', (SELECT MAXVALUE("
                         "COALESCE(MAX(PV_CODIGO), 0), COALESCE((SELECT ID FROM PK WHERE TABELA = 'ZQ_TBPROV'), 0)) "
                         "FROM ZQ_TBPROV)) MATCHING (TABELA);\nCOMMIT;\n");
    const fb::ConnectParams sysdba{.database = b.remotos.main, .user = "SYSDBA", .password = b.servidor.SysdbaPassword()};
    auto trava = fb::Attachment::Connect(sysdba);
    auto segura = trava.StartTransaction();
    fb::Execute(trava, segura, "UPDATE PK SET ID = ID WHERE TABELA = 'ZQ_TBPROV'");

    for (int i = 0; i < kUsuarios; ++i) {
        Aba& aba = *abas[size_t(i)];
        const std::string corpo = Salvar(aba, "PARADA " + std::to_string(i + 1)).dump();
        salvando.push_back(std::async(std::launch::async, [porta = p.porta, cookie = aba.Cookie(), corpo] {
            return badinput::Pedido(porta, "POST", "/_ev", corpo, {{"Cookie", cookie}, {"Content-Type", "application/json"}},
                                    std::chrono::seconds(120));
        }));
    }
    // All eight wait on the lock inside the program.
    ASSERT_EQ(EsperamOContador(sysdba, kUsuarios), kUsuarios) << p.programa.Saida();

    // Connections the program served before the stop: one stays at rest,
    // the other has the ninth user's save begun, its last bytes to come
    // once the stop began.
    fw::web::http_test::KeptAlive em_repouso(p.porta), tardia(p.porta);
    ASSERT_EQ(em_repouso.Get("/client/style.css"), 200);
    ASSERT_EQ(tardia.Get("/client/style.css"), 200);
    const std::string corpo = Salvar(nona, "PARADA TARDIA").dump();
    const std::string post = "POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + nona.Cookie() +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(corpo.size()) +
                             "\r\n\r\n" + corpo;
    tardia.Send(post.substr(0, post.size() - 5));

    const auto inicio = Relogio::now();
    p.programa.Sinal(SIGTERM);
    ASSERT_TRUE(p.programa.Disse("encerrando (sinal 15)")) << p.programa.Saida();
    // New requests are refused from here on (said at once after the line above).
    EXPECT_TRUE(p.programa.Disse("parando: ", std::chrono::seconds(10))) << p.programa.Saida();
    EXPECT_TRUE(em_repouso.Closed());
    // Refused at once, maybe before these bytes come: the answer is read however their write ends.
    tardia.SendUnlessClosed(post.substr(post.size() - 5));
    const auto recusa = tardia.Answer();
    ASSERT_TRUE(recusa.has_value()) << "the late save got no answer";
    EXPECT_EQ(recusa->result_int(), 503);
    EXPECT_EQ(recusa->body(), "Servidor inativo tente mais tarde.");
    EXPECT_FALSE(recusa->keep_alive());

    segura.Rollback();
    std::vector<std::string> confirmadas;
    for (int i = 0; i < kUsuarios; ++i) {
        const badinput::Resposta r = salvando[size_t(i)].get();
        ASSERT_EQ(r.status, 200) << "save " << i + 1 << " got no whole answer: " << r.body.substr(0, 300);
        EXPECT_EQ(r.headers.count("connection") ? r.headers.at("connection") : "", "close");
        if (r.body.find(kSalvo) != std::string::npos) confirmadas.push_back("PARADA " + std::to_string(i + 1));
    }
    const std::optional<int> saiu = p.programa.EsperaAte(inicio + kTimeoutStopSec);
    ASSERT_TRUE(saiu.has_value()) << "still stopping after " << kTimeoutStopSec.count() << " s\n" << p.programa.Saida();
    EXPECT_EQ(*saiu, 0) << p.programa.Saida();
    EXPECT_EQ(confirmadas.size(), size_t(kUsuarios));
    std::sort(confirmadas.begin(), confirmadas.end());
    EXPECT_EQ(Gravadas(b), confirmadas);
}

// Twelve users idle when the database server freezes (SIGSTOP) and the
// program is told to stop: each session's end tries its logout row and the
// server does not answer. The ends do not wait for one another, and the
// stop's own bound ends them all in time; each row is logged as not written.
TEST(Parada, AFrozenServerHoldsTheStopWithinItsBound) {
    BancosNoServidor b;
    ProgramaNoServidor p(b);
    ASSERT_FALSE(p.portal.empty());
    const std::string link = p.Link("admin");
    constexpr int kSessoes = 12;
    std::vector<std::unique_ptr<Aba>> abas;
    for (int i = 0; i < kSessoes; ++i) {
        abas.push_back(std::make_unique<Aba>(p.porta));
        Entra(*abas.back(), link);
        if (HasFatalFailure()) return;
    }

    b.servidor.Freeze();
    const auto inicio = Relogio::now();
    p.programa.Sinal(SIGTERM);
    const std::optional<int> saiu = p.programa.EsperaAte(inicio + kTimeoutStopSec);
    const auto levou = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio);
    b.servidor.Thaw();
    const std::string saida = p.programa.Saida();
    ASSERT_TRUE(saiu.has_value()) << "still stopping after " << kTimeoutStopSec.count() << " s\n" << saida;
    EXPECT_EQ(*saiu, 0) << saida;
    EXPECT_EQ(Ocorrencias(saida, "saída do módulo não registrada: "), size_t(kSessoes)) << saida;
    EXPECT_NE(saida.find("saída do módulo não registrada: o servidor não respondeu"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("parada não concluída"), std::string::npos) << saida;
    RecordProperty("stop_ms", std::to_string(levou.count()));
    // Nothing of them was written after all.
    EXPECT_TRUE(b.Consulta(b.remotos.log, "SELECT 1 FROM LOG WHERE LOG STARTING WITH 'SAIU DO M'").rows.empty());
}

// Limits of 0 (no limit of their own): twelve users' saves wait inside
// the server on a held key counter when the server freezes and the program
// is told to stop. The stop's deadline still cuts every call: each save
// gets its whole answer, a failure of connection, nothing is stored, and
// the program ends by itself within the service unit's bound. The three
// databases are named in the client's other forms (the URL form, the
// server written as 127.0.0.1 and as localhost): the socket of each is
// learnt, so the log has nothing to say of one that was not.
TEST(Parada, WithNoLimitsTheStopStillCutsTheCallsOnAFrozenServer) {
    BancosNoServidor b;
    const std::string porta = std::to_string(b.servidor.Port());
    const DatabasePaths& arquivos = b.arquivos.Paths();
    b.remotos = {"inet://127.0.0.1:" + porta + "/" + arquivos.main, "localhost/" + porta + ":" + arquivos.log,
                 "inet://localhost:" + porta + "/" + arquivos.photo};
    ProgramaNoServidor p(b, "TempoLimiteConexao=0\nTempoLimiteComando=0\n");
    ASSERT_FALSE(p.portal.empty());
    SalvamentosPresos presos = SalvamParados(b, p, 12);
    if (HasFailure()) return;
    b.servidor.Freeze();
    const auto inicio = Relogio::now();
    p.programa.Sinal(SIGTERM);
    std::vector<std::string> respostas;
    for (auto& f : presos.respostas) {
        const badinput::Resposta r = f.get();
        EXPECT_EQ(r.status, 200) << r.body.substr(0, 300);
        respostas.push_back(r.body);
    }
    const std::optional<int> saiu = p.programa.EsperaAte(inicio + kTimeoutStopSec);
    b.servidor.Thaw();
    presos.trava.reset();
    const std::string saida = p.programa.Saida();
    ASSERT_TRUE(saiu.has_value()) << "still stopping after " << kTimeoutStopSec.count() << " s\n" << saida;
    EXPECT_EQ(*saiu, 0) << saida;
    EXPECT_EQ(saida.find("parada não concluída"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("não foi identificado"), std::string::npos) << saida;
    for (const std::string& r : respostas) EXPECT_NE(r.find("Falha de conex"), std::string::npos) << r.substr(0, 300);
    EXPECT_TRUE(Gravadas(b).empty());
}

}  // namespace
}  // namespace tolv
