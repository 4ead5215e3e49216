#include <gtest/gtest.h>


#include <functional>
#include <thread>

#include "core/preferencias.h"
#include "tests/core/dm_fixture.h"
#include "tests/support/log_capturado.h"
#include "tests/support/trava_banco.h"

namespace tolv {
namespace {

class PreferenciasTest : public DmTest {
protected:
    PreferenciasTest() : pref(*dm) {}

    //! Stored rows of user 7 as "TELA/OPCAO=VALOR ...".
    std::string Gravadas() {
        std::string out;
        for (const auto& r :
             QueryMain("SELECT TELA, OPCAO, VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 7 ORDER BY TELA, OPCAO").rows)
            out += r[0].AsString() + "/" + r[1].AsString() + "=" + (r[2].IsNull() ? "null" : r[2].AsString()) + " ";
        return out;
    }

    TPreferencias pref;
};

TEST_F(PreferenciasTest, WriteReadAndDefaults) {
    pref.CarregaPreferencias(7, "PESQ_RUAS");
    EXPECT_EQ(pref.GetPreferencia("OPCAO", "0"), "0");  // never written: the default
    pref.SetPreferencia("campo", "2", "pesq_ruas", 7);
    pref.SetPreferencia("CAMPO", "3", "pesq_ruas", 7);  // the same row, updated before saving
    pref.SetPreferencia("Opcao", "1", "pesq_ruas", 7);
    EXPECT_EQ(pref.GetPreferencia("Campo", "0"), "3");
    EXPECT_EQ(pref.GravaPreferencias(), 0);
    EXPECT_FALSE(pref.cdsPreferencia->Active());
    EXPECT_EQ(Gravadas(), "PESQ_RUAS/CAMPO=3 PESQ_RUAS/OPCAO=1 ");

    // Loaded as given: the upper-case key finds the rows, the lower-case one does not.
    pref.CarregaPreferencias(7, "PESQ_RUAS");
    EXPECT_EQ(pref.GetPreferencia("campo", "0"), "3");
    EXPECT_EQ(pref.GetPreferencia("HABILITADOS", "FALSE"), "FALSE");
    pref.FechaPreferencias();
    pref.CarregaPreferencias(7, "pesq_ruas");
    EXPECT_EQ(pref.GetPreferencia("CAMPO", "0"), "0");
    pref.FechaPreferencias();

    // A second save updates the stored row; closing without saving drops changes.
    pref.CarregaPreferencias(7, "PESQ_RUAS");
    pref.SetPreferencia("CAMPO", "5", "PESQ_RUAS", 7);
    EXPECT_EQ(pref.GravaPreferencias(), 0);
    pref.CarregaPreferencias(7, "PESQ_RUAS");
    pref.SetPreferencia("CAMPO", "9", "PESQ_RUAS", 7);
    pref.FechaPreferencias();
    EXPECT_EQ(Gravadas(), "PESQ_RUAS/CAMPO=5 PESQ_RUAS/OPCAO=1 ");

    // Other screens and users are apart.
    pref.CarregaPreferencias(7, "ESTABELECIMENTO_DOCS");
    pref.SetPreferencia("DOC1", "TRUE", "ESTABELECIMENTO_DOCS", 7);
    EXPECT_EQ(pref.GravaPreferencias(), 0);
    pref.CarregaPreferencias(8, "ESTABELECIMENTO_DOCS");
    EXPECT_EQ(pref.GetPreferencia("DOC1", "FALSE"), "FALSE");
    pref.FechaPreferencias();
    EXPECT_EQ(Gravadas(), "ESTABELECIMENTO_DOCS/DOC1=TRUE PESQ_RUAS/CAMPO=5 PESQ_RUAS/OPCAO=1 ");
}

// Two tabs of one user closing the same lookup for the first time: the
// other tab's first row of the screen is stored before this save, or while
// it runs (inserted and held, then committed as this save waits for it).
// Either way this save updates that row instead of colliding with it.
TEST_F(PreferenciasTest, TwoTabsWritingTheSameFirstPreferenceDoNotCollide) {
    const fb::ConnectParams principal{.database = dbs.Paths().main};
    for (const bool durante : {false, true}) {
        SCOPED_TRACE(durante ? "stored while the save runs" : "stored before the save");
        ExecMain("DELETE FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 7");
        pref.CarregaPreferencias(7, "PESQ_CNAE");
        pref.SetPreferencia("OPCAO", "1", "PESQ_CNAE", 7);
        auto outra = testing::Trava::DaPreferencia(principal, 7, "PESQ_CNAE", "OPCAO", "4");
        bool esperou = !durante;
        std::thread confirma;
        if (durante) {
            confirma = std::thread([&] {
                esperou = testing::EsperaComando(principal, "USUARIO_PREFERENCIA");
                outra.Confirma();
            });
        } else {
            outra.Confirma();
        }
        const int falhas = pref.GravaPreferencias();
        if (confirma.joinable()) confirma.join();
        EXPECT_TRUE(esperou);
        EXPECT_EQ(falhas, 0);
        EXPECT_FALSE(pref.cdsPreferencia->Active());
        EXPECT_EQ(Gravadas(), "PESQ_CNAE/OPCAO=1 ");
        EXPECT_TRUE(erros.empty()) << ::testing::PrintToString(erros);
    }
}

//! A preference the database refuses: the save fails, closes the dataset and
//! loses the change; the failure is a warning of the log, never shown to the
//! user (the error hook is not called) nor raised.
void FalhaSoNoLog(TPreferencias& pref, const std::function<void(const std::string&)>& executa,
                  const std::vector<std::string>& erros) {
    executa("CREATE EXCEPTION E_PREFERENCIA 'preferencia recusada'");
    executa("CREATE TRIGGER T_PREFERENCIA FOR USUARIO_PREFERENCIA BEFORE INSERT OR UPDATE AS BEGIN "
            "EXCEPTION E_PREFERENCIA; END");
    testing::LogCapturado log;
    pref.CarregaPreferencias(7, "PESQ_CNAE");
    pref.SetPreferencia("OPCAO", "1", "PESQ_CNAE", 7);
    int falhas = 0;
    EXPECT_NO_THROW(falhas = pref.GravaPreferencias());
    EXPECT_GT(falhas, 0);
    EXPECT_FALSE(pref.cdsPreferencia->Active());
    EXPECT_TRUE(erros.empty()) << ::testing::PrintToString(erros);
    const std::string texto = log.Texto();
    EXPECT_NE(texto.find("preferencia recusada"), std::string::npos) << texto;
}

TEST_F(PreferenciasTest, AFailedSaveIsAWarningOfTheLogOnly) {
    ASSERT_FALSE(dm->AtribuiuEventos());  // made before the first connect
    FalhaSoNoLog(pref, [this](const std::string& sql) { ExecMain(sql); }, erros);
}

// The session makes its preferences on first use, after its first connect:
// they are wired the same way.
class PreferenciasTardeTest : public DmTest {};

TEST_F(PreferenciasTardeTest, AFailedSaveIsAWarningOfTheLogWhenMadeAfterTheFirstConnect) {
    dm->ExecutarComando("DELETE FROM USUARIO_PREFERENCIA WHERE 1 = 0");  // the first connect
    ASSERT_TRUE(dm->AtribuiuEventos());
    TPreferencias pref(*dm);
    FalhaSoNoLog(pref, [this](const std::string& sql) { ExecMain(sql); }, erros);
}

}  // namespace
}  // namespace tolv
