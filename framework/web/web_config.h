#pragma once
// Settings of the web server and of its sessions.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fw::web {

//! Texts the framework shows by itself (Portuguese by default).
struct ServerMessages {
    std::string loading = "Carregando...";
    std::string waiting = "Aguarde ...";
    std::string invalid_session = "Sessão inválida... tempo da sessão expirou.";
    std::string terminated = "Sessão da Web encerrada.";
    std::string unavailable = "Servidor inativo tente mais tarde.";
    std::string connection_error = "Erro de conexão";
    //! Shown while the page sends an event again to a server out of reach.
    std::string retrying = "Conexão perdida. Tentando reconectar...";
    //! The page's end once the server stayed out of reach past `reconnect_time`,
    //! followed by what is known of the last action.
    std::string connection_lost = "A conexão com o servidor foi perdida.";
    std::string action_unknown =
        "Não se sabe se a última ação foi concluída no servidor: ao entrar de novo, confira se ela foi gravada.";
    std::string action_not_done = "A última ação não foi feita no servidor: ao entrar de novo, faça-a outra vez.";
    std::string restart = "Reiniciar Aplicação";
    std::string exception_heading = "Uma exceção ocorreu no aplicativo:";
    std::string file_too_large = "Arquivo grande demais.";
    //! An upload whose file the session cannot find (or did not store).
    std::string upload_refused = "O arquivo enviado não pôde ser recebido. Envie-o novamente.";
    //! The session's folder on the server could not be made (the log names it and why).
    std::string session_folder_failed =
        "A pasta de arquivos desta sessão não pôde ser criada no servidor. Avise o administrador do sistema.";
    //! Shown when an event's answer is later than `ajax_timeout`; the page
    //! keeps waiting for it, so nothing the server did is lost.
    std::string ajax_timeout =
        "O servidor está demorando a responder. A operação continua em andamento: aguarde a resposta antes de "
        "repetir.";
};

struct WebConfig {
    std::string address = "127.0.0.1";
    uint16_t port = 8077;                     //!< 0: any free port (tests)
    std::filesystem::path web_root;           //!< static files; nothing outside is served
    std::filesystem::path cache_root;         //!< one folder per session below it
    std::string tls_certificate;              //!< PEM chain; empty: plain HTTP
    std::string tls_key;                      //!< PEM private key
    //! The browser cookie marked Secure without a certificate here (HTTPS
    //! ends at a proxy in front); a request the proxy forwards with
    //! "X-Forwarded-Proto: https" gets it marked too.
    bool secure_cookie = false;
    int threads = 0;                          //!< connections' threads; 0: one per core
    int workers = 0;                          //!< threads for work that may block (events, routes); 0: 2 per connection thread, at least 4
    std::chrono::seconds session_timeout{1800};
    std::chrono::seconds unstarted_timeout{60};  //!< a page fetched but never started holds its session no longer
    //! How long the page waits for an event's answer before telling the user
    //! it is late (and taking away the wait mask); zero: no limit.
    std::chrono::milliseconds ajax_timeout{0};
    //! How long the page sends an event again while the server cannot be
    //! reached (the network down, a proxy without its server) before it ends.
    std::chrono::milliseconds reconnect_time{30000};
    size_t upload_limit = 5'120'000;          //!< the largest upload, in bytes
    size_t body_limit = 5'120'000 + 128 * 1024;  //!< a little above the largest upload
    int max_requests = 500;                   //!< run at once; the others wait their turn
    int max_connections = 1500;               //!< open at once; the others wait to be accepted
    //! How long a stop waits for the answers under way and the sessions' ends
    //! before it closes the connections left.
    std::chrono::seconds stop_timeout{20};
    std::string page_title = "Tolvarinda";
    std::string app_title;                    //!< on the expired and ended pages
    std::string background = "#f6f6f6";
    std::string favicon = "/client/favicon.svg";
    //! Style sheets (.css) and scripts (.js) of the module linked into every page, in order.
    std::vector<std::string> custom_files;
    //! More MIME types by file extension (without the dot, any case).
    std::map<std::string, std::string> mime_types;
    ServerMessages messages;
};

}  // namespace fw::web
