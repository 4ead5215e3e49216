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

}  // namespace fw::data::fb
