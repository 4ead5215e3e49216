/*
 * Checks settings and databases around a start and reports in three ways. VerificaConfiguracao
 * collects the problems of the settings in a list, so one run names them together. VerificaBancos
 * opens the three databases in parallel, logs what it finds, tells EstadoBancos and sums it up in
 * one bool; VerificaBancosAParte does the same on a detached thread. The Avisa functions only log
 * warnings and stop nothing. EstadoBancos is the state shared between the parallel tasks, which
 * may call it at the same moment.
 */
#include "shell/verificacao_inicial.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/motor_embutido.h"
#include "framework/data/firebird/error_text.h"
#include "framework/data/firebird/server_address.h"
#include "framework/util/file_access.h"
#include "framework/util/text.h"
#include "framework/web/listen.h"
#include "framework/web/page_files.h"
#include "framework/web/server.h"
#include "shell/entrega_portal.h"
#include "shell/server_module.h"

namespace tolv {

namespace fb = fw::data::fb;

namespace {

// What db/grant_module_user.sql grants, object by object; the owner of an
// object has every right on it already.
constexpr const char* kFaltantes =
    "SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$OWNER_NAME <> CURRENT_USER AND "
    "(SELECT COUNT(DISTINCT P.RDB$PRIVILEGE) FROM RDB$USER_PRIVILEGES P WHERE P.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
    "AND P.RDB$OBJECT_TYPE = 0 AND P.RDB$FIELD_NAME IS NULL AND P.RDB$USER IN (CURRENT_USER, 'PUBLIC') "
    "AND P.RDB$PRIVILEGE IN ('S', 'I', 'U', 'D')) < 4 "
    "UNION ALL "
    "SELECT 'procedimento ' || TRIM(R.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES R "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$OWNER_NAME <> CURRENT_USER AND NOT EXISTS "
    "(SELECT 1 FROM RDB$USER_PRIVILEGES P WHERE P.RDB$RELATION_NAME = R.RDB$PROCEDURE_NAME AND P.RDB$OBJECT_TYPE = 5 "
    "AND P.RDB$USER IN (CURRENT_USER, 'PUBLIC') AND P.RDB$PRIVILEGE = 'X') "
    "UNION ALL "
    "SELECT 'gerador ' || TRIM(R.RDB$GENERATOR_NAME) FROM RDB$GENERATORS R "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) IN (0, 6) AND R.RDB$OWNER_NAME <> CURRENT_USER AND NOT EXISTS "
    "(SELECT 1 FROM RDB$USER_PRIVILEGES P WHERE P.RDB$RELATION_NAME = R.RDB$GENERATOR_NAME AND P.RDB$OBJECT_TYPE = 14 "
    "AND P.RDB$USER IN (CURRENT_USER, 'PUBLIC') AND P.RDB$PRIVILEGE = 'G') "
    "ORDER BY 1";

//! The first few names, and how many more.
std::string Resumo(const std::vector<std::string>& nomes) {
    // Ten names give the first eight and " e mais 2"; exactly eight give no tail, and an empty
    // list gives "".
    constexpr size_t kMostrados = 8;
    std::string out;
    for (size_t i = 0; i < nomes.size() && i < kMostrados; ++i) out += (i ? ", " : "") + nomes[i];
    if (nomes.size() > kMostrados) out += " e mais " + std::to_string(nomes.size() - kMostrados);
    return out;
}

// Blanks around the name and its case do not count: " sysdba " matches.
bool EhSysdba(const std::string& usuario) { return fw::util::AsciiUpper(fw::util::TrimBlanks(usuario)) == "SYSDBA"; }

}  // namespace

// Asks the server for CURRENT_USER instead of taking the configured login, because the rights
// query compares against that same name. SYSDBA returns early: it needs no grants, so the query
// would list objects it can already use.
std::vector<std::string> DireitosFaltantes(fb::Attachment& att) {
    auto tr = att.StartTransaction({.read_only = true});
    std::vector<std::string> out;
    if (EhSysdba(fb::Query(att, tr, "SELECT CURRENT_USER FROM RDB$DATABASE").rows.at(0)[0].AsString())) return out;
    for (const auto& r : fb::Query(att, tr, kFaltantes).rows) out.push_back(r[0].AsString());
    return out;
}

