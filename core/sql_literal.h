#pragma once
// Quoting for statement texts that must be built. Values from users or from
// outside go in as bound parameters wherever the statement allows; where a
// text has to be pasted into SQL, it goes through these.

#include <string>
#include <string_view>

namespace tolv {

//! A text as one SQL string literal: enclosed in apostrophes, inner
//! apostrophes doubled ("it's" gives 'it''s').
std::string SqlLiteral(std::string_view text);

//! A name as a quoted SQL identifier: enclosed in double quotes, inner
//! double quotes doubled. Quoted names are case-sensitive, so callers pass
//! them as stored (upper case for the module's tables).
std::string SqlIdentifier(std::string_view name);

}  // namespace tolv
