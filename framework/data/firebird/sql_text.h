#pragma once
// Reading SQL text: named parameters and statement boundaries, skipping
// string literals, quoted names and comments.

#include <string>
#include <string_view>
#include <vector>

namespace fw::data::fb {

struct ParsedSql {
    std::string text;                  //!< with every :NAME replaced by ?
    std::vector<std::string> names;    //!< upper-cased name of each ?, in order
};

//! Replaces ":NAME" markers by "?" (a name may occur more than once).
ParsedSql ParseNamedParams(std::string_view sql);

//! Splits a script into statements at ";" (or the terminator set by
//! "SET TERM x ;"), dropping comments-only pieces and the SET TERM lines.
std::vector<std::string> SplitScript(std::string_view script);

//! The names in a statement (keywords included), each as the database
//! names it: unquoted ones in capitals, quoted ones as written; literals
//! and comments skipped.
std::vector<std::string> NamesIn(std::string_view sql);

//! The table an INSERT, UPDATE, DELETE, UPDATE OR INSERT or MERGE writes,
//! named as NamesIn names it; empty when the text is none of those or its
//! table cannot be told.
std::string WrittenTable(std::string_view sql);

}  // namespace fw::data::fb
