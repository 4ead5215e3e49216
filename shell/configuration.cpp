/*
 * Reads the INI file into a Configuration, resolves its paths and checks its values. Trouble with
 * the file itself throws at once, while a bad value is added to erros and the load goes on. Order
 * matters: the data folder comes first because the default databases and cache folder lie in it,
 * and the allowed locations fall back on the databases already read. The one-argument
 * LoadConfiguration runs the other and throws the collected texts as one message.
 */
#include "shell/configuration.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "framework/data/firebird/server_address.h"
#include "framework/util/file_access.h"
#include "framework/util/ini_file.h"
#include "framework/util/text.h"

namespace tolv {

namespace fs = std::filesystem;

namespace {

// An empty value stays empty, since for several settings it means off; a database on a server or
// an absolute path is returned as written. With base "/srv/app", "../data" gives "/srv/data", and
// weakly_canonical accepts a path that does not exist yet.
std::string Resolve(const fs::path& base, const std::string& value) {
    if (value.empty() || fw::data::fb::OnServer(value) || fs::path(value).is_absolute())
        return value;
    return fs::weakly_canonical(base / value).string();
}

// Blanks around an item are cut and an item of blanks alone is dropped: " a; ;b c" gives "a" and
// "b c".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        auto b = item.find_first_not_of(' ');
        auto e = item.find_last_not_of(' ');
        if (b != std::string::npos)
            out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}

//! The folder of the program's own files (web/, db/): share/tolvarinda beside
//! an installed program's bin/, else the program's own folder (a build's,
//! whose web and db lead to the checkout's).
fs::path ProgramFiles() {
    // For "/opt/x/bin/prog" the installed folder is "/opt/x/share/tolvarinda", taken only when it
    // holds web; otherwise the result is "/opt/x/bin". The error_code forms report a failed lookup
    // without throwing.
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const fs::path installed = program.parent_path() / "share" / "tolvarinda";
    return fs::exists(installed / "web", ec) ? installed : program;
}

//! A whole number, 0 or more.
int NaoNegativo(const fw::util::IniFile& ini, const char* secao, const char* chave, int padrao) {
    // A negative value throws instead of going to erros, so LoadConfiguration calls this inside
    // le.
    const int n = ini.GetInt(secao, chave, padrao);
    if (n < 0)
        throw std::runtime_error(std::string("[") + secao + "] " + chave + " não pode ser negativo: " + std::to_string(n));
    return n;
}

}  // namespace

const std::vector<std::string>& NiveisLog() {
    // Built once on first use, which C++ makes thread-safe. LoadConfiguration looks up lowered
    // text here, so a new name must be lower case.
    static const std::vector<std::string> niveis = {"debug", "info", "aviso", "erro"};
    return niveis;
}

