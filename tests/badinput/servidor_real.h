#pragma once
// The program as main.cpp puts it together (shell, registries, report object,
// portal stand-in) over fresh demo databases, served on a loopback port, and
// a small browser that talks to it over HTTP: the page's cookie, session and
// token, event posts with their sequence numbers, every component's number
// by name. Every request has a deadline, so a hang fails the test.

#include <gtest/gtest.h>

#include <utility>  // asio 1.74 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cadastros.h"
#include "common/cripto.h"
#include "framework/web/json.h"
#include "framework/web/server.h"
#include "portal/portal.h"
#include "reports/sessao_relatorio.h"
#include "shell/main_module.h"
#include "shell/programa.h"
#include "shell/server_module.h"
#include "tests/support/test_databases.h"

namespace tolv::badinput {

using fw::web::Json;

inline const char* const kRecusaCurta = "O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal.";
inline const char* const kRecusaLonga =
    "O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal! Sessão da Web encerrada...";

struct Resposta {
    int status = 0;  //!< 0: no answer before the deadline (or the connection failed)
    std::map<std::string, std::string> headers;  //!< lower-case names
    std::string body;
};

//! One request on its own connection, answered within `prazo`.
inline Resposta Pedido(uint16_t porta, const std::string& metodo, const std::string& alvo, const std::string& corpo = "",
                       const std::map<std::string, std::string>& headers = {},
                       std::chrono::seconds prazo = std::chrono::seconds(30)) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.expires_after(prazo);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), porta), ec);
    if (ec) return {};
    http::request<http::string_body> req(http::string_to_verb(metodo), alvo, 11);
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [k, v] : headers) req.set(k, v);
    req.body() = corpo;
    req.prepare_payload();
    stream.expires_after(prazo);
    http::write(stream, req, ec);
    // A server that refuses a body early may close before reading it all; its answer still counts.
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    stream.expires_after(prazo);
    http::read(stream, buffer, parser, ec);
    if (ec && !parser.is_done()) return {};
    Resposta r;
    const auto& res = parser.get();
    r.status = res.result_int();
    for (const auto& f : res) {
        std::string nome(f.name_string());
        for (auto& c : nome) c = char(std::tolower(static_cast<unsigned char>(c)));
        r.headers[nome] = std::string(f.value());
    }
    r.body = res.body();
    return r;
}

//! The program over fresh demo databases on a free loopback port. Hand-overs
//! may also name the databases of `outros` (sessions on databases of their own).
class ServidorReal {
public:
    //! `ajusta` changes the settings before the start.
    explicit ServidorReal(const std::vector<const testing::TestDatabases*>& outros = {},
                          const std::function<void(Configuration&)>& ajusta = {}) {
        config.port = 0;
        config.cache_folder = pasta.File("cache");
        config.databases = dbs.Paths();
        config.allowed_database_locations = {dbs.Paths().main, dbs.Paths().log, dbs.Paths().photo};
        for (const testing::TestDatabases* d : outros)
            config.allowed_database_locations.insert(config.allowed_database_locations.end(),
                                                     {d->Paths().main, d->Paths().log, d->Paths().photo});
        config.cipher_keys = {"#$%&", "TOLVDEMO", "saude", "WEBDEM"};
        config.web_folder = testing::SourceDir() + "/web";
        if (ajusta) ajusta(config);
        modulo = std::make_unique<TUniServerModule>(config);
        RegistraShell(*modulo);
        modulo->CriaRelatorio = [](fw::web::Session& s) {
            REL(s);
            return uMM(s)._REL;
        };
        RegistraCadastros([this](std::string acao, AbreCadastro abre) { modulo->RegistraAba(acao, abre); });
        RegistraPortal(*modulo);
        servidor = std::make_unique<fw::web::Server>(modulo->App());
        servidor->Start();
    }
    ~ServidorReal() {
        servidor->Stop();
        servidor.reset();
        modulo.reset();
    }

    uint16_t Porta() const { return servidor->Port(); }
    size_t Sessoes() const { return modulo->App().SessionCount(); }

    //! The portal's `user` for a JSON text, under the portal's key.
    std::string Hex(const std::string& json) const { return Criptos(config.cipher_keys).criptoQuorvant.TextToCriptoHex(json); }
    //! A demo user's record exactly as the portal stand-in sends it, naming
    //! the program's own databases or other ones.
    Json Registro(const std::string& codigo) const { return Registro(codigo, dbs.Paths()); }
    Json Registro(const std::string& codigo, const DatabasePaths& bancos) const {
        for (const UsuarioPortal& u : UsuariosDoPortal(dbs.Paths().main))
            if (u.codigo == codigo) return RegistroEntrega(u, bancos, Criptos(config.cipher_keys));
        ADD_FAILURE() << "no demo user " << codigo;
        return Json::object();
    }
    std::string Entrega(const Json& registro) const { return Hex(Json::array({registro}).dump()); }

