/*
 * Pins how LoadConfiguration turns an ini file and environment variables into settings. The tests
 * write a small file into a temporary folder, load it and check the resulting fields or the error
 * raised. The cipher keys are mandatory, so most texts start with kCifra and add only the lines
 * under test. Environment values win over the file and belong to the whole process, so a test that
 * sets one removes it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "shell/configuration.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

using testing::TempFolder;

const std::string kCifra = "[Cifra]\nGeral=#$%&\nQuorvant=ABCDEFGH\nSaude=abcde\nWeb=ABCDEF\n";

// Writes the text as the ini file and returns its path. The unnamed stream closes before the
// return, so the content is complete when it is loaded; the folder object must outlive the path.
std::string Write(const TempFolder& dir, const std::string& text) {
    auto path = dir.File("tolvarinda.ini");
    std::ofstream(path) << text;
    return path;
}

TEST(Configuration, DefaultsResolveBesideTheFile) {
    TempFolder dir;
    auto c = LoadConfiguration(Write(dir, kCifra));
    EXPECT_EQ(c.port, 8077);
    // A relative path is resolved against the folder of the ini file, not against the working
    // folder.
    EXPECT_EQ(c.databases.main, dir.File("data/tolvarinda.fdb"));
    EXPECT_EQ(c.allowed_database_locations.size(), 3u);
    EXPECT_EQ(c.session_timeout_minutes, 30);
    EXPECT_EQ(c.connect_timeout_seconds, 15);
    EXPECT_EQ(c.statement_timeout_seconds, 120);
    EXPECT_EQ(c.log_level, "info");
    EXPECT_EQ(c.log_file, "");
    EXPECT_FALSE(c.secure_cookie);
}

TEST(Configuration, LogTimeOutsAndCookie) {
    TempFolder dir;
    const auto c = LoadConfiguration(Write(dir, kCifra +
                                                    "[Log]\nNivel=Aviso\nArquivo=log/tolvarinda.log\n"
                                                    "[Dados]\nTempoLimiteConexao=5\nTempoLimiteComando=0\n"
                                                    "[Servidor]\nCookieSeguro=1\n"));
    // The level is written "Aviso" in the file and comes back in lower case.
    EXPECT_EQ(c.log_level, "aviso");
    EXPECT_EQ(c.log_file, dir.File("log/tolvarinda.log"));
    EXPECT_EQ(c.connect_timeout_seconds, 5);
    // Zero is a legal value for the statement limit, while -1 is refused in a later test.
    EXPECT_EQ(c.statement_timeout_seconds, 0);
    EXPECT_TRUE(c.secure_cookie);
}

TEST(Configuration, ServerPathsKeptAndEnvironmentOverrides) {
    TempFolder dir;
    auto path = Write(dir, kCifra +
                      "[Servidor]\nPorta=9001\n"
                      "[Dados]\nPrincipal=db1/3050:/srv/saude.fdb\nLocaisPermitidos=db1/3050:/srv/saude.fdb; /x/y.fdb\n"
                      "Log=[::1]/27432:/srv/log.fdb\nFotos=inet://db1:3050//srv/fotos.fdb\n"
                      "Usuario=TOLVARINDA\nSenha=s3nha\n");
    auto c = LoadConfiguration(path);
    EXPECT_EQ(c.port, 9001);
    // A path that names a server is kept exactly as written, whether as host and port, a bracketed
    // IPv6 address or a URL; joining it to the ini file's folder would break it.
    EXPECT_EQ(c.databases.main, "db1/3050:/srv/saude.fdb");
    EXPECT_EQ(c.databases.log, "[::1]/27432:/srv/log.fdb");
    EXPECT_EQ(c.databases.photo, "inet://db1:3050//srv/fotos.fdb");
    // The list is split at semicolons, and the blank after the separator is trimmed.
    EXPECT_EQ(c.allowed_database_locations, (std::vector<std::string>{"db1/3050:/srv/saude.fdb", "/x/y.fdb"}));
    // The variable's name is the prefix, the section and the key in capitals; its 9100 beats the
    // 9001 of the file.
    setenv("TOLV_SERVIDOR_PORTA", "9100", 1);
    EXPECT_EQ(LoadConfiguration(path).port, 9100);
    unsetenv("TOLV_SERVIDOR_PORTA");
}

TEST(Configuration, DatabaseLogin) {
    struct Caso {
        const char* dados;   //!< the [Dados] lines
        const char* senha_ambiente;  //!< TOLV_DADOS_SENHA; null: unset
        const char* usuario;  //!< expected; null: refused
        const char* senha;
    };
    // One server path among Principal, Log and Fotos is enough to demand both user and password.
    // Blanks around the user are trimmed, so a user made only of blanks counts as missing. The
    // password "x;y=z" shows that only the first equals sign splits a line and that a semicolon
    // does not cut the value.
    const Caso casos[] = {
        // Embedded: no setting needed, any password taken.
        {"", nullptr, "SYSDBA", ""},
        {"Usuario=\nSenha=\n", nullptr, "SYSDBA", ""},
        {"Usuario=tolv\nSenha=x;y=z\n", nullptr, "tolv", "x;y=z"},
        // A server: the site's user and password, the password from the environment too.
        {"Principal=db/3050:/srv/a.fdb\nUsuario=TOLVARINDA\nSenha=S3nha\n", nullptr, "TOLVARINDA", "S3nha"},
        {"Log=db:/srv/l.fdb\nUsuario= TOLVARINDA \nSenha=\n", "Do-Ambiente", "TOLVARINDA", "Do-Ambiente"},
        {"Principal=db/3050:/srv/a.fdb\nUsuario=TOLVARINDA\nSenha=do-arquivo\n", "do-ambiente", "TOLVARINDA", "do-ambiente"},
        // ...and never the default login.
        {"Principal=db/3050:/srv/a.fdb\n", nullptr, nullptr, nullptr},
        {"Fotos=db/3050:/srv/f.fdb\nUsuario=TOLVARINDA\nSenha=\n", nullptr, nullptr, nullptr},
        {"Principal=db/3050:/srv/a.fdb\nSenha=S3nha\n", nullptr, nullptr, nullptr},
        {"Principal=db/3050:/srv/a.fdb\nUsuario=  \nSenha=S3nha\n", nullptr, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dados);
        TempFolder dir;
        if (c.senha_ambiente) setenv("TOLV_DADOS_SENHA", c.senha_ambiente, 1);
        const std::string path = Write(dir, kCifra + "[Dados]\n" + c.dados);
        if (c.usuario) {
            const auto config = LoadConfiguration(path);
            EXPECT_EQ(config.database_user, c.usuario);
            EXPECT_EQ(config.database_password, c.senha);
        } else {
            try {
                LoadConfiguration(path);
                // A non-fatal failure, so the loop goes on and the variable is still removed
                // below.
                ADD_FAILURE() << "a server without its login was accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("[Dados] Usuario e Senha"), std::string::npos) << e.what();
                // The error names the settings that are missing but must not repeat the password.
                EXPECT_EQ(std::string(e.what()).find("S3nha"), std::string::npos) << e.what();
            }
        }
        // Without this, the password of one case would serve the next and hide a refusal.
        unsetenv("TOLV_DADOS_SENHA");
    }
}

TEST(Configuration, BadValuesAreRefused) {
    // The cases cover ports outside 1 to 65535, a certificate given alone, an unclosed section, a
    // line without an equals sign and words outside the accepted ones. Since 257 threads are
    // refused as well as 100000, the limit is 256 or less.
    for (const char* text : {"[Servidor]\nPorta=abc\n", "[Servidor]\nPorta=70000\n", "[Servidor]\nCertificado=a.pem\n",
                             "[Sessao]\nTempoLimiteMinutos=0\n", "[Dados\n", "sem igual\n",
                             "[Dados]\nTempoLimiteComando=-1\n", "[Dados]\nTempoLimiteConexao=x\n", "[Log]\nNivel=tudo\n",
                             "[Servidor]\nCookieSeguro=talvez\n", "[Servidor]\nPorta=0\n",
                             "[Servidor]\nThreads=100000\n", "[Servidor]\nThreads=257\n"}) {
        TempFolder dir;
        // Valid keys come first, so the error cannot be about a missing key.
        EXPECT_THROW(LoadConfiguration(Write(dir, kCifra + text)), std::runtime_error) << text;
    }
}

TEST(Configuration, CipherKeysAreRequired) {
    {
        TempFolder dir;
        const auto c = LoadConfiguration(Write(dir, kCifra));
        // A number sign inside a value belongs to the value and does not start a comment.
        EXPECT_EQ(c.cipher_keys.Geral, "#$%&");
        EXPECT_EQ(c.cipher_keys.Quorvant, "ABCDEFGH");
        EXPECT_EQ(c.cipher_keys.Saude, "abcde");
        EXPECT_EQ(c.cipher_keys.Web, "ABCDEF");
    }
    {
        TempFolder dir;  // no file at all: told as missing, not as its first empty value
        try {
            LoadConfiguration(dir.File("missing.ini"));
            ADD_FAILURE() << "a missing file was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "arquivo de configuração " + dir.File("missing.ini") + " não encontrado");
        }
    }
    // Four keys, each once without its line and once blank, make eight loads; the other three keys
    // are valid, so the error can only concern this one.
    for (const std::string key : {"Geral", "Quorvant", "Saude", "Web"}) {
        for (const std::string bad : {"", "   "}) {  // missing line, or a blank value
            std::string text = "[Cifra]\n";
            for (const std::string other : {"Geral", "Quorvant", "Saude", "Web"})
                if (other != key) text += other + "=XYZ\n";
            if (!bad.empty()) text += key + "=" + bad + "\n";
            TempFolder dir;
            try {
                LoadConfiguration(Write(dir, text));
                ADD_FAILURE() << key << " empty was accepted";
            } catch (const std::runtime_error& e) {
                // The blank after the key's name makes sure that the whole name is in the message.
                EXPECT_NE(std::string(e.what()).find("chave " + key + " "), std::string::npos) << e.what();
            }
        }
    }
    // The environment may give a key; the shipped file carries demo keys.
    TempFolder dir;
    // The Web line is left out, so the key can come only from the variable set next.
    const auto path = Write(dir, "[Cifra]\nGeral=#$%&\nQuorvant=ABCDEFGH\nSaude=abcde\n");
    setenv("TOLV_CIFRA_WEB", "QWERTY", 1);
    EXPECT_EQ(LoadConfiguration(path).cipher_keys.Web, "QWERTY");
    unsetenv("TOLV_CIFRA_WEB");
    // Loads the ini file at the root of the source tree, which must pass the same rules on its
    // own, now that the variable is gone.
    const auto shipped = LoadConfiguration(std::string(TOLV_SOURCE_DIR) + "/tolvarinda.ini");
    EXPECT_FALSE(shipped.cipher_keys.Quorvant.empty());
}

}  // namespace
}  // namespace tolv
