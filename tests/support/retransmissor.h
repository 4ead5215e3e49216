#pragma once
// A loopback relay to a server: each connection it accepts is passed on to
// the server, byte for byte, on a connection of its own. So one server is
// reached at a second address (the other family's loopback, another port),
// and a test can keep the server's answers from their client, or cut the
// client's side while the server's stays (the client finds its connection
// lost, and the server goes on with what it got).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolv::testing {

//! A numeric address and a port.
struct PontoDeRede {
    std::string endereco;
    uint16_t porta = 0;
};

class Retransmissor {
public:
    //! Listens on `escuta` (port 0: a free one) and relays to `destino`.
    Retransmissor(const PontoDeRede& escuta, const PontoDeRede& destino);
    ~Retransmissor();
    Retransmissor(const Retransmissor&) = delete;
    Retransmissor& operator=(const Retransmissor&) = delete;

    uint16_t Porta() const { return m_porta; }
    //! The server's answers on the connections relayed so far go nowhere.
    void RetemRespostas();
    //! Ends the client side of every connection relayed so far.
    void CortaClientes();

private:
    void Aceita();
    static void Bomba(int de, int para, const std::atomic<bool>* retida);

    PontoDeRede m_destino;
    uint16_t m_porta = 0;
    int m_escuta = -1;
    std::thread m_aceita;
    std::mutex m_mutex;
    std::vector<int> m_abertos, m_clientes;
    std::vector<std::shared_ptr<std::atomic<bool>>> m_retidas;
    std::vector<std::thread> m_bombas;
};

}  // namespace tolv::testing
