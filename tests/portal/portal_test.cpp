// The portal stand-in: it lists the users of the main database and its
// links carry exactly the hand-over the module admits.
#include <gtest/gtest.h>

#include "portal/portal.h"
#include "shell/dm_conexao.h"
#include "tests/shell/modulo_fixture.h"

namespace tolv {
namespace {

using fw::web::Json;

// Tests the portal page and the parameter it puts in its links. The fixture registers the portal
// on the server it inherits from ModuloTeste, and Get drives the application directly with a
// hand-built request. The tests read the users from the main database, check the rendered page,
// then decipher a link parameter and open a session with it, so both ends of the hand-over are
// exercised together.
class Portal : public ModuloTeste {
protected:
    Portal() { RegistraPortal(*servidor); }

    fw::web::HttpResponse Get(const std::string& alvo) {
        fw::web::HttpRequest r;
        r.method = "GET";
        r.target = alvo;
        r.ParseTarget();
        fw::web::HttpResponse resposta;
        // The callback writes into a local that Get returns right after Handle, so it has to run
        // before Handle returns; otherwise the caller gets an empty response.
        servidor->App().Handle(r, [&](fw::web::HttpResponse x) { resposta = std::move(x); });
        return resposta;
    }
};

TEST_F(Portal, ListsThePeopleAndTheirUnits) {
    const auto usuarios = UsuariosDoPortal(s_dbs->Paths().main);
    std::vector<std::string> logins;
    for (const auto& u : usuarios) logins.push_back(u.nome);
    // The order matters: later checks index usuarios by position, with 3 for asouza and 4 for
    // hcosta.
    EXPECT_EQ(logins, (std::vector<std::string>{"admin", "mfernandes", "jcarvalho", "asouza", "hcosta"}));  // no profile
    EXPECT_EQ(usuarios[1].unidades, 2);
    EXPECT_EQ(usuarios[4].unidades, 0);

    const auto r = Get("/");
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("MARIANA FERNANDES DA SILVA"), std::string::npos);
    EXPECT_NE(r.body.find("COORDENADORA DA VIGILÂNCIA SANITÁRIA"), std::string::npos);
    EXPECT_NE(r.body.find("href=\"/tolvarinda?user="), std::string::npos);
}

TEST_F(Portal, TheLinkCarriesTheRecordTheModuleAdmits) {
    const auto usuarios = UsuariosDoPortal(s_dbs->Paths().main);
    const Criptos criptos(config.cipher_keys);
    const std::string user = ParametroEntrega(RegistroEntrega(usuarios[3], config.databases, criptos), criptos);
    // Deciphered: a JSON array whose first object is the record, paths with "|" for "\".
    const Json lista = Json::parse(criptos.criptoQuorvant.CriptoHexToText(user));
    ASSERT_TRUE(lista.is_array());
    EXPECT_EQ(lista[0]["NOME"], "asouza");
    EXPECT_EQ(lista[0]["CODIGO"], "4");
    EXPECT_EQ(criptos.criptoGeral.CriptoBinToText(lista[0]["CODIGO_CRIP"].get<std::string>()), "4");
    EXPECT_EQ(lista[0].size(), 13u);
    DatabasePaths windows{"srv/3050:C:\\KVB\\WQB.FDB", "srv/3050:C:\\KVB\\SYSTEM.DAT", "f.fdb"};
    // The literal holds single backslashes, so C:\KVB\WQB.FDB must come out as C:|KVB|WQB.FDB,
    // with server, port and drive untouched.
    EXPECT_EQ(RegistroEntrega(usuarios[3], windows, criptos)["CAMINHODB"], "srv/3050:C:|KVB|WQB.FDB");

    auto s = Abre({{"user", user}});
    ASSERT_FALSE(s->Get().Terminating());
    EXPECT_EQ(uMM(s->Get()).US_NOME, "ANA PAULA DE SOUZA");
    EXPECT_EQ(uMM(s->Get()).US_CARGO, "AUXILIAR ADMINISTRATIVA");
    EXPECT_EQ(uMM(s->Get()).CAM_BANCO, config.databases.main);
    EXPECT_EQ(Pagina(*s).lblUnidade_Atual->Caption(), "UBS JARDIM GLÓRIA");
}

TEST(PortalPagina, NamesAreTextNotMarkup) {
    UsuarioPortal u;
    u.codigo = "7";
    u.nome = "x\"><script>";
    u.nome_completo = "<b>O'Neil & Cia</b>";
    const Criptos criptos(ChavesTeste());
    const std::string html = PaginaPortal({u}, {"a.fdb", "b.fdb", "c.fdb"}, criptos);
    // Absence alone would also hold if the name were dropped from the page, so the escaped form is
    // looked for as well.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>O"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;O&#39;Neil &amp; Cia&lt;/b&gt;"), std::string::npos);
}

}  // namespace
}  // namespace tolv
