// A commit whose answer never comes back: the server got it, and may carry
// it out after the client gave up. The commit is held inside the server (a
// commit trigger waits for a row the test holds) when its connection goes:
// the row the transaction wrote is looked for on a new connection, and the
// commit says done only when it is there; otherwise it fails as a commit
// whose outcome is not known, never as a plain failure.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "framework/data/dataset_provider.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/script.h"
#include "tests/support/firebird_server.h"
#include "tests/support/retransmissor.h"
#include "tests/support/test_databases.h"

namespace fw::data::fb {
namespace {

using tolv::testing::ComFolgaNaEntrada;
using tolv::testing::CreateEmptyDatabase;
using tolv::testing::FirebirdServer;
using tolv::testing::Retransmissor;
using Clock = std::chrono::steady_clock;

class GravacaoIncerta : public ::testing::Test {
protected:
    GravacaoIncerta() {
        auto att = CreateEmptyDatabase(arquivo);
        RunScript(att, R"(
CREATE TABLE MEDIDA (ID INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(40));
CREATE TABLE TRAVA (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE ESPERANDO (ID INTEGER);
INSERT INTO TRAVA VALUES (1);
COMMIT;
SET TERM ^ ;
CREATE TRIGGER ESPERA_NO_COMMIT ON TRANSACTION COMMIT AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MEDIDA WHERE ID = 7 AND TEXTO = 'SEGURA')) THEN
  BEGIN
    IN AUTONOMOUS TRANSACTION DO INSERT INTO ESPERANDO VALUES (1);
    UPDATE TRAVA SET ID = ID WHERE ID = 1;
  END
END^
SET TERM ; ^
)");
    }