// The result is false when a database fails to open or lacks rights. The SYSDBA login and missing
// or different indexes are only warned of and leave it true.
bool VerificaBancos(const Configuration& config, EstadoBancos& estado, std::span<const IndiceEsperado> indices_principal) {
    const DatabasePaths& d = config.databases;
    const bool servidor = AnyOnServer(d);
    if (servidor && EhSysdba(config.database_user))
        spdlog::warn("o módulo entra nos bancos como SYSDBA: crie um usuário próprio com os direitos de "
                     "db/grant_module_user.sql e ponha-o em [Dados] Usuario");
    // All three at once: a server that does not answer costs one limit, not three.
    const auto verifica = [&config, &estado, indices_principal](const std::string& banco, bool principal) {
        // Taken before the attempt, so Falhou receives the time it began and not the later time at
        // which a limit ran out.
        const auto desde = std::chrono::steady_clock::now();
        try {
            auto att = fb::Attachment::Connect({.database = banco,
                                                .user = config.database_user,
                                                .password = config.database_password,
                                                .connect_timeout_seconds = config.connect_timeout_seconds,
                                                .statement_timeout_seconds = config.statement_timeout_seconds});
            // Reported before the rights are looked at: a database that answers but lacks grants
            // counts as reached in `estado`, though this check returns false for it.
            estado.Conectou(banco);
            spdlog::info("banco {} aberto (servidor {}, ODS {})", banco, att.ServerVersion(), att.OdsVersion());
            if (principal) {
                // A database made before them: the lists work, sorting each page.
                if (const auto errados = IndicesErrados(att, indices_principal); !errados.empty()) {
                    std::vector<std::string> sem;
                    for (const IndiceErrado& i : errados) sem.push_back(i.Descricao());
                    spdlog::warn("banco principal {} sem {} {} das listas como db/main_sort_indexes.sql os define "
                                 "(para criar só esses, rode tolvarinda --create-indexes com este arquivo de "
                                 "configuração e um login que possa alterar as tabelas): {}",
                                 banco, sem.size(), sem.size() == 1 ? "índice" : "índices", Resumo(sem));
                }
            }
            const auto faltam = DireitosFaltantes(att);
            if (faltam.empty()) return true;
            spdlog::error("banco {}: o usuário {} não tem os direitos de que o módulo precisa em {} objeto(s): {}; "
                          "rode db/grant_module_user.sql nesse banco",
                          banco, config.database_user, faltam.size(), Resumo(faltam));
        } catch (const fb::DatabaseError& e) {
            // Only database errors are turned into a failed check here. Another exception stays in
            // the task's future and is thrown again by get() below.
            estado.Falhou(banco, MotivoDaFalha(e, config.database_user), desde);
        }
        return false;
    };
    std::vector<std::future<bool>> bancos;
    // std::launch::async gives each check its own thread; the default policy could put them off
    // until get() and run them in turn. With a limit of 10 s, three silent servers then cost about
    // 10 s, not 30. The tasks hold references to `config` and the paths, which is sound because
    // futures from std::async wait for their task when destroyed, even if a get() throws.
    for (const std::string* banco : {&d.main, &d.log, &d.photo})
        bancos.push_back(std::async(std::launch::async, verifica, std::cref(*banco), banco == &d.main));
    bool todos = true;
    // get() stands left of && so that it is called for each task even after a failure. The other
    // order would skip it and lose an exception a later task holds.
    for (auto& b : bancos) todos = b.get() && todos;
    return todos;
}

// Returns at once with the flag still false. The flag tells only that the check ended; its outcome
// is found in the log and in `estado`, as the bool of VerificaBancos is dropped.
std::shared_ptr<const std::atomic<bool>> VerificaBancosAParte(const Configuration& config,
                                                              std::shared_ptr<EstadoBancos> estado,
                                                              std::span<const IndiceEsperado> indices_principal) {
    auto terminou = std::make_shared<std::atomic<bool>>(false);
    // `config` is copied and `estado` and the flag are shared, since the detached thread may
    // outlast the caller. The span is copied only as a view, so its elements must live on
    // elsewhere.
    std::thread([config, estado = std::move(estado), terminou, indices_principal] {
        try {
            VerificaBancos(config, *estado, indices_principal);
        } catch (const std::exception& e) {
            // An exception leaving a thread's function would end the whole process, so it is
            // logged here and the flag is still set afterwards.
            spdlog::error("verificação dos bancos: {}", fw::data::fb::ErrorText(e));
        }
        *terminou = true;
    }).detach();
    return terminou;
}

// The certificate setting alone decides: while it is empty, the private key is not looked at.
void VerificaTls(const Configuration& config) {
    if (!config.tls_certificate.empty()) fw::web::CheckTlsFiles(config.tls_certificate, config.tls_private_key);
}

void VerificaPastaWeb(const Configuration& config) {
    // Goes through WebDaConfiguracao so that the folder is checked with the same settings the
    // server is built from.
    if (const auto falta = fw::web::MissingWebFiles(WebDaConfiguracao(config)); !falta.empty())
        throw std::runtime_error(fmt::format(
            "a pasta web {} não tem {} dos arquivos que as páginas carregam: {} (veja PastaWeb em [Servidor]; "
            "as bibliotecas vêm de scripts/setup (npm ci), e o build e cmake --install as copiam)",
            config.web_folder, falta.size(), fmt::join(falta, ", ")));
}

