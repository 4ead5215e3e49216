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

#include "tests/fbserver/salvamentos_presos.h"
#include "tests/web/http_client.h"

namespace tolv {
namespace {

using badinput::Aba;
using Relogio = std::chrono::steady_clock;

constexpr auto kTimeoutStopSec = std::chrono::seconds(30);  // deploy/tolvarinda.service.in
constexpr const char* kSalvo = "Registro salvo com sucesso!";
//! The stop's step where every wait for a database server ends (app/parada.h).
constexpr auto kPassoDosBancos = std::chrono::seconds(15);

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
    SemeiaContador(b);
    const fb::ConnectParams sysdba = Sysdba(b);
    auto trava = fb::Attachment::Connect(sysdba);
    auto segura = trava.StartTransaction();
    fb::Execute(trava, segura, "UPDATE PK SET ID = ID WHERE TABELA = 'ZQ_TBPROV'");

    for (int i = 0; i < kUsuarios; ++i) {
        Aba& aba = *abas[size_t(i)];
        salvando.push_back(PostaSalvar(p, aba, "PARADA " + std::to_string(i + 1)));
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

// Users idle when the database server freezes (SIGSTOP) and the program is
// told to stop: each session's end tries its logout row and the server does
// not answer. The ends do not wait for one another, and the stop's own
// bound ends them all in time; each row is logged as not written. With the
// fewest workers and more sessions than them, one user's save waiting on
// the frozen server too, the threads made for those waits still end: the
// stop ends by its step for database waits and a second.
void ParaComServidorCongelado(std::vector<std::string> ambiente, int sessoes, bool salvando) {
    BancosNoServidor b;
    ProgramaNoServidor p(b, "", std::move(ambiente));
    ASSERT_FALSE(p.portal.empty());
    const std::string link = p.Link("admin");
    std::vector<std::unique_ptr<Aba>> abas;
    for (int i = 0; i < sessoes; ++i) {
        abas.push_back(std::make_unique<Aba>(p.porta));
        Entra(*abas.back(), link);
        if (::testing::Test::HasFatalFailure()) return;
    }

    // A user's save waiting inside the server on a held key counter.
    SalvamentosPresos presos;
    if (salvando) {
        presos = SalvamParados(b, p, 1);
        if (::testing::Test::HasFailure()) return;
    }
    b.servidor.Freeze();
    const auto inicio = Relogio::now();
    p.programa.Sinal(SIGTERM);
    const std::optional<int> saiu = p.programa.EsperaAte(inicio + kTimeoutStopSec);
    const auto levou = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio);
    b.servidor.Thaw();
    presos.trava.reset();
    const std::string saida = p.programa.Saida();
    ASSERT_TRUE(saiu.has_value()) << "still stopping after " << kTimeoutStopSec.count() << " s\n" << saida;
    EXPECT_EQ(*saiu, 0) << saida;
    EXPECT_EQ(Ocorrencias(saida, "saída do módulo não registrada: "), size_t(sessoes + (salvando ? 1 : 0))) << saida;
    EXPECT_NE(saida.find("saída do módulo não registrada: o servidor não respondeu"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("parada não concluída"), std::string::npos) << saida;
    EXPECT_LT(levou, kPassoDosBancos + std::chrono::seconds(1)) << saida;
    ::testing::Test::RecordProperty("stop_ms", std::to_string(levou.count()));
    for (auto& r : presos.respostas) {
        const badinput::Resposta resposta = r.get();
        EXPECT_EQ(resposta.status, 200);
        EXPECT_NE(resposta.body.find("Falha de conex"), std::string::npos) << resposta.body.substr(0, 300);
    }
    // Nothing of them was written after all.
    EXPECT_TRUE(b.Consulta(b.remotos.log, "SELECT 1 FROM LOG WHERE LOG STARTING WITH 'SAIU DO M'").rows.empty());
}

TEST(Parada, AFrozenServerHoldsTheStopWithinItsBound) { ParaComServidorCongelado({}, 12, false); }

TEST(Parada, AFrozenServerWithMoreSessionsThanWorkersStopsWithinItsBound) {
    ParaComServidorCongelado({"TOLV_SERVIDOR_THREADS=1"}, 12, true);  // 4 workers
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
