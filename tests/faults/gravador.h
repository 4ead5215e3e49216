#pragma once
// The saver program (fault_saver) running as a child, its output read line
// by line: "begin N" before each save, "saved KEY" after its commit,
// "error TEXT" when it stops on a failure.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tolv::faults {

class Gravador {
public:
    //! Starts fault_saver with these arguments.
    explicit Gravador(std::vector<std::string> args);
    ~Gravador();
    Gravador(const Gravador&) = delete;
    Gravador& operator=(const Gravador&) = delete;

    //! The next line, or "" at the end of the output or after `prazo`.
    std::string Linha(std::chrono::milliseconds prazo = std::chrono::seconds(60));
    //! SIGKILL, then every line it wrote before dying.
    std::vector<std::string> Mata();

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_buffer;
};

inline bool Comeca(const std::string& linha, const char* prefixo) { return linha.rfind(prefixo, 0) == 0; }

}  // namespace tolv::faults
