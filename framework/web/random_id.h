#pragma once
#include <string>

namespace fw::web {
//! 128 bits from the system's cryptographic generator, as 32 hex digits.
std::string RandomId();
//! Compares secrets in time independent of where they differ.
bool SecretsEqual(const std::string& a, const std::string& b);
}  // namespace fw::web
