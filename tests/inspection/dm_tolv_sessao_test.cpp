// The session's inspection data module: one per session, listed for the
// main data module's wiring, its messages shown in its own session.
#include <gtest/gtest.h>

#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "framework/data/errors.h"
#include "framework/web/controls.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/dm_tolv_sessao.h"
#include "shell/main_module.h"
#include "shell/server_module.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

using fw::web::Json;
using fw::web::Session;

// A main form with nothing on it, enough for a session to start.
class TfrmVazio : public fw::web::Form {
public:
    explicit TfrmVazio(Session& s) : Form(s) { SetName("MainForm"); }
};

TEST(DmTolvSessao, OnePerSessionWiredAndShowingItsMessagesThere) {
    testing::TestDatabases dbs;
    testing::TempFolder dir;
    Configuration c;
    c.port = 0;
    c.cache_folder = dir.File("cache");
    c.databases = dbs.Paths();
    TUniServerModule m(c);
    m.RegistraFormularioPrincipal<TfrmVazio>();
    // One counter serves both sessions: a starts with 1 and b with 2.
    int64_t seq = 0;
    auto a = m.App().OpenSession({}, "chave");
    a->HandlePost({{"seq", ++seq}, {"event", "start"}});
    auto b = m.App().OpenSession({}, "chave");
    b->HandlePost({{"seq", ++seq}, {"event", "start"}});

    TdmTolv* tolv_a = nullptr;
    // dm() and dmTolv() look up the current session, so they are called inside an event of that
    // session. The database paths are set before either is used.
    a->RunAsEvent([&] {
        uMM().CAM_BANCO = dbs.Paths().main;
        uMM().CAM_LOG = dbs.Paths().log;
        tolv_a = &dmTolv();
        // The first call makes the module and later ones return it.
        EXPECT_EQ(&dmTolv(), tolv_a);
        EXPECT_EQ(tolv_a->Name(), "dmTolv");
        EXPECT_EQ(&tolv_a->dm, &dm());
        EXPECT_EQ(dm().ModulosDaSessao(), (std::vector<fw::data::DataModule*>{&dm(), tolv_a}));
    });
    TdmTolv* tolv_b = nullptr;
    b->RunAsEvent([&] { tolv_b = &dmTolv(); });
    // Both sessions are still alive here, so different addresses mean two separate modules.
    EXPECT_NE(tolv_a, tolv_b);

    // A duplicate document is refused with the message box of session a alone.
    const Json out = a->RunAsEvent([&] {
        auto& runner = *dm().cdsGet_Data;
        runner.Close();
        // Statement 1 gives cdsEstab its fields for a new record. Running it makes the first
        // connection, and that is when the handlers checked below get attached.
        runner.SetCommandText(Classe<TZq_estabelecimento>().Get_SQL(TipoBanco, 1));
        runner.OpenSetDataTo(*dmTolv().cdsEstab);
        EXPECT_TRUE(dm().AtribuiuEventos());
        EXPECT_TRUE(static_cast<bool>(dmTolv().cdsEstab->BeforeApplyUpdates));  // wired at the first connect
        auto& e = *dmTolv().cdsEstab;
        e.Append();
        // This number already belongs to a demo establishment, so the post shows a message naming
        // that establishment and then aborts.
        e.FieldByName("CNPJ").SetAsString("08.421.859/0001-86");
        EXPECT_THROW(e.Post(), fw::data::AbortError);
    });
    // The text may be in any of the commands sent to the browser, so all of them are joined before
    // the search.
    std::string textos;
    for (const Json& cmd : out["commands"])
        if (cmd.contains("text")) textos += cmd["text"].get<std::string>();
    EXPECT_NE(textos.find("SUPERMERCADO BOM PREÇO"), std::string::npos) << out.dump();
    // An empty event in b returns whatever is waiting for its browser: nothing, so the message did
    // not reach it.
    EXPECT_TRUE(b->RunAsEvent([] {})["commands"].empty());
}

}  // namespace
}  // namespace tolv
