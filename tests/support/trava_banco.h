#pragma once
// Another session's save caught in the middle, for tests that need the
// program to be inside a statement at a known moment: a transaction that
// wrote a row and holds it, so that the program's statement writing the
// same row waits for it; and that wait seen from outside, in the engine's
// monitoring tables. The test then ends the hold, or kills or freezes the
// server under the waiting statement.

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "framework/data/firebird/database.h"
#include "framework/data/params.h"

namespace tolv::testing {

class Trava {
public:
    //! Connects to the database; holds nothing yet.
    explicit Trava(const fw::data::fb::ConnectParams& banco);
    ~Trava();  // rolls back; nothing when the server is gone
    Trava(Trava&&) noexcept = default;
    Trava& operator=(Trava&&) noexcept = default;

    //! Runs a statement in the held transaction.
    Trava& Executa(const std::string& sql, const fw::data::Params& params = {});
    //! Commits: the waiting statement goes on.
    void Confirma();

    //! The key counter's row of `tabela` (PK), as a key being drawn.
    static Trava DoContador(const fw::data::fb::ConnectParams& principal, const std::string& tabela);
    //! The key LOG gives its next row, as an audit row being written.
    static Trava DoLog(const fw::data::fb::ConnectParams& log);
    //! A user's preference of a screen (USUARIO_PREFERENCIA), as another
    //! tab of his writing the same first preference.
    static Trava DaPreferencia(const fw::data::fb::ConnectParams& principal, int usuario, const std::string& tela,
                               const std::string& opcao, const std::string& valor);

private:
    fw::data::fb::Attachment m_att;
    fw::data::fb::Transaction m_tr;
};

//! A statement the engine works on for `quanto`, waiting on nobody: a slow
//! server's work, or a save's other statements.
void Trabalha(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::chrono::milliseconds quanto);

//! A hold that ends (Trava::Confirma) on a thread of its own when Solta is
//! called or, at the latest, once `prazo` passed: a statement that would
//! wait for it for ever then goes on, so a test that expects the wait to
//! end sooner fails instead of hanging.
class SoltaNoPrazo {
public:
    SoltaNoPrazo(Trava trava, std::chrono::seconds prazo);
    ~SoltaNoPrazo();  // Solta
    SoltaNoPrazo(const SoltaNoPrazo&) = delete;
    SoltaNoPrazo& operator=(const SoltaNoPrazo&) = delete;

    //! Ends the hold now (nothing when it ended already) and waits for it.
    void Solta();

private:
    std::promise<void> m_solta;
    std::thread m_fim;
};

//! Waits until a statement of another connection to `banco` whose text
//! contains `trecho` is running (it waits for a hold, say); false when
//! none did within `limite`.
bool EsperaComando(const fw::data::fb::ConnectParams& banco, const std::string& trecho,
                   std::chrono::seconds limite = std::chrono::seconds(60));

}  // namespace tolv::testing
