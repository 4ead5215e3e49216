#pragma once
// The web framework's version text, shown by applications that report it.

namespace fw::web {

inline constexpr const char* kFrameworkVersion = "1.0.0";

}  // namespace fw::web