    //! Every connection the tests open is their setup: the calls watched are commits.
    ConnectParams Sysdba(const std::string& database) const {
        return ComFolgaNaEntrada({.database = database, .password = servidor.SysdbaPassword(),
                                  .connect_timeout_seconds = kLimite, .statement_timeout_seconds = kLimite});
    }
    int64_t Conta(const std::string& sql) const {
        auto att = Attachment::Connect(Sysdba(servidor.Database(arquivo)));
        auto tr = att.StartTransaction();
        return Query(att, tr, sql).rows.at(0).at(0).AsInteger();
    }
    //! Until the held commit waits inside the server.
    bool EsperaOCommit() const {
        for (const auto ate = Clock::now() + std::chrono::seconds(60); Clock::now() < ate;) {
            if (Conta("SELECT COUNT(*) FROM ESPERANDO") > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    //! The row, written and held at its commit, on `banco`.
    std::pair<Attachment, Transaction> Escreve(const std::string& banco) const {
        auto att = Attachment::Connect(Sysdba(banco));
        auto tr = att.StartTransaction();
        Execute(att, tr, "INSERT INTO MEDIDA VALUES (7, 'SEGURA')");
        tr.Witness("SELECT 1 FROM MEDIDA WHERE ID = :ID", {{"ID", Value(int64_t{7})}});
        return {std::move(att), std::move(tr)};
    }

    static constexpr int kLimite = 6;
    FirebirdServer servidor{"Incerta-Teste-1"};
    std::string arquivo = servidor.File("g.fdb");
};

// The server froze with the commit in hand, past the commit's limit: no
// time is left to look, and the commit is not known to have failed (the
// server may carry it out once it goes on).
TEST_F(GravacaoIncerta, ACommitCutOffAtItsLimitIsNotKnownToHaveFailed) {
    auto [att, tr] = Escreve(servidor.Database(arquivo));
    std::optional<Transaction> trava_tr;
    auto trava = Attachment::Connect(Sysdba(servidor.Database(arquivo)));
    trava_tr.emplace(trava.StartTransaction());
    Execute(trava, *trava_tr, "UPDATE TRAVA SET ID = ID");
    std::thread congela([&] {
        if (EsperaOCommit()) servidor.Freeze();
    });
    const auto inicio = Clock::now();
    std::optional<DatabaseError> erro;
    try {
        tr.Commit();
    } catch (const DatabaseError& e) {
        erro = e;
    }
    const auto levou = Clock::now() - inicio;
    congela.join();
    servidor.Thaw();
    trava_tr->Rollback();
    ASSERT_TRUE(erro.has_value()) << "the commit said done";
    EXPECT_TRUE(erro->IsConnectionLost()) << erro->what();
    EXPECT_TRUE(erro->CommitUnknown()) << erro->what();
    EXPECT_LT(levou, std::chrono::seconds(kLimite + 3));
}

// The connection goes while the server finishes the commit, and the server
// answers a new one: the row is there, and the commit says done.
TEST_F(GravacaoIncerta, ACommitWhoseConnectionWentIsDoneWhenItsRowIsThere) {
    Retransmissor rele({"127.0.0.1", 0}, {"127.0.0.1", servidor.Port()});
    const std::string por_rele = "127.0.0.1/" + std::to_string(rele.Porta()) + ":" + arquivo;
    auto [att, tr] = Escreve(por_rele);
    auto trava = Attachment::Connect(Sysdba(servidor.Database(arquivo)));
    auto trava_tr = trava.StartTransaction();
    Execute(trava, trava_tr, "UPDATE TRAVA SET ID = ID");
    std::thread corta([&] {
        if (!EsperaOCommit()) return;
        rele.RetemRespostas();
        trava_tr.Rollback();  // the held commit goes through
        for (const auto ate = Clock::now() + std::chrono::seconds(30); Clock::now() < ate;) {
            if (Conta("SELECT COUNT(*) FROM MEDIDA WHERE ID = 7") == 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        rele.CortaClientes();  // before its answer reached the client
    });
    EXPECT_NO_THROW(tr.Commit());
    corta.join();
    EXPECT_FALSE(tr.Active());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MEDIDA WHERE ID = 7"), 1);
}

// A row deleted and written again by its key in the same save (a detail
// row removed and added back): a row by that key on a new connection may be
// the old one, so the commit, cut off before it went through, is not known
// to have gone through.
TEST_F(GravacaoIncerta, ARowWrittenAgainByAKeyItHadBeforeWitnessesNothing) {
    Retransmissor rele({"127.0.0.1", 0}, {"127.0.0.1", servidor.Port()});
    const std::string por_rele = "127.0.0.1/" + std::to_string(rele.Porta()) + ":" + arquivo;
    {
        auto att = Attachment::Connect(Sysdba(servidor.Database(arquivo)));
        auto tr = att.StartTransaction();
        Execute(att, tr, "INSERT INTO MEDIDA VALUES (7, 'ANTIGA')");
        tr.Commit();
    }
    auto att = Attachment::Connect(Sysdba(por_rele));
    DataSetProvider provider{"dspMedida"};
    provider.SetAttachment(&att);
    provider.SetTableName("MEDIDA");
    provider.OnPrepareDelta = [](DataSetProvider&, ClientDataSet& delta) {
        delta.FieldByName("ID").SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
        delta.FieldByName("TEXTO").SetProviderFlags(pfInUpdate);
    };
    ClientDataSet medidas{"cdsMedida"};
    medidas.SetProvider(&provider);
    medidas.SetCommandText("SELECT ID, TEXTO FROM MEDIDA");
    medidas.Open();
    medidas.Delete();
    medidas.Append();
    medidas.FieldByName("ID").SetAsInteger(7);
    medidas.FieldByName("TEXTO").SetAsString("SEGURA");
    medidas.Post();
    auto tr = att.StartTransaction();
    ASSERT_EQ(provider.ApplyUpdates(att, tr, medidas, 0), 0);

    auto trava = Attachment::Connect(Sysdba(servidor.Database(arquivo)));
    auto trava_tr = trava.StartTransaction();
    Execute(trava, trava_tr, "UPDATE TRAVA SET ID = ID");
    std::thread corta([&] {
        if (!EsperaOCommit()) return;
        rele.RetemRespostas();
        rele.CortaClientes();  // the commit still held: the old row is the one there
    });
    std::optional<DatabaseError> erro;
    try {
        tr.Commit();
    } catch (const DatabaseError& e) {
        erro = e;
    }
    corta.join();
    trava_tr.Rollback();
    ASSERT_TRUE(erro.has_value()) << "the commit said done";
    EXPECT_TRUE(erro->CommitUnknown()) << erro->what();
}

}  // namespace
}  // namespace fw::data::fb
