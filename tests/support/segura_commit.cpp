#include "tests/support/segura_commit.h"

#include <cctype>
#include <stdexcept>
#include <thread>
#include <utility>

#include "framework/data/firebird/script.h"

namespace tolv::testing {

namespace fb = fw::data::fb;

namespace {

// TESTE_SEGURA holds the hold's state: ARMADA while armed, TABELA the table
// the commit must have written ('' for any write), SEGURADA the transaction
// held. The held commit waits for the row of TESTE_SEGURA_TRAVA, which the
// test holds while armed. Transactions of the test's own (context
// TESTE_SEGURA) are never held. The first commit that claims the armed row
// is the one held; a claim that meets another one's gives up.
constexpr const char* kInstala = R"(
CREATE TABLE TESTE_SEGURA (ID INTEGER NOT NULL PRIMARY KEY, ARMADA SMALLINT NOT NULL, TABELA VARCHAR(63) NOT NULL,
  SEGURADA BIGINT);
CREATE TABLE TESTE_SEGURA_TRAVA (ID INTEGER NOT NULL PRIMARY KEY);
INSERT INTO TESTE_SEGURA VALUES (1, 0, '', NULL);
INSERT INTO TESTE_SEGURA_TRAVA VALUES (1);
COMMIT;
SET TERM ^ ;
CREATE TRIGGER TESTE_SEGURA_COMMIT ON TRANSACTION COMMIT AS
DECLARE ALVO VARCHAR(63);
DECLARE ESCREVEU BIGINT = 0;
DECLARE ESTA BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'TESTE_SEGURA') IS NOT NULL) THEN EXIT;
  ALVO = NULL;
  SELECT TABELA FROM TESTE_SEGURA WHERE ID = 1 AND ARMADA = 1 INTO :ALVO;
  IF (ALVO IS NULL) THEN EXIT;
  IF (ALVO = '') THEN
    SELECT COALESCE(SUM(R.MON$RECORD_INSERTS + R.MON$RECORD_UPDATES + R.MON$RECORD_DELETES), 0)
      FROM MON$TRANSACTIONS T JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$STAT_ID
      WHERE T.MON$TRANSACTION_ID = CURRENT_TRANSACTION INTO :ESCREVEU;
  ELSE
    EXECUTE STATEMENT 'SELECT COUNT(*) FROM "' || ALVO || '" WHERE RDB$RECORD_VERSION = CURRENT_TRANSACTION'
      INTO :ESCREVEU;
  IF (ESCREVEU = 0) THEN EXIT;
  ESTA = CURRENT_TRANSACTION;
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      UPDATE TESTE_SEGURA SET ARMADA = 0, SEGURADA = :ESTA WHERE ID = 1 AND ARMADA = 1;
      IF (ROW_COUNT = 0) THEN ESTA = NULL;
    END
    WHEN ANY DO ESTA = NULL;
  END
  IF (ESTA IS NOT NULL) THEN UPDATE TESTE_SEGURA_TRAVA SET ID = ID WHERE ID = 1;
END^
SET TERM ; ^
)";

//! A table's name as the engine keeps it: letters, digits, "_" and "$", upper-cased.
std::string NomeDeTabela(std::string nome) {
    for (char& c : nome) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$')
            throw std::runtime_error("nome de tabela inválido: " + nome);
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return nome;
}

//! The statements of other connections running now, on one line, for a
//! failed wait's message.
std::string Rodando(const fb::ConnectParams& banco) {
    auto att = fb::Attachment::Connect(banco);
    auto tr = att.StartTransaction();
    std::string out = "; rodando:";
    const auto r = fb::Query(att, tr,
                             "SELECT MON$SQL_TEXT FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                             "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    for (const auto& linha : r.rows) out += " | " + linha.at(0).AsString().substr(0, 200);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

void SeguraCommit::Instala(const fb::ConnectParams& banco) {
    auto att = fb::Attachment::Connect(banco);
    fb::RunScript(att, kInstala);
}

SeguraCommit::SeguraCommit(fb::ConnectParams banco) : m_banco(std::move(banco)) {}

SeguraCommit::~SeguraCommit() {
    try {
        Solta();
    } catch (const std::exception&) {
        // The database is gone: nothing is held any more.
    }
}

void SeguraCommit::Marca(const std::string& sql, const fw::data::Params& params) {
    auto att = fb::Attachment::Connect(m_banco);
    auto tr = att.StartTransaction();
    fb::Query(att, tr, "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'TESTE_SEGURA', '1') FROM RDB$DATABASE");
    fb::Execute(att, tr, sql, params);
    tr.Commit();
}

void SeguraCommit::Segura(const std::string& tabela) {
    if (m_trava) throw std::runtime_error("já há um commit segurado");
    const std::string nome = NomeDeTabela(tabela);
    // The row is held before the hold is armed: no commit meets an armed
    // hold that lets it through.
    Trava trava(m_banco);
    trava.Executa("UPDATE TESTE_SEGURA_TRAVA SET ID = ID WHERE ID = 1");
    Marca("UPDATE TESTE_SEGURA SET ARMADA = 1, TABELA = :TABELA, SEGURADA = NULL WHERE ID = 1", {{"TABELA", nome}});
    m_trava.emplace(std::move(trava));
}

bool SeguraCommit::Segurado(std::chrono::seconds limite) {
    auto att = fb::Attachment::Connect(m_banco);
    for (const auto fim = std::chrono::steady_clock::now() + limite;;) {
        {
            auto tr = att.StartTransaction();
            const auto r = fb::Query(att, tr, "SELECT SEGURADA FROM TESTE_SEGURA WHERE ID = 1");
            tr.Commit();
            if (!r.rows.at(0).at(0).IsNull()) return true;
        }
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SeguraCommit::Solta() {
    if (!m_trava) return;
    Marca("UPDATE TESTE_SEGURA SET ARMADA = 0 WHERE ID = 1");
    m_trava.reset();  // rolled back: the held commit takes the row and goes on
}

bool SeguraCommit::Comando(const std::string& comando, std::istream& resto) {
    if (comando == "segura-commit") {
        std::string tabela;
        resto >> tabela;
        Segura(tabela);
    } else if (comando == "espera-commit") {
        if (!Segurado()) throw std::runtime_error("nenhum commit segurado");
    } else if (comando == "solta-commit") {
        Solta();
    } else if (comando == "espera") {
        std::string trecho;
        std::getline(resto >> std::ws, trecho);
        if (!EsperaComando(m_banco, trecho))
            throw std::runtime_error("nenhum comando com " + trecho + Rodando(m_banco));
    } else {
        return false;
    }
    return true;
}

}  // namespace tolv::testing
