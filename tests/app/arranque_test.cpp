// The program refuses to start, saying why, when what it needs is not there:
// a web folder without the files the pages load (nobody could enter),
// embedded databases in two folders (no engine could coordinate them), and
// every setting a start would die of (an address or port it cannot listen
// on, a folder it cannot write, missing scripts, bad numbers, an unreadable
// file, a port of 0, too many threads), all of one file in one run;
// `--check` fails on the same, alike, except that a port in use (the running
// service's) is said and the databases are tried all the same; it makes no
// log file, and warns of allowed locations that leave the databases out.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

struct Saida {
    int codigo = -1;
    std::string texto;
};

//! Runs the program on `ini` (at most 30 s), as `conta` when given, and
//! takes what it printed.
Saida Roda(const std::string& ini, const std::string& opcao, const std::string& conta = "") {
    const std::string comando = "timeout 30 " + conta + " '" + TOLV_PROGRAM + "' " + opcao + " '" + ini + "' 2>&1";
    Saida s;
    if (FILE* p = popen(comando.c_str(), "r")) {
        char bloco[512];
        while (size_t n = fread(bloco, 1, sizeof bloco, p)) s.texto.append(bloco, n);
        const int status = pclose(p);
        s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return s;
}

//! A socket listening on a free port of 127.0.0.1 for as long as it lives.
class PortaOcupada {
public:
    PortaOcupada() : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&a), n), 0);
        EXPECT_EQ(listen(m_fd, 1), 0);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
    }
    ~PortaOcupada() { close(m_fd); }
    PortaOcupada(const PortaOcupada&) = delete;
    PortaOcupada& operator=(const PortaOcupada&) = delete;
    int Porta() const { return m_porta; }

private:
    int m_fd;
    int m_porta = 0;
};

//! A port of 127.0.0.1 free when asked.
int PortaLivre() { return PortaOcupada().Porta(); }

TEST(Arranque, WhatIsMissingIsNamedAndTheProgramStops) {
    testing::TempFolder dir;
    // A web folder holding the client but not the browser libraries, as a
    // build of the program alone left it.
    const fs::path sem_bibliotecas = dir.Path() / "web-sem-bibliotecas";
    fs::create_directories(sem_bibliotecas);
    fs::copy(testing::SourceDir() + "/web/client", sem_bibliotecas / "client", fs::copy_options::recursive);
    struct Caso {
        const char* nome;
        std::string servidor;  //!< lines of [Servidor]
        std::string dados;     //!< lines of [Dados]
        std::vector<std::string> nomeados;
        std::vector<std::string> ausentes;
    };
    const std::string bancos = "Principal=" + dir.File("a/main.fdb") + "\nLog=" + dir.File("a/log.fdb") +
                               "\nFotos=" + dir.File("a/fotos.fdb") + "\n";
    const Caso casos[] = {
        {"no web folder",
         "PastaWeb=" + dir.File("nao-existe") + "\n", bancos,
         {dir.File("nao-existe"), "client/main.js", "vendor/tabulator/tabulator.min.js", "client/style.css"},
         {}},
        {"no browser libraries",
         "PastaWeb=" + sem_bibliotecas.string() + "\n", bancos,
         {"vendor/tabulator/tabulator.min.js", "vendor/inputmask/inputmask.min.js",
          "vendor/event-calendar/event-calendar.min.css"},
         {"client/main.js", "client/style.css"}},
        {"embedded databases in two folders",
         "", "Principal=" + dir.File("a/main.fdb") + "\nLog=" + dir.File("a/log.fdb") + "\nFotos=" +
             dir.File("b/fotos.fdb") + "\n",
         {"os bancos embutidos estão em pastas diferentes", dir.File("a"), dir.File("b")},
         {}},
    };
    const int livre = PortaLivre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string ini = dir.File("tolvarinda.ini");
        std::ofstream(ini) << "[Servidor]\nPorta=" << livre << "\n" << c.servidor << "[Dados]\nPasta=" << dir.File("dados")
                           << "\nCriarDemonstracao=0\n" << c.dados
                           << "[Cifra]\nGeral=#$%&\nQuorvant=TOLVDEMO\nSaude=saude\nWeb=WEBDEM\n";
        for (const char* opcao : {"", "--check"}) {
            SCOPED_TRACE(opcao);
            const Saida s = Roda(ini, opcao);
            // A start the settings stop is not one the service manager should repeat.
            EXPECT_EQ(s.codigo, 78) << s.texto;
            EXPECT_EQ(s.texto.find("tudo certo"), std::string::npos) << s.texto;
            for (const auto& n : c.nomeados) EXPECT_NE(s.texto.find(n), std::string::npos) << n << "\n" << s.texto;
            for (const auto& n : c.ausentes) EXPECT_EQ(s.texto.find(n), std::string::npos) << n << "\n" << s.texto;
        }
    }
}

