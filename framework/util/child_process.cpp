#include "framework/util/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace fw::util {

namespace {

//! Closes a descriptor once.
struct Fd {
    int fd = -1;
    ~Fd() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return RunProgram(argv, ProgramOptions{.limit = limit});
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
    const std::chrono::milliseconds limit = options.limit;
    ProgramResult r;
    if (argv.empty()) return r;
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return r;
    Fd leitura{p[0]}, escrita{p[1]};

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    if (options.wait) {
        posix_spawn_file_actions_adddup2(&acoes, escrita.fd, 1);
        posix_spawn_file_actions_adddup2(&acoes, escrita.fd, 2);
    } else {
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&acoes, options.folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // Last of the actions: the child keeps its standard streams only, none
    // of our sockets or files.
    posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
    // The server blocks its stop signals in every thread (one thread waits
    // for them); a program started from it would keep them blocked, and a
    // TERM or INT sent to it, or to the service's whole group, would be lost.
    // It starts with none blocked and those at their defaults.
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t nenhum, padrao;
    sigemptyset(&nenhum);
    sigemptyset(&padrao);
    for (const int sinal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) sigaddset(&padrao, sinal);
    posix_spawnattr_setsigmask(&atributos, &nenhum);
    posix_spawnattr_setsigdefault(&atributos, &padrao);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int erro = posix_spawnp(&pid, args[0], &acoes, &atributos, args.data(), environ);
    posix_spawnattr_destroy(&atributos);
    posix_spawn_file_actions_destroy(&acoes);
    escrita.Close();
    if (erro != 0) return r;
    r.started = true;
    if (!options.wait) {
        // Reaped when it ends, so no zombie is left; killed past its time.
        std::thread([pid, limit] {
            const auto fim = std::chrono::steady_clock::now() + limit;
            int status = 0;
            for (;;) {
                const pid_t w = ::waitpid(pid, &status, WNOHANG);
                if (w == pid || (w < 0 && errno != EINTR)) return;
                if (std::chrono::steady_clock::now() >= fim) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }).detach();
        return r;
    }

    const auto fim = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    for (;;) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
        if (resta.count() <= 0) {
            r.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd pfd{leitura.fd, POLLIN, 0};
        const int n = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(resta.count(), 1000)));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        const ssize_t lidos = ::read(leitura.fd, buf, sizeof buf);
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos <= 0) break;  // the program closed its output (it ended)
        r.output.append(buf, static_cast<size_t>(lidos));
    }
    // A program may close its output and go on running: the time limit still holds.
    int status = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, r.timed_out ? 0 : WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) break;
        if (w == 0 && std::chrono::steady_clock::now() >= fim) {
            r.timed_out = true;
            ::kill(pid, SIGKILL);
            continue;
        }
        if (w == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!r.timed_out && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    return r;
}

}  // namespace fw::util
