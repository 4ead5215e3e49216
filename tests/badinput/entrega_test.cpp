// The hand-over parameter fuzzed over HTTP against the running program: random
// and mutated hex, huge values, the portal's own cipher over invalid or hostile
// JSON. Each page, once started, answers the refusal text and nothing else of
// the module; the session is gone right after, so the count never grows.
#include <gtest/gtest.h>

#include <random>

#include "framework/web/http_types.h"
#include "tests/badinput/servidor_real.h"

namespace tolv::badinput {
namespace {

class Entrega : public ::testing::Test {
protected:
    //! Opens the page with `user` (already URL-encoded) and checks the refusal.
    void EsperaRecusa(const std::string& user_codificado, const std::string& caso, const char* texto = kRecusaCurta) {
        SCOPED_TRACE(caso);
        const size_t antes = srv.Sessoes();
        Aba aba(srv.Porta());
        ASSERT_TRUE(aba.AbrePagina(std::string(TUniServerModule::kEntrada) + "?user=" + user_codificado))
            << "status " << aba.pagina.status;
        const Resposta r = aba.Inicia();
        ASSERT_EQ(r.status, 200) << r.body.substr(0, 300);
        const auto fim = DoTipo(aba.comandos, "terminate");
        ASSERT_EQ(fim.size(), 1u) << aba.comandos.dump().substr(0, 500);
        EXPECT_EQ(fim[0]["text"], texto);
        EXPECT_TRUE(DoTipo(aba.comandos, "showForm").empty());
        EXPECT_TRUE(DoTipo(aba.comandos, "message").empty()) << aba.comandos.dump().substr(0, 500);
        // Ended: a later post hears the same text, and the session is no longer there.
        const Resposta depois = aba.Evento("click", 1);
        EXPECT_EQ(depois.status, 410);
        EXPECT_EQ(Json::parse(depois.body, nullptr, false).value("message", ""), texto);
        EXPECT_EQ(srv.Sessoes(), antes);
    }
    void EsperaRecusaHex(const std::string& hex, const std::string& caso) { EsperaRecusa(fw::web::UrlEncode(hex), caso); }

    ServidorReal srv;
};

TEST_F(Entrega, RandomAndMutatedHexIsRefused) {
    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rng(semente);
    auto ao_acaso = [&](size_t n, const char* alfabeto) {
        const std::string a = alfabeto;
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(a[rng() % a.size()]);
        return s;
    };
    for (int i = 0; i < 25; ++i) EsperaRecusaHex(ao_acaso(1 + rng() % 600, "0123456789ABCDEF"), "hex ao acaso");
    for (int i = 0; i < 10; ++i) EsperaRecusaHex(ao_acaso(1 + rng() % 300, "0123456789abcdefxyzXYZ-_.~"), "quase hex");

    // The portal's real hand-over, broken where its meaning lies: a structural
    // character or a path character replaced by another byte, cut short at a
    // whole character, or with a byte that is not a blank after the value.
    const Json registro = srv.Registro("4");
    const std::string texto = Json::array({registro}).dump();
    std::vector<size_t> pontos;
    const std::string caminho = registro["CAMINHODB"];
    const size_t inicio_caminho = texto.find(caminho);
    bool em_texto = false, escape = false;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        const bool estrutura = !em_texto ? std::string_view("[]{}:,\"").find(c) != std::string_view::npos
                                         : (c == '"' && !escape);
        if (estrutura || (i >= inicio_caminho && i < inicio_caminho + caminho.size())) pontos.push_back(i);
        if (em_texto && escape) escape = false;
        else if (em_texto && c == '\\') escape = true;
        else if (c == '"') em_texto = !em_texto;
    }
    for (int i = 0; i < 40; ++i) {
        std::string mudado = texto;
        const size_t p = pontos[rng() % pontos.size()];
        char novo;
        do novo = char(1 + rng() % 255);
        while (novo == texto[p]);
        mudado[p] = novo;
        EsperaRecusaHex(srv.Hex(mudado), "byte " + std::to_string(p) + " trocado");
    }
    for (int i = 0; i < 10; ++i) EsperaRecusaHex(srv.Hex(texto.substr(0, 1 + rng() % (texto.size() - 1))), "cortado");
    const std::string hex = srv.Hex(texto);
    for (int i = 0; i < 5; ++i) {
        char extra;
        do extra = char(1 + rng() % 255);
        while (std::isspace(static_cast<unsigned char>(extra)));
        EsperaRecusaHex(srv.Hex(texto + extra), "sobra depois do valor");
        EsperaRecusaHex(hex.substr(0, 2 * (1 + rng() % (hex.size() / 2 - 1))), "hex cortado");
    }

