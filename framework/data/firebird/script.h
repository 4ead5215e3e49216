#pragma once
// Runs SQL scripts (schema and data files) against an attachment.

#include <string>
#include <string_view>

#include "framework/data/firebird/database.h"

namespace fw::data::fb {

//! Runs every statement of a script. Definitions are committed one by one
//! (the engine needs them committed before the next statement uses them);
//! data statements share one transaction, committed at the end or at an
//! explicit COMMIT. On an error nothing of the pending data is kept and the
//! error names the statement's position.
void RunScript(Attachment& att, std::string_view script);
void RunScriptFile(Attachment& att, const std::string& path);

}  // namespace fw::data::fb
