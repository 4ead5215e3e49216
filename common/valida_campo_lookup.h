#pragma once
// Lookups of typed codes in the session's screens: the field lookup that
// fills a record's description fields from the code typed into one of its
// fields (and says so when the code does not exist), the same for a pair of
// plain code and description edits, and the small helpers the lookups and
// their callers share. Statements run on the session's main data module;
// what the user typed goes in only as bound parameters.

#include <string>
#include <string_view>

#include "core/consulta_lookup.h"

namespace fw::data {
class Field;
}
namespace fw::web {
class Edit;
}

namespace tolv {

class Tdm;

//! The field lookup of the session's screens: found, the receiving fields
//! get the row's values; a blank code clears them; a code not found clears
//! them and the code, shows `msg_erro` (alert icon) and, when `refoca`,
//! puts the focus back on the control showing the field. Then the grid the
//! field's Origin names refreshes its row.
void ValidaCampoLookup(Tdm& dm, const ArgumentosLookup& args, fw::data::Field& Campo);
//! The same on the running session's main data module; `Grid` "S" keeps the
//! focus where it is, anything else refocuses.
void ValidaCampoLookup(std::string_view Tabela, std::string_view Campo_PK, std::string_view Campo_Lookup,
                       std::string_view Campo_Recebe, std::string_view MsgErro, std::string_view Tipo_PK,
                       fw::data::Field& Campo, std::string_view Grid);

//! Text typed into the field of a lookup (its OnSetText): one the field
//! cannot hold is a code not found, told as ValidaCampoLookup tells it;
//! anything else is set as typed (DefineCodigoDigitado).
void DigitaCodigoLookup(const ArgumentosLookup& args, fw::data::Field& Campo, std::string_view texto);

//! The description of the code typed into `EditCodigo`: column `Campo` of
//! `Tabela` where `Chave` equals the typed text. Not found: both edits
//! cleared and `MsgErro` shown (info icon) unless blank; so is a code the
//! column cannot hold (CodigoImpossivel). A blank code only
//! clears the description.
void BuscaDescricao(std::string_view Tabela, std::string_view Chave, std::string_view Campo, fw::web::Edit& EditCodigo,
                    fw::web::Edit* EditDescricao, std::string_view MsgErro);

//! "Form.Grid": that form's grid shows its current row again and takes the
//! focus. Anything else (blank, no such form or grid) is ignored.
void AtualizaLinhaGrid(std::string_view Origem);

//! The column name without its table prefix ("R.NOME" -> "NOME").
std::string RemovePrefixoTabela(std::string_view Campo);

//! " AND " when the statement already holds WHERE (any case), else " WHERE ".
std::string RetornaWhereAnd(std::string_view SQL);

}  // namespace tolv
