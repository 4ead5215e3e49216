#pragma once
// Upper and lower case of UTF-8 text for the letters Portuguese uses
// (ASCII and Latin-1), as edits with a character case apply them.

#include <string>
#include <string_view>

#include "framework/web/json.h"

namespace fw::web {

enum class CharCase { Normal, Upper, Lower };
NLOHMANN_JSON_SERIALIZE_ENUM(CharCase, {{CharCase::Normal, "normal"}, {CharCase::Upper, "upper"}, {CharCase::Lower, "lower"}})

std::string Utf8Upper(std::string_view text);
std::string Utf8Lower(std::string_view text);
std::string ApplyCharCase(std::string text, CharCase c);

}  // namespace fw::web
