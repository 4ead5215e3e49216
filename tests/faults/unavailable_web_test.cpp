// The database of a user's session becoming unavailable while he has the
// measures registry open in his browser, seen over HTTP against the running
// program: his search and his save are answered as usual, with the
// Portuguese connection-failure message and nothing of the database's own
// words besides the original error it quotes; another user on other
// databases, the static files and a new hand-over go on working meanwhile;
// once the file is back the same session searches again and saves what it
// kept. A user opening the module while the file is away is told why and his
// session ends; the same link works once the file is back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/badinput/servidor_real.h"

namespace tolv::faults {
namespace {

using badinput::Aba;
using badinput::Executa;
using badinput::Passo;
using badinput::Pedido;
using badinput::Resposta;
using fw::web::Json;

namespace fb = fw::data::fb;

constexpr const char* kFalha = "Falha de conexão! \nNão foi possível acessar o banco de dados.";
constexpr const char* kSalvo = "Registro salvo com sucesso!";

//! A user's tab on the main page after the hand-over and the unit chooser,
//! with the measures registry open.
void Entra(Aba& aba, const std::string& entrada) {
    ASSERT_TRUE(aba.AbrePagina(entrada)) << aba.pagina.status;
    ASSERT_EQ(aba.Inicia().status, 200);
    ASSERT_NE(aba.Id("btnok"), 0u) << "no unit chooser";
    const Passo unidade = Executa(aba, "click", aba.Id("btnok"));
    ASSERT_EQ(unidade.status, 200) << unidade.corpo;
    ASSERT_TRUE(unidade.mensagens.empty()) << ::testing::PrintToString(unidade.mensagens);
    const Passo menu = Executa(aba, "click", aba.Id("mn010501_Providencias"));
    ASSERT_EQ(menu.status, 200) << menu.corpo;
    ASSERT_NE(aba.Id("btnPesquisa"), 0u) << "registry not shown";
}

//! The list's counter after a search for `texto`; the step's messages in `passo`.
std::string Pesquisa(Aba& aba, const std::string& texto, Passo& passo) {
    passo = Executa(aba, "click", aba.Id("btnPesquisa"), {{std::to_string(aba.Id("edNome")), {{"Text", texto}}}});
    std::string contador;
    for (const Json& c : badinput::DoTipo(aba.comandos, "set"))
        if (c["id"] == aba.Id("lblRegistro") && c["props"].contains("Caption")) contador = c["props"]["Caption"];
    return contador;
}

//! Ends every other attachment of the database, as an administrator does
//! before taking a database away.
void DerrubaConexoes(const std::string& banco) {
    auto att = fb::Attachment::Connect({.database = banco});
    auto tr = att.StartTransaction();
    fb::Execute(att, tr, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    tr.Commit();
}

//! The step ended normally with exactly the connection-failure box.
void EsperaFalhaDeConexao(const Passo& p) {
    EXPECT_EQ(p.status, 200) << p.corpo;
    EXPECT_FALSE(p.encerrada);
    ASSERT_EQ(p.mensagens.size(), 1u) << ::testing::PrintToString(p.mensagens);
    EXPECT_EQ(p.mensagens[0].rfind(kFalha, 0), 0u) << p.mensagens[0];
}

//! The program serving users on its own databases and on `perdido`, whose
//! main file an administrator can take away and put back.
class FaultUnavailableWeb : public ::testing::Test {
protected:
    //! Ends the file's attachments and moves it away.
    void Tira() {
        DerrubaConexoes(m_arquivo);
        std::filesystem::rename(m_arquivo, m_longe);
    }
    void Devolve() { std::filesystem::rename(m_longe, m_arquivo); }
    //! The hand-over URL of mfernandes naming `bancos`.
    std::string Entrada(const DatabasePaths& bancos) const {
        return std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro("2", bancos));
    }

    testing::TestDatabases perdido;
    badinput::ServidorReal srv{{&perdido}};

private:
    const std::filesystem::path m_arquivo = perdido.Paths().main;
    const std::filesystem::path m_longe = m_arquivo.string() + ".fora";
};

TEST_F(FaultUnavailableWeb, ALostDatabaseIsAMessageOthersGoOnAndTheSessionHealsWhenItIsBack) {
    Aba a{srv.Porta()}, b{srv.Porta()};
    Entra(a, Entrada(perdido.Paths()));
    Entra(b, Entrada(srv.dbs.Paths()));
    if (HasFatalFailure()) return;

    Passo p;
    ASSERT_EQ(Pesquisa(a, "", p).rfind("1/", 0), 0u);

    // Browsing the list when the database goes: a's search is answered with the message.
    Tira();
    Pesquisa(a, "interdição", p);
    EsperaFalhaDeConexao(p);

    // Meanwhile b goes on, and so do the static files and a new hand-over.
    EXPECT_EQ(Pesquisa(b, "interdição", p), "1/2");
    EXPECT_EQ(p.status, 200) << p.corpo;
    EXPECT_TRUE(p.mensagens.empty()) << ::testing::PrintToString(p.mensagens);
    const Resposta estilo = Pedido(srv.Porta(), "GET", "/client/style.css");
    EXPECT_EQ(estilo.status, 200);
    EXPECT_FALSE(estilo.body.empty());
    {
        const Resposta portal = Pedido(srv.Porta(), "GET", "/");
        ASSERT_EQ(portal.status, 200);
        const size_t at = portal.body.find("data-usuario=\"asouza\" href=\"");
        ASSERT_NE(at, std::string::npos);
        const size_t de = portal.body.find("href=\"", at) + 6;
        std::string link = portal.body.substr(de, portal.body.find('"', de) - de);
        for (size_t i; (i = link.find("&amp;")) != std::string::npos;) link.replace(i, 5, "&");
        Aba c{srv.Porta()};
        ASSERT_TRUE(c.AbrePagina(link)) << c.pagina.status;
        ASSERT_EQ(c.Inicia().status, 200);
        EXPECT_TRUE(badinput::DoTipo(c.comandos, "terminate").empty());
        EXPECT_NE(c.Id("mn010501_Providencias"), 0u);
    }

    // The file is back: the same session searches again.
    Devolve();
    EXPECT_EQ(Pesquisa(a, "interdição", p), "1/2");
    EXPECT_EQ(p.status, 200) << p.corpo;
    EXPECT_TRUE(p.mensagens.empty()) << ::testing::PrintToString(p.mensagens);

    // A measure typed on the edit page when the database goes: the save is
    // answered with the message, and the record stays as typed until the
    // file is back and Salvar is pressed again.
    ASSERT_EQ(Executa(a, "click", a.Id("btnIncluir")).status, 200);
    const Json digitado = {{std::to_string(a.Id("dbePV_CODIGO")), {{"Text", "9901"}}},
                           {std::to_string(a.Id("dbePV_DESCRI")), {{"Text", "LACRE DE EQUIPAMENTO"}}}};
    Tira();
    EsperaFalhaDeConexao(Executa(a, "click", a.Id("btnSalvar"), digitado));
    EsperaFalhaDeConexao(Executa(a, "click", a.Id("btnSalvar")));
    Devolve();
    const Passo salva = Executa(a, "click", a.Id("btnSalvar"));
    EXPECT_EQ(salva.status, 200) << salva.corpo;
    EXPECT_EQ(salva.mensagens, std::vector<std::string>{kSalvo});
    auto att = perdido.ConnectMain();
    auto tr = att.StartTransaction();
    const auto linhas = fb::Query(att, tr, "SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_CODIGO = 9901").rows;
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][0].AsString(), "LACRE DE EQUIPAMENTO");
    EXPECT_EQ(srv.Sessoes(), 3u);
}

// Opening the module while its database is away: the page is not left blank
// with a session behind it; the session ends and the page says why, and the
// same link works once the file is back.
TEST_F(FaultUnavailableWeb, EnteringWhileTheDatabaseIsAwayEndsTheSessionWithTheReason) {
    Tira();
    Aba a{srv.Porta()};
    ASSERT_TRUE(a.AbrePagina(Entrada(perdido.Paths()))) << a.pagina.status;
    const Resposta r = a.Inicia();
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 300);
    const auto fim = badinput::DoTipo(a.comandos, "terminate");
    ASSERT_EQ(fim.size(), 1u) << a.comandos.dump().substr(0, 500);
    EXPECT_EQ(fim[0].value("text", "").rfind(kFalha, 0), 0u) << fim[0].dump();
    EXPECT_EQ(a.Evento("click", 1).status, 410);
    EXPECT_EQ(srv.Sessoes(), 0u);

    Devolve();
    Aba de_novo{srv.Porta()};
    Entra(de_novo, Entrada(perdido.Paths()));
}

}  // namespace
}  // namespace tolv::faults
