#pragma once
// The program's settings, read from tolvarinda.ini (environment variables
// TOLV_SECTION_KEY override single values).

#include <string>
#include <vector>

#include "common/cripto.h"
#include "core/database_files.h"

namespace tolv {

//! The most [Servidor] Threads: each is a thread of its own, and far more
//! than the machine's processors only take memory and processes from it.
inline constexpr int kMaximoThreads = 256;

struct Configuration {
    std::string file;                //!< the settings file read, absolute
    //! [Dados] Senha is written in the file itself (an environment variable
    //! may override it there too).
    bool password_in_file = false;

    // [Servidor]
    std::string address = "127.0.0.1";
    int port = 8077;
    std::string tls_certificate;     //!< PEM file; empty serves plain HTTP
    std::string tls_private_key;
    std::string web_folder;          //!< static files of the browser side
    int threads = 0;                 //!< 0: one per processor; at most kMaximoThreads
    //! The session cookie marked Secure without a certificate here: HTTPS
    //! ends at a proxy in front (its X-Forwarded-Proto does the same).
    bool secure_cookie = false;

    // [Dados]
    std::string data_folder;         //!< embedded databases and the engine's private root
    std::string schema_folder;       //!< db/ scripts
    DatabasePaths databases;         //!< the databases the portal stand-in hands over
    bool create_demo = true;         //!< make missing embedded databases with the demo data
    std::vector<std::string> allowed_database_locations;  //!< prefixes a hand-over may name; empty: the three above
    //! Login of the main, log and photo connections. Embedded databases take
    //! any password; a server needs the site's own user and password.
    std::string database_user = "SYSDBA";
    std::string database_password;
    //! The longest wait for a database server, in seconds (0: no limit): a
    //! connect, and each statement, fetch or commit. A server that stops
    //! answering costs a user this long, then the connection message.
    int connect_timeout_seconds = 15;
    int statement_timeout_seconds = 120;

    // [Sessao]
    std::string cache_folder;        //!< one sub-folder per session
    int session_timeout_minutes = 30;

    // [Cifra]
    ChavesCifra cipher_keys;         //!< every key required: a site sets its own

    // [Servicos]
    std::string postcode_service;    //!< empty: off
    std::string company_service;
    std::string document_service;

    // [Log]
    std::string log_level = "info";  //!< debug, info, aviso or erro
    std::string log_file;            //!< empty: the standard error only
};

//! Reads the file and resolves relative paths against the file's folder.
//! Every bad value is one text of `erros` naming its setting (a bad value,
//! a missing or empty cipher key, a database server named without the user
//! and password to log in with), the default kept in its place. Throws
//! std::runtime_error only when the file is missing, cannot be read (naming
//! the account) or is not INI text. No message names the password.
Configuration LoadConfiguration(const std::string& path, std::vector<std::string>& erros);

//! The same, throwing std::runtime_error with every text of `erros` when any.
Configuration LoadConfiguration(const std::string& path);

//! The values [Log] Nivel takes, most detailed first.
const std::vector<std::string>& NiveisLog();

}  // namespace tolv
