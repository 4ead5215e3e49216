/*
 * Drives the TCaldrix client and its request builder against a fake HTTP service that answers by
 * method and path and records what it receives. Tests register answers, make a call and then read
 * the recorded requests to check addresses, headers and bodies. The base address and both tokens
 * live in one configuration object shared by the whole process, so the fixture sets them before
 * each test and blanks them after it. The cases cover token renewal after a 403, the signed login,
 * files, people and process steps, and the errors raised when something needed is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/cliente_http.h"
#include "shell/caldrix.h"
#include "shell/caldrix_request.h"
#include "tests/support/servico_falso.h"

namespace tolv {
namespace {

using testing::ServicoFalso;
using R = ServicoFalso::Resposta;

class CaldrixTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the service can already give its
    // address. Blank tokens make each test start as if nobody had logged in.
    void SetUp() override {
        cfg.SetBaseURL(servico.Endereco());
        cfg.SetAccessToken("");
        cfg.SetRefreshToken("");
    }
    // The configuration outlives the fixture; values left in it would reach whichever test runs
    // next.
    void TearDown() override {
        cfg.SetBaseURL("");
        cfg.SetAccessToken("");
        cfg.SetRefreshToken("");
    }
    // Gives a copy of the latest request. At least one must have been received, since back() on an
    // empty list is undefined.
    ServicoFalso::Pedido Ultimo() const { return servico.Pedidos().back(); }

    TCaldrixConfig& cfg = TCaldrixConfig::GetInstance();
    ServicoFalso servico;
};

TEST_F(CaldrixTest, PasswordChangeIsAPutOfTheNewPasswordAndOnly204Succeeds) {
    servico.RespondeUmaVez("PUT /api/auth/users/7", {.status = 204, .corpo = ""});
    EXPECT_TRUE(TCaldrix::New()->AlterarSenha("nova senha", 7));
    const auto p = Ultimo();
    EXPECT_EQ(p.metodo, "PUT");
    EXPECT_EQ(p.caminho, "/api/auth/users/7");
    EXPECT_EQ(nlohmann::json::parse(p.corpo), nlohmann::json({{"senha_usr", "nova senha"}}));
    EXPECT_EQ(p.cabecalhos.count("authorization"), 0u) << "no stored token: no header at all";
    EXPECT_EQ(p.cabecalhos.at("content-type"), "application/json");

    // A 200 passes the general below-400 rule of the request class, yet AlterarSenha accepts
    // nothing but 204.
    servico.Responde("PUT /api/auth/users/7", {.status = 200, .corpo = "{}"});
    EXPECT_FALSE(TCaldrix::New()->AlterarSenha("x", 7));
    servico.Responde("PUT /api/auth/users/7", {.status = 500, .corpo = "{}"});
    EXPECT_FALSE(TCaldrix::New()->AlterarSenha("x", 7));
}

TEST_F(CaldrixTest, A403RenewsTheAccessTokenAndSendsTheRequestOnceMore) {
    cfg.SetAccessToken("Bearer velho");
    cfg.SetRefreshToken("Bearer renova");
    // The one-time answer is used up first and the lasting one below takes over, so the same
    // address gives 403 and then 204.
    servico.RespondeUmaVez("PUT /api/auth/users/7", {.status = 403, .corpo = "{}"});
    servico.Responde("PUT /api/auth/users/7", {.status = 204, .corpo = ""});
    servico.Responde("GET /api/auth/refresh", {.status = 200, .corpo = R"({"access":"novo"})"});
    EXPECT_TRUE(TCaldrix::New()->AlterarSenha("s", 7));
    const auto pedidos = servico.Pedidos();
    // The three requests are the refused PUT, the renewal and the repeated PUT.
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].cabecalhos.at("authorization"), "Bearer velho");
    EXPECT_EQ(pedidos[1].caminho, "/api/auth/refresh");
    // The renewal is authorised by the refresh token, not by the access token that was just
    // refused.
    EXPECT_EQ(pedidos[1].cabecalhos.at("authorization"), "Bearer renova");
    EXPECT_EQ(pedidos[2].cabecalhos.at("authorization"), "Bearer novo");
    EXPECT_EQ(pedidos[2].corpo, pedidos[0].corpo);
    // The service sends the bare token "novo"; the client puts "Bearer " in front before storing
    // it.
    EXPECT_EQ(cfg.AccessToken(), "Bearer novo");
    // The renewal's answer carries no new refresh token, so the old one must stay.
    EXPECT_EQ(cfg.RefreshToken(), "Bearer renova");
}

TEST_F(CaldrixTest, AFailedRenewalKeepsThe403AndBothTokens) {
    cfg.SetAccessToken("Bearer velho");
    cfg.SetRefreshToken("Bearer renova");
    servico.Responde("PUT /api/auth/users/7", {.status = 403, .corpo = "{}"});
    servico.Responde("GET /api/auth/refresh", {.status = 401, .corpo = "{}"});
    // The request is built directly because AlterarSenha returns only a bool, and here the final
    // status must be seen.
    auto r = TCaldrixRequest::New();
    r.BaseURL(cfg.BaseURL()).Resource("/api/auth/users").ResourceSuffix("7").AddBody({{"a", 1}});
    EXPECT_FALSE(r.Put());
    EXPECT_EQ(r.StatusCode(), 403);
    // Only the PUT and the refused renewal were sent: without a new token the PUT is not repeated,
    // and its own 403 stays as the result instead of the renewal's 401.
    EXPECT_EQ(servico.Pedidos().size(), 2u);
    EXPECT_EQ(cfg.AccessToken(), "Bearer velho");
    EXPECT_EQ(cfg.RefreshToken(), "Bearer renova");
}

TEST_F(CaldrixTest, AServiceThatKeepsAnswering403IsNotAskedWithoutEnd) {
    servico.Responde("/api/fluxo/inbox/unread", {.status = 403, .corpo = "{}"});
    servico.Responde("GET /api/auth/refresh", {.status = 200, .corpo = R"({"access":"novo"})"});
    EXPECT_EQ(TCaldrix::New()->ContarNaoLidos(), 0);
    // One first request, then a renewal and a repeat for each allowed round: a limit of 1 would
    // give 3 requests, a limit of 2 would give 5.
    EXPECT_EQ(servico.Pedidos().size(), size_t(1 + 2 * TCaldrixRequest::kRenovacoes));
}

TEST_F(CaldrixTest, StatusBelow400IsSuccessAndTheAddressHasOneSlash) {
    // 399 and 400 sit on the two sides of the limit.
    for (auto [status, ok] : {std::pair{399, true}, {400, false}, {200, true}, {404, false}}) {
        servico.Responde("/api/x/1", {.status = status, .corpo = "{}"});
        auto r = TCaldrixRequest::New();
        // Both the base and the resource bring a slash here, and they must merge into one; further
        // down neither has one, and it must be added.
        r.BaseURL(cfg.BaseURL() + "/").Resource("/api/x").ResourceSuffix("1");
        EXPECT_EQ(r.Url(), cfg.BaseURL() + "/api/x/1");
        EXPECT_EQ(r.Get(), ok) << status;
        EXPECT_EQ(r.StatusCode(), status);
    }
    // Query parameters are encoded; a blank one is left out; a header of the same name is replaced.
    auto r = TCaldrixRequest::New();
    r.BaseURL(cfg.BaseURL()).Resource("api/y").AddParam("fields", "a,eq,1;b c").AddParam("vazio", " ");
    r.AddHeader("X-A", "1").AddHeader("x-a", "2").AddHeader("x-b", "");
    r.Get();
    // The comma, the semicolon and the space inside the value are percent-encoded, the space as
    // %20 and not as a plus sign.
    EXPECT_EQ(Ultimo().caminho, "/api/y?fields=a%2Ceq%2C1%3Bb%20c");
    EXPECT_EQ(Ultimo().cabecalhos.at("x-a"), "2");
    EXPECT_EQ(Ultimo().cabecalhos.count("x-b"), 0u);
}

TEST_F(CaldrixTest, UnreachableServiceRaises) {
    cfg.SetBaseURL("http://127.0.0.1:1");
    // With no answer at all the call raises, unlike a refusal by the service, which only returns
    // false.
    EXPECT_THROW(TCaldrix::New()->AlterarSenha("s", 1), ErroHttp);
}

TEST_F(CaldrixTest, LoginSignsTheKeysAndStoresBothTokens) {
    // The login takes two steps on the same address: the POST trades user and password for a key
    // pair, and the GET, signed with that pair, brings the tokens.
    servico.Responde("POST /api/auth/login", {.corpo = R"({"public_key":"pub","private_key":"priv"})"});
    servico.Responde("GET /api/auth/login", {.corpo = R"({"access":"A","refresh":"B"})"});
    const auto token = TCaldrix::New()->Login("joao", "segredo", "TOLV");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->Access(), "Bearer A");
    EXPECT_EQ(cfg.AccessToken(), "Bearer A");
    EXPECT_EQ(cfg.RefreshToken(), "Bearer B");
    const auto pedidos = servico.Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    // Compared as raw text, so the order of the members is fixed as well.
    EXPECT_EQ(pedidos[0].corpo, R"({"username":"joao","password":"segredo"})");
    EXPECT_EQ(pedidos[0].cabecalhos.at("x-system"), "TOLV");
    EXPECT_EQ(pedidos[1].corpo, "");
    EXPECT_EQ(pedidos[1].cabecalhos.at("x-public-key"), "pub");
    EXPECT_EQ(pedidos[1].cabecalhos.at("x-system"), "TOLV");
    // The signed text is the public key, the user and the system joined by colons; the private key
    // signs it and never appears in the headers checked here.
    EXPECT_EQ(pedidos[1].cabecalhos.at("authorization"), AssinaturaCaldrix("priv", "pub:joao:TOLV"));
    // RFC 2202 test case 2.
    EXPECT_EQ(AssinaturaCaldrix("Jefe", "what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST_F(CaldrixTest, LoginWithoutPrivateKeyRaisesAndStoresNothing) {
    // A token from before makes it visible that a failed login leaves the stored one alone.
    cfg.SetAccessToken("Bearer x");
    servico.Responde("POST /api/auth/login", {.corpo = R"({"public_key":"pub"})"});
    EXPECT_THROW(TCaldrix::New()->Login("u", "s", "S"), ErroCaldrix);
    EXPECT_EQ(cfg.AccessToken(), "Bearer x");
    // A refused login gives an empty result, while an accepted one without its private key raises,
    // as above.
    servico.Responde("POST /api/auth/login", {.status = 401, .corpo = "{}"});
    EXPECT_FALSE(TCaldrix::New()->Login("u", "s", "S"));
}

TEST_F(CaldrixTest, FolderGoesUnderTheRegistryRootOrUnderZero) {
    // The folder is not created straight under registry 5: its root folder is looked up first, and
    // the number found, 77, becomes the parent in the POST address.
    servico.Responde("/api/files/cadastros/5/pastas?fields=raiz_pas%2Ceq%2CS", {.corpo = R"([{"cod_pas":77}])"});
    servico.Responde("POST /api/files/pastas/77", {.corpo = R"({"cod_pas":78})"});
    TCaldrixFilesPasta pasta;
    pasta.Cadastro = 5;
    EXPECT_EQ(TCaldrix::New()->Files().CriarPasta(pasta), 78);
    EXPECT_EQ(nlohmann::json::parse(Ultimo().corpo)["cod_cad_pas"], 5);
    pasta.Cadastro = 6;  // its lookup is answered 404
    // No answer is registered for folder 0 either, so the creation fails and gives 0; the address
    // checked next is what shows that zero was used as the parent.
    EXPECT_EQ(TCaldrix::New()->Files().CriarPasta(pasta), 0);
    EXPECT_EQ(Ultimo().caminho, "/api/files/pastas/0");
}

TEST_F(CaldrixTest, RegistrySerialisesItsThreeMembersInOrder) {
    // The number comes as text, "12", and must still be read as 12.
    servico.Responde("POST /api/files/cadastros", {.corpo = R"({"cod_cad":"12"})"});
    TCaldrixFilesCadastro c;
    c.Id = 99;
    c.Origem = "abc";
    c.Tabela = "ZQ";
    EXPECT_EQ(TCaldrix::New()->Files().CriarCadastro(c), 12);
    // The raw text fixes the member order. The Id of 99 is left out, and the system code is
    // present although the test never sets it.
    EXPECT_EQ(Ultimo().corpo, R"({"tabela_cad":"ZQ","sistema_cad":"QJT","origem_cad":"abc"})");
    servico.Responde("POST /api/files/cadastros", {.corpo = R"({"outro":1})"});
    // The request itself succeeds, but an answer without the new number raises instead of passing
    // for 0.
    EXPECT_THROW(TCaldrix::New()->Files().CriarCadastro(c), ErroCaldrix);
}

TEST_F(CaldrixTest, FileUploadIsMultipartWithTheFileThenItsDescription) {
    const auto arquivo = std::filesystem::temp_directory_path() / "caldrix_envio.pdf";
    std::ofstream(arquivo, std::ios::binary) << "%PDF-1.4 conteudo";
    servico.Responde("POST /api/files/arquivos", {.status = 204, .corpo = R"({"cod_pas_arq":"31"})"});
    TCaldrixFilesArquivo a;
    a.Arquivo = arquivo.string();
    a.Pasta = 30;
    EXPECT_EQ(TCaldrix::New()->Files().EnviarArquivo(a), 0) << "204 carries no body through HTTP";
    servico.Responde("POST /api/files/arquivos", {.status = 201, .corpo = R"({"cod_pas_arq":"31"})"});
    // The result is the 31 of the answer, not the 30 that was sent, so the two cannot be mixed up.
    EXPECT_EQ(TCaldrix::New()->Files().EnviarArquivo(a), 31);
    const auto p = Ultimo();
    EXPECT_NE(p.cabecalhos.at("content-type").find("multipart/form-data; boundary="), std::string::npos);
    // Only the bare file name may appear in the part's header; the position is kept to check that
    // the file comes before its description.
    const size_t arq = p.corpo.find("name=\"file\"; filename=\"caldrix_envio.pdf\"");
    const size_t json = p.corpo.find("name=\"json\"");
    ASSERT_NE(arq, std::string::npos);
    ASSERT_NE(json, std::string::npos);
    EXPECT_LT(arq, json);
    EXPECT_NE(p.corpo.find("%PDF-1.4 conteudo"), std::string::npos);
    EXPECT_NE(p.corpo.find(R"("cod_pas_arq":30)"), std::string::npos);
    EXPECT_EQ(p.corpo.find(arquivo.string()), std::string::npos) << "the local path is not sent";
    // A 202 is below 400 and has a body with the number, yet the upload still counts as not done
    // and gives 0.
    servico.Responde("POST /api/files/arquivos", {.status = 202, .corpo = R"({"cod_pas_arq":"31"})"});
    EXPECT_EQ(TCaldrix::New()->Files().EnviarArquivo(a), 0);
    std::filesystem::remove(arquivo);
    // The file is gone by now, so the upload must fail before anything is sent; the count taken
    // here proves that no request went out.
    const size_t antes = servico.Pedidos().size();
    EXPECT_THROW(TCaldrix::New()->Files().EnviarArquivo(a), ErroCaldrix);
    EXPECT_EQ(servico.Pedidos().size(), antes);
}

TEST_F(CaldrixTest, LookupsRunAfterTheAnonymousCall) {
    servico.Responde("/api/auth/anonymous", {.corpo = "{}"});
    // The document's own comma and semicolon are encoded just like the separators of the filter,
    // so the whole value goes out as one parameter.
    servico.Responde("/api/fluxo/pessoas?fields=documento_pes%2Ceq%2C1%2C2%3B3",
                     {.corpo = R"({"data":[{"id_pes":4,"nome_pes":"ANA","tipo_pes":1}]})"});
    // The second lookup uses the person's number from the first answer, 4, to find the user.
    servico.Responde("/api/auth/users?fields=id_pes_usr%2Ceq%2C4%3Btipo_usr%2Ceq%2C0", {.corpo = R"({"data":[]})"});
    const auto p = TCaldrix::New()->ConsultarPessoa("1,2;3");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Id, 4);
    EXPECT_EQ(p->Nome, "ANA");
    // A person without a user is still a valid result; the user fields keep 0 and an empty login.
    EXPECT_EQ(p->IdUsuario, 0);
    EXPECT_EQ(p->Login, "");

    // An empty list means the system is not authorised; here the list is the whole answer, not
    // wrapped in "data".
    servico.Responde("/api/auth/users/4/authorized-systems?fields=sigla_sis%2Ceq%2CTOLV", {.corpo = "[]"});
    EXPECT_FALSE(TCaldrix::New()->SistemaAutorizado("TOLV", 4));

    servico.Responde("/api/auth/systems?fields=sigla_sis%2Ceq%2CXYZ", {.corpo = R"({"data":[]})"});
    try {
        TCaldrix::New()->AutorizarSistema("XYZ", 4);
        // Reached only if no exception came.
        FAIL();
    } catch (const ErroCaldrix& e) {
        EXPECT_STREQ(e.what(), "Nenhum sistema cadastrado com a sigla XYZ");
    }
    // An unknown system stops the authorisation before anything is changed, so none of the
    // recorded requests is a PUT.
    for (const auto& pedido : servico.Pedidos()) EXPECT_NE(pedido.metodo, "PUT");
}

// The smallest possible step: it holds just the process number, and its starting value 0 counts as
// no process.
struct Passo final : TCaldrixTramite {
    int64_t id = 0;
    int64_t Fluxo() const override { return id; }
    nlohmann::ordered_json ParaJson() const override { return {{"id_fxo_tra", id}}; }
};

TEST_F(CaldrixTest, AStepWithoutProcessIsRefusedBeforeAnyRequest) {
    try {
        TCaldrix::New()->EnviarTramite(std::make_unique<Passo>());
        FAIL();
    } catch (const ErroCaldrix& e) {
        EXPECT_STREQ(e.what(), "Identificador de processo inválido");
    }
    EXPECT_THROW(TCaldrix::New()->EnviarTramite(nullptr), ErroCaldrix);
    // Both refusals happen on the client's side; the fake service has seen nothing yet.
    EXPECT_TRUE(servico.Pedidos().empty());
    auto passo = std::make_unique<Passo>();
    passo->id = 9;
    servico.Responde("POST /api/fluxo/inbox/fluxos/9/tramites", {.corpo = "{}"});
    // The client takes ownership of the step, so passo is empty after this call. The 9 set above
    // is what forms the address.
    EXPECT_TRUE(TCaldrix::New()->EnviarTramite(std::move(passo)));
}

}  // namespace
}  // namespace tolv