std::vector<std::string> VerificaConfiguracao(const Configuration& config, bool verificacao) {
    namespace fs = std::filesystem;
    std::vector<std::string> erros;
    // Turns a throwing check into one entry of `erros` and lets the next one run. Only
    // std::runtime_error and its descendants are caught; other exceptions leave
    // VerificaConfiguracao.
    const auto anota = [&erros](auto&& verifica) {
        try {
            verifica();
        } catch (const std::runtime_error& e) {
            erros.push_back(e.what());
        }
    };
    anota([&] { VerificaTls(config); });
    anota([&] { VerificaPastaWeb(config); });
    try {
        // Kept out of `anota` because the cause matters. A port in use is a warning when
        // `verificacao` is true and an error at a real start, and AddressFault picks which setting
        // the message names.
        fw::web::CheckListen(config.address, uint16_t(config.port));
    } catch (const fw::web::ListenError& e) {
        // A check of a running service's settings finds its own port taken:
        // said, and the other checks go on.
        if (verificacao && e.Why() == fw::web::ListenError::Cause::InUse)
            spdlog::warn("[Servidor] Porta: {} (o serviço em execução, se for ele; senão a partida não escutará)", e.what());
        else
            erros.push_back(std::string(e.AddressFault() ? "[Servidor] Endereco: " : "[Servidor] Porta: ") + e.what());
    }
    // Checked, not made: a check run before the service manager makes them
    // must not make them as another account, nor fail where they will be.
    const auto pasta = [&erros](const std::string& ajuste, const std::string& caminho) {
        // FolderProblem gives no value when the folder will do; otherwise its text is put after
        // the setting and the path.
        if (const auto problema = fw::util::FolderProblem(caminho)) erros.push_back(ajuste + " " + caminho + ": " + *problema);
    };
    pasta("[Dados] Pasta", config.data_folder);
    pasta("[Sessao] PastaCache", config.cache_folder);
    // Stays empty if EmbeddedFolder throws: that problem is noted once, and both checks that
    // depend on the folder are skipped.
    std::string embutidos;
    anota([&] { embutidos = EmbeddedFolder(config.databases); });
    std::error_code ec;
    // Avoids reporting one folder twice when it is spelled in two ways, such as dados and
    // dados/../dados. weakly_canonical also accepts parts that do not exist yet, and `ec` keeps a
    // failure from throwing.
    if (!embutidos.empty() && fs::weakly_canonical(embutidos, ec) != fs::weakly_canonical(config.data_folder, ec))
        pasta("[Dados] Principal, Log e Fotos: a pasta dos bancos embutidos", embutidos);
    if (!embutidos.empty() && config.create_demo) {
        // The scripts a start makes the missing embedded databases with.
        std::vector<std::string> faltam;
        const std::pair<const std::string*, const char*> bancos[] = {
            {&config.databases.main, "main.sql"}, {&config.databases.log, "log.sql"}, {&config.databases.photo, "photo.sql"}};
        // A script is missed only if its database is embedded, has no file yet, and the script is
        // not a regular file in the schema folder. With main and log present and photo absent,
        // only photo.sql can be reported.
        for (const auto& [banco, script] : bancos)
            if (!fb::OnServer(*banco) && !fs::exists(*banco, ec) && !fs::is_regular_file(fs::path(config.schema_folder) / script, ec))
                faltam.push_back(script);
        if (!faltam.empty())
            erros.push_back(fmt::format("[Dados] Esquema {}: faltam {}, com que a partida cria os bancos embutidos que "
                                        "ainda não existem (CriarDemonstracao=1); vazio, Esquema é a pasta db/ "
                                        "instalada com o programa",
                                        config.schema_folder, fmt::join(faltam, ", ")));
    }
    return erros;
}

// Tests the server and embedded databases alike and logs one warning for each left out; the start
// itself goes on.
void AvisaLocaisPermitidos(const Configuration& config) {
    const std::pair<const std::string*, const char*> bancos[] = {
        {&config.databases.main, "Principal"}, {&config.databases.log, "Log"}, {&config.databases.photo, "Fotos"}};
    for (const auto& [banco, ajuste] : bancos)
        if (!LocalPermitido(*banco, config.allowed_database_locations))
            spdlog::warn("[Dados] LocaisPermitidos não inclui {} ([Dados] {}): toda entrada do portal com esse banco "
                         "será recusada",
                         *banco, ajuste);
}

void AvisaSenhaExposta(const Configuration& config) {
    struct stat st {};
    // The mode is read only when the password came from the file, and a failed stat ends the check
    // silently. Only the read bit for others counts: 0644 is warned of, while 0640 is not,
    // although the group can read it.
    if (!config.password_in_file || ::stat(config.file.c_str(), &st) != 0 || !(st.st_mode & S_IROTH)) return;
    spdlog::warn("o arquivo {} guarda a senha dos bancos ([Dados] Senha) e qualquer usuário desta máquina pode "
                 "lê-lo: deixe-o legível só pela conta do serviço (chmod o-rwx) ou passe a senha em "
                 "TOLV_DADOS_SENHA no ambiente do serviço",
                 config.file);
}

}  // namespace tolv
