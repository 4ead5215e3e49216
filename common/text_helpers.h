#pragma once
// Text and value helpers shared by every screen: conversions that never
// fail, cleaning of typed texts, and the pieces of a postcode reply.

#include <string>
#include <string_view>

#include "framework/data/value.h"

namespace tolv {

//! Trims blanks and control characters at both ends.
std::string Trim(std::string_view text);

//! The trimmed text as a whole number ("$" or "0x" prefix: hexadecimal);
//! 0 when blank, not a number or outside the 32-bit range.
int TextoParaInteiro(std::string_view texto);

//! "TRUE" or "FALSE".
std::string BoolParaTexto(bool valor);

//! Null for a null value and for one whose text is blank; else the value.
fw::data::Value VazioParaNulo(const fw::data::Value& valor);

//! True for an empty text and for the usual spellings of an empty date mask
//! or of the zero date ("/  /", "30/12/1899", "00000000" ...).
bool DataVazia(std::string_view data);

//! The interval between two dates typed as dd/mm/yyyy, as "<y>A <m>M <d>D";
//! "0A 0M 0D" when either is blank or not a date.
std::string CalculaIdade(std::string_view inicio, std::string_view fim);

//! The digits of the text, in order.
std::string SoNumeros(std::string_view texto);
inline std::string ApenasNumeros(std::string_view texto) { return SoNumeros(texto); }

//! The first `tamanho` characters of the text, left-padded with "0".
std::string CompletaZeros(std::string_view texto, int tamanho);

//! What follows the last "/" (the whole text when there is none).
std::string UltimoTrechoURL(std::string_view texto);

//! The trimmed text with accented letters replaced by plain ones.
std::string RemoveAcentos(std::string_view texto);

//! Line breaks become one blank; blanks before a break are dropped.
std::string QuebraLinhaParaEspaco(std::string_view texto);

//! One item of a postcode service's piped reply ("cep:...|logradouro:...|
//! bairro:...|ibge:..."): 1 postcode, 2 street, 3 district, 4 municipality
//! code; upper case without accents. Empty for "erro:true", for an item
//! the reply lacks and for an unknown item number.
std::string RetornaCampoCEP(int item, std::string_view resposta);

}  // namespace tolv