Configuration LoadConfiguration(const std::string& path, std::vector<std::string>& erros) {
    std::error_code ec;
    const fs::path arquivo = fs::absolute(fs::path(path));
    const fs::file_status estado = fs::status(arquivo, ec);
    if (estado.type() == fs::file_type::not_found)
        throw std::runtime_error("arquivo de configuração " + arquivo.string() + " não encontrado");
    // A status that could not be determined (file_type::none) counts as neither missing nor
    // existing, so it passes here and is left to ReadProblem.
    if (fs::exists(estado) && !fs::is_regular_file(estado))
        throw std::runtime_error("arquivo de configuração " + arquivo.string() + " não é um arquivo");
    if (const auto problema = fw::util::ReadProblem(arquivo))
        throw std::runtime_error("arquivo de configuração " + arquivo.string() + " não pode ser lido: " + *problema);
    // ini is loaded with the environment prefix and so_do_arquivo without it: a password given
    // only by the environment must not set password_in_file.
    fw::util::IniFile ini, so_do_arquivo;
    try {
        ini = fw::util::IniFile::Load(path, "TOLV");
        so_do_arquivo = fw::util::IniFile::Load(path);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("arquivo de configuração " + arquivo.string() + ", " + e.what());
    }
    const fs::path base = arquivo.parent_path();
    const fs::path files = ProgramFiles();
    // Each value read on its own: one run names every bad one.
    const auto le = [&erros](auto&& leitura) {
        try {
            leitura();
        } catch (const std::runtime_error& e) {
            erros.push_back(e.what());
        }
    };
    Configuration c;
    c.file = arquivo.string();
    c.password_in_file = !so_do_arquivo.Get("Dados", "Senha").empty();

    c.address = ini.Get("Servidor", "Endereco", c.address);
    le([&] {
        c.port = ini.GetInt("Servidor", "Porta", c.port);
        // 0 would listen on a port the system picks, a new one each start.
        if (c.port < 1 || c.port > 65535)
            throw std::runtime_error("[Servidor] Porta fora do intervalo de 1 a 65535: " + std::to_string(c.port));
    });
    c.tls_certificate = Resolve(base, ini.Get("Servidor", "Certificado"));
    c.tls_private_key = Resolve(base, ini.Get("Servidor", "ChavePrivada"));
    // Both empty or both set is accepted; the comparison catches one without the other.
    if (c.tls_certificate.empty() != c.tls_private_key.empty())
        erros.push_back("[Servidor] Certificado e ChavePrivada vão juntos");
    c.web_folder = Resolve(base, ini.Get("Servidor", "PastaWeb", (files / "web").string()));
    le([&] {
        c.threads = NaoNegativo(ini, "Servidor", "Threads", 0);
        if (c.threads > kMaximoThreads)
            throw std::runtime_error("[Servidor] Threads no máximo " + std::to_string(kMaximoThreads) + ": " +
                                     std::to_string(c.threads));
    });
    le([&] { c.secure_cookie = ini.GetBool("Servidor", "CookieSeguro", false); });

    // With Pasta "/srv/d", the main database defaults to "/srv/d/tolvarinda.fdb" and the cache to
    // "/srv/d/cache".
    c.data_folder = Resolve(base, ini.Get("Dados", "Pasta", "data"));
    c.schema_folder = Resolve(base, ini.Get("Dados", "Esquema", (files / "db").string()));
    const fs::path data = c.data_folder;
    c.databases.main = Resolve(base, ini.Get("Dados", "Principal", (data / "tolvarinda.fdb").string()));
    c.databases.log = Resolve(base, ini.Get("Dados", "Log", (data / "tolvarinda_log.fdb").string()));
    c.databases.photo = Resolve(base, ini.Get("Dados", "Fotos", (data / "tolvarinda_fotos.fdb").string()));
    le([&] { c.create_demo = ini.GetBool("Dados", "CriarDemonstracao", true); });
    // A list in the settings replaces the three configured databases; it does not add to them.
    c.allowed_database_locations = SplitList(ini.Get("Dados", "LocaisPermitidos"));
    if (c.allowed_database_locations.empty())
        c.allowed_database_locations = {c.databases.main, c.databases.log, c.databases.photo};
    // The user name is trimmed, so one of blanks alone counts as missing; the password gets no
    // trimming here.
    const std::string usuario = fw::util::TrimBlanks(ini.Get("Dados", "Usuario"));
    c.database_password = ini.Get("Dados", "Senha");
    const bool servidor = AnyOnServer(c.databases);
    // A server is never reached with a well-known default login: the site names its own.
    if (servidor && (usuario.empty() || c.database_password.empty()))
        erros.push_back("[Dados] Usuario e Senha são obrigatórios com bancos num servidor Firebird: "
                        "use um usuário próprio do módulo, com os direitos nos três bancos");
    // Without a user the default login stays, which is enough for embedded databases; with a
    // server the error above is already recorded.
    if (!usuario.empty()) c.database_user = usuario;
    le([&] { c.connect_timeout_seconds = NaoNegativo(ini, "Dados", "TempoLimiteConexao", c.connect_timeout_seconds); });
    le([&] { c.statement_timeout_seconds = NaoNegativo(ini, "Dados", "TempoLimiteComando", c.statement_timeout_seconds); });

    c.cache_folder = Resolve(base, ini.Get("Sessao", "PastaCache", (data / "cache").string()));
    le([&] {
        // Held in a local until checked, so a refused value leaves the default in place. Zero is
        // refused here, unlike in the two database time-outs, where it means no limit.
        const int minutos = ini.GetInt("Sessao", "TempoLimiteMinutos", c.session_timeout_minutes);
        if (minutos <= 0) throw std::runtime_error("[Sessao] TempoLimiteMinutos deve ser positivo");
        c.session_timeout_minutes = minutos;
    });

    // Pairs each setting name with the field it fills, so one loop reads and checks them. A new
    // key needs its entry here, or it is neither read nor required.
    const std::pair<const char*, std::string*> chaves[] = {{"Geral", &c.cipher_keys.Geral},
                                                           {"Quorvant", &c.cipher_keys.Quorvant},
                                                           {"Saude", &c.cipher_keys.Saude},
                                                           {"Web", &c.cipher_keys.Web}};
    for (const auto& [nome, chave] : chaves) {
        *chave = ini.Get("Cifra", nome);
        if (chave->empty())
            erros.push_back(std::string("[Cifra] a chave ") + nome +
                            " está vazia ou ausente: cada instalação define as suas chaves, "
                            "as mesmas do portal e das senhas gravadas");
    }

    // Taken as written: these are not file paths, so they do not go through Resolve.
    c.postcode_service = ini.Get("Servicos", "Cep");
    c.company_service = ini.Get("Servicos", "Cnpj");
    c.document_service = ini.Get("Servicos", "Documentos");

    // Trimmed and lowered before the comparison: " Aviso " passes as "aviso". A name not in the
    // list is reported and the default level stays.
    std::string nivel = fw::util::TrimBlanks(ini.Get("Log", "Nivel", c.log_level));
    for (char& ch : nivel) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const auto& niveis = NiveisLog();
    if (std::find(niveis.begin(), niveis.end(), nivel) == niveis.end())
        erros.push_back("[Log] Nivel deve ser debug, info, aviso ou erro: " + nivel);
    else
        c.log_level = nivel;
    c.log_file = Resolve(base, ini.Get("Log", "Arquivo"));
    return c;
}

Configuration LoadConfiguration(const std::string& path) {
    std::vector<std::string> erros;
    Configuration c = LoadConfiguration(path, erros);
    if (!erros.empty()) {
        std::string texto;
        // The separator goes only between texts: "a" and "b" give "a; b".
        for (const auto& e : erros) texto += (texto.empty() ? "" : "; ") + e;
        throw std::runtime_error(texto);
    }
    return c;
}

}  // namespace tolv
