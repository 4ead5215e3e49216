// The private server the tests start (scripts/firebird-server): a start on
// a port another program listens on is refused, naming the port, and
// starts nothing; otherwise a test would talk to that program's server
// as though it were its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/firebird_server.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

const std::string kScript = std::string(TOLV_SOURCE_DIR) + "/scripts/firebird-server";

//! A listening socket of another program: on 127.0.0.1, or on every
//! address of both families ("::", which takes the v4 ones too).
class Ocupante {
public:
    explicit Ocupante(bool todos) {
        sockaddr_storage a{};
        socklen_t n = 0;
        if (todos) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_any;
            n = sizeof v6;
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(a);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            n = sizeof v4;
        }
        m_socket = socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int nao = 0;
        if (todos) setsockopt(m_socket, IPPROTO_IPV6, IPV6_V6ONLY, &nao, sizeof nao);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&a), n), 0) << std::strerror(errno);
        EXPECT_EQ(listen(m_socket, 4), 0);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(todos ? reinterpret_cast<sockaddr_in6&>(a).sin6_port : reinterpret_cast<sockaddr_in&>(a).sin_port);
    }
    ~Ocupante() { close(m_socket); }
    Ocupante(const Ocupante&) = delete;
    Ocupante& operator=(const Ocupante&) = delete;
    uint16_t Porta() const { return m_porta; }

private:
    int m_socket = -1;
    uint16_t m_porta = 0;
};

TEST(ServidorPrivado, AStartOnAPortAnotherProgramListensOnIsRefused) {
    for (const bool todos : {false, true}) {
        SCOPED_TRACE(todos ? "on every address" : "on 127.0.0.1");
        const Ocupante outro(todos);
        const testing::TempFolder raiz;
        int status = 0;
        const std::string porta = std::to_string(outro.Porta());
        const std::string saida = testing::RunProgram({kScript, "start", raiz.Path().string(), porta},
                                                      {"FIREBIRD_SYSDBA_PASSWORD=Ocupada-1"}, status);
        EXPECT_NE(status, 0) << saida;
        EXPECT_NE(saida.find("firebird-server: port " + porta + " of 127.0.0.1 is taken by another program"),
                  std::string::npos)
            << saida;
        EXPECT_FALSE(std::filesystem::exists(raiz.Path() / "firebird.pid")) << saida;
    }
}

}  // namespace
}  // namespace tolv
