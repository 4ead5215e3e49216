// Event posts fuzzed over HTTP against the running program, on a real user's
// main page with the measures registry open: malformed JSON, unknown
// components and events, another session's numbers and credentials, missing
// and stale tokens and sequence numbers, oversized bodies. Every one gets a
// 4xx answer; nothing typed in them reaches the forms, no row changes, and
// both sessions go on answering normal events afterwards.
#include <gtest/gtest.h>

#include <random>

#include "tests/badinput/servidor_real.h"

namespace tolv::badinput {
namespace {

class Eventos : public ::testing::Test {
protected:
    Eventos() {
        for (Aba* aba : {&a, &b}) {
            EXPECT_TRUE(aba->AbrePagina(std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro("4"))));
            EXPECT_EQ(aba->Inicia().status, 200);
            EXPECT_TRUE(DoTipo(aba->comandos, "terminate").empty());
        }
        // Only a opens the measures registry: its numbers exist in a alone.
        EXPECT_EQ(a.Evento("click", a.Id("mn010501_Providencias")).status, 200);
        EXPECT_NE(a.Id("btnPesquisa"), 0u);
    }

    int64_t Conta(const std::string& sql) {
        auto att = fw::data::fb::Attachment::Connect({.database = srv.dbs.Paths().main});
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, sql).rows[0][0].AsInteger();
    }
    int64_t Logs() {
        auto att = srv.dbs.ConnectLog();
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, "SELECT COUNT(*) FROM LOG").rows[0][0].AsInteger();
    }
    //! The counter's caption after a search with the box as the server holds it.
    std::string PesquisaDe(Aba& aba, Json valores = Json::object()) {
        const Resposta r = aba.Evento("click", aba.Id("btnPesquisa"), Json::object(), std::move(valores));
        EXPECT_EQ(r.status, 200) << r.body.substr(0, 300);
        for (const Json& c : DoTipo(aba.comandos, "set"))
            if (c["id"] == aba.Id("lblRegistro") && c["props"].contains("Caption")) return c["props"]["Caption"];
        return "";
    }

    ServidorReal srv;
    Aba a{srv.Porta()};
    Aba b{srv.Porta()};
};

