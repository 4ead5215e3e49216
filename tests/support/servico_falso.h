#pragma once
// A stand-in for an outside web service: a small HTTP server on loopback
// that answers each path with a fixed reply (status, body, an optional
// delay), or first with replies given for one time each, and remembers what
// it was asked (method, path, headers, body).

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolv::testing {

class ServicoFalso {
public:
    struct Resposta {
        int status = 200;
        std::string corpo;
        std::string tipo = "application/json";
        std::chrono::milliseconds atraso{0};  //!< waits before answering
    };
    struct Pedido {
        std::string caminho;                            //!< with its query string
        std::map<std::string, std::string> cabecalhos;  //!< names in lower case
        std::string metodo;
        std::string corpo;
    };

    ServicoFalso();
    ~ServicoFalso();
    ServicoFalso(const ServicoFalso&) = delete;
    ServicoFalso& operator=(const ServicoFalso&) = delete;

    //! "http://127.0.0.1:<port>"
    std::string Endereco() const;
    //! The reply to a path ("/a?b=c"), or to one method on it ("PUT /a");
    //! the method's reply comes first. An unknown path gets 404 with an
    //! empty JSON object.
    void Responde(const std::string& caminho, Resposta r);
    //! A reply given once, before the fixed one (several wait in order).
    void RespondeUmaVez(const std::string& caminho, Resposta r);
    std::vector<Pedido> Pedidos() const;

private:
    void Aceita();
    void Atende(int fd);

    int m_ouvinte = -1;
    int m_porta = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_parar_cv;
    bool m_parar = false;
    std::map<std::string, Resposta> m_respostas;
    std::map<std::string, std::vector<Resposta>> m_uma_vez;
    std::vector<Pedido> m_pedidos;
    std::vector<std::thread> m_conexoes;
    std::thread m_aceitador;
};

}  // namespace tolv::testing
