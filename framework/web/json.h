#pragma once
#include <nlohmann/json.hpp>

namespace fw::web {
using Json = nlohmann::json;
}
