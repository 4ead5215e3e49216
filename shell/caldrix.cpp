/*
 * Talks to the document-flow service over HTTP and turns its JSON replies into ids, flags and
 * small objects. Most operations take a fresh request from NovoPedido, set resource, filters and
 * body, send it and read a few fields; the multipart upload builds its HTTP request directly.
 * Lookups of people and systems first open an anonymous session on the same request object. Login
 * stores its tokens in the shared TCaldrixConfig, where the photo download and the upload read the
 * access token.
 */
#include "shell/caldrix.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cliente_http.h"
#include "shell/caldrix_request.h"

namespace tolv {

namespace {

// The address is read from the configuration for each new request, so a changed one takes effect
// from the next operation.
TCaldrixRequest NovoPedido() {
    TCaldrixRequest r = TCaldrixRequest::New();
    r.BaseURL(TCaldrixConfig::GetInstance().BaseURL());
    return r;
}

//! The "data" array of a reply object, or null.
const nlohmann::json* Dados(const nlohmann::json& j) {
    // The pointer leads into `j` and lasts no longer than it, so callers copy out what they need
    // before sending the next request. Null means there is no such array; an empty array is
    // returned as it is, and callers treat the two differently.
    if (!j.is_object()) return nullptr;
    auto it = j.find("data");
    return it != j.end() && it->is_array() ? &*it : nullptr;
}

//! The anonymous session the lookups run on.
bool Anonimo(TCaldrixRequest& r) { return r.Resource("/api/auth/anonymous").Get(); }

//! Base64 (standard or URL alphabet, padding optional) into bytes; nullopt when malformed.
std::optional<std::string> DecodificaBase64(std::string texto) {
    // EVP_DecodeBlock knows only the standard alphabet and whole groups of four, so the URL
    // letters are mapped and the padding is restored first.
    for (char& c : texto) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    while (texto.size() % 4 != 0) texto += '=';
    // Four characters decode to at most three bytes, so the buffer is sized for full groups.
    std::string saida(texto.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), int(texto.size()));
    if (n < 0) return std::nullopt;
    size_t tamanho = size_t(n);
    // The decoder counts padding as zero bytes, and these are taken off again: "TWE=" reports 3
    // bytes, one "=" leaves 2, and the result is "Ma".
    for (size_t i = texto.size(); i > 0 && texto[i - 1] == '='; --i) --tamanho;
    saida.resize(tamanho);
    return saida;
}

std::string TipoDoArquivo(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // Lower-casing lets ".PDF" match ".pdf"; the cast is needed because tolower is undefined for
    // negative char values.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, const char*> kTipos[] = {
        {".pdf", "application/pdf"}, {".png", "image/png"},   {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},       {".txt", "text/plain"},  {".xml", "application/xml"}, {".json", "application/json"},
        {".zip", "application/zip"}, {".html", "text/html"},  {".htm", "text/html"}};
    for (const auto& [e, t] : kTipos)
        if (ext == e) return t;
    // An unknown or missing extension is sent as plain bytes.
    return "application/octet-stream";
}

}  // namespace

std::string AssinaturaCaldrix(const std::string& chave, const std::string& mensagem) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    HMAC(EVP_sha1(), chave.data(), int(chave.size()), reinterpret_cast<const unsigned char*>(mensagem.data()),
         mensagem.size(), digest, &n);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    // Each byte gives its high half and then its low half: 0x3f becomes "3f", and the 20 bytes of
    // SHA-1 become 40 digits.
    for (unsigned int i = 0; i < n; ++i) {
        s += kHex[digest[i] >> 4];
        s += kHex[digest[i] & 15];
    }
    return s;
}

// ---- Facade ------------------------------------------------------------------------

int64_t TCaldrix::ContarNaoLidos() {
    TCaldrixRequest r = NovoPedido();
    // A failed request and an empty inbox both give 0, so the caller cannot tell them apart.
    if (!r.Resource("/api/fluxo/inbox/unread").Get()) return 0;
    return InteiroCaldrix(r.JSONValue(), "count");
}

