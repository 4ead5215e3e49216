#pragma once
// How a paged list orders its rows in the database. Texts are compared as
// Portuguese readers expect (case and accents do not part the alphabet), and
// rows tied on every term follow the key in the terms' direction, so that a
// descending order is the ascending one read backwards.
//
// An order whose terms share one direction and are texts, dates, times or
// exact numbers is also one text per row (`texto`): each term's
// value written so that it sorts as the value does, then the key, joined by
// a character below any other, in the collation WIN_PTBR. No two rows share
// it, so an index on it serves a page anywhere (the rows after one are those
// above its text). The same expression over a table's own columns is the
// index that serves a list over that table (db/main_sort_indexes.sql):
//
//   (IIF(NOME IS NULL, ASCII_CHAR(1), ASCII_CHAR(2) || TRIM(TRAILING FROM NOME))
//    || ASCII_CHAR(1) || (CODIGO + 5000000000000000)) COLLATE WIN_PTBR

#include <string>
#include <vector>

#include "framework/data/field_def.h"

namespace tolv {

struct TermoOrdem {
    std::string expressao;                      //!< as the statement names the column
    const fw::data::FieldDef* campo = nullptr;  //!< its description; null: unknown
    bool crescente = true;
};

struct OrdemLista {
    std::string termos;  //!< the ORDER BY list, the key's term last
    std::string texto;   //!< the order as one text per row; empty when it cannot be one
    bool crescente = true;
    bool pela_chave = false;  //!< the key alone (its text is the key itself)
    //! A term is a text the statement computes: its part of `texto` is that
    //! text in WIN1252 under WIN_PTBR, where `termos` compare it in Unicode,
    //! so the two may part on a few characters; `texto` then serves only a
    //! list read along its index, over the statement's own expression (the
    //! engine matches an index to an expression of a table's columns, not to
    //! one of a derived table's computed column).
    bool calculada = false;
};

//! The order of `termos`, ties by `chave` (a term naming the key ends it).
OrdemLista MontaOrdem(const std::vector<TermoOrdem>& termos, const TermoOrdem& chave);

//! `expressao`, naming the result column `campo`, as an ORDER BY term: a
//! text compared as Portuguese readers expect (a table's column in the
//! databases' WIN1252 by its collation, an expression converted first),
//! anything else as it is.
std::string OrdemDeTexto(const std::string& expressao, const fw::data::FieldDef& campo);

}  // namespace tolv