    // Percent escapes of bytes that are no text, and a repeated parameter.
    EsperaRecusa("%00%01%FF%FE", "bytes nulos e inválidos");
    EsperaRecusa("%E2%82%AC%F0%9F%98%80%E4%B8%AD", "UTF-8 fora do hex");
    EsperaRecusa("%ZZ" + hex, "escape inválido", kRecusaLonga);  // undecodable: as if missing
    EsperaRecusa("zz&user=" + hex, "parâmetro repetido");
}

TEST_F(Entrega, HugeValuesAreRefusedWithoutHangingTheServer) {
    // Within the request-line limit: the whole URL is read and the hand-over refused.
    EsperaRecusaHex(std::string(30000, 'A'), "30 mil dígitos");
    EsperaRecusaHex(srv.Hex("[" + std::string(14000, ' ') + "]"), "lista de brancos");
    // Beyond what a request line may hold: an answer of its own, never the module.
    for (size_t n : {40'000u, 70'000u, 1'000'000u}) {
        SCOPED_TRACE(n);
        const Resposta r = Pedido(srv.Porta(), "GET", std::string(TUniServerModule::kEntrada) + "?user=" + std::string(n, 'F'));
        EXPECT_GE(r.status, 400);
        EXPECT_LT(r.status, 500);
        EXPECT_EQ(srv.Sessoes(), 0u);
    }
    // The server still opens a real user's page afterwards.
    Aba aba(srv.Porta());
    ASSERT_TRUE(aba.AbrePagina(std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro("4"))));
    ASSERT_EQ(aba.Inicia().status, 200);
    EXPECT_TRUE(DoTipo(aba.comandos, "terminate").empty());
    EXPECT_FALSE(DoTipo(aba.comandos, "showForm").empty());
    EXPECT_EQ(srv.Sessoes(), 1u);
}

TEST_F(Entrega, TheRealCipherOverHostileJsonIsRefused) {
    const Json bom = srv.Registro("4");
    auto com = [&](const char* chave, Json valor) {
        Json r = bom;
        r[chave] = std::move(valor);
        return srv.Entrega(r);
    };
    auto sem = [&](const char* chave) {
        Json r = bom;
        r.erase(chave);
        return srv.Entrega(r);
    };
    std::string fundo(5000, '[');
    fundo += std::string(5000, ']');
    std::string objetos_fundos;
    for (int i = 0; i < 2000; ++i) objetos_fundos += "{\"a\":";
    objetos_fundos += "1" + std::string(2000, '}');
    const std::string dentro = "[" + bom.dump() + "]";

    const std::pair<const char*, std::string> casos[] = {
        {"vazio de JSON", srv.Hex(" ")},
        {"null", srv.Hex("null")},
        {"verdadeiro", srv.Hex("true")},
        {"objeto só", srv.Hex(bom.dump())},
        {"lista de listas", srv.Hex("[" + dentro + "]")},
        {"aninhado fundo", srv.Hex(fundo)},
        {"objetos aninhados", srv.Hex("[" + objetos_fundos + "]")},
        {"NUL no meio", srv.Hex(dentro.substr(0, 10) + std::string(1, '\0') + dentro.substr(10))},
        {"escape NUL na chave", srv.Hex("[{\"CODIGO\\u0000\":\"4\"}]")},
        {"surrogate solto", srv.Hex("[{\"CODIGO\":\"\\ud800\"}]")},
        {"comentário", srv.Hex("/*x*/" + dentro)},
        {"aspas simples", srv.Hex("[{'CODIGO':'4'}]")},
        {"vírgula sobrando", srv.Hex(dentro.substr(0, dentro.size() - 2) + ",}]")},
        {"sem CODIGO", sem("CODIGO")},
        {"sem NOME", sem("NOME")},
        {"sem CAMINHOFOTOS", sem("CAMINHOFOTOS")},
        {"CODIGO objeto", com("CODIGO", Json{{"a", 1}})},
        {"CODIGO lista", com("CODIGO", Json::array({4}))},
        {"CODIGO null", com("CODIGO", nullptr)},
        {"CODIGO negativo", com("CODIGO", "-4")},
        {"CODIGO SQL", com("CODIGO", "4; DELETE FROM USUARIOS")},
        {"CODIGO aspas", com("CODIGO", "4' OR '1'='1")},
        {"CODIGO longo", com("CODIGO", std::string(5000, '9'))},
        {"banco objeto", com("CAMINHODB", Json{{"a", 1}})},
        {"banco vazio", com("CAMINHODB", "")},
        {"banco de outro lugar", com("CAMINHODB", "/etc/passwd")},
        {"banco no servidor", com("CAMINHODB", "10.0.0.9/3050:/srv/banco.fdb")},
        {"banco acima", com("CAMINHOLOG", std::string(bom["CAMINHOLOG"]) + "/../../x.fdb")},
        {"banco com pipes", com("CAMINHOFOTOS", "||servidor|c$|banco.fdb")},
        {"banco com NUL", com("CAMINHODB", std::string(bom["CAMINHODB"]) + std::string(1, '\0') + "x")},
    };
    for (const auto& [caso, user] : casos) EsperaRecusaHex(user, caso);
    EXPECT_EQ(srv.Sessoes(), 0u);
}

TEST_F(Entrega, NoParameterGetsTheLongText) {
    Aba aba(srv.Porta());
    ASSERT_TRUE(aba.AbrePagina(TUniServerModule::kEntrada));
    ASSERT_EQ(aba.Inicia().status, 200);
    const auto fim = DoTipo(aba.comandos, "terminate");
    ASSERT_EQ(fim.size(), 1u);
    EXPECT_EQ(fim[0]["text"], kRecusaLonga);
    EXPECT_EQ(aba.Evento("click", 1).status, 410);
    EXPECT_EQ(srv.Sessoes(), 0u);
    EsperaRecusa("%20%09", "brancos", kRecusaLonga);
}

}  // namespace
}  // namespace tolv::badinput
