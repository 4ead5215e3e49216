#pragma once
// Literal formats for statement texts that are built rather than bound:
// dates as 'MM/DD/YYYY', numbers with a decimal point, texts quoted with
// doubled apostrophes, filters joined with WHERE and AND. Texts typed by a
// user are bound as parameters wherever the statement allows it; where they
// must be pasted, ValorSQL("VARYING", ...) or SqlLiteral quotes them.

#include <string>
#include <string_view>

#include "core/sql_literal.h"
#include "framework/data/value.h"

namespace tolv {

//! 'MM/DD/YYYY'
std::string DataSQL(fw::data::Date data);
std::string DataSQL(const fw::data::Timestamp& data);

//! A date typed as dd/mm/yyyy, as DataSQL; throws fw::data::ConversionError
//! when the text is not a date.
std::string DataTextoSQL(std::string_view data);

//! `filtro` + " AND " + `condicao` when the filter already holds "WHERE",
//! else " WHERE " + `condicao` (whatever else `filtro` held is dropped).
std::string AdicionaFiltro(std::string_view filtro, std::string_view condicao);

//! A typed text as a LIKE pattern matched literally: "%", "_" and "\" get a
//! "\" before them, for a condition ending in ESCAPE '\'.
std::string LiteralLike(std::string_view texto);

//! The SQL literal of a value by its column type name ("VARYING", "LONG",
//! "FLOAT2", "DATE" ...); empty for an unknown type name. Without
//! `ponto_decimal` the numbers carry a comma, which only display texts want.
std::string ValorSQL(std::string_view tipo, const fw::data::Value& valor, bool ponto_decimal = true,
                     bool quebra_para_espaco = false, bool nulo_como_zero = false);

}  // namespace tolv
