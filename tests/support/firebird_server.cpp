/*
 * Runs child programs and drives one private Firebird server through the script in kScript.
 * RunProgram is the base: Script and Isql both go through it and turn a nonzero exit status into
 * an exception that carries the child's output. The first "start" prints the port, which the
 * object keeps and hands back to the script on later starts. Start and the constructor return only
 * after AwaitAttachment has logged in. Freeze and Thaw bypass the script and signal the process
 * named in the server's pid file.
 */
#include "tests/support/firebird_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "framework/data/firebird/database.h"

extern char** environ;

namespace tolv::testing {

namespace {

const std::string kScript = std::string(TOLV_SOURCE_DIR) + "/scripts/firebird-server";

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

std::string RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int& status,
                       const std::string& input) {
    int out[2], in[2];
    // Close-on-exec keeps these ends out of other children started meanwhile; one that inherited a
    // write end would delay the end of file its reader waits for. The copies made by dup2 below
    // lose the flag, so this child does get its standard streams.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, in[0], 0);
    posix_spawn_file_actions_adddup2(&acoes, out[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, out[1], 2);
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e) ambiente.emplace_back(*e);
    ambiente.insert(ambiente.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // These pointers reach into the strings of `ambiente`, so it must be complete by now: adding
    // to it later could move them.
    for (const auto& e : ambiente) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    // Last of the actions: the child keeps its standard streams only, none
    // of our sockets or files.
    posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
    const int erro = posix_spawnp(&pid, args[0], &acoes, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    // The child's ends must go from this process: while out[1] stayed open here, the read loop
    // below would never see the end of the output.
    close(in[0]);
    close(out[1]);
    if (erro != 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("could not run " + argv[0]);
    }
    // Input is written on a thread of its own while this one reads. A child that prints a lot
    // before it has read everything would otherwise block on a full output pipe, with us blocked
    // on its input. Closing in[1] gives it the end of its input, also when `input` is empty.
    std::thread escritor([&] {
        for (size_t feito = 0; feito < input.size();) {
            const ssize_t n = write(in[1], input.data() + feito, input.size() - feito);
            if (n <= 0) break;
            feito += size_t(n);
        }
        close(in[1]);
    });
    std::string saida;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) saida.append(buf, size_t(n));
    close(out[0]);
    escritor.join();
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by a signal has no exit code and gives -1, which callers that test for nonzero
    // treat as a failure.
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return saida;
}

fw::data::fb::ConnectParams ComFolgaNaEntrada(fw::data::fb::ConnectParams p) {
    p.connect_timeout_seconds = 60;
    return p;
}

FirebirdServer::FirebirdServer(std::string sysdba_password, std::string address)
    : m_password(std::move(sysdba_password)), m_address(std::move(address)) {
    // The port has to be known before the wait, since AwaitAttachment builds its connection string
    // from m_port.
    m_port = uint16_t(std::stoi(Script("start")));
    AwaitAttachment();
}

FirebirdServer::~FirebirdServer() {
    Thaw();
    // An exception leaving a destructor would end the test program, so a failing script is ignored
    // here.
    try {
        Script("kill");
    } catch (...) {
    }
}

std::string FirebirdServer::Script(const std::string& command) const {
    int status = 0;
    std::vector<std::string> argv = {kScript, command, m_root.Path().string()};
    // m_port is 0 only during the constructor's start, when the script chooses the port; later
    // starts pass it, so connection strings made earlier stay valid.
    if (command == "start" && m_port) argv.push_back(std::to_string(m_port));
    const std::string saida = RunProgram(argv,
                                         {"FIREBIRD_SYSDBA_PASSWORD=" + m_password,
                                          "FIREBIRD_SERVER_OWNER=" + std::to_string(getpid()),
                                          "FIREBIRD_SERVER_ADDRESS=" + m_address},
                                         status);
    if (status != 0) throw std::runtime_error("firebird-server " + command + " failed: " + saida);
    return Trimmed(saida);
}

void FirebirdServer::Start() {
    Script("start");
    AwaitAttachment();
}

void FirebirdServer::AwaitAttachment() const {
    // Limits that hold on two busy processors.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    const fw::data::fb::ConnectParams params{.database = Database(m_root.Path() / "security3.fdb"),
                                             .user = "SYSDBA",
                                             .password = m_password,
                                             .connect_timeout_seconds = 60};
    for (;;) {
        // The attachment is a temporary, dropped as soon as it is made. Only a DatabaseError is
        // retried; any other exception leaves at once. The deadline is looked at after a failed
        // try, so there is at least one, and a try begun just before the deadline still runs its
        // course.
        try {
            fw::data::fb::Attachment::Connect(params);
            return;
        } catch (const fw::data::fb::DatabaseError& e) {
            if (std::chrono::steady_clock::now() >= limite)
                throw std::runtime_error(std::string("the Firebird server accepted no attachment within 2 min: ") +
                                         e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void FirebirdServer::Stop() { Script("stop"); }
void FirebirdServer::Kill() {
    Thaw();  // a stopped process ends only once it runs again
    Script("kill");
}

namespace {
void Signal(const std::filesystem::path& root, int signal) {
    std::ifstream in(root / "firebird.pid");
    pid_t pid = 0;
    // Without a readable pid file nothing is sent. The pid must be positive because kill takes 0
    // and negative numbers as process groups, 0 being the test's own.
    if (in >> pid && pid > 0) kill(pid, signal);
}
}  // namespace

void FirebirdServer::Freeze() { Signal(m_root.Path(), SIGSTOP); }
void FirebirdServer::Thaw() { Signal(m_root.Path(), SIGCONT); }

std::string FirebirdServer::Database(const std::filesystem::path& file) const {
    const bool v6 = m_address.find(':') != std::string::npos;
    // An IPv6 address goes in brackets to keep its colons apart from the one before the path.
    return (v6 ? "[" + m_address + "]" : m_address) + "/" + std::to_string(m_port) + ":" +
           std::filesystem::absolute(file).string();
}

std::string FirebirdServer::Isql(const std::string& database, const std::string& user, const std::string& password,
                                 const std::string& input) {
    int status = 0;
    // With -bail isql ends at the first failing statement, so the status tells of it and later
    // statements do not run.
    const std::string saida =
        RunProgram({"isql-fb", "-q", "-bail", "-ch", "UTF8", "-user", user, database}, {"ISC_PASSWORD=" + password}, status, input);
    if (status != 0) throw std::runtime_error("isql-fb failed: " + saida);
    return saida;
}

}  // namespace tolv::testing
