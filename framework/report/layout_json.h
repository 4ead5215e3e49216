#pragma once
// The layout file format: a JSON document whose first key is the format
// signature ("format": "tolv-report") and whose second is its version. A blob
// without that signature (another program's template, a picture, binary
// noise) is foreign; one with the signature that cannot be read is corrupt.
// Neither ever throws.

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/report/layout.h"

namespace fw::report {

inline constexpr std::string_view kLayoutFormat = "tolv-report";
inline constexpr int kLayoutVersion = 1;

enum class LoadStatus {
    Ok,
    Foreign,       //!< not a layout of ours
    Corrupt,       //!< ours, but broken (bad JSON, wrong types, unknown kinds)
    NewerVersion,  //!< ours, written by a later version of this program
};

struct LoadResult {
    LoadStatus status = LoadStatus::Foreign;
    Layout layout;                 //!< meaningful only when status is Ok
    std::string message;           //!< why it could not be read
    bool Ok() const { return status == LoadStatus::Ok; }
};

//! The layout as JSON text (UTF-8), signature first; pictures as base64.
std::string SaveLayout(const Layout& layout);
LoadResult LoadLayout(std::string_view blob);

//! True when the blob starts with our signature, whatever follows.
bool HasLayoutSignature(std::string_view blob);

//! File versions; a missing or unreadable file loads as Foreign with a message.
void SaveLayoutFile(const Layout& layout, const std::filesystem::path& file);
LoadResult LoadLayoutFile(const std::filesystem::path& file);

}  // namespace fw::report
