#pragma once
// Codes typed into the search and filter boxes of the screens. A numeric
// code is checked as a number before it reaches a statement, where it goes
// as a bound value: a text that is no number finds nothing instead of
// failing the statement.

#include <cstdint>
#include <string_view>

namespace fw::web {
class Edit;
}

namespace tolv {

//! The trimmed text as a whole number of up to 18 digits (an optional
//! leading "-"); false for a blank text or anything else.
bool CodigoNumerico(std::string_view texto, int64_t& codigo);

//! BuscaDescricao for a numeric key: a code that is no number is reported
//! and cleared like a code not found, without running the lookup.
void BuscaDescricaoNumerica(std::string_view Tabela, std::string_view Chave, std::string_view Campo,
                            fw::web::Edit& EditCodigo, fw::web::Edit* EditDescricao, std::string_view MsgErro);

}  // namespace tolv
