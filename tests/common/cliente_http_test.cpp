// A call to an outside service waits on it, not on this program: the
// worker's turn goes to other users' clicks meanwhile.
#include "common/cliente_http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/util/worker_pool.h"

namespace tolv {
namespace {

//! A service on loopback that takes connections and never answers; each
//! connection is closed when it goes.
class ServicoMudo {
public:
    ServicoMudo() {
        m_ouvinte = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(m_ouvinte, reinterpret_cast<sockaddr*>(&a), n);
        ::listen(m_ouvinte, 64);
        ::getsockname(m_ouvinte, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        m_aceita = std::thread([this] {
            for (int fd; (fd = ::accept(m_ouvinte, nullptr, nullptr)) >= 0;) {
                std::lock_guard lock(m_mutex);
                m_conexoes.push_back(fd);
            }
        });
    }
    ~ServicoMudo() {
        ::shutdown(m_ouvinte, SHUT_RDWR);  // wakes the accept
        m_aceita.join();
        ::close(m_ouvinte);
        for (int fd : m_conexoes) ::close(fd);
    }
    std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(m_porta) + "/v1/cnpj/11222333000181"; }
    size_t Conexoes() const {
        std::lock_guard lock(m_mutex);
        return m_conexoes.size();
    }

private:
    int m_ouvinte = -1;
    int m_porta = 0;
    mutable std::mutex m_mutex;
    std::vector<int> m_conexoes;
    std::thread m_aceita;
};

// As many company lookups as the server has workers, all on a service that
// never answers: another user's click is answered at once.
TEST(ClienteHttp, AServiceThatNeverAnswersHoldsUpNoOtherClick) {
    constexpr int kTrabalhadores = 4;  // the server's fewest
    std::atomic<int> acabaram{0};
    {
        fw::util::WorkerPool pool(kTrabalhadores);
        ServicoMudo mudo;  // goes first: the lookups then fail and end
        for (int i = 0; i < kTrabalhadores; ++i)
            pool.Post([&] {
                try {
                    HttpGet({.url = mudo.Endereco(), .tempo_limite_ms = 60000});
                } catch (const ErroHttp&) {
                }
                ++acabaram;
            });
        for (const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             mudo.Conexoes() < size_t(kTrabalhadores) && std::chrono::steady_clock::now() < ate;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(mudo.Conexoes(), size_t(kTrabalhadores));

        std::promise<void> clique;
        const auto de = std::chrono::steady_clock::now();
        pool.Post([&] { clique.set_value(); });
        EXPECT_EQ(clique.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_LT(std::chrono::steady_clock::now() - de, std::chrono::seconds(1));
        EXPECT_EQ(acabaram, 0) << "the service answered";
    }
    EXPECT_EQ(acabaram, kTrabalhadores);
}

}  // namespace
}  // namespace tolv
