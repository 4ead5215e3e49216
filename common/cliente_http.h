#pragma once
// A plain HTTP(S) client for the outside web services (company registry,
// postcode, document flow): GET, POST, PUT and DELETE with an optional body,
// and a multipart upload, each with a time-out. Failures to reach the
// service raise; any answer, whatever its status, comes back.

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
    std::string metodo = "GET";   //!< GET, POST, PUT or DELETE
    std::string corpo;            //!< sent as it is (with its Content-Type among the headers)
};

//! One part of a multipart/form-data body.
struct ParteHttp {
    std::string nome;              //!< the form field's name
    std::string conteudo;          //!< bytes sent unchanged
    std::string arquivo;           //!< file name of a file part; empty for a plain field
    std::string tipo;              //!< media type; empty leaves it out
    std::vector<std::string> cabecalhos;  //!< extra part headers ("Content-Transfer-Encoding: 8bit")
};

//! GET, following redirects (at most 5). Throws ErroHttp.
RespostaHttp HttpGet(const PedidoHttp& pedido);
//! The request's method with its body; a GET follows redirects. Throws ErroHttp.
RespostaHttp HttpEnvia(const PedidoHttp& pedido);
//! POST of a multipart/form-data body made of `partes`, in order (the
//! request's own body is not used). Throws ErroHttp.
RespostaHttp HttpEnviaPartes(const PedidoHttp& pedido, const std::vector<ParteHttp>& partes);

}  // namespace tolv
