/*
 * Makes random identifiers as hex text and compares secret strings without stopping at the first
 * difference.
 */
#include "framework/web/random_id.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace fw::web {

std::string RandomId() {
    unsigned char bytes[16];
    // Anything but 1 means the bytes are unusable, so no id is made.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned char b : bytes) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

bool SecretsEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Gathers differing bits; one mismatch keeps diff nonzero.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace fw::web
