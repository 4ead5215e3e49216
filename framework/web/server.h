#pragma once
// The HTTP server: an io_context per thread (one per core by default), each
// connection pinned to one of them, plain or TLS (1.2 or newer), a body
// limit, at most so many requests in flight (the others wait their turn) and
// so many connections (the others wait to be accepted). Requests go to the
// Application; what may block runs on the server's worker pool (see
// framework/web/README.md).

#include <cstdint>
#include <memory>
#include <string>

namespace fw::web {

class Application;

//! Loads a PEM certificate chain and private key as the server does, or
//! throws std::runtime_error naming the file and the cause: missing or
//! unreadable, not PEM, a key protected by a passphrase (never asked for on
//! the terminal), a key that is not the certificate's.
void CheckTlsFiles(const std::string& certificate, const std::string& key);

class Server {
public:
    explicit Server(Application& app);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    //! Binds and starts serving on the configured threads; throws ListenError when it cannot listen.
    void Start();
    //! The port bound (useful when the configuration asked for 0).
    uint16_t Port() const;
    //! Stops accepting; a connection at rest is closed, a request not yet
    //! started is refused (503; the resend of an event already run gets its
    //! answer), one under way is answered, and the sessions
    //! end, each after its running job and all at once. Waits for that up to
    //! `WebConfig::stop_timeout`, then closes what is left and joins the
    //! threads (the workers' running jobs too). True when all was done in time.
    bool Stop();
    //! Blocks until Stop.
    void Wait();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace fw::web
