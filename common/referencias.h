#pragma once
// The database's refusal of a reference (a foreign key of db/main_references.sql)
// told the way a user understands it: which screen still uses the record, or
// that a record this one names is gone. The caller logs the refusal.

#include <optional>
#include <string>
#include <string_view>

namespace tolv {

//! The screen where the rows of `tabela` are kept ("ZQ_PRODUCAO" gives
//! "Produção Diária"); empty for a table no screen of the module shows.
std::string_view TelaDaTabela(std::string_view tabela);

//! The message for a server text about a violated foreign key, or nothing
//! when the text is about something else.
std::optional<std::string> MensagemDeReferencia(std::string_view mensagem_do_banco);

}  // namespace tolv
