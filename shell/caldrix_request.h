#pragma once
// One request to the document-flow service: address (base, resource,
// suffix), query parameters, headers and a JSON body, built by chained
// calls and sent by Get, Post, Put or Delete. It starts with the shared
// access token as its Authorization header; a reply 403 renews the token
// (GET base + "/api/auth/refresh" with the refresh token) and sends the
// request once more, at most kRenovacoes times per call.
//
//   auto r = TCaldrixRequest::New();
//   r.BaseURL(cfg.BaseURL()).Resource("/api/auth/users").ResourceSuffix("7").AddBody({{"senha_usr", s}});
//   bool ok = r.Put() && r.StatusCode() == 204;

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolv {

class TCaldrixRequest {
public:
    //! Refreshes (and repetitions) one call may make after replies 403.
    static constexpr int kRenovacoes = 2;
    static constexpr int kTempoLimitePadrao = 900000;  //!< ms

    //! A request with the configuration's access token as Authorization
    //! (none when no token is stored) and the 15-minute time-out.
    static TCaldrixRequest New();

    // ---- Building (each returns the request) ----
    //! The body, sent as "application/json".
    TCaldrixRequest& AddBody(nlohmann::ordered_json corpo);
    //! Replaces a header of the same name; a blank name or value adds nothing.
    TCaldrixRequest& AddHeader(const std::string& nome, const std::string& valor);
    //! A query parameter (URL-encoded on GET and DELETE); replaces one of the
    //! same name; a blank name or value adds nothing.
    TCaldrixRequest& AddParam(const std::string& nome, const std::string& valor);
    TCaldrixRequest& ClearBody();
    TCaldrixRequest& ClearHeaders();
    TCaldrixRequest& ClearParams();
    TCaldrixRequest& Clear();
    TCaldrixRequest& BaseURL(std::string url);
    TCaldrixRequest& Resource(std::string caminho);
    TCaldrixRequest& ResourceSuffix(std::string sufixo);
    TCaldrixRequest& Timeout(int ms);

    // ---- Sending: true when the final status is below 400 ----
    bool Get();
    bool Delete();
    bool Post();
    bool Put();

    // ---- The last reply ----
    int StatusCode() const { return m_status; }
    const std::string& RawBytes() const { return m_resposta; }
    //! The reply's body as JSON; throws ErroCaldrix when it is not JSON.
    const nlohmann::json& JSONValue();

    //! The address the request goes to (without its query string).
    std::string Url() const;
    //! The header's current value, or empty.
    std::string Header(const std::string& nome) const;

private:
    TCaldrixRequest() = default;
    bool Executa(const char* metodo);
    //! GET base + "/api/auth/refresh" with the refresh token; on 200 the
    //! reply's "access" becomes the shared access token.
    static bool RenovaToken();

    std::string m_base;
    std::string m_recurso;
    std::string m_sufixo;
    std::vector<std::pair<std::string, std::string>> m_parametros;
    std::vector<std::pair<std::string, std::string>> m_cabecalhos;
    std::optional<nlohmann::ordered_json> m_corpo;
    int m_tempo_limite = kTempoLimitePadrao;
    int m_status = 0;
    std::string m_resposta;
    std::optional<nlohmann::json> m_json;  //!< m_resposta parsed on first use
};

//! A member of a reply object; throws ErroCaldrix when the reply is no
//! object or lacks it.
const nlohmann::json& MembroCaldrix(const nlohmann::json& objeto, const std::string& nome);
//! A member read as a 64-bit integer (a number or a text of digits).
int64_t InteiroCaldrix(const nlohmann::json& objeto, const std::string& nome);
//! A member read as text (a number is written in decimal).
std::string TextoCaldrix(const nlohmann::json& objeto, const std::string& nome);

}  // namespace tolv
