#pragma once
// The files of the web folder every page loads: the page lists them, and the
// program checks at start that the folder holds them (without them every
// page stays blank).

#include <string>
#include <vector>

#include "framework/web/web_config.h"

namespace fw::web {

//! In the page's order: style sheets (the libraries', the client's, the
//! module's), then scripts; addresses from the root, with the module's query
//! strings.
std::vector<std::string> PageFiles(const WebConfig& config);

//! Those of them (and the icon) `config.web_root` lacks, as paths within it.
std::vector<std::string> MissingWebFiles(const WebConfig& config);

}  // namespace fw::web
