#include "common/cliente_http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tolv {

namespace {

void IniciaCurl() {
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Recebido {
    std::string* corpo;
    size_t maximo;
    bool excedeu = false;
};

size_t Escreve(char* dados, size_t tamanho, size_t n, void* usuario) {
    auto* r = static_cast<Recebido*>(usuario);
    const size_t total = tamanho * n;
    if (r->corpo->size() + total > r->maximo) {
        r->excedeu = true;
        return 0;  // stops the transfer
    }
    r->corpo->append(dados, total);
    return total;
}

}  // namespace

RespostaHttp HttpGet(const PedidoHttp& pedido) {
    IniciaCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ErroHttp("não foi possível iniciar o cliente HTTP", false);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, &curl_slist_free_all);
    for (const auto& [nome, valor] : pedido.cabecalhos) {
        curl_slist* nova = curl_slist_append(lista.get(), (nome + ": " + valor).c_str());
        if (!nova) throw ErroHttp("cabeçalho recusado", false);
        lista.release();
        lista.reset(nova);
    }
    RespostaHttp resposta;
    Recebido recebido{&resposta.corpo, pedido.tamanho_maximo};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, pedido.url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Only the web's own schemes, also after a redirect.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(pedido.tempo_limite_ms));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: handlers run on worker threads
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tolvarinda");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Escreve);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    const CURLcode rc = curl_easy_perform(c);
    if (recebido.excedeu) throw ErroHttp("resposta grande demais", false);
    if (rc != CURLE_OK) throw ErroHttp(curl_easy_strerror(rc), rc == CURLE_OPERATION_TIMEDOUT);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
    const char* tipo = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo) resposta.tipo = tipo;
    return resposta;
}

}  // namespace tolv
