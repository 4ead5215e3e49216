/*
 * Opens and closes a data module's database connection and keeps the shared record of which
 * databases are out of reach. ConexaoBanco connects when Banco is first called and reports failed
 * connects to EstadoBancos, which also hears of losses and answers through Lost and Answered. A
 * mutex guards its two maps, while an atomic count lets the frequent answers skip the lock.
 * DivideCaminho stands apart and only splits a path text.
 */
#include "core/conexao.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"

namespace tolv {

std::string MotivoDaFalha(const fw::data::fb::DatabaseError& e, std::string_view usuario) {
    if (!e.IsLoginRefused()) return fw::data::fb::ErrorText(e);
    return "login do usuário " + std::string(usuario) + " recusado: " + fw::data::fb::ErrorText(e);
}

void EstadoBancos::Falhou(const std::string& banco, std::string_view mensagem,
                          std::chrono::steady_clock::time_point desde) {
    std::string texto = fw::util::OneLine(mensagem);
    {
        std::lock_guard lock(m_mutex);
        // Example: the outage ended at second 5, and a call begun at second 1 fails at second 6.
        // As 1 is before 5, it opens no new outage.
        if (const auto volta = m_voltas.find(banco); volta != m_voltas.end() && desde < volta->second) {
            // Waited out in the outage already told, ended while it waited.
            spdlog::debug("banco {}: chamada iniciada antes da volta falhou: {}", banco, texto);
            return;
        }
        // Inserts only when the database has no failure on record, so nova marks the start of an
        // outage.
        auto [it, nova] = m_falhas.try_emplace(banco, texto);
        m_quantas = m_falhas.size();
        if (!nova) {
            // One error line per outage; a new cause within it is a detail.
            if (it->second == texto) return;
            it->second = texto;
            spdlog::debug("banco {} ainda inacessível: {}", banco, texto);
            return;
        }
    }
    // Logged after the lock is released, so other sessions do not wait for the log.
    spdlog::error("banco {} inacessível: {}", banco, texto);
}

void EstadoBancos::Conectou(const std::string& banco) {
    {
        std::lock_guard lock(m_mutex);
        // Nothing to erase means there was no outage, so no return time is noted and no line
        // logged.
        if (m_falhas.erase(banco) == 0) return;
        m_quantas = m_falhas.size();
        m_voltas[banco] = std::chrono::steady_clock::now();
    }
    spdlog::info("banco {} acessível de novo", banco);
}

void EstadoBancos::Lost(const std::string& database, const fw::data::fb::DatabaseError& error,
                        std::chrono::steady_clock::time_point since) {
    Falhou(database, fw::data::fb::ErrorText(error), since);
}

void EstadoBancos::Answered(const std::string& database) {
    // A failure recorded just after this read is not missed for good: the next answer sees the
    // count.
    if (m_quantas == 0) return;  // every call comes here: no lock while all is well
    Conectou(database);
}

bool EstadoBancos::Inacessivel(const std::string& banco) const {
    std::lock_guard lock(m_mutex);
    return m_falhas.count(banco) != 0;
}

void ConexaoBanco::Open() {
    if (Connected()) return;
    // Runs before m_params is read, so it can still set the path. It must not call Banco, which
    // would enter Open again while still unconnected.
    if (BeforeConnect) BeforeConnect(*this);
    const auto desde = std::chrono::steady_clock::now();
    try {
        m_att = m_pool ? fw::data::fb::Attachment::Connect(m_params, *m_pool) : fw::data::fb::Attachment::Connect(m_params);
    } catch (const fw::data::fb::DatabaseError& e) {
        // A refused login or a missing file, which no call tells: the connect's own word.
        if (m_estado) m_estado->Falhou(m_params.database, MotivoDaFalha(e, m_params.user), desde);
        throw;
    }
    if (AfterConnect) AfterConnect(*this);
}

void ConexaoBanco::Close() {
    if (Connected()) m_att.Disconnect();
}

void ConexaoBanco::FechaSePerdida(std::exception_ptr e) {
    try {
        // Rethrown only to learn its type; `e` must hold an exception, as a null pointer is not
        // allowed here.
        std::rethrow_exception(e);
    } catch (const fw::data::fb::DatabaseError& erro) {
        if (!erro.IsConnectionLost()) return;
        // Another database's loss (the log's, met in a save on this one).
        if (!erro.Database().empty() && erro.Database() != m_params.database) return;
        Close();
        // The pool's other attachments to it are lost with this one.
        if (m_pool) m_pool->Discard(m_params.database);
    } catch (...) {
    }
}

fw::data::fb::Attachment& ConexaoBanco::Banco() {
    Open();
    return m_att;
}

fw::data::fb::Transaction ConexaoBanco::IniciaGravacao() {
    return Banco().StartTransaction({.wait_limit_seconds = m_params.statement_timeout_seconds});
}

}  // namespace tolv

namespace tolv {

PartesCaminho DivideCaminho(std::string_view caminho) {
    PartesCaminho p;
    const size_t colon = caminho.find(':');
    const size_t slash = caminho.find('/');
    p.DataBase = std::string(colon == std::string_view::npos ? caminho : caminho.substr(colon + 1));
    const std::string_view before = colon == std::string_view::npos ? caminho : caminho.substr(0, colon);
    // The minimum stops the cut at the colon: "srv/3050:/dados/b.fdb" gives Server "srv", Port
    // "3050" and DataBase "/dados/b.fdb".
    p.Server = slash == std::string_view::npos ? std::string() : std::string(before.substr(0, std::min(before.size(), slash)));
    p.Port = std::string(slash == std::string_view::npos ? caminho.substr(0, 4) : caminho.substr(slash + 1, 4));
    return p;
}

}  // namespace tolv
