/*
 * Runs the saver as a child process whose standard output comes back through a pipe, and cuts that
 * stream into lines. The constructor spawns it, Linha takes lines from m_buffer and refills it
 * from the pipe, and Mata kills the child and drains what it had already written.
 */
#include "tests/faults/gravador.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace tolv::faults {

Gravador::Gravador(std::vector<std::string> args) {
    args.insert(args.begin(), TOLV_FAULT_SAVER);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, TOLV_FAULT_SAVER, &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // The child must hold the only write end: with this copy open, read would not report the end
    // of the output after its death.
    close(fds[1]);
    m_fd = fds[0];
    if (rc != 0) throw std::runtime_error("fault_saver not started");
}

Gravador::~Gravador() {
    Mata();
    close(m_fd);
}

std::string Gravador::Linha(std::chrono::milliseconds prazo) {
    const auto fim = std::chrono::steady_clock::now() + prazo;
    for (;;) {
        // One read may bring several lines: "begin 2\nsaved 9\n" returns "begin 2" now and "saved
        // 9" on the next call.
        if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string linha = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return linha;
        }
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
        if (resta.count() <= 0) return "";
        pollfd pfd{m_fd, POLLIN, 0};
        if (poll(&pfd, 1, int(resta.count())) <= 0) return "";
        char bloco[4096];
        const ssize_t n = read(m_fd, bloco, sizeof bloco);
        if (n <= 0) return "";
        m_buffer.append(bloco, size_t(n));
    }
}

std::vector<std::string> Gravador::Mata() {
    std::vector<std::string> resto;
    if (m_pid <= 0) return resto;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Makes a second Mata, such as the destructor's, return at once.
    m_pid = -1;
    for (std::string l; !(l = Linha(std::chrono::seconds(5))).empty();) resto.push_back(l);
    return resto;
}

}  // namespace tolv::faults
