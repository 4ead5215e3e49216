#pragma once
// The module's three databases on a private Firebird server, as the README
// sets a site up (the module's own user TOLVARINDA with the rights of
// db/grant_module_user.sql), and the real program run on them.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/cripto.h"
#include "core/database_files.h"
#include "tests/support/log_capturado.h"
#include "portal/portal.h"
#include "shell/configuration.h"
#include "tests/support/firebird_server.h"

extern char** environ;

namespace tolv {

namespace fb = fw::data::fb;
using testing::FirebirdServer;
using testing::TempFolder;

inline constexpr const char* kUsuario = "TOLVARINDA";
inline const ChavesCifra kChaves{"#$%&", "TOLVDEMO", "saude", "WEBDEM"};

inline std::string Aleatoria(const std::string& prefixo) {
    std::random_device rd;
    return prefixo + std::to_string(rd() % 1000000) + "x" + std::to_string(rd() % 1000000);
}

inline std::string LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline size_t Ocorrencias(const std::string& texto, const std::string& trecho) {
    size_t n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

//! A server holding the module's three databases with the demo data, and
//! the module's own user with the rights the grant script gives; it
//! listens on `endereco` (a loopback address).
struct BancosNoServidor {
    explicit BancosNoServidor(const std::string& endereco = "127.0.0.1") : servidor(Aleatoria("Sys-Teste-"), endereco) {
        // Made by the embedded engine (quicker), then only ever opened by the server.
        remotos = {servidor.Database(arquivos.Paths().main), servidor.Database(arquivos.Paths().log),
                   servidor.Database(arquivos.Paths().photo)};
        const std::string concede = LeArquivo(testing::SchemaDir() + "/grant_module_user.sql");
        std::string sysdba = servidor.SysdbaPassword();
        for (size_t p = 0; (p = sysdba.find('\'', p)) != std::string::npos; p += 2) sysdba.insert(p, "'");
        std::string script = "CREATE USER " + std::string(kUsuario) + " PASSWORD '" + senha + "';\nCOMMIT;\n" + concede;
        for (const std::string* outro : {&remotos.log, &remotos.photo})
            script += "CONNECT '" + *outro + "' USER 'SYSDBA' PASSWORD '" + sysdba + "';\n" + concede;
        FirebirdServer::Isql(remotos.main, "SYSDBA", servidor.SysdbaPassword(), script);
    }

    fb::Attachment Conecta(const std::string& banco) const {
        return fb::Attachment::Connect({.database = banco, .user = kUsuario, .password = senha});
    }
    fw::data::DataPacket Consulta(const std::string& banco, const std::string& sql, const fw::data::Params& p = {}) const {
        auto att = Conecta(banco);
        auto tr = att.StartTransaction();
        return fb::Query(att, tr, sql, p);
    }
    //! The hand-over the portal sends for a demo user, naming the server's databases.
    std::string Entrega(const std::string& codigo) const {
        const Criptos criptos(kChaves);
        for (const UsuarioPortal& u : UsuariosDoPortal(remotos.main, kUsuario, senha))
            if (u.codigo == codigo) return ParametroEntrega(RegistroEntrega(u, remotos, criptos), criptos);
        ADD_FAILURE() << "no demo user " << codigo;
        return "";
    }

    //! A site's settings file for the program on these databases, its files
    //! under `pasta`, listening on `porta`, logging to `pasta`/log/tolvarinda.log;
    //! the password left empty, for the environment to give (TOLV_DADOS_SENHA).
    std::string Ini(const TempFolder& pasta, uint16_t porta) const {
        const std::string ini = pasta.File("tolvarinda.ini");
        std::ofstream(ini) << "[Servidor]\nEndereco=127.0.0.1\nPorta=" << porta << "\n"
                           << "[Dados]\nPasta=" << pasta.File("data") << "\nPrincipal=" << remotos.main
                           << "\nLog=" << remotos.log << "\nFotos=" << remotos.photo
                           << "\nCriarDemonstracao=0\nUsuario=" << kUsuario << "\nSenha=\n"
                           << "[Sessao]\nPastaCache=" << pasta.File("cache") << "\n"
                           << "[Log]\nArquivo=" << pasta.File("log/tolvarinda.log") << "\n"
                           << "[Cifra]\nGeral=#$%&\nQuorvant=TOLVDEMO\nSaude=saude\nWeb=WEBDEM\n";
        return ini;
    }

    //! The program's settings for these databases, its files under `pasta`.
    Configuration Configuracao(const TempFolder& pasta) const {
        Configuration config;
        config.port = 0;
        config.cache_folder = pasta.File("cache");
        config.databases = remotos;
        config.allowed_database_locations = {remotos.main, remotos.log, remotos.photo};
        config.cipher_keys = kChaves;
        config.database_user = kUsuario;
        config.database_password = senha;
        return config;
    }

    testing::TestDatabases arquivos;  // outlives the server that opens them
    FirebirdServer servidor;
    std::string senha = Aleatoria("Modulo-");
    DatabasePaths remotos;
};

//! What the program logs while it lives.
using CapturaLog = testing::LogCapturado;

//! A free loopback port (free when asked; the program takes it at once).
inline uint16_t PortaLivre() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

//! The program run as a site runs it, its output in a file.
class Programa {
public:
    Programa(const std::string& ini, const std::string& saida, const std::vector<std::string>& ambiente,
             const std::vector<std::string>& argumentos = {})
        : m_saida(saida) {
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&acoes, 1, 2);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), ambiente.begin(), ambiente.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {TOLV_PROGRAM};
        args.insert(args.end(), argumentos.begin(), argumentos.end());
        args.push_back(ini);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, args[0].c_str(), &acoes, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&acoes);
    }
    ~Programa() { Para(); }
    //! SIGTERM, then its exit status.
    int Para() {
        if (m_pid <= 0) return m_status;
        kill(m_pid, SIGTERM);
        int st = 0;
        waitpid(m_pid, &st, 0);
        m_pid = 0;
        m_status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return m_status;
    }
    //! Its exit status once it ended by itself, by `prazo`; past it, it is
    //! killed and nothing comes back.
    std::optional<int> EsperaAte(std::chrono::steady_clock::time_point prazo) {
        while (m_pid > 0) {
            int st = 0;
            if (waitpid(m_pid, &st, WNOHANG) == m_pid) {
                m_pid = 0;
                m_status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                return m_status;
            }
            if (std::chrono::steady_clock::now() > prazo) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                m_pid = 0;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_status;
    }
    //! Waits for it to end by itself; its exit status.
    int Espera() {
        if (m_pid <= 0) return m_status;
        int st = 0;
        waitpid(m_pid, &st, 0);
        m_pid = 0;
        m_status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return m_status;
    }
    bool Vivo() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    void Sinal(int sinal) const {
        if (m_pid > 0) kill(m_pid, sinal);
    }
    std::string Saida() const { return LeArquivo(m_saida); }
    //! True once its output holds `trecho` (false after `prazo` without it).
    bool Disse(const std::string& trecho, std::chrono::seconds prazo = std::chrono::seconds(60)) const {
        for (const auto ate = std::chrono::steady_clock::now() + prazo;; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
            if (Saida().find(trecho) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > ate) return false;
        }
    }

private:
    std::string m_saida;
    pid_t m_pid = 0;
    int m_status = -1;
};


}  // namespace tolv