TEST(Arranque, EverySettingAStartDiesOfIsNamedInOneRun) {
    testing::TempFolder dir;
    // Run as root, the program is run as nobody: root may read and write anything.
    const bool root = geteuid() == 0;
    const std::string conta = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const std::string nome_conta = root ? "nobody" : getpwuid(geteuid())->pw_name;
    const fs::path fechada = dir.Path() / "fechada";  // a folder the account may read but not write
    fs::create_directories(fechada);
    std::ofstream(dir.File("arquivo")) << "não é uma pasta";
    if (root) {
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            EXPECT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(chown(dir.Path().c_str(), 65534, 65534), 0);
    }
    fs::permissions(fechada, fs::perms(0555));
    const PortaOcupada ocupada;
    std::ifstream inicio_livre("/proc/sys/net/ipv4/ip_unprivileged_port_start");
    int primeira_livre = 1024;
    inicio_livre >> primeira_livre;

    struct Caso {
        const char* nome;
        std::string ini;                     //!< lines that take the place of the good ones
        std::vector<std::string> nomeados;   //!< each error's setting and what it says
        fs::perms modo = fs::perms(0644);    //!< the file's
        std::vector<std::string> ausentes = {};
        std::vector<const char*> opcoes = {"--check", ""};
        int codigo = 78;
        std::string nao_criado = {};         //!< what the runs must not make
    };
    const int livre = PortaLivre();
    const std::string servidor = "[Servidor]\nEndereco=127.0.0.1\nPorta=" + std::to_string(livre) + "\n";
    const std::string dados = "[Dados]\nPasta=" + dir.File("dados") +
                              "\nPrincipal=127.0.0.1/1:/x/main.fdb\nLog=127.0.0.1/1:/x/log.fdb\n"
                              "Fotos=127.0.0.1/1:/x/fotos.fdb\nCriarDemonstracao=0\nUsuario=TOLVARINDA\nSenha=x\n";
    const std::string sessao = "[Sessao]\nPastaCache=" + dir.File("cache") + "\n";
    const std::string cifra = "[Cifra]\nGeral=#$%&\nQuorvant=TOLVDEMO\nSaude=saude\nWeb=WEBDEM\n";
    const auto porta = [](int n) { return "[Servidor]\nEndereco=127.0.0.1\nPorta=" + std::to_string(n) + "\n"; };
    std::vector<Caso> casos = {
        {"a port already taken", porta(ocupada.Porta()) + dados + sessao + cifra,
         {"[Servidor] Porta", "porta " + std::to_string(ocupada.Porta()) + " de 127.0.0.1 já está em uso"}, fs::perms(0644),
         {}, {""}},
        // A check beside the running service: its port is said, and the
        // databases are tried all the same (none answers here).
        {.nome = "a port already taken, checked",
         .ini = porta(ocupada.Porta()) + dados + sessao + cifra,
         .nomeados = {"aviso: [Servidor] Porta", "porta " + std::to_string(ocupada.Porta()) + " de 127.0.0.1 já está em uso",
                      "banco 127.0.0.1/1:/x/fotos.fdb inacessível", "verificação concluída com falhas"},
         .opcoes = {"--check"},
         .codigo = 1},
        {"port 0", porta(0) + dados + sessao + cifra, {"[Servidor] Porta fora do intervalo de 1 a 65535: 0"}},
        {"too many threads", servidor + "Threads=100000\n" + dados + sessao + cifra,
         {"[Servidor] Threads no máximo 256: 100000"}},
        {"a log file the account cannot write", servidor + dados + sessao + cifra + "[Log]\nArquivo=" + (fechada / "x.log").string() + "\n",
         {"[Log] Arquivo " + (fechada / "x.log").string() + ": pasta " + fechada.string() + ": a conta " + nome_conta +
              " não pode escrever nela"}},
        // A check, as root say, makes no log file the service could not write.
        {.nome = "a check makes no log file",
         .ini = servidor + dados + sessao + cifra + "[Log]\nArquivo=" + dir.File("log/tolvarinda.log") + "\n",
         .nomeados = {"verificação concluída com falhas"},
         .opcoes = {"--check"},
         .codigo = 1,
         .nao_criado = dir.File("log")},
        {.nome = "allowed locations without the databases",
         .ini = servidor + dados + "LocaisPermitidos=/srv/bancos/\n" + sessao + cifra,
         .nomeados = {"aviso: [Dados] LocaisPermitidos não inclui 127.0.0.1/1:/x/main.fdb ([Dados] Principal)",
                      "127.0.0.1/1:/x/fotos.fdb ([Dados] Fotos)", "verificação concluída com falhas"},
         .opcoes = {"--check"},
         .codigo = 1},
        {"no IP address", "[Servidor]\nEndereco=not-an-address\nPorta=" + std::to_string(livre) + "\n" + dados + sessao + cifra,
         {"[Servidor] Endereco", "not-an-address", "não é um endereço IP"}},
        {"an address of another machine", "[Servidor]\nEndereco=192.0.2.1\nPorta=" + std::to_string(livre) + "\n" + dados + sessao + cifra,
         {"[Servidor] Endereco", "192.0.2.1", "não é desta máquina"}},
        {"a session cache that cannot be made", servidor + dados + "[Sessao]\nPastaCache=" + (fechada / "cache").string() + "\n" + cifra,
         {"[Sessao] PastaCache " + (fechada / "cache").string(), "a conta " + nome_conta + " não pode criá-la em " + fechada.string()}},
        {"a session cache not writable", servidor + dados + "[Sessao]\nPastaCache=" + fechada.string() + "\n" + cifra,
         {"[Sessao] PastaCache " + fechada.string(), "a conta " + nome_conta + " não pode escrever nela"}},
        {"a folder that cannot be made", servidor + "[Dados]\nPasta=" + dir.File("arquivo/dados") + dados.substr(dados.find("\nPrincipal")) + sessao + cifra,
         {"[Dados] Pasta " + dir.File("arquivo/dados"), dir.File("arquivo") + " não é uma pasta"}},
        {"no schema scripts", servidor + "[Dados]\nPasta=" + dir.File("dados") + "\nCriarDemonstracao=1\nEsquema=" + dir.File("sem-esquema") + "\n" + sessao + cifra,
         {"[Dados] Esquema " + dir.File("sem-esquema"), "main.sql"}},
        {"a negative thread count", servidor + "Threads=-4\n" + dados + sessao + cifra, {"[Servidor] Threads", "-4"}},
        {"a file the account cannot read", servidor + dados + sessao + cifra,
         {"não pode ser lido", "conta " + nome_conta}, fs::perms::owner_write, {"[Cifra]"}},
        {"every error of a file at once",
         "[Servidor]\nEndereco=not-an-address\nPorta=" + std::to_string(livre) + "\nThreads=-1\n[Dados]\nPasta=" + dir.File("arquivo/dados") +
             dados.substr(dados.find("\nPrincipal")) + "[Sessao]\nPastaCache=" + fechada.string() + "\n[Cifra]\n",
         {"[Servidor] Endereco", "[Servidor] Threads", "[Dados] Pasta", "[Sessao] PastaCache", "chave Geral",
          "chave Quorvant", "chave Saude", "chave Web"}},
    };
    if (primeira_livre > 1)  // where any account may listen anywhere, no port is privileged
        casos.push_back({"a privileged port", porta(1) + dados + sessao + cifra,
                         {"[Servidor] Porta", "porta 1 de 127.0.0.1", "privilegiadas"}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string ini = dir.File("tolvarinda.ini");
        std::ofstream(ini) << c.ini;
        if (root) {
            EXPECT_EQ(chown(ini.c_str(), 65534, 65534), 0);
        }
        fs::permissions(ini, c.modo);
        for (const char* opcao : c.opcoes) {
            SCOPED_TRACE(opcao);
            const Saida s = Roda(ini, opcao, conta);
            EXPECT_EQ(s.codigo, c.codigo) << s.texto;
            if (!c.nao_criado.empty()) {
                EXPECT_FALSE(fs::exists(c.nao_criado)) << c.nao_criado;
            }
            for (const auto& n : c.nomeados) EXPECT_NE(s.texto.find(n), std::string::npos) << n << "\n" << s.texto;
            for (const auto& n : c.ausentes) EXPECT_EQ(s.texto.find(n), std::string::npos) << n << "\n" << s.texto;
            for (const char* nunca : {"tudo certo", "filesystem error", "servindo em"})
                EXPECT_EQ(s.texto.find(nunca), std::string::npos) << nunca << "\n" << s.texto;
        }
    }
}

}  // namespace
}  // namespace tolv