bool TCaldrix::BaixarFotoUsuario(std::string& Destino) {
    const std::string token = TCaldrixConfig::GetInstance().AccessToken();
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? std::string::npos : token.find('.', a + 1);
    if (b == std::string::npos) return false;  // no token with a payload is stored
    // The payload is the part between the first two dots: in "aa.bb.cc" they stand at 2 and 5, and
    // substr(3, 2) takes "bb".
    const std::optional<std::string> carga = DecodificaBase64(token.substr(a + 1, b - a - 1));
    if (!carga) throw ErroCaldrix("O token do serviço de documentos não pôde ser lido.");
    // With exceptions switched off, bad JSON comes back as a discarded value, which is then raised
    // as the service's own error.
    const nlohmann::json payload = nlohmann::json::parse(*carga, nullptr, false);
    if (payload.is_discarded()) throw ErroCaldrix("O token do serviço de documentos não pôde ser lido.");
    const std::string foto = TextoCaldrix(payload, "id_photo");
    TCaldrixRequest r = TCaldrixRequest::New();
    // The whole path, photo id included, goes into the base address, which is why this request
    // does not come from NovoPedido.
    r.BaseURL(TCaldrixConfig::GetInstance().BaseURL() + "/api/files/arquivos/" + foto + "/download");
    if (!r.Get() || r.RawBytes().empty()) return false;
    Destino += r.RawBytes();
    return true;
}

std::optional<nlohmann::json> TCaldrix::ConsultarFluxo(int64_t Id) {
    TCaldrixRequest r = NovoPedido();
    if (!r.Resource("api/fluxo/fluxos").ResourceSuffix(std::to_string(Id)).Get()) return std::nullopt;
    const nlohmann::json& j = r.JSONValue();
    if (!j.is_object()) throw ErroCaldrix("O serviço de documentos não devolveu o processo.");
    // Returned as a copy, since the reply goes away with `r`.
    return j;
}

int64_t TCaldrix::CriarFluxo(std::unique_ptr<TCaldrixObjeto> Fluxo) {
    // A null object is refused before any request is made. The object belongs to this call and is
    // destroyed when it returns.
    if (!Fluxo) throw ErroCaldrix("Processo não instanciado");
    TCaldrixRequest r = NovoPedido();
    if (!r.Resource("api/fluxo/fluxos").AddBody(Fluxo->ParaJson()).Post()) return 0;
    return InteiroCaldrix(r.JSONValue(), "id_fxo");
}

bool TCaldrix::EnviarTramite(std::unique_ptr<TCaldrixTramite> Tramite) {
    if (!Tramite) throw ErroCaldrix("Trâmite não instanciado");
    // The process id becomes part of the address, so zero and negative ones are stopped before
    // sending.
    if (Tramite->Fluxo() <= 0) throw ErroCaldrix("Identificador de processo inválido");
    TCaldrixRequest r = NovoPedido();
    return r.Resource("/api/fluxo/inbox/fluxos/" + std::to_string(Tramite->Fluxo()) + "/tramites")
        .AddBody(Tramite->ParaJson())
        .Post();
}

bool TCaldrix::AlterarSenha(const std::string& Senha, int64_t IdUsuario) {
    nlohmann::ordered_json corpo;
    corpo["senha_usr"] = Senha;
    TCaldrixRequest r = NovoPedido();
    const bool ok = r.Resource("/api/auth/users").ResourceSuffix(std::to_string(IdUsuario)).AddBody(corpo).Put();
    // Any other status is a failure, even a 200.
    return ok && r.StatusCode() == 204;
}

std::optional<TCaldrixPessoa> TCaldrix::ConsultarPessoa(const std::string& Documento) {
    TCaldrixRequest r = NovoPedido();
    if (!Anonimo(r)) return std::nullopt;
    // A filter reads field, operator, value: document 123 gives "documento_pes,eq,123". Only the
    // first match is used.
    if (!r.Resource("/api/fluxo/pessoas").AddParam("fields", "documento_pes,eq," + Documento).Get())
        return std::nullopt;
    const nlohmann::json* dados = Dados(r.JSONValue());
    if (!dados || dados->empty()) return std::nullopt;
    TCaldrixPessoa p = TCaldrixPessoa::DeJson(dados->front());
    // ClearParams drops the document filter before the user filter is added; ";" joins its two
    // conditions.
    r.Resource("/api/auth/users").ClearParams().AddParam("fields",
                                                         "id_pes_usr,eq," + std::to_string(p.Id) + ";tipo_usr,eq,0");
    // The linked user is optional: if this request fails or finds none, the person is still
    // returned, with IdUsuario and Login as DeJson left them.
    if (r.Get()) {
        const nlohmann::json* usuarios = Dados(r.JSONValue());
        if (usuarios && !usuarios->empty()) {
            p.IdUsuario = InteiroCaldrix(usuarios->front(), "id_usr");
            p.Login = TextoCaldrix(usuarios->front(), "login_usr");
        }
    }
    return p;
}

