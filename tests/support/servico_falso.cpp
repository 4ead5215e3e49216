/*
 * Listens on a loopback socket with one accepting thread, and gives each connection a thread of
 * its own that reads one request, records it, picks a reply, sends it and closes. The tables of
 * replies, the recorded requests, the list of connection threads and the stop flag are shared
 * under one mutex, so a test may set replies and read requests while the server runs. A reply is
 * looked up only once the whole request was read. The destructor stops the accepting thread first,
 * then waits for the connections.
 */
#include "tests/support/servico_falso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tolv::testing {

ServicoFalso::ServicoFalso() {
    m_ouvinte = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_ouvinte < 0) throw std::runtime_error("socket");
    const int um = 1;
    ::setsockopt(m_ouvinte, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so test processes running side by side don't
    // collide; getsockname then reads back which one it was.
    a.sin_port = 0;
    if (::bind(m_ouvinte, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_ouvinte, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t n = sizeof a;
    ::getsockname(m_ouvinte, reinterpret_cast<sockaddr*>(&a), &n);
    m_porta = ntohs(a.sin_port);
    m_aceitador = std::thread([this] { Aceita(); });
}

ServicoFalso::~ServicoFalso() {
    {
        // Set under the mutex: a reply sitting out its delay then can't miss the wake between
        // testing the flag and going to sleep.
        std::lock_guard lock(m_mutex);
        m_parar = true;
    }
    m_parar_cv.notify_all();
    ::shutdown(m_ouvinte, SHUT_RDWR);
    ::close(m_ouvinte);
    // Joined before the connections, because this thread is the one that adds to m_conexoes:
    // afterwards the list no longer changes and can be walked without the mutex, which the
    // connections still need to finish.
    m_aceitador.join();
    for (auto& t : m_conexoes) t.join();
}

std::string ServicoFalso::Endereco() const { return "http://127.0.0.1:" + std::to_string(m_porta); }

void ServicoFalso::Responde(const std::string& caminho, Resposta r) {
    std::lock_guard lock(m_mutex);
    m_respostas[caminho] = std::move(r);
}

void ServicoFalso::RespondeUmaVez(const std::string& caminho, Resposta r) {
    std::lock_guard lock(m_mutex);
    m_uma_vez[caminho].push_back(std::move(r));
}

std::vector<ServicoFalso::Pedido> ServicoFalso::Pedidos() const {
    std::lock_guard lock(m_mutex);
    return m_pedidos;
}

void ServicoFalso::Aceita() {
    for (;;) {
        const int fd = ::accept(m_ouvinte, nullptr, nullptr);
        // The destructor's shutdown of the listening socket makes a blocked accept fail, and that
        // ends the thread.
        if (fd < 0) return;
        std::lock_guard lock(m_mutex);
        if (m_parar) {
            ::close(fd);
            return;
        }
        m_conexoes.emplace_back([this, fd] { Atende(fd); });
    }
}

void ServicoFalso::Atende(int fd) {
    std::string entrada;
    char buf[4096];
    // One read may bring part of the headers, or the headers and the start of the body, so it
    // gathers until the blank line is in.
    while (entrada.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        entrada.append(buf, size_t(n));
    }
    Pedido pedido;
    const size_t fim_linha = entrada.find("\r\n");
    const std::string linha = entrada.substr(0, fim_linha);
    // For "PUT /a?b=c HTTP/1.1" the spaces are at 3 and 10: the method is "PUT" and the path the 6
    // characters from 4, "/a?b=c".
    const size_t a = linha.find(' ');
    const size_t b = linha.find(' ', a + 1);
    pedido.metodo = linha.substr(0, a);
    pedido.caminho = linha.substr(a + 1, b - a - 1);
    size_t pos = fim_linha + 2;
    while (pos < entrada.size()) {
        const size_t fim = entrada.find("\r\n", pos);
        // A line end right at `pos` is the blank line that closes the headers.
        if (fim == pos || fim == std::string::npos) break;
        const std::string cab = entrada.substr(pos, fim - pos);
        const size_t dp = cab.find(':');
        if (dp != std::string::npos) {
            std::string nome = cab.substr(0, dp);
            // Lower case makes the search for content-length below work however the client wrote
            // it; of a header sent twice the last value stays.
            std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return std::tolower(c); });
            size_t v = dp + 1;
            while (v < cab.size() && cab[v] == ' ') ++v;
            pedido.cabecalhos[nome] = cab.substr(v);
        }
        pos = fim + 2;
    }
    // The body, by its length.
    const size_t inicio_corpo = entrada.find("\r\n\r\n") + 4;
    size_t tamanho = 0;
    if (auto it = pedido.cabecalhos.find("content-length"); it != pedido.cabecalhos.end())
        tamanho = size_t(std::stoul(it->second));
    // What came along with the headers is already body; the loop reads the rest. Without a length
    // nothing more is read, and a client that closes early leaves a shorter body.
    pedido.corpo = entrada.substr(inicio_corpo);
    while (pedido.corpo.size() < tamanho) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        pedido.corpo.append(buf, size_t(n));
    }
    Resposta r{.status = 404, .corpo = "{}"};
    {
        std::unique_lock lock(m_mutex);
        // Recorded before the delay, so a test can see the request while its reply is still held
        // back.
        m_pedidos.push_back(pedido);
        const std::string com_metodo = pedido.metodo + " " + pedido.caminho;
        bool achou = false;
        // One-time replies go before fixed ones under both keys: one queued for "/a" beats a fixed
        // one for "PUT /a". A used-up queue stays in the map, empty, and is passed over.
        for (const std::string& chave : {com_metodo, pedido.caminho}) {
            auto fila = m_uma_vez.find(chave);
            if (fila == m_uma_vez.end() || fila->second.empty()) continue;
            r = fila->second.front();
            fila->second.erase(fila->second.begin());
            achou = true;
            break;
        }
        for (const std::string& chave : {com_metodo, pedido.caminho}) {
            if (achou) break;
            if (auto it = m_respostas.find(chave); it != m_respostas.end()) {
                r = it->second;
                achou = true;
            }
        }
        // The wait releases the mutex, so other connections are answered meanwhile. It is true
        // only when the server is stopping, and the connection then closes without a reply.
        if (r.atraso.count() > 0 && m_parar_cv.wait_for(lock, r.atraso, [this] { return m_parar; })) {
            ::close(fd);
            return;
        }
    }
    std::string saida = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.tipo +
                        "\r\nContent-Length: " + std::to_string(r.corpo.size()) + "\r\nConnection: close\r\n\r\n" + r.corpo;
    size_t enviado = 0;
    while (enviado < saida.size()) {
        // MSG_NOSIGNAL turns a client that hung up into an error here, where SIGPIPE would end the
        // test process. A send may take only part, hence the loop.
        const ssize_t n = ::send(fd, saida.data() + enviado, saida.size() - enviado, MSG_NOSIGNAL);
        if (n <= 0) break;
        enviado += size_t(n);
    }
    ::close(fd);
}

}  // namespace tolv::testing
