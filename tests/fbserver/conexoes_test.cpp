// New connections to one database server made by many users at once: none
// waits for another's, whatever that one meets, and each ends within its
// limit, the server frozen (SIGSTOP) under it or not; the log says each
// outage once and its end once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/conexao.h"
#include "framework/data/firebird/outages.h"
#include "framework/data/firebird/script.h"
#include "tests/fbserver/bancos_no_servidor.h"
#include "tests/support/retransmissor.h"
#include "tests/support/test_databases.h"
#include "tests/support/trava_banco.h"

namespace tolv {
namespace {

using Relogio = std::chrono::steady_clock;

constexpr int kLimite = 3;  // seconds, to connect and for each call
// What a busy machine may add to a limit: far less than a wait for a frozen server.
constexpr auto kFolga = std::chrono::seconds(4);

//! A database of one table on a server of its own.
struct Servidor {
    Servidor() : servidor(Aleatoria("Conexoes-")), banco(servidor.Database(servidor.File("c.fdb"))) {
        auto att = testing::CreateEmptyDatabase(servidor.File("c.fdb"));
        fb::RunScript(att, "CREATE TABLE TRAVA (N INTEGER NOT NULL); INSERT INTO TRAVA VALUES (0);");
    }
    fb::ConnectParams Sysdba() const {
        return {.database = banco,
                .password = servidor.SysdbaPassword(),
                .connect_timeout_seconds = kLimite,
                .statement_timeout_seconds = kLimite};
    }
    FirebirdServer servidor;
    std::string banco;
};

std::string Ms(Relogio::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

// One user's new connection is held inside the server (its connect
// trigger waits for a lock the test keeps): the others connect and are
// answered all the same, and the held one ends at its limit.
TEST(Conexoes, OneAttachHeldInTheServerHoldsNobodyElse) {
    Servidor s;
    {
        auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(s.Sysdba()));
        att.ExecuteImmediate("CREATE USER LENTO PASSWORD 'lento'");
        att.ExecuteImmediate("CREATE TRIGGER ENTRADA_LENTA ON CONNECT AS BEGIN "
                             "IF (CURRENT_USER = 'LENTO') THEN UPDATE TRAVA SET N = N + 1; END");
        att.ExecuteImmediate("GRANT UPDATE ON TRAVA TO LENTO");
        att.ExecuteImmediate("GRANT UPDATE ON TRAVA TO TRIGGER ENTRADA_LENTA");
    }
    std::optional<testing::Trava> trava;
    trava.emplace(testing::ComFolgaNaEntrada(s.Sysdba()));
    trava->Executa("UPDATE TRAVA SET N = N + 1");

    fb::ConnectParams lento = s.Sysdba();
    lento.user = "LENTO";
    lento.password = "lento";
    const auto inicio = Relogio::now();
    std::atomic<bool> acabou{false};
    Relogio::time_point fim;
    std::string erro;
    std::thread preso([&] {
        try {
            fb::Attachment::Connect(lento);
        } catch (const fb::DatabaseError& e) {
            erro = e.what();
        }
        fim = Relogio::now();
        acabou = true;
    });
    // Held in the server: its attachment is there, its trigger waiting.
    const auto la = [&] {
        try {
            auto mon = fb::Attachment::Connect(testing::ComFolgaNaEntrada(s.Sysdba()));
            auto tr = mon.StartTransaction();
            return fb::Query(mon, tr, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = 'LENTO'").rows.at(0).at(0).AsInteger() > 0;
        } catch (const fb::DatabaseError& e) {
            ADD_FAILURE() << "the server did not let another connect: " << e.what();
            return false;
        }
    };
    for (const auto ate = Relogio::now() + std::chrono::seconds(30); !acabou && !la() && Relogio::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (acabou) {
        ADD_FAILURE() << "the held connect ended before its limit: " << erro;
        trava.reset();
        preso.join();
        return;
    }

    constexpr int kOutros = 8;
    std::vector<std::string> falhas(kOutros);
    std::vector<Relogio::duration> levou(kOutros);
    std::vector<std::thread> outros;
    for (int i = 0; i < kOutros; ++i)
        outros.emplace_back([&, i] {
            const auto de = Relogio::now();
            try {
                auto att = fb::Attachment::Connect(s.Sysdba());
                auto tr = att.StartTransaction();
                fb::Query(att, tr, "SELECT COUNT(*) FROM RDB$DATABASE");
            } catch (const fb::DatabaseError& e) {
                falhas[size_t(i)] = e.what();
            }
            levou[size_t(i)] = Relogio::now() - de;
        });
    for (auto& t : outros) t.join();
    for (int i = 0; i < kOutros; ++i) {
        EXPECT_EQ(falhas[size_t(i)], "") << "connection " << i << " after " << Ms(levou[size_t(i)]);
        EXPECT_LT(levou[size_t(i)], std::chrono::seconds(kLimite)) << "connection " << i;
    }

    // The held one: ended from this side at its limit, not at the lock's end.
    for (const auto ate = inicio + std::chrono::seconds(kLimite) + kFolga; !acabou && Relogio::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool no_limite = acabou;
    trava.reset();
    preso.join();
    EXPECT_TRUE(no_limite) << "the held connect went on " << Ms(fim - inicio);
    EXPECT_EQ(erro.rfind("o servidor não respondeu em 3 s", 0), 0u) << erro;
}

// Sixteen users connect, read and disconnect over and over while the
// server is frozen twice and thawed. Each connect and each call ends
// within its limit; each freeze is one outage line and its thaw one
// recovery line, however many calls met the outage or were waiting when
// it ended.
TEST(Conexoes, ManyAttachesThroughFreezesEndWithinTheirLimitAndEachOutageIsOneLine) {
    Servidor s;
    CapturaLog log;
    EstadoBancos estado;
    constexpr int kUsuarios = 16;
    enum Fase { kAntes, kCongelado, kDescongelado, kFim };
    std::atomic<int> fase{kAntes};
    std::mutex mutex;
    std::vector<int> certas(kUsuarios), falhas(kUsuarios);  // in the current phase
    std::vector<Relogio::duration> maior(kUsuarios);
    std::vector<std::string> mais_longa(kUsuarios);
    const auto conta = [&](int i, bool certa) {
        std::lock_guard lock(mutex);
        ++(certa ? certas : falhas)[size_t(i)];
    };
    const auto mede = [&](int i, const char* passo, Relogio::time_point de) {
        const auto d = Relogio::now() - de;
        std::lock_guard lock(mutex);
        if (d > maior[size_t(i)]) {
            maior[size_t(i)] = d;
            mais_longa[size_t(i)] = passo;
        }
    };
    std::vector<std::thread> usuarios;
    for (int i = 0; i < kUsuarios; ++i)
        usuarios.emplace_back([&, i] {
            while (fase != kFim) {
                const int comeco = fase;
                ConexaoBanco c("Conexao");
                c.Params() = s.Sysdba();
                c.UsaEstado(&estado);
                try {
                    auto de = Relogio::now();
                    c.Open();
                    mede(i, "connect", de);
                    de = Relogio::now();
                    auto tr = c.Banco().StartTransaction();
                    fb::Query(c.Banco(), tr, "SELECT N FROM TRAVA");
                    tr.Commit();
                    mede(i, "call", de);
                    de = Relogio::now();
                    c.Close();
                    mede(i, "disconnect", de);
                    if (comeco == fase) conta(i, true);
                } catch (const fb::DatabaseError&) {
                    c.FechaSePerdida(std::current_exception());
                    conta(i, false);
                }
            }
        });
    // Every user at least `n` times so in the current phase.
    const auto todos = [&](std::vector<int>& quantas, int n) {
        std::lock_guard lock(mutex);
        return std::all_of(quantas.begin(), quantas.end(), [n](int q) { return q >= n; });
    };
    const auto nova_fase = [&](int f) {
        std::lock_guard lock(mutex);
        fase = f;
        std::fill(certas.begin(), certas.end(), 0);
        std::fill(falhas.begin(), falhas.end(), 0);
    };
    const auto espera = [&](auto pronto, std::chrono::seconds limite) {
        for (const auto ate = Relogio::now() + limite; !pronto() && Relogio::now() < ate;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pronto();
    };
    const std::string fora = "banco " + s.banco + " inacessível: ";
    const std::string volta = "banco " + s.banco + " acessível de novo";

    EXPECT_TRUE(espera([&] { return todos(certas, 3); }, std::chrono::seconds(60)));
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        s.servidor.Freeze();
        nova_fase(kCongelado);
        // Every user met the silent server (a call held past its limit
        // would keep one from it: the freeze then lasts the bound).
        EXPECT_TRUE(espera([&] { return Ocorrencias(log.Texto(), fora) >= size_t(vez) && todos(falhas, 2); },
                           std::chrono::seconds(30)));
        s.servidor.Thaw();
        nova_fase(kDescongelado);
        EXPECT_TRUE(espera([&] { return todos(certas, 2); }, std::chrono::seconds(60)));
        const std::string texto = log.Texto();
        EXPECT_EQ(Ocorrencias(texto, fora), size_t(vez)) << texto;
        EXPECT_EQ(Ocorrencias(texto, volta), size_t(vez)) << texto;
    }
    fase = kFim;
    for (auto& u : usuarios) u.join();
    for (int i = 0; i < kUsuarios; ++i)
        EXPECT_LT(maior[size_t(i)], std::chrono::seconds(kLimite) + kFolga)
            << "user " << i << ": a " << mais_longa[size_t(i)] << " took " << Ms(maior[size_t(i)]);
    EXPECT_EQ(log.Texto().find("não foi identificado"), std::string::npos) << log.Texto();
}

// One database named in each form the client reads: the URL forms and the
// short one, the server written as 127.0.0.1 and as localhost, and reached
// on the v6 loopback too (the same port there, relayed to it). Each name's
// socket is learnt (nothing said in the log), all are one server: once a
// call on one met the frozen server, the same action's calls on the others
// fail at once; and a disconnect of any, outside that action, ends at its
// limit too.
TEST(Conexoes, EveryFormOfANameIsOneServerWhoseCallsEndAtTheirLimit) {
    Servidor s;
    CapturaLog log;
    const testing::Retransmissor v6({"::1", s.servidor.Port()}, {"127.0.0.1", s.servidor.Port()});
    const std::string porta = std::to_string(s.servidor.Port());
    const std::string arquivo = s.servidor.File("c.fdb");
    const std::vector<std::string> nomes = {"inet://127.0.0.1:" + porta + "/" + arquivo,
                                            "localhost/" + porta + ":" + arquivo,
                                            "inet://localhost:" + porta + "/" + arquivo,
                                            "inet4://localhost:" + porta + "/" + arquivo,
                                            "[127.0.0.1]/" + porta + ":" + arquivo,
                                            "[::1]/" + porta + ":" + arquivo,
                                            "inet6://[::1]:" + porta + "/" + arquivo};
    uint64_t obra = 1;
    const auto perdas = std::make_shared<fb::Outages>([&] { return obra; });
    std::vector<fb::Attachment> da_obra, outras;
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        fb::ConnectParams p = s.Sysdba();
        p.database = nome;
        p.connect_timeout_seconds = p.statement_timeout_seconds = 2;
        outras.push_back(fb::Attachment::Connect(testing::ComFolgaNaEntrada(p)));
        p.outages = perdas;
        da_obra.push_back(fb::Attachment::Connect(testing::ComFolgaNaEntrada(p)));
        auto tr = da_obra.back().StartTransaction();
        EXPECT_EQ(fb::Query(da_obra.back(), tr, "SELECT N FROM TRAVA").rows.size(), 1u);
    }
    s.servidor.Freeze();
    for (size_t i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(nomes[i]);
        const auto de = Relogio::now();
        try {
            auto tr = da_obra[i].StartTransaction();
            fb::Query(da_obra[i], tr, "SELECT N FROM TRAVA");
            ADD_FAILURE() << "a frozen server answered";
        } catch (const fb::DatabaseError& e) {
            // The first meets the silent server; the rest repeat its failure.
            EXPECT_EQ(std::string(e.what()), "o servidor não respondeu em 2 s; a conexão com " + nomes[0] + " foi encerrada");
        }
        EXPECT_LT(Relogio::now() - de, i == 0 ? std::chrono::seconds(2) + kFolga : std::chrono::seconds(1)) << Ms(Relogio::now() - de);
    }
    for (size_t i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(nomes[i]);
        const auto de = Relogio::now();
        std::atomic<bool> fechado{false};
        std::thread fecha([&] {
            outras[i].Disconnect();
            fechado = true;
        });
        while (!fechado && Relogio::now() < de + std::chrono::seconds(2) + kFolga)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool fechou = fechado;
        if (!fechou) s.servidor.Thaw();  // or the disconnect waits for ever
        fecha.join();
        EXPECT_TRUE(fechou) << "a disconnect waited past its limit";
    }
    s.servidor.Thaw();
    EXPECT_EQ(log.Texto().find("não foi identificado"), std::string::npos) << log.Texto();
}


//! One user's actions on a server of their own, whose calls share a limit of
//! `segundos` (and each call has that limit too).
struct Acoes {
    explicit Acoes(int segundos)
        : perdas(std::make_shared<fb::Outages>([this] { return obra; }, std::chrono::seconds(segundos), respostas)) {
        p.connect_timeout_seconds = p.statement_timeout_seconds = segundos;
        p.outages = perdas;
    }
    Servidor s;
    uint64_t obra = 1;  //!< the action running now
    //! The process's record of the server's answers, other users' too.
    std::shared_ptr<fb::ServerAnswers> respostas = std::make_shared<fb::ServerAnswers>();
    std::shared_ptr<fb::Outages> perdas;
    fb::ConnectParams p = s.Sysdba();
};

//! Runs `chamada` on the server frozen for `congelado`: it is answered at the thaw.
template <class F>
void AtravessaCongelamento(Servidor& s, Relogio::duration congelado, F chamada) {
    s.servidor.Freeze();
    std::thread degelo([&] {
        std::this_thread::sleep_for(congelado);
        s.servidor.Thaw();
    });
    chamada();
    degelo.join();
}

// One click waits out the end of a freeze in one call, answered, and meets
// the next freeze in another: that one ends with what is left of the click's
// limit, not a whole limit of its own. A print's action is long work: its
// calls, answered after long, leave the next its whole limit.
TEST(Conexoes, OneActionsCallsShareOneLimitUnlessItIsLongWork) {
    constexpr int kLimiteDaAcao = 10;
    constexpr auto kPrimeira = std::chrono::seconds(6);
    Acoes a(kLimiteDaAcao);
    for (const bool longa : {false, true}) {
        SCOPED_TRACE(longa ? "long work" : "a click");
        ++a.obra;
        auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(a.p));  // the last one was closed at its limit
        const auto consulta = [&] {
            auto tr = att.StartTransaction();
            fb::Query(att, tr, "SELECT N FROM TRAVA");
        };
        if (longa) a.perdas->LongWork();
        AtravessaCongelamento(a.s, kPrimeira, consulta);
        a.s.servidor.Freeze();
        const auto de = Relogio::now();
        EXPECT_THROW(consulta(), fb::DatabaseError);
        const auto levou = Relogio::now() - de;
        a.s.servidor.Thaw();
        if (longa)
            EXPECT_GE(levou, std::chrono::seconds(kLimiteDaAcao) - std::chrono::milliseconds(500)) << Ms(levou);
        else
            EXPECT_LT(levou, std::chrono::seconds(kLimiteDaAcao) - kPrimeira + kFolga / 2) << Ms(levou);
    }
}

// The same with pooled connections, as the sessions use them: the idle one a
// new transaction takes is asked first whether it still answers, and that
// question, met by the next freeze, waits only what is left of the click's
// limit (and counts in it), not a whole limit of its own.
TEST(Conexoes, TheCheckOfAPooledConnectionWaitsOnlyWhatIsLeftOfTheClick) {
    constexpr int kLimiteDaAcao = 10;
    constexpr auto kPrimeira = std::chrono::seconds(6);
    Acoes a(kLimiteDaAcao);
    fb::AttachmentPool pool;
    auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(a.p), pool);
    ++a.obra;
    const auto consulta = [&] {
        auto tr = att.StartTransaction();
        fb::Query(att, tr, "SELECT N FROM TRAVA");
    };
    AtravessaCongelamento(a.s, kPrimeira, consulta);  // its connection back in the pool, idle
    a.s.servidor.Freeze();
    const auto de = Relogio::now();
    EXPECT_THROW(consulta(), fb::DatabaseError);
    const auto levou = Relogio::now() - de;
    a.s.servidor.Thaw();
    EXPECT_LT(levou, std::chrono::seconds(kLimiteDaAcao) - kPrimeira + kFolga / 2) << Ms(levou);
}

// A save waits out the end of a freeze inside its transaction, answered, and
// meets the next at its commit: the commit is cut with what is left of the
// click's limit, and no look for its row on a new connection goes past it.
TEST(Conexoes, ACommitCutAtTheClicksLimitLooksForItsRowNoLonger) {
    constexpr int kLimiteDaAcao = 20;
    Acoes a(kLimiteDaAcao);
    auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(a.p));
    ++a.obra;
    const auto clique = Relogio::now();
    auto tr = att.StartTransaction({.wait_limit_seconds = kLimiteDaAcao});
    fb::Execute(att, tr, "UPDATE TRAVA SET N = 7");
    tr.Witness("SELECT N FROM TRAVA WHERE N = 7", {});
    AtravessaCongelamento(a.s, std::chrono::seconds(10), [&] { fb::Query(att, tr, "SELECT N FROM TRAVA"); });
    a.s.servidor.Freeze();
    EXPECT_THROW(tr.Commit(), fb::DatabaseError);
    const auto levou = Relogio::now() - clique;
    a.s.servidor.Thaw();
    EXPECT_LT(levou, std::chrono::seconds(kLimiteDaAcao) + kFolga / 2) << Ms(levou);
}

// One click does much work on a server that answers: each of its statements
// takes half the click's limit, all of them twice that limit, while another
// user's calls are answered meanwhile. The server was never silent, so no
// statement is cut, however long the click's work in all.
TEST(Conexoes, AClicksLongWorkOnAnAnsweringServerIsNotCut) {
    constexpr int kLimiteDaAcao = 3;
    constexpr auto kComando = std::chrono::milliseconds(1500);
    constexpr int kComandos = 4;
    Acoes a(kLimiteDaAcao);
    std::atomic<bool> fim{false};
    std::atomic<int> respondidas{0};
    std::thread outro([&] {
        uint64_t acao = 1;
        fb::ConnectParams p = a.p;
        p.outages = std::make_shared<fb::Outages>([&] { return acao; }, std::chrono::seconds(kLimiteDaAcao), a.respostas);
        auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(p));
        for (; !fim; ++acao) {
            auto tr = att.StartTransaction();
            fb::Query(att, tr, "SELECT N FROM TRAVA");
            ++respondidas;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // his next click
        }
    });
    while (respondidas == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++a.obra;
    auto att = fb::Attachment::Connect(testing::ComFolgaNaEntrada(a.p));
    auto tr = att.StartTransaction();
    const auto de = Relogio::now();
    std::string cortado;
    for (int i = 0; i < kComandos && cortado.empty(); ++i)
        try {
            testing::Trabalha(att, tr, kComando);
        } catch (const fb::DatabaseError& e) {
            cortado = "statement " + std::to_string(i + 1) + " after " + Ms(Relogio::now() - de) + ": " + e.what();
        }
    const auto levou = Relogio::now() - de;
    fim = true;
    outro.join();
    EXPECT_EQ(cortado, "");
    EXPECT_GE(levou, 2 * std::chrono::seconds(kLimiteDaAcao)) << Ms(levou);
}
}  // namespace
}  // namespace tolv
