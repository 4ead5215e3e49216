// Users saving new measures while another save holds the key counter they
// all draw from, on a private Firebird server that also stops answering
// (SIGSTOP) under them. A save queued on the counter waits
// no longer than its limit, whether the server answers meanwhile or not,
// and also when the server goes silent after the save's turn came: each
// click is answered within its limit (and a margin for a busy machine),
// and what is stored is what the users were told.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/fbserver/salvamentos_presos.h"
#include "tests/support/contador_preso.h"

namespace tolv {
namespace {

using Relogio = std::chrono::steady_clock;

constexpr int kLimite = 2;
constexpr auto kMargem = std::chrono::seconds(3);
constexpr int kUsuarios = 4;

// The answers' words (the page's JSON holds them as they are).
constexpr const char* kSalvo = "Registro salvo com sucesso!";
constexpr const char* kOcupado = "Outro usuário está salvando agora um registro deste mesmo tipo.";
constexpr const char* kFalha = "Falha de conexão!";
constexpr const char* kIncerta = "Não foi possível confirmar a gravação";

bool Diz(const std::string& resposta, const char* texto) { return resposta.find(texto) != std::string::npos; }

class FilaDoContador : public ::testing::Test {
protected:
    FilaDoContador() {
        SemeiaContador(b);
        const std::string link = p.Link("admin");
        for (int i = 0; i < kUsuarios; ++i) {
            abas.push_back(std::make_unique<badinput::Aba>(p.porta));
            Entra(*abas.back(), link);
            AbreInclusao(*abas.back());
        }
    }

    static std::string Descricao(size_t usuario) { return "FILA " + std::to_string(usuario + 1); }

    struct Clique {
        Relogio::time_point quando;
        std::future<badinput::Resposta> resposta;
    };
    //! Every user clicks Salvar on his new measure.
    std::vector<Clique> Salvam() {
        std::vector<Clique> cliques;
        for (size_t i = 0; i < abas.size(); ++i) cliques.push_back({Relogio::now(), PostaSalvar(p, *abas[i], Descricao(i))});
        return cliques;
    }
    //! Each click's answer, which must come within the limit (and the margin) from the click.
    static std::vector<std::string> Respostas(std::vector<Clique>& cliques) {
        std::vector<std::string> out;
        for (Clique& c : cliques) {
            if (c.resposta.wait_until(c.quando + std::chrono::seconds(kLimite) + kMargem) != std::future_status::ready)
                ADD_FAILURE() << "a save was answered past its limit";
            const badinput::Resposta r = c.resposta.get();
            EXPECT_EQ(r.status, 200) << r.body.substr(0, 300);
            out.push_back(r.body);
        }
        return out;
    }
    //! Another user's save holding the counter, for a minute at most.
    testing::SoltaNoPrazo OutraGravacao() const {
        return testing::SoltaNoPrazo(testing::Trava::DoContador(Sysdba(b), "ZQ_TBPROV"), std::chrono::seconds(60));
    }

