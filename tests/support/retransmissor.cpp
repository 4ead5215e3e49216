/*
 * Relays TCP connections with one accepting thread and two pump threads per connection, one for
 * each direction. The accepting thread adds sockets, flags and pumps to lists under m_mutex, and
 * the public calls go through those lists to act on the connections made so far. Sockets are only
 * shut down while pumps may use them and are closed in the destructor, so a number in the lists
 * cannot come to mean another socket.
 */
#include "tests/support/retransmissor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tolv::testing {

namespace {

//! The socket address of `ponto`, of its family.
sockaddr_storage Endereco(const PontoDeRede& ponto, socklen_t& tamanho) {
    // sockaddr_storage has room for either family. A colon selects IPv6, and inet_pton takes
    // numeric addresses only, so a name such as "localhost" throws.
    sockaddr_storage a{};
    if (ponto.endereco.find(':') != std::string::npos) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(ponto.porta);
        if (inet_pton(AF_INET6, ponto.endereco.c_str(), &v6.sin6_addr) != 1)
            throw std::invalid_argument("not an address: " + ponto.endereco);
        tamanho = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(a);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(ponto.porta);
        if (inet_pton(AF_INET, ponto.endereco.c_str(), &v4.sin_addr) != 1)
            throw std::invalid_argument("not an address: " + ponto.endereco);
        tamanho = sizeof v4;
    }
    return a;
}

}  // namespace

Retransmissor::Retransmissor(const PontoDeRede& escuta, const PontoDeRede& destino) : m_destino(destino) {
    socklen_t n = 0;
    sockaddr_storage a = Endereco(escuta, n);
    m_escuta = socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_escuta < 0 || bind(m_escuta, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(m_escuta, 16) != 0) {
        if (m_escuta >= 0) close(m_escuta);
        throw std::runtime_error("the relay could not listen on " + escuta.endereco + " port " +
                                 std::to_string(escuta.porta));
    }
    // With port 0 the system picks one at bind, so the real port is read back from the socket.
    getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n);
    m_porta = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(a).sin_port);
    m_aceita = std::thread([this] { Aceita(); });
}

Retransmissor::~Retransmissor() {
    // Shutting the listener down makes accept4 fail, which ends Aceita. Joining it first means no
    // connection or pump is added afterwards, so the lists below are final.
    shutdown(m_escuta, SHUT_RDWR);
    m_aceita.join();
    {
        std::lock_guard lock(m_mutex);
        // This wakes pumps blocked in recv or send; without it the joins could wait for as long as
        // the peers stay connected.
        for (int s : m_abertos) shutdown(s, SHUT_RDWR);
    }
    for (auto& t : m_bombas) t.join();
    for (int s : m_abertos) close(s);
    close(m_escuta);
}

void Retransmissor::RetemRespostas() {
    std::lock_guard lock(m_mutex);
    // Connections accepted later start with a flag of their own set to false, so their answers
    // pass.
    for (auto& r : m_retidas) *r = true;
}

void Retransmissor::CortaClientes() {
    std::lock_guard lock(m_mutex);
    for (int s : m_clientes) shutdown(s, SHUT_RDWR);
}

void Retransmissor::Aceita() {
    for (;;) {
        const int cliente = accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) return;
        socklen_t n = 0;
        const sockaddr_storage a = Endereco(m_destino, n);
        const int servidor = socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(servidor, reinterpret_cast<const sockaddr*>(&a), n);
        std::lock_guard lock(m_mutex);
        m_abertos.insert(m_abertos.end(), {cliente, servidor});
        m_clientes.push_back(cliente);
        // The flag lives on the heap so that its address, which the pump keeps, survives growth of
        // m_retidas. The list holds it until after the destructor has joined the pumps.
        auto retida = std::make_shared<std::atomic<bool>>(false);
        m_retidas.push_back(retida);
        m_bombas.emplace_back([cliente, servidor] { Bomba(cliente, servidor, nullptr); });
        m_bombas.emplace_back([cliente, servidor, retida] { Bomba(servidor, cliente, retida.get()); });
    }
}

void Retransmissor::Bomba(int de, int para, const std::atomic<bool>* retida) {
    char buf[16384];
    // Held answers are still read and then dropped, so the server does not stall on a full
    // connection. The client-to-server pump has a null `retida` and passes everything.
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE.
    for (ssize_t n; (n = recv(de, buf, sizeof buf, 0)) > 0;)
        if ((!retida || !*retida) && send(para, buf, size_t(n), MSG_NOSIGNAL) != n) break;
    // Passes on the end of the stream in this direction only; the opposite pump can go on.
    shutdown(para, SHUT_WR);
}

}  // namespace tolv::testing
