#pragma once
// A plain HTTP(S) client for the outside web services (company registry,
// postcode): one GET that follows redirects, with a time-out. Failures to
// reach the service raise; any answer, whatever its status, comes back.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tolv {

struct RespostaHttp {
    long status = 0;
    std::string tipo;   //!< Content-Type as answered ("" when none)
    std::string corpo;
};

//! The service could not be reached or did not answer in time.
class ErroHttp : public std::runtime_error {
public:
    ErroHttp(std::string mensagem, bool tempo_esgotado)
        : std::runtime_error(std::move(mensagem)), m_tempo_esgotado(tempo_esgotado) {}
    bool TempoEsgotado() const { return m_tempo_esgotado; }

private:
    bool m_tempo_esgotado;
};

struct PedidoHttp {
    std::string url;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    int tempo_limite_ms = 50000;  //!< the whole exchange, connection included
    size_t tamanho_maximo = 4 * 1024 * 1024;  //!< a longer body is an error
};

//! GET, following redirects (at most 5). Throws ErroHttp.
RespostaHttp HttpGet(const PedidoHttp& pedido);

}  // namespace tolv
