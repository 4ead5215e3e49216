#pragma once
// A private Firebird server for tests and benchmarks: scripts/firebird-server
// runs the system's server binary under a temp folder of its own (its own
// firebird.conf, security database and SYSDBA password) on a free port of a
// loopback address (127.0.0.1, or ::1). The system's Firebird service is
// never used.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/firebird/database.h"
#include "tests/support/test_databases.h"

namespace tolv::testing {

class FirebirdServer {
public:
    //! Makes the server's root with this SYSDBA password and starts it,
    //! listening on `address`.
    explicit FirebirdServer(std::string sysdba_password, std::string address = "127.0.0.1");
    ~FirebirdServer();  // stops it; the folder goes with it
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    //! Starts it again on the same port (nothing when it runs). Returns
    //! once it accepts an attachment, as the constructor does.
    void Start();
    //! Stops it the orderly way.
    void Stop();
    //! Ends it at once, as a crash would.
    void Kill();
    //! Stops its process without ending it (SIGSTOP): connections stay
    //! open and nothing answers, as with a hung server or dropped packets.
    //! Thaw lets it go on.
    void Freeze();
    void Thaw();

    uint16_t Port() const { return m_port; }
    const std::string& SysdbaPassword() const { return m_password; }
    //! How a client names a database file on this server: "127.0.0.1/PORT:/path"
    //! ("[::1]/PORT:/path" on the v6 loopback).
    std::string Database(const std::filesystem::path& file) const;
    //! A folder for database files, apart from the server's own root.
    std::string File(const std::string& name) const { return m_files.File(name); }

    //! Runs isql-fb against `database` as `user` (the password through the
    //! environment) with `input` on its standard input; throws with isql's
    //! output when it fails.
    static std::string Isql(const std::string& database, const std::string& user, const std::string& password,
                            const std::string& input);

private:
    std::string Script(const std::string& command) const;
    //! Until an attachment (to its security database) is accepted: its port
    //! opens before the server has loaded its engine, and on a busy machine
    //! the first attachment after that took longer than a program's connect
    //! limit, failing the program's first action on a server said to be up.
    void AwaitAttachment() const;

    TempFolder m_root;
    TempFolder m_files;
    std::string m_password;
    std::string m_address;
    uint16_t m_port = 0;
};

//! `p` for what a test opens before it freezes or holds the server (its
//! setup): a connect limit of a minute, the other limits kept. A private
//! server's login on a loaded machine takes longer than the short limits
//! a test puts on the calls it watches.
fw::data::fb::ConnectParams ComFolgaNaEntrada(fw::data::fb::ConnectParams p);

//! Runs a program (a path, or a name looked up in PATH) with extra
//! environment variables; returns its standard output and error, and its
//! exit status in `status`.
std::string RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int& status,
                       const std::string& input = {});

}  // namespace tolv::testing
