#include <gtest/gtest.h>

#include <functional>

#include "core/preferencias.h"
#include "tests/core/dm_fixture.h"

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

//! A save that collides with a row another session stored meanwhile: it
//! fails, the dataset is closed and the stored row stays; the failure
//! reaches the data module's error hook (and so the user) exactly once.
void FalhaAoGravar(TPreferencias& pref, const std::function<void(const std::string&)>& executa,
                   const std::function<fw::data::DataPacket(const std::string&)>& consulta,
                   const std::vector<std::string>& erros) {
    pref.CarregaPreferencias(7, "PESQ_CNAE");
    executa("INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) VALUES (7, 'PESQ_CNAE', 'OPCAO', '4')");
    pref.SetPreferencia("OPCAO", "1", "PESQ_CNAE", 7);
    int falhas = -1;
    try {
        falhas = pref.GravaPreferencias();
    } catch (const std::exception&) {
        falhas = 1;
    }
    EXPECT_GT(falhas, 0);
    EXPECT_FALSE(pref.cdsPreferencia->Active());
    const auto r = consulta("SELECT VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 7 AND TELA = 'PESQ_CNAE'");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].AsString(), "4");
    EXPECT_EQ(erros.size(), 1u) << ::testing::PrintToString(erros);
}

TEST_F(PreferenciasTest, AFailedSaveClosesLosesTheChangeAndIsShown) {
    ASSERT_FALSE(dm->AtribuiuEventos());  // made before the first connect
    FalhaAoGravar(
        pref, [this](const std::string& sql) { ExecMain(sql); }, [this](const std::string& sql) { return QueryMain(sql); },
        erros);
}

// The session makes its preferences on first use, after its first connect:
// they get the same error hooks.
class PreferenciasTardeTest : public DmTest {};

TEST_F(PreferenciasTardeTest, AFailedSaveIsShownWhenMadeAfterTheFirstConnect) {
    dm->ExecutarComando("DELETE FROM USUARIO_PREFERENCIA WHERE 1 = 0");  // the first connect
    ASSERT_TRUE(dm->AtribuiuEventos());
    TPreferencias pref(*dm);
    FalhaAoGravar(
        pref, [this](const std::string& sql) { ExecMain(sql); }, [this](const std::string& sql) { return QueryMain(sql); },
        erros);
}

}  // namespace
}  // namespace tolv
