#pragma once
// The key counter: the next integer key of a table, from table PK of the
// main database (TABELA, ID). A counter moves by a conditional update, so
// two sessions never get the same key; a counter that does not exist yet is
// seeded from the table's largest key.

#include <stdexcept>
#include <string>
#include <string_view>

namespace fw::data::fb {
class Attachment;
class Transaction;
}  // namespace fw::data::fb

namespace tolv {

//! The failure of the key counter; its message starts with the fixed text
//! and carries the cause after "->".
class KeyCounterError : public std::runtime_error {
public:
    explicit KeyCounterError(const std::string& cause);
};

//! The fixed first line of the counter's error message.
inline constexpr std::string_view kErroGeraIdentificador =
    "[Server error: 6191] Erro ao gerar identificador de registro!";

//! How many times a draw re-reads the counter after losing it to another
//! session before it gives up.
inline constexpr int kTentativasGeraIdentificador = 1000;

//! The cause told when another save held the counter for as long as the
//! draw's transaction may wait (its wait_limit_seconds).
inline constexpr std::string_view kContadorOcupado =
    "Outro usuário está salvando agora um registro deste mesmo tipo. Aguarde alguns instantes e salve novamente.";

//! The next key of `tabela` (upper-cased), drawn inside `tr`: it becomes
//! final when `tr` commits and is given back by a rollback. While another
//! transaction holds the counter the draw waits for it, no longer than
//! `tr` may wait (Transaction::WaitLeft), then fails with kContadorOcupado.
//! Throws KeyCounterError on any failure but an unreachable database, whose
//! DatabaseError reaches the caller as it is.
int GeraIdentificador(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::string_view tabela);

}  // namespace tolv
