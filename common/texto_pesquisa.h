#pragma once
// What a picker's search box takes and what its search binds: never more
// text than the column searched holds. The box gets the column's length (the
// browser cuts pasted text there and the server cuts whatever a request
// carries past it), and the LIKE pattern built from the text, wildcards and
// escapes included, fits the column too: the engine describes the pattern's
// parameter by the column and refuses a longer one with a truncation error.

#include <optional>
#include <string>
#include <string_view>

namespace fw::web {
class Edit;
}

namespace tolv {

class Tdm;

//! Characters the text expression `coluna` holds when read `origem`
//! ("FROM ..." of the picker's statement); 0 when it is no text column.
int TamanhoColuna(Tdm& d, const std::string& coluna, const std::string& origem);

//! Gives the box the length of `coluna` (no limit when it cannot be read).
void LimitaCaixaPesquisa(fw::web::Edit& caixa, Tdm& d, const std::string& coluna, const std::string& origem);

//! The LIKE pattern of a search: "texto%" or, `contendo`, "%texto%", with
//! `%`, `_` and `\` escaped when `escapa` (for ESCAPE '\'); the text loses its
//! last characters when the whole would pass `tamanho` characters (0: no limit),
//! so a text as long as the column finds a little more, never fails.
std::string PadraoPesquisa(std::string_view texto, bool contendo, bool escapa, int tamanho);

//! The escaped pattern of the values that start with the whole `texto`
//! (PadraoPesquisa not containing); none when the text is longer than
//! `tamanho` characters, which no value of the column can start with.
std::optional<std::string> PadraoComecaCom(std::string_view texto, int tamanho);

//! The text every row a LIKE pattern matches starts with: the pattern up to
//! its first wildcard, escapes (`escapa`: ESCAPE '\\') read; empty for "%...".
std::string PrefixoDoPadrao(std::string_view padrao, bool escapa);

}  // namespace tolv
