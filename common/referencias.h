#pragma once
// The database's refusal of a reference (a foreign key of db/main_references.sql)
// told the way a user understands it: which screen still uses the record, or
// which record this one names is gone and where. The caller logs the refusal.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw::data {
class ClientDataSet;
}

namespace tolv {

//! The screen where the rows of `tabela` are kept ("ZQ_PRODUCAO" gives
//! "Produção Diária"); empty for a table no screen of the module shows.
std::string_view TelaDaTabela(std::string_view tabela);

//! The message for a server text about a violated foreign key, or nothing
//! when the text is about something else. `Registro`, the row being
//! written when known, names where a record gone was named: a visit's
//! procedure keeps the agent and establishment the visit had when the row
//! was added, which its grid does not show.
std::optional<std::string> MensagemDeReferencia(std::string_view mensagem_do_banco,
                                                const fw::data::ClientDataSet* Registro = nullptr);

//! A deletion refused because another user changed the record after it
//! was read (a row of its own added, a save at the same moment).
std::string AlteradoAntesDaExclusao();

//! The columns and values the engine names in a refused key or reference:
//! `Problematic key value is ("CD_VISITA" = 3, "CD_CNAE" = '4723-7/00')`.
std::vector<std::pair<std::string, std::string>> ValoresDaChave(std::string_view mensagem_do_banco);

}  // namespace tolv
