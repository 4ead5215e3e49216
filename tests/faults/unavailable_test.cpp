// A session's database becoming unavailable mid-session: its attachments are
// shut down and the file is gone. The session's next query and save raise a
// database error that says the connection is lost, translated into a
// Portuguese message; what the screen held stays pending; a session on other
// databases goes on working; and once the file is back the same session
// reconnects by itself and saves what was pending.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/trata_erro.h"
#include "tests/faults/retrato.h"
#include "tests/faults/sessao_gravacao.h"
#include "tests/support/test_databases.h"

namespace tolv::faults {
namespace {

namespace fb = fw::data::fb;

//! Ends every other attachment of the database, as an administrator does
//! before taking a database away.
void DerrubaConexoes(const std::string& banco) {
    auto att = fb::Attachment::Connect({.database = banco});
    auto tr = att.StartTransaction();
    fb::Execute(att, tr, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    tr.Commit();
}

//! Runs `f`, which must fail with a lost connection; returns the user's message.
template <typename F>
std::string FalhaDeConexao(F&& f) {
    try {
        f();
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.what() << " (code " << e.GdsCode() << ")";
        const auto t = TraduzErro(e);
        return t ? t->texto : std::string("(no message)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a database error: " << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return "";
}

TEST(FaultUnavailable, LostDatabaseIsAPortugueseMessageOthersGoOnAndTheSessionReconnects) {
    testing::TestDatabases perdido, outro;
    SessaoGravacao a(perdido.Paths(), "falha.a"), b(outro.Paths(), "falha.b");
    a.NovoEstabelecimento(std::string(kPrefixo) + "A1");
    b.NovoEstabelecimento(std::string(kPrefixo) + "B1");

    a.Prepara(std::string(kPrefixo) + "A2");  // on the screen when the database goes

    const std::filesystem::path arquivo = perdido.Paths().main;
    const std::filesystem::path longe = arquivo.string() + ".fora";
    DerrubaConexoes(arquivo);
    std::filesystem::rename(arquivo, longe);

    // A query of the session finds its connection shut down...
    const std::string consulta = FalhaDeConexao([&] {
        auto& runner = *a.dm().cdsGet_Data;
        runner.Close();
        runner.SetCommandText("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO");
        runner.Open();
    });
    EXPECT_EQ(consulta.rfind("Falha de conexão!", 0), 0u) << consulta;

    // ...and the save cannot connect again while the file is away: the error
    // reaches the caller, the screen keeps its rows and no transaction stays.
    const std::string gravacao = FalhaDeConexao([&] { a.Salva(); });
    EXPECT_EQ(gravacao.rfind("Falha de conexão!", 0), 0u) << gravacao;
    EXPECT_FALSE(a.dm().uMM.TD.Active());
    auto& estab = *a.tolv().cdsEstab;
    ASSERT_TRUE(estab.Active());
    EXPECT_EQ(estab.ChangeCount(), 1);
    EXPECT_EQ(estab.FieldByName("NOME_FANTASIA").AsString(), std::string(kPrefixo) + "A2");

    // The other session's databases are untouched.
    b.NovoEstabelecimento(std::string(kPrefixo) + "B2");
    EXPECT_EQ(LeRetrato(outro.Paths(), "falha.%").atividades.size(), 2u);

    // The file is back: the same session saves what it kept, then more.
    std::filesystem::rename(longe, arquivo);
    const int64_t a2 = a.Salva();
    EXPECT_EQ(estab.ChangeCount(), 0);
    a.NovoEstabelecimento(std::string(kPrefixo) + "A3");
    const Retrato r = LeRetrato(perdido.Paths(), "falha.%");
    EXPECT_EQ(r.atividades.size(), 3u);
    EXPECT_EQ(r.atividades.at(a2), int(std::size(kAtividades)));
    EXPECT_EQ(r.tecnicos.at(a2), int(std::size(kTecnicos)));
}

// The connection lost after every row was applied, before the commit: the
// save fails as a whole and the screen gets its pending rows back.
TEST(FaultUnavailable, ConnectionLostBeforeTheCommitLeavesTheRowsPending) {
    testing::TestDatabases dbs;
    SessaoGravacao a(dbs.Paths(), "falha.a");
    a.NovoEstabelecimento(std::string(kPrefixo) + "A1");
    a.Prepara(std::string(kPrefixo) + "A2");
    auto auditoria = a.tolv().dspEstRes->AfterUpdateRecord;
    int tecnicos = 0;
    a.tolv().dspEstRes->AfterUpdateRecord = [&](fw::data::DataSetProvider& p, fw::data::ClientDataSet& d,
                                                fw::data::UpdateKind k) {
        auditoria(p, d, k);
        if (++tecnicos == int(std::size(kTecnicos))) DerrubaConexoes(dbs.Paths().main);
    };

    const std::string gravacao = FalhaDeConexao([&] { a.Salva(); });
    EXPECT_EQ(gravacao.rfind("Falha de conexão!", 0), 0u) << gravacao;
    EXPECT_FALSE(a.dm().uMM.TD.Active());
    EXPECT_EQ(a.tolv().cdsEstab->ChangeCount(), 1);
    EXPECT_EQ(LeRetrato(dbs.Paths(), "falha.%").atividades.size(), 1u);

    // Saved again on a new connection, as the user would.
    a.tolv().dspEstRes->AfterUpdateRecord = auditoria;
    const int64_t a2 = a.Salva();
    const Retrato r = LeRetrato(dbs.Paths(), "falha.%");
    EXPECT_EQ(r.atividades.size(), 2u);
    EXPECT_EQ(r.atividades.at(a2), int(std::size(kAtividades)));
    EXPECT_EQ(r.tecnicos.at(a2), int(std::size(kTecnicos)));
}

}  // namespace
}  // namespace tolv::faults
