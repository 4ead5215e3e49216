// A new connection whose limit passes while the client library still looks
// up the server's name (a slow name service): once the lookup returns, no
// connect is begun, and the attach fails at once as one past its limit.
// The lookup of one name is held here (this program's getaddrinfo comes
// before the C library's, for the client library too) until the limit
// passed; the name leads to a port whose listener takes no more
// connections, so a connect begun there would wait.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "framework/data/firebird/database.h"

namespace {

constexpr std::string_view kNomeLento = "nome-lento.invalid";

//! The held lookups of kNomeLento.
struct Consulta {
    std::mutex mutex;
    std::condition_variable solta;
    bool solta_ja = false;

    static Consulta& Unica() {
        static Consulta c;
        return c;
    }
    void Solta() {
        {
            std::lock_guard lock(mutex);
            solta_ja = true;
        }
        solta.notify_all();
    }
};

}  // namespace

// Every other name goes to the C library as it came.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && node == kNomeLento) {
        Consulta& c = Consulta::Unica();
        std::unique_lock lock(c.mutex);
        c.solta.wait(lock, [&] { return c.solta_ja; });
        node = "127.0.0.1";
    }
    return real(node, service, hints, res);
}

namespace fw::data::fb {
namespace {

using Clock = std::chrono::steady_clock;

//! A loopback listener whose queue is full: it accepts nothing more, and a
//! connect to it waits.
class Cheio {
public:
    Cheio() {
        m_escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_escuta, 0);
        socklen_t n = sizeof a;
        getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        // The one connection its queue holds, never accepted.
        m_ocupa = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(m_ocupa, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Cheio() { Fecha(); }
    Cheio(const Cheio&) = delete;
    Cheio& operator=(const Cheio&) = delete;
    uint16_t Porta() const { return m_porta; }
    //! A connect waiting on it is refused from here on.
    void Fecha() {
        if (m_escuta >= 0) close(m_escuta);
        if (m_ocupa >= 0) close(m_ocupa);
        m_escuta = m_ocupa = -1;
    }

private:
    int m_escuta = -1;
    int m_ocupa = -1;
    uint16_t m_porta = 0;
};

TEST(NomeLento, AConnectBegunAfterItsLimitPassedFailsAtOnce) {
    Cheio cheio;
    constexpr int kLimite = 2;
    const std::string banco = std::string(kNomeLento) + "/" + std::to_string(cheio.Porta()) + ":/srv/x.fdb";
    const ConnectParams params{.database = banco, .password = "x", .connect_timeout_seconds = kLimite,
                               .statement_timeout_seconds = kLimite};
    const auto inicio = Clock::now();
    std::atomic<bool> acabou{false};
    Clock::time_point fim;
    std::string erro;
    std::thread conecta([&] {
        try {
            Attachment::Connect(params);
        } catch (const DatabaseError& e) {
            erro = e.what();
        }
        fim = Clock::now();
        acabou = true;
    });
    // The lookup ends once the limit passed (a time: waited for as such),
    // with a little more for the watch to act on a busy machine.
    std::this_thread::sleep_until(inicio + std::chrono::seconds(kLimite) + std::chrono::milliseconds(500));
    const auto solta = Clock::now();
    Consulta::Unica().Solta();
    while (!acabou && Clock::now() < solta + std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool logo = acabou;
    cheio.Fecha();  // or a connect begun there waits on
    conecta.join();
    EXPECT_TRUE(logo) << "the attach went on "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(fim - solta).count()
                      << " ms after the lookup: " << erro;
    EXPECT_EQ(erro, "o servidor não respondeu em 2 s; a conexão com " + banco + " não foi aberta");
}

}  // namespace
}  // namespace fw::data::fb