    BancosNoServidor b;
    ProgramaNoServidor p{b, "TempoLimiteConexao=" + std::to_string(kLimite) +
                                "\nTempoLimiteComando=" + std::to_string(kLimite) + "\n"};
    std::vector<std::unique_ptr<badinput::Aba>> abas;
};

TEST_F(FilaDoContador, ASaveQueuedOnTheCounterIsAnsweredWithinItsLimitThroughFreezes) {
    ASSERT_FALSE(HasFatalFailure());
    // The other save holds on while the server answers: each save gives up
    // at its limit, saying why; the edit stays for another click.
    {
        auto outra = OutraGravacao();
        auto cliques = Salvam();
        for (const std::string& r : Respostas(cliques)) EXPECT_TRUE(Diz(r, kOcupado)) << r.substr(0, 300);
    }
    EXPECT_TRUE(Gravadas(b, "FILA ").empty());

    // The server stops answering while the saves wait on the counter.
    {
        auto outra = OutraGravacao();
        auto cliques = Salvam();
        EXPECT_GE(EsperamOContador(Sysdba(b), 1), 1);
        b.servidor.Freeze();
        for (const std::string& r : Respostas(cliques))
            EXPECT_TRUE(Diz(r, kFalha) || Diz(r, kOcupado)) << r.substr(0, 300);
        b.servidor.Thaw();
    }
    EXPECT_TRUE(Gravadas(b, "FILA ").empty());

    // The other save ends, and the server stops answering at once while the
    // queued saves take their turns: what they waited in the queue is part
    // of their limit.
    std::vector<std::string> respostas;
    {
        auto outra = OutraGravacao();
        auto cliques = Salvam();
        EXPECT_GE(EsperamOContador(Sysdba(b), 1), 1);
        outra.Solta();
        b.servidor.Freeze();
        respostas = Respostas(cliques);
        b.servidor.Thaw();
    }
    const std::vector<std::string> gravadas = Gravadas(b, "FILA ");
    std::vector<std::string> todas;
    for (size_t i = 0; i < abas.size(); ++i) {
        SCOPED_TRACE(Descricao(i));
        todas.push_back(Descricao(i));
        const bool gravada = std::count(gravadas.begin(), gravadas.end(), Descricao(i)) > 0;
        const std::string& r = respostas[i];
        if (Diz(r, kSalvo)) EXPECT_TRUE(gravada);
        else if (Diz(r, kFalha) || Diz(r, kOcupado)) EXPECT_FALSE(gravada) << "told it failed, yet stored";
        else EXPECT_TRUE(Diz(r, kIncerta)) << r.substr(0, 300);
        // With the server back, a measure not stored is saved by the same click.
        if (!gravada) {
            const badinput::Resposta de_novo = PostaSalvar(p, *abas[i], Descricao(i)).get();
            EXPECT_TRUE(Diz(de_novo.body, kSalvo)) << de_novo.body.substr(0, 300);
        }
    }
    EXPECT_EQ(Gravadas(b, "FILA "), todas);
}

// Four saves on the server draw from a counter another connection holds,
// the server slow before each draw (the save's own work takes most of its
// bound): each is told the counter is busy within its bound and a second.
TEST(FilaNoServidorLento, SavesQueuedOnAHeldCounterGiveUpWithinTheirBound) {
    constexpr int kLimite = 4;
    BancosNoServidor b;
    SemeiaContador(b);
    const fb::ConnectParams programa{.database = b.remotos.main, .user = kUsuario, .password = b.senha,
                                     .connect_timeout_seconds = kLimite, .statement_timeout_seconds = kLimite};
    const auto levou = testing::SalvamNoContadorPreso([&] { return fb::Attachment::Connect(programa); }, Sysdba(b),
                                                      "ZQ_TBPROV", 4, kLimite, std::chrono::milliseconds(3000));
    for (const auto d : levou)
        EXPECT_LT(d, std::chrono::seconds(kLimite + 1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(d).count() << " ms";
}

//! Once `quantas` measures starting with "FILA " are stored (or a minute passed); how many are.
size_t EsperaGravadas(const BancosNoServidor& b, size_t quantas) {
    size_t n = 0;
    for (const auto ate = Relogio::now() + std::chrono::seconds(60); (n = Gravadas(b, "FILA ").size()) < quantas && Relogio::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return n;
}

// Twenty users saving new measures with no pause, limits of 5 s to connect
// and 10 s a click, while the server stops answering 13 s three times: no
// click is answered later than its limit (and the margin), no save told
// failed is stored, and the saves go on once the server is back.
TEST(FilaSobCongelamentos, TwentyUsersSavingThroughThreeLongFreezesAreAnsweredInTimeAndToldTrue) {
    constexpr size_t kMuitos = 20;
    constexpr auto kComando = std::chrono::seconds(10);
    constexpr auto kCongelado = std::chrono::seconds(13);
    BancosNoServidor b;
    ProgramaNoServidor p{b, "TempoLimiteConexao=5\nTempoLimiteComando=10\n"};
    SemeiaContador(b);
    const std::string link = p.Link("admin");
    std::vector<std::unique_ptr<badinput::Aba>> abas;
    for (size_t i = 0; i < kMuitos; ++i) {
        abas.push_back(std::make_unique<badinput::Aba>(p.porta));
        Entra(*abas.back(), link);
        AbreInclusao(*abas.back());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }

    struct Clique {
        std::string descricao;  //!< typed before Salvar; empty: the Incluir after a save
        Relogio::duration levou{};
        badinput::Passo passo;
    };
    std::vector<std::vector<Clique>> cliques(kMuitos);
    std::atomic<bool> parar{false};
    const auto clica = [](badinput::Aba& aba, Clique& c) {
        const auto de = Relogio::now();
        fw::web::Json valores = fw::web::Json::object();
        if (!c.descricao.empty()) valores[std::to_string(aba.Id("dbePV_DESCRI"))] = {{"Text", c.descricao}};
        c.passo = badinput::Executa(aba, "click", aba.Id(c.descricao.empty() ? "btnIncluir" : "btnSalvar"), valores);
        c.levou = Relogio::now() - de;
        return c.passo.status == 200;
    };
    std::vector<std::thread> usuarios;
    for (size_t u = 0; u < kMuitos; ++u)
        usuarios.emplace_back([&, u] {
            for (int k = 1; !parar; ++k) {
                Clique& salva = cliques[u].emplace_back(Clique{"FILA " + std::to_string(u + 1) + "-" + std::to_string(k)});
                if (!clica(*abas[u], salva)) return;
                if (!std::count(salva.passo.mensagens.begin(), salva.passo.mensagens.end(), kSalvo)) continue;
                // A new record once the server answers (an Incluir that met a freeze is told so).
                do {
                    if (!clica(*abas[u], cliques[u].emplace_back())) return;
                } while (!cliques[u].back().passo.mensagens.empty() && !parar);
            }
        });
    // Each freeze comes once the saves flow: every user stored one more meanwhile.
    size_t gravadas = 0;
    for (int congelamento = 0; congelamento < 3; ++congelamento) {
        gravadas = EsperaGravadas(b, gravadas + kMuitos);
        b.servidor.Freeze();
        std::this_thread::sleep_for(kCongelado);
        b.servidor.Thaw();
    }
    const size_t antes = gravadas;
    gravadas = EsperaGravadas(b, gravadas + kMuitos);
    EXPECT_GE(gravadas, antes + kMuitos) << "the saves did not go on once the server was back";
    parar = true;
    for (std::thread& t : usuarios) t.join();

    const std::vector<std::string> guardadas = Gravadas(b, "FILA ");
    const std::set<std::string> unicas(guardadas.begin(), guardadas.end());
    EXPECT_EQ(unicas.size(), guardadas.size()) << "a measure stored twice";
    Relogio::duration pior{};
    size_t recusadas = 0, total = 0;
    for (size_t u = 0; u < kMuitos; ++u)
        for (const Clique& c : cliques[u]) {
            SCOPED_TRACE(c.descricao.empty() ? "Incluir of user " + std::to_string(u + 1) : c.descricao);
            ++total;
            pior = std::max(pior, c.levou);
            EXPECT_EQ(c.passo.status, 200) << c.passo.corpo;
            EXPECT_LE(c.levou, kComando + std::chrono::seconds(2)) << "answered past its limit";
            if (c.descricao.empty()) continue;
            const std::string disse = ::testing::PrintToString(c.passo.mensagens);
            const bool gravada = unicas.count(c.descricao) > 0;
            if (Diz(disse, kSalvo)) EXPECT_TRUE(gravada) << disse;
            else if (Diz(disse, kFalha) || Diz(disse, kOcupado)) {
                ++recusadas;
                EXPECT_FALSE(gravada) << "told it failed, yet stored: " << disse;
            } else EXPECT_TRUE(Diz(disse, kIncerta)) << disse;
        }
    EXPECT_GT(recusadas, 0u) << "no save met a freeze";
    // An edit refused last is still on its page: Salvar alone stores it now.
    for (size_t u = 0; u < kMuitos; ++u) {
        const Clique& ultimo = cliques[u].back();
        const std::string disse = ::testing::PrintToString(ultimo.passo.mensagens);
        if (ultimo.descricao.empty() || !(Diz(disse, kFalha) || Diz(disse, kOcupado))) continue;
        const badinput::Passo de_novo = badinput::Executa(*abas[u], "click", abas[u]->Id("btnSalvar"));
        EXPECT_TRUE(Diz(::testing::PrintToString(de_novo.mensagens), kSalvo)) << ultimo.descricao;
        const std::vector<std::string> agora = Gravadas(b, "FILA ");
        EXPECT_EQ(std::count(agora.begin(), agora.end(), ultimo.descricao), 1) << "the refused edit was not kept";
    }
    std::cout << total << " clicks, " << recusadas << " told not saved, " << guardadas.size()
              << " measures stored; the slowest answered in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(pior).count() << " ms\n";
}

}  // namespace
}  // namespace tolv
