/*
 * Builds one HTTP request, sends it and reads the reply. The chained setters only fill fields;
 * Get, Post, Put and Delete go through Executa, which assembles the request, sends it and keeps
 * the status and body. On a 403, RenovaToken stores a new token in the shared configuration and
 * Executa copies it into this request's headers before sending again. JSONValue parses the kept
 * body when first asked, and the free functions at the end pick checked members out of such a
 * reply.
 */
#include "shell/caldrix_request.h"

#include <cctype>

#include <charconv>
#include <memory>

#include "common/cliente_http.h"
#include "shell/caldrix_config.h"

namespace tolv {

namespace {

bool Branco(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Overwrites the first entry with that name or appends a new one, so a name added twice is sent
// once. sem_caixa ignores case, as HTTP header names need: "authorization" finds "Authorization",
// whose spelling stays.
void Substitui(std::vector<std::pair<std::string, std::string>>& lista, const std::string& nome,
               const std::string& valor, bool sem_caixa) {
    auto igual = [&](const std::string& a) {
        if (!sem_caixa) return a == nome;
        if (a.size() != nome.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(nome[i])))
                return false;
        return true;
    };
    for (auto& [n, v] : lista)
        if (igual(n)) {
            v = valor;
            return;
        }
    lista.emplace_back(nome, valor);
}

std::string Codifica(const std::string& texto) {
    std::string s;
    // Unsigned bytes keep both kHex indexes within 0 to 15: the byte 0xC3 becomes "%C3" and a
    // space "%20".
    for (unsigned char c : texto) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            s += char(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            s += '%';
            s += kHex[c >> 4];
            s += kHex[c & 15];
        }
    }
    return s;
}

}  // namespace

TCaldrixRequest TCaldrixRequest::New() {
    TCaldrixRequest r;
    // The token is copied now; one stored later by another request does not reach this one by
    // itself.
    r.AddHeader("Authorization", TCaldrixConfig::GetInstance().AccessToken());
    return r;
}

TCaldrixRequest& TCaldrixRequest::AddBody(nlohmann::ordered_json corpo) {
    m_corpo = std::move(corpo);
    return *this;
}

TCaldrixRequest& TCaldrixRequest::AddHeader(const std::string& nome, const std::string& valor) {
    if (!Branco(nome) && !Branco(valor)) Substitui(m_cabecalhos, nome, valor, true);
    return *this;
}

TCaldrixRequest& TCaldrixRequest::AddParam(const std::string& nome, const std::string& valor) {
    if (!Branco(nome) && !Branco(valor)) Substitui(m_parametros, nome, valor, false);
    return *this;
}

TCaldrixRequest& TCaldrixRequest::ClearBody() {
    m_corpo.reset();
    return *this;
}

TCaldrixRequest& TCaldrixRequest::ClearHeaders() {
    m_cabecalhos.clear();
    return *this;
}

TCaldrixRequest& TCaldrixRequest::ClearParams() {
    m_parametros.clear();
    return *this;
}

// The base, resource, suffix and time-out stay, but the Authorization header set by New goes.
TCaldrixRequest& TCaldrixRequest::Clear() { return ClearBody().ClearParams().ClearHeaders(); }

TCaldrixRequest& TCaldrixRequest::BaseURL(std::string url) {
    m_base = std::move(url);
    return *this;
}

TCaldrixRequest& TCaldrixRequest::Resource(std::string caminho) {
    m_recurso = std::move(caminho);
    return *this;
}

TCaldrixRequest& TCaldrixRequest::ResourceSuffix(std::string sufixo) {
    m_sufixo = std::move(sufixo);
    return *this;
}

TCaldrixRequest& TCaldrixRequest::Timeout(int ms) {
    m_tempo_limite = ms;
    return *this;
}

bool TCaldrixRequest::Get() { return Executa("GET"); }
bool TCaldrixRequest::Delete() { return Executa("DELETE"); }
bool TCaldrixRequest::Post() { return Executa("POST"); }
bool TCaldrixRequest::Put() { return Executa("PUT"); }

// Joins the parts with one slash: base "b/", resource "//api/x" and suffix "7" give "b/api/x/7".
std::string TCaldrixRequest::Url() const {
    std::string url = m_base;
    std::string recurso = m_recurso;
    while (!recurso.empty() && recurso.front() == '/') recurso.erase(0, 1);
    if (!recurso.empty()) {
        if (url.empty() || url.back() != '/') url += '/';
        url += recurso;
    }
    if (!m_sufixo.empty()) {
        if (url.empty() || url.back() != '/') url += '/';
        url += m_sufixo;
    }
    return url;
}

std::string TCaldrixRequest::Header(const std::string& nome) const {
    for (const auto& [n, v] : m_cabecalhos)
        if (n == nome) return v;
    return {};
}

