// A database name read as the client library reads it, in every form the
// settings, the portal's hand-over and the allowed locations may hold it:
// which names are a server's, which server (one key however it is
// written), and the path there.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "framework/data/firebird/server_address.h"

namespace fw::data::fb {
namespace {

TEST(ServerAddress, EveryFormOfANameIsReadAsTheClientReadsIt) {
    struct Caso {
        const char* nome;
        const char* servidor;  //!< ServerKey of it; empty: a file opened embedded
        const char* host = "";
        const char* porta = "";  //!< as written
        int familia = 0;
        const char* caminho = "";
    };
    const Caso casos[] = {
        // Files: a drive letter is no host.
        {"C:\\x.fdb", ""},
        {"C:/x.fdb", ""},
        {"data/x.fdb", ""},
        {"/srv/x.fdb", ""},
        // The short forms.
        {"db1/3051:/srv/x.fdb", "db1/3051", "db1", "3051", 0, "/srv/x.fdb"},
        {"DB1:/srv/x.fdb", "db1/3050", "DB1", "", 0, "/srv/x.fdb"},
        {"db1/gds_db:/srv/x.fdb", "db1/3050", "db1", "gds_db", 0, "/srv/x.fdb"},
        {"srv01/3050:D:\\dados\\banco.fdb", "srv01/3050", "srv01", "3050", 0, "D:\\dados\\banco.fdb"},
        {"[fd00::5]:/srv/x.fdb", "[fd00::5]/3050", "fd00::5", "", 0, "/srv/x.fdb"},
        {"[FD00::5]/3051:/srv/x.fdb", "[fd00::5]/3051", "FD00::5", "3051", 0, "/srv/x.fdb"},
        {"[::1]/27432:/srv/x.fdb", "localhost/27432", "::1", "27432", 0, "/srv/x.fdb"},
        // The URL forms: an absolute path after the host's own "/".
        {"inet://db1//srv/x.fdb", "db1/3050", "db1", "", 0, "/srv/x.fdb"},
        {"inet://db1:3051//srv/x.fdb", "db1/3051", "db1", "3051", 0, "/srv/x.fdb"},
        {"inet4://db1/x.fdb", "db1/3050", "db1", "", AF_INET, "x.fdb"},
        {"inet4://db1:3051/x.fdb", "db1/3051", "db1", "3051", AF_INET, "x.fdb"},
        {"inet6://[fd00::5]//srv/x.fdb", "[fd00::5]/3050", "fd00::5", "", AF_INET6, "/srv/x.fdb"},
        {"inet6://[::1]:27432//srv/x.fdb", "localhost/27432", "::1", "27432", AF_INET6, "/srv/x.fdb"},
        // Loopback of either family, however written, is one machine.
        {"127.0.0.1/27432:/srv/x.fdb", "localhost/27432", "127.0.0.1", "27432", 0, "/srv/x.fdb"},
        {"127.0.1.1/27432:/srv/x.fdb", "localhost/27432", "127.0.1.1", "27432", 0, "/srv/x.fdb"},
        {"LocalHost:/srv/x.fdb", "localhost/3050", "LocalHost", "", 0, "/srv/x.fdb"},
        {"[::ffff:127.0.0.1]/27432:/srv/x.fdb", "localhost/27432", "::ffff:127.0.0.1", "27432", 0, "/srv/x.fdb"},
        {"128.0.0.1/27432:/srv/x.fdb", "128.0.0.1/27432", "128.0.0.1", "27432", 0, "/srv/x.fdb"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto lido = ServerAddressOf(c.nome);
        EXPECT_EQ(OnServer(c.nome), *c.servidor != 0);
        ASSERT_EQ(lido.has_value(), *c.servidor != 0);
        if (!lido) continue;
        EXPECT_EQ(lido->Server(), c.servidor);
        EXPECT_EQ(lido->host, c.host);
        EXPECT_EQ(lido->service, c.porta);
        EXPECT_EQ(lido->family, c.familia);
        EXPECT_EQ(lido->path, c.caminho);
    }
}

}  // namespace
}  // namespace fw::data::fb
