/*
 * Builds an encrypted hand-over and opens web sessions on a server module configured to read it. A
 * user record becomes a one-element JSON array, is enciphered to hex and travels as the `user`
 * parameter of a session that has already run its start event when the test gets it. The databases
 * live as long as the suite, while the module, its folder and the audit mark are new for each
 * test.
 */
#pragma once
// The program's server module with the shell registered, over demo
// databases shared by the tests of one suite, and sessions opened with a
// hand-over as the portal would send it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/cripto.h"
#include "framework/data/firebird/database.h"
#include "framework/web/test_session.h"
#include "shell/main_form.h"
#include "shell/main_module.h"
#include "shell/programa.h"
#include "shell/server_module.h"
#include "tests/support/test_databases.h"

namespace tolv {

// The module's configuration and the record helpers both take their keys from here, so what the
// helpers encipher matches what the module is set up with.
inline ChavesCifra ChavesTeste() { return {"#$%&", "TOLVDEMO", "saude", "WEBDEM"}; }

class ModuloTeste : public ::testing::Test {
protected:
    // Runs before the first constructor, which already reads the paths from s_dbs. Rows one test
    // commits stay for the next ones in the suite.
    static void SetUpTestSuite() { s_dbs = new testing::TestDatabases(); }
    static void TearDownTestSuite() {
        delete s_dbs;
        s_dbs = nullptr;
    }

    ModuloTeste() {
        config.port = 0;
        config.cache_folder = dir.File("cache");
        config.databases = s_dbs->Paths();
        config.allowed_database_locations = {config.databases.main, config.databases.log, config.databases.photo};
        config.cipher_keys = ChavesTeste();
        servidor = std::make_unique<TUniServerModule>(config);
        // The shell is registered before a test can open a session.
        RegistraShell(*servidor);
        // Taken last, so audit rows committed during the setup above stay out of Logs().
        log_inicio = UltimoLog();
    }

    //! A user's record as the portal sends it ("|" for "\" in the paths).
    static fw::web::Json Registro(const std::string& codigo, const std::string& login, const std::string& nome = "Fulano",
                                  const std::string& cargo = "FISCAL") {
        // Works on its own copy: C:\db\a.fdb is sent as C:|db|a.fdb, and a path without
        // backslashes is unchanged.
        auto caminho = [](std::string c) {
            for (char& ch : c)
                if (ch == '\\') ch = '|';
            return c;
        };
        // The login goes in NOME and the full name in NOMECOMPLETO. CODIGO_CRIP is CODIGO
        // enciphered with the Geral key, whereas Hex() wraps the whole text with Quorvant.
        return {{"CODIGO", codigo},
                {"NOME", login},
                {"NOMECOMPLETO", nome},
                {"CD_MEDICO", ""},
                {"CD_PERFIL", ""},
                {"CD_PROF", ""},
                {"SECAOPAI", ""},
                {"CODIGO_CRIP", TEvCriptografa(ChavesTeste().Geral).TextToCriptoBin(codigo)},
                {"DE_CARGO", cargo},
                {"PERMITE_PUBLICAR_REL", "N"},
                {"CAMINHODB", caminho(s_dbs->Paths().main)},
                {"CAMINHOLOG", caminho(s_dbs->Paths().log)},
                {"CAMINHOFOTOS", caminho(s_dbs->Paths().photo)}};
    }
    //! The parameter `user` for a JSON text.
    static std::string Hex(const std::string& json) { return TEvCriptografa(ChavesTeste().Quorvant).TextToCriptoHex(json); }
    static std::string Entrega(const fw::web::Json& registro) { return Hex(fw::web::Json::array({registro}).dump()); }

    //! A session opened with these URL parameters, started as the page's first event starts it.
    std::unique_ptr<fw::web::TestSession> Abre(fw::web::QueryParams query) {
        auto s = std::make_unique<fw::web::TestSession>(servidor->App(), std::move(query));
        s->Start();
        return s;
    }
    std::unique_ptr<fw::web::TestSession> AbreUsuario(const std::string& codigo, const std::string& login) {
        return Abre({{"user", Entrega(Registro(codigo, login))}});
    }

    // The cast is unchecked: the session must already have a main form, and it must be a
    // TMainForm.
    static TMainForm& Pagina(fw::web::TestSession& s) { return static_cast<TMainForm&>(*s.Get().MainForm()); }

    struct LinhaLog {
        std::string usuario, acao, log;
    };
    static int64_t UltimoLog() {
        auto att = s_dbs->ConnectLog();
        auto tr = att.StartTransaction();
        // COALESCE turns the NULL of an empty table into 0.
        const auto r = fw::data::fb::Query(att, tr, "SELECT COALESCE(MAX(ID), 0) FROM LOG");
        return r.rows[0][0].AsInteger();
    }
    //! Audit rows written since the test began.
    std::vector<LinhaLog> Logs() const {
        // A new connection and transaction on each call, to see what the sessions have committed
        // up to then.
        auto att = s_dbs->ConnectLog();
        auto tr = att.StartTransaction();
        std::vector<LinhaLog> out;
        for (const auto& r :
             fw::data::fb::Query(att, tr, "SELECT USUARIO, ACAO, LOG FROM LOG WHERE ID > :ID ORDER BY ID", {{"ID", log_inicio}}).rows)
            out.push_back({r[0].AsString(), r[1].AsString(), r[2].AsString()});
        return out;
    }

    static inline testing::TestDatabases* s_dbs = nullptr;
    // Declared before servidor, hence destroyed after it: the cache folder outlives the module
    // using it.
    testing::TempFolder dir;
    Configuration config;
    std::unique_ptr<TUniServerModule> servidor;
    // Highest audit ID at the start; with 41 here, Logs() begins at 42.
    int64_t log_inicio = 0;
};

}  // namespace tolv
