/*
 * Puts a deadline on shutdown with a watcher thread: Para starts it before calling Stop, and the
 * destructor sets a flag under the mutex, wakes the thread and joins it. The forced exit comes
 * only if the object still exists when the deadline passes.
 */
#include "app/parada.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "framework/data/firebird/database.h"
#include "framework/web/server.h"

namespace tolv {

void PrazoDeParada::Para(fw::web::Server& server, std::chrono::seconds limite) {
    const auto inicio = std::chrono::steady_clock::now();
    fw::data::fb::StopWaitingAt(inicio + limite - kFolgaBancos);
    const auto fim = inicio + limite + kFolgaProcesso;
    m_vigia = std::thread([this, fim, total = (limite + kFolgaProcesso).count()] {
        std::unique_lock lock(m_mutex);
        if (m_fim.wait_until(lock, fim, [this] { return m_terminou; })) return;
        spdlog::error("parada não concluída em {} s: o processo termina assim mesmo", total);
        spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { l->flush(); });
        // _Exit runs no destructors or exit handlers, which could wait on whatever is stuck, so
        // the loggers are flushed by hand first.
        std::_Exit(0);
    });
    server.Stop();
}

PrazoDeParada::~PrazoDeParada() {
    {
        std::lock_guard lock(m_mutex);
        m_terminou = true;
    }
    m_fim.notify_all();
    if (m_vigia.joinable()) m_vigia.join();
}

}  // namespace tolv
