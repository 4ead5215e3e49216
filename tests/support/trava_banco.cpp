/*
 * Keeps a row written but uncommitted on a connection of its own, so that another session writing
 * the same row has to wait. The static makers each write one such row and hand back the open
 * transaction, which ends by Confirma or by the destructor's rollback. SoltaNoPrazo moves it to a
 * thread that commits on a signal or at a deadline, and EsperaComando polls from a further
 * connection to tell when the other session's statement is running.
 */
#include "tests/support/trava_banco.h"

#include <thread>

namespace tolv::testing {

namespace fb = fw::data::fb;

// The transaction starts on the attachment, so m_att has to stay declared before m_tr.
Trava::Trava(const fb::ConnectParams& banco) : m_att(fb::Attachment::Connect(banco)), m_tr(m_att.StartTransaction()) {}

Trava::~Trava() {
    try {
        m_tr.Rollback();
    } catch (const std::exception&) {
        // The server was killed under it: nothing is held any more.
    }
}

Trava& Trava::Executa(const std::string& sql, const fw::data::Params& params) {
    fb::Execute(m_att, m_tr, sql, params);
    return *this;
}

void Trava::Confirma() { m_tr.Commit(); }

// The counter keeps its value, so the hold itself draws no key: one at 7 is written as 7, a
// missing one as 0.
Trava Trava::DoContador(const fb::ConnectParams& principal, const std::string& tabela) {
    Trava t(principal);
    // Written whether the counter exists or not: a first draw inserts it,
    // a later one updates it, and either waits for this row.
    t.Executa("UPDATE OR INSERT INTO PK (TABELA, ID) VALUES (:TABELA, COALESCE((SELECT ID FROM PK WHERE TABELA = "
              ":TABELA2), 0)) MATCHING (TABELA)",
              {{"TABELA", tabela}, {"TABELA2", tabela}});
    return t;
}

Trava Trava::DoLog(const fb::ConnectParams& log) {
    Trava t(log);
    // The identity's own sequence names the key the next row gets.
    const auto gerador = fb::Query(t.m_att, t.m_tr,
                                   "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = 'LOG' AND RDB$FIELD_NAME = 'ID'");
    const std::string nome = gerador.rows.at(0).at(0).AsString();
    // GEN_ID with step 0 reads the sequence without moving it: at 41 this row takes 42, the key
    // the next audit row will also draw, and that row then waits on this one.
    t.Executa("INSERT INTO LOG (ID, USUARIO, ACAO, LOG) VALUES (GEN_ID(\"" + nome + "\", 0) + 1, 'teste', 'MSG', 'trava')");
    return t;
}

Trava Trava::DaPreferencia(const fb::ConnectParams& principal, int usuario, const std::string& tela,
                           const std::string& opcao, const std::string& valor) {
    Trava t(principal);
    t.Executa("INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) VALUES (:U, :T, :O, :V)",
              {{"U", usuario}, {"T", tela}, {"O", opcao}, {"V", valor}});
    return t;
}

// The loop runs inside the engine and takes no row. CAST('NOW') reads the clock at each turn,
// where CURRENT_TIMESTAMP would stand still for the whole statement and the loop would never end.
void Trabalha(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::chrono::milliseconds quanto) {
    fw::data::fb::Execute(att, tr,
                          "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE T TIMESTAMP; BEGIN "
                          "T = CAST('NOW' AS TIMESTAMP); WHILE (DATEDIFF(MILLISECOND FROM T TO CAST('NOW' AS "
                          "TIMESTAMP)) < " + std::to_string(quanto.count()) + ") DO I = I + 1; END");
}

// The thread starts in the initializer and takes its future from m_solta, which therefore must be
// declared before m_fim. The lambda owns the hold from here on.
SoltaNoPrazo::SoltaNoPrazo(Trava trava, std::chrono::seconds prazo)
    : m_fim([trava = std::move(trava), fim = m_solta.get_future(), prazo]() mutable {
          // Signal or deadline, whichever comes first, leads to the same commit.
          fim.wait_for(prazo);
          try {
              trava.Confirma();
          } catch (const std::exception&) {
              // Its server gone: nothing is held any more.
          }
      }) {}

SoltaNoPrazo::~SoltaNoPrazo() { Solta(); }

void SoltaNoPrazo::Solta() {
    // Once joined, a second call returns here, so the destructor may follow an explicit Solta;
    // setting the promise twice would throw.
    if (!m_fim.joinable()) return;
    m_solta.set_value();
    m_fim.join();
}

bool EsperaComando(const fb::ConnectParams& banco, const std::string& trecho, std::chrono::seconds limite) {
    auto att = fb::Attachment::Connect(banco);
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        {
            // The monitoring tables are a snapshot per transaction: a new one each look.
            auto tr = att.StartTransaction();
            // State 1 is a statement being executed, which includes one blocked on a row.
            // CONTAINING ignores case, and this connection's own query is left out.
            const auto r = fb::Query(att, tr,
                                     "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                     "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING :TRECHO",
                                     {{"TRECHO", trecho}});
            if (r.rows.at(0).at(0).AsInteger() > 0) return true;
        }
        // Tested after the look, so even a limit of zero looks once.
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace tolv::testing
