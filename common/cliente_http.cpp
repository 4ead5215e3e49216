/*
 * Runs one libcurl transfer per call, on a handle made for it and freed at the end. HttpEnvia and
 * HttpEnviaPartes set the method and body; Executa then adds what the requests share, performs the
 * transfer and copies out status, type and body. Escreve gathers the body through a Recebido on
 * Executa's stack.
 */
#include "common/cliente_http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "framework/util/worker_pool.h"

namespace tolv {

namespace {

void IniciaCurl() {
    // The library has to be initialised before the first handle is made; call_once makes
    // concurrent first requests wait for the one doing it.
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
    // Tested before appending, so the body does not grow past maximo; exactly maximo bytes are
    // still accepted.
    if (r->corpo->size() + total > r->maximo) {
        r->excedeu = true;
        return 0;  // stops the transfer
    }
    r->corpo->append(dados, total);
    return total;
}

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Lista = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

Curl NovoCurl() {
    IniciaCurl();
    Curl curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw ErroHttp("não foi possível iniciar o cliente HTTP", false);
    return curl;
}

void Acrescenta(Lista& lista, const std::string& linha) {
    curl_slist* nova = curl_slist_append(lista.get(), linha.c_str());
    if (!nova) throw ErroHttp("cabeçalho recusado", false);
    // When lista was not empty, nova is the same head, so the old pointer is released and not
    // freed; a plain reset would free the list just extended. If the append fails, lista still
    // owns the old nodes.
    lista.release();
    lista.reset(nova);
}

//! Sets what every request shares, runs it and reads the answer.
RespostaHttp Executa(CURL* c, const PedidoHttp& pedido, Lista& lista) {
    for (const auto& [nome, valor] : pedido.cabecalhos) Acrescenta(lista, nome + ": " + valor);
    RespostaHttp resposta;
    Recebido recebido{&resposta.corpo, pedido.tamanho_maximo};
    curl_easy_setopt(c, CURLOPT_URL, pedido.url.c_str());
    // Only the web's own schemes, also after a redirect.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(pedido.tempo_limite_ms));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: handlers run on worker threads
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tolvarinda");
    // libcurl keeps only the pointer, so the caller's list must live until the transfer ends.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Escreve);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    CURLcode rc;
    {
        const fw::util::BlockingWait esperando;  // other users' clicks run meanwhile
        rc = curl_easy_perform(c);
    }
    // Looked at before rc: the refused block also ends the transfer with a write error, whose text
    // would hide the real reason.
    if (recebido.excedeu) throw ErroHttp("resposta grande demais", false);
    if (rc != CURLE_OK) throw ErroHttp(curl_easy_strerror(rc), rc == CURLE_OPERATION_TIMEDOUT);
    // No option makes libcurl fail on an error status, so a 404 or 500 gets here as a normal
    // answer.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
    const char* tipo = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo) resposta.tipo = tipo;
    return resposta;
}

}  // namespace

RespostaHttp HttpGet(const PedidoHttp& pedido) {
    PedidoHttp get = pedido;
    get.metodo = "GET";
    return HttpEnvia(get);
}

RespostaHttp HttpEnvia(const PedidoHttp& pedido) {
    Curl curl = NovoCurl();
    CURL* c = curl.get();
    Lista lista(nullptr, &curl_slist_free_all);
    if (pedido.metodo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        // Set for GET alone; a 3xx answer to the other methods goes back to the caller as it is.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    } else if (pedido.metodo == "POST" || pedido.metodo == "PUT" || pedido.metodo == "DELETE") {
        // This changes just the verb; POSTFIELDS is what makes libcurl send a body. POST and PUT
        // send one even when it is empty, DELETE only when there is content. The bytes are not
        // copied, so pedido must outlive the transfer.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, pedido.metodo.c_str());
        if (pedido.metodo != "DELETE" || !pedido.corpo.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, pedido.corpo.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(pedido.corpo.size()));
        }
        // No "Expect: 100-continue" round trip before the body.
        Acrescenta(lista, "Expect:");
    } else {
        throw ErroHttp("método HTTP não suportado: " + pedido.metodo, false);
    }
    return Executa(c, pedido, lista);
}

RespostaHttp HttpEnviaPartes(const PedidoHttp& pedido, const std::vector<ParteHttp>& partes) {
    Curl curl = NovoCurl();
    CURL* c = curl.get();
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), &curl_mime_free);
    if (!mime) throw ErroHttp("não foi possível montar o envio", false);
    // The parts point into these lists; moving a Lista as the vector grows leaves its nodes where
    // they are.
    std::vector<Lista> cabecalhos_partes;
    for (const ParteHttp& p : partes) {
        curl_mimepart* parte = curl_mime_addpart(mime.get());
        curl_mime_name(parte, p.nome.c_str());
        // Copied with an explicit length, so zero bytes in a file are kept.
        curl_mime_data(parte, p.conteudo.data(), p.conteudo.size());
        if (!p.arquivo.empty()) curl_mime_filename(parte, p.arquivo.c_str());
        if (!p.tipo.empty()) curl_mime_type(parte, p.tipo.c_str());
        if (!p.cabecalhos.empty()) {
            Lista l(nullptr, &curl_slist_free_all);
            for (const std::string& linha : p.cabecalhos) Acrescenta(l, linha);
            curl_mime_headers(parte, l.get(), 0);  // kept alive below until the transfer ends
            cabecalhos_partes.push_back(std::move(l));
        }
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    Lista lista(nullptr, &curl_slist_free_all);
    Acrescenta(lista, "Expect:");
    return Executa(c, pedido, lista);
}

}  // namespace tolv
