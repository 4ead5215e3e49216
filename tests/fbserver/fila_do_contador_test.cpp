// Users saving new measures while another save holds the key counter they
// all draw from, on a private Firebird server with limits of 2 s that also
// stops answering (SIGSTOP) under them. A save queued on the counter waits
// no longer than its limit, whether the server answers meanwhile or not,
// and also when the server goes silent after the save's turn came: each
// click is answered within its limit (and a margin for a busy machine),
// and what is stored is what the users were told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tests/fbserver/salvamentos_presos.h"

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

}  // namespace
}  // namespace tolv