std::optional<TCaldrixToken> TCaldrix::Login(const std::string& Usuario, const std::string& Senha,
                                             const std::string& Sistema) {
    // The login takes two steps on one request object: the POST trades the credentials for a key
    // pair, and the GET, signed with the private key, brings the tokens.
    nlohmann::ordered_json corpo;
    corpo["username"] = Usuario;
    corpo["password"] = Senha;
    TCaldrixRequest r = NovoPedido();
    r.Resource("/api/auth/login").AddHeader("x-system", Sistema).AddBody(corpo);
    if (!r.Post()) return std::nullopt;
    const std::string publica = TextoCaldrix(r.JSONValue(), "public_key");
    const std::string privada = TextoCaldrix(r.JSONValue(), "private_key");
    // With public key "pk", user "ana" and system "ABC" the signed text is "pk:ana:ABC". Both ends
    // must build it identically, so order and separators are fixed.
    const std::string assinatura = AssinaturaCaldrix(privada, publica + ":" + Usuario + ":" + Sistema);
    // The body with the password is dropped before the GET, which goes to the login resource set
    // above.
    r.ClearBody().AddHeader("x-public-key", publica).AddHeader("Authorization", assinatura);
    if (!r.Get()) return std::nullopt;
    TCaldrixToken token;
    token.SetAccess(TextoCaldrix(r.JSONValue(), "access"));
    token.SetRefresh(TextoCaldrix(r.JSONValue(), "refresh"));
    // Both tokens are read before the configuration is touched, so a failed handshake leaves the
    // stored pair as it was.
    TCaldrixConfig& cfg = TCaldrixConfig::GetInstance();
    cfg.SetAccessToken(token.Access());
    cfg.SetRefreshToken(token.Refresh());
    return token;
}

bool TCaldrix::SistemaAutorizado(const std::string& Sigla, int64_t IdUsuario) {
    TCaldrixRequest r = NovoPedido();
    if (!Anonimo(r)) return false;
    r.Resource("/api/auth/users/" + std::to_string(IdUsuario) + "/authorized-systems")
        .AddParam("fields", "sigla_sis,eq," + Sigla);
    if (!r.Get()) return false;
    const nlohmann::json& j = r.JSONValue();
    // This reply is a bare array, not an object with "data". An empty one means the system is not
    // authorized, while any other shape raises.
    if (!j.is_array()) throw ErroCaldrix("O serviço de documentos não devolveu a lista de sistemas.");
    return !j.empty();
}

// Goes from the system's code to its id, from there to the first group listed for it, and then
// adds that group to the user. A refused request or a reply without "data" gives false, while an
// empty list raises, because it means the service has no such system or group.
bool TCaldrix::AutorizarSistema(const std::string& Sigla, int64_t IdUsuario) {
    TCaldrixRequest r = NovoPedido();
    if (!Anonimo(r)) return false;
    if (!r.Resource("/api/auth/systems").AddParam("fields", "sigla_sis,eq," + Sigla).Get()) return false;
    const nlohmann::json* sistemas = Dados(r.JSONValue());
    if (!sistemas) return false;
    if (sistemas->empty()) throw ErroCaldrix("Nenhum sistema cadastrado com a sigla " + Sigla);
    const int64_t sistema = InteiroCaldrix(sistemas->front(), "id_sis");
    if (!r.Resource("/api/auth/groups").ClearParams().AddParam("fields", "id_sis_grp,eq," + std::to_string(sistema)).Get())
        return false;
    const nlohmann::json* grupos = Dados(r.JSONValue());
    if (!grupos) return false;
    if (grupos->empty()) throw ErroCaldrix("Nenhum grupo de usuário cadastrado para o sistema " + Sigla);
    const int64_t grupo = InteiroCaldrix(grupos->front(), "id_grp");
    // For group 12 the body is {"grupos":[{"id_grp_gru":"12","object_state":"INSERTED"}]}: the id
    // goes as text, and the state marks the entry as one to add.
    nlohmann::ordered_json item;
    item["id_grp_gru"] = std::to_string(grupo);
    item["object_state"] = "INSERTED";
    nlohmann::ordered_json corpo;
    corpo["grupos"] = nlohmann::ordered_json::array({item});
    // The group filter is cleared so that it does not go along with the update.
    return r.Resource("/api/auth/users").ResourceSuffix(std::to_string(IdUsuario)).ClearParams().AddBody(corpo).Put();
}