TEST_F(Eventos, FuzzedPostsAreRefusedAndChangeNothing) {
    const int64_t provs = Conta("SELECT COUNT(*) FROM ZQ_TBPROV");
    const int64_t logs = Logs();
    const uint32_t pesquisa = a.Id("btnPesquisa");
    const uint32_t incluir = a.Id("btnIncluir");
    const std::string nome = std::to_string(a.Id("edNome"));
    const Json mudou = {{nome, {{"Text", "MUDOU"}}}};
    // A post of a's with one part replaced; a's own sequence number goes on.
    auto de_a = [&](Json muda) {
        Json c = {{"session", a.sessao}, {"token", a.token},    {"seq", a.seq + 1},
                  {"event", "click"},    {"component", incluir}, {"values", mudou}};
        for (auto& [k, v] : muda.items()) {
            if (v.is_null()) c.erase(k);
            else c[k] = v;
        }
        return c.dump(-1, ' ', false, Json::error_handler_t::replace);
    };

    std::string fundo(200000, '[');
    fundo += std::string(200000, ']');
    const std::pair<const char*, std::string> casos[] = {
        {"corpo vazio", ""},
        {"JSON cortado", "{\"session\":"},
        {"lista", "[]"},
        {"null", "null"},
        {"texto", "\"click\""},
        {"bytes inválidos", "\xff\xfe\x00{"},
        {"aninhado fundo", fundo},
        {"sem sessão", de_a({{"session", nullptr}})},
        {"sem token", de_a({{"token", nullptr}})},
        {"sessão número", de_a({{"session", 5}})},
        {"token número", de_a({{"token", 5}})},
        {"token errado", de_a({{"token", std::string(32, '0')}})},
        {"token de outra sessão", de_a({{"token", b.token}})},
        {"sessão de outro com o token de a", de_a({{"session", b.sessao}})},
        {"sessão inexistente", de_a({{"session", std::string(32, 'f')}})},
        {"sessão enorme", de_a({{"session", std::string(100000, 'a')}})},
        {"sem seq", de_a({{"seq", nullptr}})},
        {"seq repetido", de_a({{"seq", a.seq}})},
        {"seq zero", de_a({{"seq", 0}})},
        {"seq negativo", de_a({{"seq", -5}})},
        {"seq texto", de_a({{"seq", "99"}})},
        {"seq fração", de_a({{"seq", 99.5}})},
        {"sem evento", de_a({{"event", nullptr}})},
        {"evento desconhecido", de_a({{"event", "explode"}})},
        {"evento número", de_a({{"event", 7}})},
        {"start de novo", de_a({{"event", "start"}})},
        {"resposta sem diálogo", de_a({{"event", "dialog"}, {"component", 4242}})},
        {"componente zero", de_a({{"component", 0}})},
        {"componente inexistente", de_a({{"component", 999999}})},
        {"componente negativo", de_a({{"component", -1}})},
        {"componente acima de 32 bits", de_a({{"component", 4294967296LL}})},
        {"componente texto", de_a({{"component", "12"}})},
        {"params lista", de_a({{"params", Json::array()}})},
        {"values lista", de_a({{"values", Json::array({1})}})},
        {"valor de componente inexistente", de_a({{"values", {{"999999", {{"Text", "X"}}}}}})},
        {"valor com número estranho", de_a({{"values", {{" 12", {{"Text", "X"}}}}}})},
        {"valor hex", de_a({{"values", {{"0x10", {{"Text", "X"}}}}}})},
        {"valor acima de 32 bits", de_a({{"values", {{"4294967297", {{"Text", "X"}}}}}})},
        {"valor de tipo errado", de_a({{"values", {{nome, {{"Text", 5}}}}}})},
        {"valor objeto", de_a({{"values", {{nome, {{"Text", {{"a", 1}}}}}}}})},
        {"propriedade desconhecida", de_a({{"values", {{nome, {{"Explode", "X"}}}}}})},
        {"propriedade só do servidor", de_a({{"values", {{nome, {{"Enabled", false}}}}}})},
        {"valores não objeto", de_a({{"values", {{nome, "X"}}}})},
    };
    for (const auto& [caso, corpo] : casos) {
        const Resposta r = a.PostaEvento(corpo);
        EXPECT_GE(r.status, 400) << caso << ": " << r.body.substr(0, 200);
        EXPECT_LT(r.status, 500) << caso << ": " << r.body.substr(0, 200);
    }

    // Right body, wrong browser: no cookie, or the other tab's cookie.
    EXPECT_EQ(Pedido(srv.Porta(), "POST", "/_ev", de_a({})).status, 403);
    EXPECT_EQ(a.PostaEvento(de_a({}), b.Cookie()).status, 403);
    // b's own credentials with numbers only a's registry has.
    {
        Json c = {{"session", b.sessao}, {"token", b.token},   {"seq", b.seq + 1},
                  {"event", "click"},    {"component", pesquisa}};
        EXPECT_EQ(b.PostaEvento(c.dump()).status, 404);
        c["component"] = b.Id("mn010501_Providencias");
        c["values"] = mudou;
        EXPECT_EQ(b.PostaEvento(c.dump()).status, 404);
    }
    // Random bytes and random JSON-looking text.
    std::mt19937 rng(std::random_device{}());
    for (int i = 0; i < 30; ++i) {
        std::string lixo;
        const size_t n = rng() % 2000;
        for (size_t k = 0; k < n; ++k) lixo.push_back(char(rng() % 256));
        if (i % 2) lixo = "{\"session\":\"" + a.sessao + "\",\"token\":\"" + a.token + "\"," + lixo;
        const Resposta r = a.PostaEvento(lixo);
        EXPECT_GE(r.status, 400) << i;
        EXPECT_LT(r.status, 500) << i;
    }
    // Bodies over the limit are refused before they are read to the end.
    for (size_t n : {5'300'000u, 20'000'000u}) {
        const Resposta r = a.PostaEvento(de_a({{"values", {{nome, {{"Text", std::string(n, 'A')}}}}}}));
        EXPECT_EQ(r.status, 413) << n;
    }

    // Nothing reached the forms or the database; both tabs go on.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROV"), provs);
    EXPECT_EQ(Logs(), logs);
    EXPECT_EQ(srv.Sessoes(), 2u);
    EXPECT_EQ(PesquisaDe(a), "1/" + std::to_string(provs));  // the box is still empty: every measure
    EXPECT_EQ(PesquisaDe(a, {{nome, {{"Text", "interdição"}}}}), "1/2");
    EXPECT_EQ(b.Evento("click", b.Id("mn010501_Providencias")).status, 200);
    EXPECT_NE(b.Id("btnPesquisa"), 0u);
}

}  // namespace
}  // namespace tolv::badinput
