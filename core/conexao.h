#pragma once
// A database connection of a data module: the attachment, how to log in,
// and the events around connecting. It connects on first use.

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/data/firebird/database.h"
#include "framework/data/firebird/reach.h"

namespace tolv {

//! What the process knows of its databases' reach: one log line when a
//! database stops answering (which one, and why, in Portuguese) and one at
//! the first call it answers again, on any connection, however many
//! sessions meet the same outage. A new cause within an outage (the server
//! back with a refused login, say) is a debug line. Told by every
//! attachment made with it (ConnectParams::reach); shared by the sessions;
//! thread-safe.
class EstadoBancos : public fw::data::fb::ReachWatch {
public:
    //! A connect to `banco` begun at `desde` failed, or its connection was
    //! found lost. One begun before `banco` answered again belongs to the
    //! outage that answer ended: a debug line, not a new outage.
    void Falhou(const std::string& banco, std::string_view mensagem,
                std::chrono::steady_clock::time_point desde = std::chrono::steady_clock::now());
    //! A connect to `banco` succeeded, or a call on it was answered.
    void Conectou(const std::string& banco);
    //! True while the last word on `banco` was a failure.
    bool Inacessivel(const std::string& banco) const;

    void Lost(const std::string& database, const fw::data::fb::DatabaseError& error,
              std::chrono::steady_clock::time_point since) override;
    void Answered(const std::string& database) override;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_falhas;  //!< unreachable database -> the failure logged
    std::map<std::string, std::chrono::steady_clock::time_point> m_voltas;  //!< database -> when its last outage ended
    std::atomic<size_t> m_quantas{0};             //!< m_falhas' size, read without the lock
};

//! What the log says of a failed connect: the cause in Portuguese (with the
//! engine's words where they add a detail), and the user that tried when it
//! was the login that was refused (never the password).
std::string MotivoDaFalha(const fw::data::fb::DatabaseError& e, std::string_view usuario);

class ConexaoBanco {
public:
    explicit ConexaoBanco(std::string nome) : m_nome(std::move(nome)) {}
    ConexaoBanco(const ConexaoBanco&) = delete;
    ConexaoBanco& operator=(const ConexaoBanco&) = delete;

    const std::string& Nome() const { return m_nome; }
    //! Login; the database path is set by BeforeConnect.
    fw::data::fb::ConnectParams& Params() { return m_params; }

    //! Connections made from now on borrow their attachments from `pool`.
    void UsaPool(fw::data::fb::AttachmentPool* pool) { m_pool = pool; }
    //! Failed connects, and every call's loss or answer, are told to `estado` (none: to nobody).
    void UsaEstado(EstadoBancos* estado) {
        m_estado = estado;
        m_params.reach = estado;
    }

    bool Connected() const { return m_att.Connected(); }
    //! Runs BeforeConnect, connects, runs AfterConnect; nothing when connected.
    void Open();
    //! Ends the attachment (an active transaction of it is rolled back by the engine).
    void Close();
    //! Ends the attachment when `e` says it is lost (server down, database
    //! shut down or gone), so that the next use connects again; any other
    //! error, or the loss of another database named by it, leaves it as it
    //! is. The loss was told to `estado` by the call that found it.
    void FechaSePerdida(std::exception_ptr e);
    //! The attachment, connected first when it is not.
    fw::data::fb::Attachment& Banco();
    //! The attachment object as it is (providers keep its address).
    fw::data::fb::Attachment& Attachment() { return m_att; }
    //! A transaction that writes (a save, a key drawn): its waits for other
    //! users' saves (a lock they hold) and for a silent server end, all of
    //! them together, within one statement limit, as a click's waits do.
    fw::data::fb::Transaction IniciaGravacao();

    std::function<void(ConexaoBanco&)> BeforeConnect;
    std::function<void(ConexaoBanco&)> AfterConnect;

private:
    std::string m_nome;                     //!< component name ("Conexao", "CnxLog")
    fw::data::fb::ConnectParams m_params;   //!< login and path of the next connect
    fw::data::fb::Attachment m_att;         //!< the live attachment
    fw::data::fb::AttachmentPool* m_pool = nullptr;  //!< process-wide, outlives the session
    EstadoBancos* m_estado = nullptr;                //!< process-wide, outlives the session
};

}  // namespace tolv

namespace tolv {

//! A database path "host/port:path" taken apart for drivers that want the
//! pieces: DataBase after the first ":", Server before the first "/" (when
//! it precedes the ":"), Port the four characters after the first "/".
struct PartesCaminho {
    std::string DataBase;
    std::string Server;
    std::string Port;
};
PartesCaminho DivideCaminho(std::string_view caminho);

}  // namespace tolv
