#pragma once
// JSON text of an answer, the same bytes nlohmann's dump(-1, ' ', false,
// replace) writes, faster: plain ASCII strings (nearly every grid cell) are
// copied as they stand instead of going through the escaper byte by byte.

#include <string>

#include "framework/web/json.h"

namespace fw::web {

//! Compact JSON text; invalid UTF-8 becomes U+FFFD, as the answers always had it.
std::string JsonText(const Json& value);

}  // namespace fw::web
