/*
 * Serves a page that lists the users of the main database, each with a link that opens the module
 * as that user. Every request to "/" connects to the database, reads the users and builds the page
 * again; nothing is kept between requests. For each user a JSON record is built, wrapped in an
 * array, enciphered to hex and put in the link's `user` parameter. Database failures are reported
 * to the server's shared connection state and answered with a short text instead of the page.
 */
#include "portal/portal.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "common/mensagens.h"
#include "common/trata_erro.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "shell/server_module.h"

namespace tolv {

using fw::web::Json;

namespace {

// Covers both element text and quoted attributes. Each input character is handled once, so the "&"
// of an added entity is not escaped again: a<b becomes a&lt;b. Bytes of accented UTF-8 letters
// pass through unchanged.
std::string Html(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

constexpr const char* kPortalIndisponivel = "Portal indisponível: o banco principal não pôde ser lido.";

//! A path as the portal writes it: "|" for every "\".
std::string CaminhoPortal(std::string caminho) {
    // For example, C:\dados\x.fdb becomes C:|dados|x.fdb; forward slashes stay as they are.
    std::replace(caminho.begin(), caminho.end(), '\\', '|');
    return caminho;
}

}  // namespace

// Opens a connection of its own for each call and lets database errors reach the caller; the route
// turns them into an answer.
std::vector<UsuarioPortal> UsuariosDoPortal(const std::string& banco_principal, const std::string& usuario,
                                            const std::string& senha, int tempo_conexao, int tempo_comando) {
    namespace fb = fw::data::fb;
    auto att = fb::Attachment::Connect({.database = banco_principal,
                                        .user = usuario,
                                        .password = senha,
                                        .connect_timeout_seconds = tempo_conexao,
                                        .statement_timeout_seconds = tempo_comando});
    auto tr = att.StartTransaction({.read_only = true});
    // A null FLG_PERFIL counts as 'N', so such users are listed. Without COALESCE the comparison
    // would yield null and drop them. The subquery gives 0 for a user without units, where an
    // inner join would lose the user.
    const auto dados = fb::Query(att, tr,
                                 "SELECT U.CODIGO, U.NOME, U.NOMECOMPLETO, U.DE_CARGO, U.CD_MEDICO, U.CD_PERFIL, U.CD_PROF, "
                                 "U.PERMITE_PUBLICAR_REL, (SELECT COUNT(*) FROM USUARIO_UNIDADE X WHERE X.CODIGO = U.CODIGO) "
                                 "FROM USUARIOS U WHERE COALESCE(U.FLG_PERFIL, 'N') <> 'S' AND U.CODIGO > 0 ORDER BY U.CODIGO");
    std::vector<UsuarioPortal> out;
    // Columns are read by position and fill UsuarioPortal in the order its members are declared. A
    // change to the SELECT list or to the struct must be made in both, or values land in the wrong
    // member without an error.
    for (const auto& r : dados.rows)
        out.push_back({r[0].AsString(), r[1].AsString(), r[2].AsString(), r[3].AsString(), r[4].AsString(),
                       r[5].AsString(), r[6].AsString(), r[7].AsString(), int(r[8].AsInteger())});
    return out;
}

// The code goes in twice, plain and enciphered, both from the same `u.codigo`. The paths come from
// the configuration, so they are the same for each user.
Json RegistroEntrega(const UsuarioPortal& u, const DatabasePaths& bancos, const Criptos& criptos) {
    return Json{{"CODIGO", u.codigo},
                {"NOME", u.nome},
                {"NOMECOMPLETO", u.nome_completo},
                {"CD_MEDICO", u.cd_medico},
                {"CD_PERFIL", u.cd_perfil},
                {"CD_PROF", u.cd_prof},
                {"SECAOPAI", ""},
                {"CODIGO_CRIP", criptos.criptoGeral.TextToCriptoBin(u.codigo)},
                {"DE_CARGO", u.cargo},
                {"PERMITE_PUBLICAR_REL", u.permite_publicar_rel},
                {"CAMINHODB", CaminhoPortal(bancos.main)},
                {"CAMINHOLOG", CaminhoPortal(bancos.log)},
                {"CAMINHOFOTOS", CaminhoPortal(bancos.photo)}};
}

std::string ParametroEntrega(const Json& registro, const Criptos& criptos) {
    // The array is built explicitly, so the result is [{...}] even for one record. Text that is
    // not valid UTF-8 gets a replacement character; the default handler would throw, and one bad
    // name would cost the whole page.
    const std::string json = Json::array({registro}).dump(-1, ' ', false, Json::error_handler_t::replace);
    // Hex digits need no percent-encoding, so the result can go straight into the query string.
    return criptos.criptoQuorvant.TextToCriptoHex(json);
}

std::string PaginaPortal(const std::vector<UsuarioPortal>& usuarios, const DatabasePaths& bancos, const Criptos& criptos) {
    std::string linhas;
    for (const UsuarioPortal& u : usuarios) {
        const std::string url = std::string(TUniServerModule::kEntrada) + "?user=" +
                                ParametroEntrega(RegistroEntrega(u, bancos, criptos), criptos);
        // Database text is escaped wherever it enters the markup, attributes included. A user with
        // an empty full name is shown by login, so the link always has the best name available to
        // click.
        linhas += "<tr><td class=\"codigo\">" + Html(u.codigo) + "</td><td><a data-usuario=\"" + Html(u.nome) +
                  "\" href=\"" + Html(url) + "\">" + Html(u.nome_completo.empty() ? u.nome : u.nome_completo) +
                  "</a></td><td>" + Html(u.nome) + "</td><td>" + Html(u.cargo) + "</td><td class=\"codigo\">" +
                  std::to_string(u.unidades) + "</td></tr>\n";
    }
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
           "<title>Portal KVB (demonstração)</title><style>"
           "body{font:14px/1.4 'Liberation Sans',Arial,sans-serif;margin:0;background:#f6f6f6;color:#222}"
           "header{background:#006060;color:#fff;padding:12px 24px;font-size:18px}"
           "main{padding:16px 24px}table{border-collapse:collapse;background:#fff}"
           "th,td{border:1px solid #dbdbdb;padding:6px 12px;text-align:left}th{background:#e9eeee}"
           "td.codigo{text-align:right}a{color:#006060;font-weight:bold}"
           "</style></head><body><header>Portal KVB &mdash; demonstração</header><main>"
           "<p>Escolha um usuário para abrir o Módulo Tolvarinda Sanitária em seu nome.</p>"
           "<table><thead><tr><th>Código</th><th>Nome</th><th>Login</th><th>Cargo</th><th>Unidades</th></tr></thead>"
           "<tbody>\n" +
           linhas + "</tbody></table></main></body></html>\n";
}

// The handler keeps references to the configuration and the connection state, so both must live as
// long as the route can be called.
void RegistraPortal(TUniServerModule& servidor) {
    const Configuration& config = servidor.Config();
    EstadoBancos& estado = servidor.Estado();
    servidor.App().AddRoute("GET", "/", [&config, &estado](const fw::web::HttpRequest&) {
        const std::string& banco = config.databases.main;
        // Taken before the attempt, so Falhou gets the moment the attempt began and not the moment
        // it failed, which may be a long timeout later.
        const auto desde = std::chrono::steady_clock::now();
        try {
            const Criptos criptos(config.cipher_keys);
            auto usuarios = UsuariosDoPortal(banco, config.database_user, config.database_password,
                                             config.connect_timeout_seconds, config.statement_timeout_seconds);
            // Reported once the query has succeeded, not merely the connection. An error while
            // building the page comes after this and does not count as a database failure.
            estado.Conectou(banco);
            auto r = fw::web::HttpResponse::Html(200, PaginaPortal(usuarios, config.databases, criptos));
            // The links carry each user's enciphered record, so browsers and proxies are told not
            // to store the page.
            r.headers.emplace_back("Cache-Control", "no-store");
            return r;
        } catch (const fw::data::fb::DatabaseError& e) {
            // The server away (or the login refused): told once in the log,
            // and to the visitor in the module's own words.
            estado.Falhou(banco, MotivoDaFalha(e, config.database_user), desde);
            // A lost connection or refused login gets the connection message; other database
            // errors, such as a failing query, get the general text. Both answer 503.
            const bool conexao = e.IsConnectionLost() || e.IsLoginRefused();
            auto r = fw::web::HttpResponse::Text(503, conexao ? TextoMensagem(FalhaDeConexao()) : std::string(kPortalIndisponivel));
            r.headers.emplace_back("Cache-Control", "no-store");
            return r;
        } catch (const std::exception& e) {
            // Errors that do not come from the database leave the connection state untouched, so
            // they are logged here on each occurrence.
            spdlog::error("portal: {}", fw::data::fb::ErrorText(e));
            return fw::web::HttpResponse::Text(500, kPortalIndisponivel);
        }
    });
}

}  // namespace tolv