const nlohmann::json& TCaldrixRequest::JSONValue() {
    if (!m_json) {
        m_json = nlohmann::json::parse(m_resposta, nullptr, false);
        if (m_json->is_discarded()) {
            // Dropped so that a later call throws again instead of returning the discarded value.
            m_json.reset();
            throw ErroCaldrix("O serviço de documentos devolveu uma resposta que não é JSON.");
        }
    }
    // The reference is good until the next send, which resets m_json.
    return *m_json;
}

bool TCaldrixRequest::Executa(const char* metodo) {
    PedidoHttp pedido;
    pedido.metodo = metodo;
    pedido.url = Url();
    const bool na_consulta = pedido.metodo == "GET" || pedido.metodo == "DELETE";
    // The query is added once, before the loop, so a repeated send does not append it again. Two
    // parameters give "?a=1&b=2".
    if (na_consulta && !m_parametros.empty()) {
        char sep = '?';
        for (const auto& [n, v] : m_parametros) {
            pedido.url += sep + Codifica(n) + "=" + Codifica(v);
            sep = '&';
        }
    }
    pedido.tempo_limite_ms = m_tempo_limite;
    // dump throws when a text in the body is not valid UTF-8, before anything is sent.
    if (m_corpo) pedido.corpo = m_corpo->dump();
    // With kRenovacoes at 2, a service that keeps answering 403 gets three sends and two renewals;
    // the third 403 is the result.
    for (int renovacoes = 0;; ++renovacoes) {
        // Copied afresh each turn, to pick up the renewed token and to keep the Content-Type below
        // from piling up.
        pedido.cabecalhos = m_cabecalhos;
        if (m_corpo) pedido.cabecalhos.emplace_back("Content-Type", "application/json");
        const RespostaHttp r = HttpEnvia(pedido);
        m_status = int(r.status);
        m_resposta = r.corpo;
        m_json.reset();
        // The limit is tested before RenovaToken, so no token is fetched that no send would use.
        // When the renewal returns false, the 403 stays as the reply.
        if (m_status != 403 || renovacoes >= kRenovacoes || !RenovaToken()) break;
        // Only the renewed token changes; the rest is sent again as it was.
        Substitui(m_cabecalhos, "Authorization", TCaldrixConfig::GetInstance().AccessToken(), true);
    }
    return m_status < 400;
}

bool TCaldrixRequest::RenovaToken() {
    TCaldrixConfig& cfg = TCaldrixConfig::GetInstance();
    PedidoHttp pedido;
    pedido.url = cfg.BaseURL() + "/api/auth/refresh";
    const std::string refresh = cfg.RefreshToken();
    if (!Branco(refresh)) pedido.cabecalhos.emplace_back("Authorization", refresh);
    const RespostaHttp r = HttpEnvia(pedido);
    if (r.status != 200) return false;
    const nlohmann::json corpo = nlohmann::json::parse(r.corpo, nullptr, false);
    if (corpo.is_discarded()) throw ErroCaldrix("O serviço de documentos devolveu uma resposta que não é JSON.");
    // When "access" is missing, TextoCaldrix throws before anything is stored and the old token
    // stays. The prefix is needed because the stored text is sent as the header's whole value.
    cfg.SetAccessToken("Bearer " + TextoCaldrix(corpo, "access"));
    return true;
}

// The result refers into objeto, which must outlive it.
const nlohmann::json& MembroCaldrix(const nlohmann::json& objeto, const std::string& nome) {
    if (!objeto.is_object() || !objeto.contains(nome))
        throw ErroCaldrix("A resposta do serviço de documentos não tem o campo \"" + nome + "\".");
    return objeto.at(nome);
}

int64_t InteiroCaldrix(const nlohmann::json& objeto, const std::string& nome) {
    const nlohmann::json& v = MembroCaldrix(objeto, nome);
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        int64_t n = 0;
        auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole text must be the number: "-5" passes, while "12a", " 12", "+5" and a value
        // beyond 64 bits go on to the throw.
        if (erro == std::errc() && fim == s.data() + s.size() && !s.empty()) return n;
    }
    throw ErroCaldrix("O campo \"" + nome + "\" da resposta do serviço de documentos não é um número inteiro.");
}

std::string TextoCaldrix(const nlohmann::json& objeto, const std::string& nome) {
    const nlohmann::json& v = MembroCaldrix(objeto, nome);
    if (v.is_string()) return v.get<std::string>();
    // The number 7 gives "7"; null, booleans, arrays and objects throw.
    if (v.is_number()) return v.dump();
    throw ErroCaldrix("O campo \"" + nome + "\" da resposta do serviço de documentos não é um texto.");
}

}  // namespace tolv