    testing::TestDatabases dbs;
    testing::TempFolder pasta;
    Configuration config;
    std::unique_ptr<TUniServerModule> modulo;
    std::unique_ptr<fw::web::Server> servidor;
};

//! One browser tab: its cookie, page, session, token and event posts.
class Aba {
public:
    Aba(uint16_t porta, std::string cookie = "") : m_porta(porta), m_cookie(std::move(cookie)) {}

    //! GETs the module's page; false when no page came.
    bool AbrePagina(const std::string& alvo) {
        Resposta r = Pedido(m_porta, "GET", alvo, "", Cabecalhos());
        pagina = r;
        if (r.status != 200) return false;
        if (auto it = r.headers.find("set-cookie"); it != r.headers.end()) {
            const std::string& c = it->second;
            m_cookie = c.substr(0, c.find(';'));
        }
        sessao = Atributo(r.body, "data-session");
        token = Atributo(r.body, "data-token");
        return !sessao.empty() && !token.empty();
    }
    //! Posts the page's first event; the answer's commands are kept.
    Resposta Inicia() { return Evento("start"); }
    //! Posts an event as the client runtime does (next sequence number).
    Resposta Evento(const std::string& evento, uint32_t componente = 0, Json params = Json::object(),
                    Json valores = Json::object()) {
        Json corpo = {{"session", sessao}, {"token", token},      {"seq", ++seq},
                      {"event", evento},   {"params", params},    {"values", valores}};
        if (componente) corpo["component"] = componente;
        return PostaEvento(corpo.dump());
    }
    //! Posts any body to /_ev with this tab's cookie; a 200 answer's commands are kept.
    Resposta PostaEvento(const std::string& corpo, const std::string& cookie_de_outro = "") {
        auto h = Cabecalhos();
        if (!cookie_de_outro.empty()) h["Cookie"] = cookie_de_outro;
        h["Content-Type"] = "application/json";
        Resposta r = Pedido(m_porta, "POST", "/_ev", corpo, h);
        if (r.status == 200) Guarda(r.body);
        return r;
    }
    //! Posts raw bytes to a target with this tab's cookie.
    Resposta Posta(const std::string& alvo, const std::string& corpo) { return Pedido(m_porta, "POST", alvo, corpo, Cabecalhos()); }

    //! The number of a component created so far, by name; 0 when none.
    uint32_t Id(const std::string& nome) const {
        auto it = m_ids.find(nome);
        return it == m_ids.end() ? 0 : it->second;
    }
    const std::string& Cookie() const { return m_cookie; }

    Resposta pagina;
    std::string sessao, token;
    int64_t seq = 0;
    Json comandos = Json::array();  //!< of the last answered post

private:
    std::map<std::string, std::string> Cabecalhos() const {
        std::map<std::string, std::string> h;
        if (!m_cookie.empty()) h["Cookie"] = m_cookie;
        return h;
    }
    static std::string Atributo(const std::string& html, const std::string& nome) {
        const std::string chave = nome + "=\"";
        const size_t i = html.find(chave);
        if (i == std::string::npos) return "";
        const size_t inicio = i + chave.size();
        return html.substr(inicio, html.find('"', inicio) - inicio);
    }
    void Guarda(const std::string& corpo) {
        Json j = Json::parse(corpo, nullptr, false);
        if (j.is_discarded() || !j.contains("commands")) return;
        comandos = j["commands"];
        for (const Json& c : comandos)
            if (c.value("op", "") == "create" && c.contains("props") && c["props"].contains("Name"))
                m_ids[c["props"]["Name"].get<std::string>()] = c["id"].get<uint32_t>();
    }

    uint16_t m_porta;
    std::string m_cookie;
    std::map<std::string, uint32_t> m_ids;
};

//! Commands of a kind in an answer.
inline std::vector<Json> DoTipo(const Json& comandos, const std::string& op) {
    std::vector<Json> out;
    for (const Json& c : comandos)
        if (c.value("op", "") == op) out.push_back(c);
    return out;
}

//! What one user action brought back: every message box shown, in order.
struct Passo {
    int status = 0;  //!< of the first post that was not 200, else 200
    std::string corpo;
    std::vector<std::string> mensagens;
    bool encerrada = false;
};

//! Posts an event and answers every message box it waits on with OK.
inline Passo Executa(Aba& aba, const std::string& evento, uint32_t componente, Json valores = Json::object()) {
    Passo p;
    Resposta r = aba.Evento(evento, componente, Json::object(), std::move(valores));
    for (;;) {
        p.status = r.status;
        if (r.status != 200) {
            p.corpo = r.body.substr(0, 300);
            return p;
        }
        uint32_t espera = 0;
        for (const Json& c : aba.comandos) {
            const std::string op = c.value("op", "");
            if (op == "terminate") p.encerrada = true;
            if (op != "message") continue;
            p.mensagens.push_back(c.value("text", ""));
            if (c.value("id", 0u)) espera = c["id"];
        }
        if (!espera) return p;
        r = aba.Evento("dialog", espera, {{"result", 1}});
    }
}

}  // namespace tolv::badinput
