#pragma once
// The indexes the main database should hold (the lists' orders, read from
// db/main_sort_indexes.sql), checked by what each indexes, not by name
// only: its table, its columns or expression, its direction, uniqueness,
// and that it is active. And the making of only those that are wrong or
// missing, for an administrator's login that may alter the tables.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/firebird/database.h"

namespace tolv {

//! An index as a script makes it.
struct IndiceEsperado {
    std::string nome;
    std::string tabela;
    bool descendente = false;
    bool unico = false;
    std::vector<std::string> colunas;  //!< empty for an index over an expression
    std::string expressao;             //!< what COMPUTED BY indexes
    std::string comando;               //!< the script's CREATE statement
};

//! The CREATE INDEX statements of a script (comments skipped; the other
//! statements passed over), names and identifiers upper-cased.
std::vector<IndiceEsperado> IndicesDoScript(std::string_view script);

//! An expected index the database lacks or holds otherwise.
struct IndiceErrado {
    enum class Falta { Ausente, Inativo, Diferente };
    const IndiceEsperado* esperado;
    Falta falta;
    //! Its name, with "(inativo)" or "(outra definição)" when it is there.
    std::string Descricao() const;
};

//! Those of `esperados` the open database lacks, holds inactive, or holds
//! under that name with another table, columns, expression, direction or
//! uniqueness, in their order (read only).
std::vector<IndiceErrado> IndicesErrados(fw::data::fb::Attachment& att, std::span<const IndiceEsperado> esperados);

struct CorrecaoIndices {
    int feitos = 0;
    int falhas = 0;
};

//! Makes what IndicesErrados finds: a missing index is created, an
//! inactive one activated, one of another definition dropped and created
//! again; each logged, a failure too (the rest go on).
CorrecaoIndices CorrigeIndices(fw::data::fb::Attachment& att, std::span<const IndiceEsperado> esperados);

}  // namespace tolv
