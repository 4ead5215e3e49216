#pragma once
// Copies of stored contents in the session's own cache folder, which the
// page reaches through the session's file URLs (the other sessions cannot).

#include <cstdint>
#include <string>
#include <vector>

namespace fw::web {
class Session;
}

namespace tolv {

//! Writes `bytes` into the session's cache folder as `nome` (a plain file
//! name), replacing a file of that name; gives the name back.
std::string GravaCache(fw::web::Session& s, const std::vector<uint8_t>& bytes, const std::string& nome);

//! The address of a JPEG or PNG picture's copy in the cache, named after its
//! content so that each picture is written once and a changed one gets a new
//! address; empty for bytes that are no such picture or a copy that could
//! not be written.
std::string UrlImagemCache(fw::web::Session& s, const std::vector<uint8_t>& bytes);

}  // namespace tolv
