#pragma once
// The data side of the field lookup: a code typed into a field is looked up
// in its table on the main data module's validation runner; the columns of
// the row found are copied, by position, into the receiving fields of the
// record; a blank code clears them; a code not found clears them and the
// code itself. Showing the message and moving the focus are the screen's
// (common/valida_campo_lookup.h); the statement carries the typed code only
// as a bound parameter, and the table and column names come from code.

#include <string>
#include <string_view>
#include <vector>

namespace fw::data {
class ClientDataSet;
class Field;
namespace fb {
class DatabaseError;
}
}  // namespace fw::data

namespace tolv {

//! One field lookup: SELECT `campo_lookup` FROM `tabela` WHERE `campo_pk` =
//! the field's text. `campo_pk` may list several key columns, compared with
//! the same-named fields of the record.
struct ArgumentosLookup {
    std::string_view tabela;
    std::string_view campo_pk;       //!< key column, or comma-separated key columns
    std::string_view campo_lookup;   //!< comma-separated columns
    std::string_view campo_recebe;   //!< comma-separated fields; empty: as campo_lookup
    std::string_view msg_erro;       //!< shown when the code is not found
    //! One letter per key column: "I" a whole number, anything else text.
    std::string_view tipo_pk = "S";
    //! After a code not found, the focus goes back to the field's control.
    bool refoca = false;
};

enum class ResultadoLookup {
    Encontrado,    //!< the receiving fields hold the row's values
    Limpo,         //!< blank code: the receiving fields were cleared
    NaoEncontrado  //!< the receiving fields and the code were cleared
};

//! The comma-separated names, each trimmed.
std::vector<std::string> ListaNomes(std::string_view texto);

//! Sets the text typed into a lookup's field (Field::SetAsString). One the
//! field cannot hold, a whole number beyond its type's range or a text
//! longer than its size, can be no row's code: the field is cleared instead
//! (its lookup clears what it filled) and false is returned, for the screen
//! to say the code was not found.
bool DefineCodigoDigitado(fw::data::Field& Campo, std::string_view texto);

//! A statement that could not take a typed code as its column's type (a
//! text longer than the column, a number beyond its range): no row has it.
bool CodigoImpossivel(const fw::data::fb::DatabaseError& e);

//! Runs the lookup on `cdsValidacao` (left closed). A key of type "I" whose
//! text is not a whole number, or a code its column cannot hold (longer, or
//! beyond its range), is a code not found, never a statement error.
ResultadoLookup ConsultaLookup(fw::data::ClientDataSet& cdsValidacao, const ArgumentosLookup& args,
                               fw::data::Field& Campo);

}  // namespace tolv
