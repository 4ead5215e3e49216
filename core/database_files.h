#pragma once
// The module's three databases as files: made from the scripts in db/ when
// they don't exist yet (embedded use and tests).

#include <string>

namespace tolv {

struct DatabasePaths {
    std::string main;   //!< registries, users, inspection tables, key counter
    std::string log;    //!< the audit table LOG
    std::string photo;  //!< attachment contents
};

//! Creates every missing database of `paths` from `schema_dir`: main.sql then
//! main_*.sql in name order (likewise log, photo), and with `demo` the
//! demo_main.sql, demo_main_*.sql ... files after them. Databases on a
//! server (fw::data::fb::OnServer) are never created. Returns the names made.
std::string CreateMissingDatabases(const DatabasePaths& paths, const std::string& schema_dir, bool demo);

//! True when any of the three is on a server.
bool AnyOnServer(const DatabasePaths& paths);

}  // namespace tolv