// ---- Files -------------------------------------------------------------------------

int64_t TCaldrixFiles::EnviarArquivo(TCaldrixFilesArquivo Arquivo) {
    const std::filesystem::path caminho(Arquivo.Arquivo);
    std::ifstream in(caminho, std::ios::binary);
    // Checked before anything is sent; a file that exists but cannot be opened raises the same
    // error.
    if (Arquivo.Arquivo.empty() || !in) throw ErroCaldrix("Arquivo não encontrado: " + Arquivo.Arquivo);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    TCaldrixConfig& cfg = TCaldrixConfig::GetInstance();
    PedidoHttp pedido;
    pedido.url = cfg.BaseURL() + "/api/files/arquivos";
    // Without a stored token the header is left out rather than sent empty.
    if (const std::string token = cfg.AccessToken(); !token.empty()) pedido.cabecalhos.emplace_back("Authorization", token);
    const std::vector<ParteHttp> partes = {
        {.nome = "file", .conteudo = bytes.str(), .arquivo = caminho.filename().string(), .tipo = TipoDoArquivo(caminho)},
        {.nome = "json",
         .conteudo = Arquivo.ParaJson().dump(),
         .tipo = "application/json; charset=utf-8",
         .cabecalhos = {"Content-Transfer-Encoding: 8bit"}},
    };
    const RespostaHttp r = HttpEnviaPartes(pedido, partes);
    if (r.status != 200 && r.status != 201 && r.status != 204) return 0;
    // A 204 carries no body over HTTP: there is no folder to tell.
    if (r.corpo.find_first_not_of(" \t\r\n") == std::string::npos) return 0;
    const nlohmann::json j = nlohmann::json::parse(r.corpo, nullptr, false);
    if (j.is_discarded()) throw ErroCaldrix("O serviço de documentos devolveu uma resposta que não é JSON.");
    return InteiroCaldrix(j, "cod_pas_arq");
}

int64_t TCaldrixFiles::PastaRaizCadastro(int64_t IdCadastro) {
    TCaldrixRequest r = NovoPedido();
    r.Resource("api/files/cadastros/" + std::to_string(IdCadastro) + "/pastas").AddParam("fields", "raiz_pas,eq,S");
    // A failed request gives 0, but a successful one without a root folder raises.
    if (!r.Get()) return 0;
    const nlohmann::json& j = r.JSONValue();
    if (!j.is_array() || j.empty()) throw ErroCaldrix("O serviço de documentos não devolveu a pasta raiz do cadastro.");
    return InteiroCaldrix(j.front(), "cod_pas");
}

int64_t TCaldrixFiles::CriarPasta(TCaldrixFilesPasta Pasta) {
    TCaldrixRequest r = NovoPedido();
    r.Resource("api/files/pastas");
    // The root is looked up by a separate request, using `Pasta.Cadastro`; its id, say 31, becomes
    // the suffix "31" of the folder resource.
    const int64_t raiz = PastaRaizCadastro(Pasta.Cadastro);
    if (!r.ResourceSuffix(std::to_string(raiz)).AddBody(Pasta.ParaJson()).Post()) return 0;
    return InteiroCaldrix(r.JSONValue(), "cod_pas");
}

int64_t TCaldrixFiles::CriarCadastro(TCaldrixFilesCadastro Cadastro) {
    TCaldrixRequest r = NovoPedido();
    if (!r.Resource("api/files/cadastros").AddBody(Cadastro.ParaJson()).Post()) return 0;
    return InteiroCaldrix(r.JSONValue(), "cod_cad");
}

// `Cadastro.Id` in the address selects the registry to change; only the success of the PUT is
// reported, and nothing is read from the reply.
bool TCaldrixFiles::AlterarCadastro(TCaldrixFilesCadastro Cadastro) {
    TCaldrixRequest r = NovoPedido();
    return r.Resource("api/files/cadastros").ResourceSuffix(std::to_string(Cadastro.Id)).AddBody(Cadastro.ParaJson()).Put();
}

}  // namespace tolv
