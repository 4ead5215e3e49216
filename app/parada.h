#pragma once
// The program's stop (TERM or INT) within a bound that fits the service
// unit's TimeoutStopSec (30 s), so that systemd never has to kill it: the
// server answers the requests under way and ends the sessions within its
// stop_timeout (20 s); every wait for a database server ends 5 s before
// that, so that a click or a logout row held by a silent server still ends
// (the user told "Falha de conexão!", the row logged as not written), and a
// stop held only by such waits ends just after that step; whatever still
// holds the process 5 s past the bound (25 s) is left behind.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fw::web {
class Server;
}

namespace tolv {

class PrazoDeParada {
public:
    static constexpr std::chrono::seconds kFolgaBancos{5};    //!< before the server's bound
    static constexpr std::chrono::seconds kFolgaProcesso{5};  //!< after it

    PrazoDeParada() = default;
    //! Made before the server module, it outlives what the stop ends (the
    //! sessions, the database attachments) and lets the process go then.
    ~PrazoDeParada();
    PrazoDeParada(const PrazoDeParada&) = delete;
    PrazoDeParada& operator=(const PrazoDeParada&) = delete;

    //! Stops `server`, whose bound is `limite`; from here on the process
    //! ends by limite + kFolgaProcesso at the latest.
    void Para(fw::web::Server& server, std::chrono::seconds limite);

private:
    std::mutex m_mutex;
    std::condition_variable m_fim;
    bool m_terminou = false;
    std::thread m_vigia;
};

}  // namespace tolv
