// The layout store (RELATORIO through TRelatorio, cdsLayout, cdsRelatorio)
// and the header datasets of the reports (cdsUA, cdsCliente, cdsLogo).
#include <gtest/gtest.h>

#include <string>

#include "core/classe_relatorio.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

// Checks the report layout store and the report header datasets against real tables. Each fixture
// inserts its rows in SetUp, a test loads them into client datasets by statement number or through
// the data module, and the expectations read the fields back. The layout tests follow one path:
// Rel() supplies the numbered statement, Carrega runs it with named parameters, and SalvarDados
// writes a posted edit back. The header tests instead call the module's own loaders and compare
// the finished lines character by character, spacing included.
const TRelatorio& Rel() { return Classe<TRelatorio>(); }

TEST(LayoutStoreClass, StatementsAreExactAndOnlyForFirebird) {
    EXPECT_EQ(Rel().Get_SQL("FB", 2), "SELECT * FROM RELATORIO WHERE NOME = :NOME");
    EXPECT_EQ(Rel().Get_SQL("FB", 5), "SELECT FIRST 1 * FROM RELATORIO WHERE (ORIGEM = :ORIGEM) AND (FLG_PADRAO = 'S') ");
    // Only two fragments of the long CASE are pinned. The order of its branches matters: 'S' is
    // decided first, EXISTS then turns the remaining rows to 'N', and only without a match does
    // the row keep its own flag. The runs of spaces are part of the match, so reformatting the
    // statement breaks these lines.
    EXPECT_NE(Rel().Get_SQL("FB", 7).find("THEN 'S'      WHEN EXISTS"), std::string::npos);
    EXPECT_NE(Rel().Get_SQL("FB", 7).find("THEN 'N'      ELSE R.FLG_PADRAO"), std::string::npos);
    EXPECT_EQ(Rel().Get_SQL("FB", 8), "");
    EXPECT_EQ(Rel().Get_SQL("MSSQL", 2), "");
    EXPECT_EQ(Rel().Get_SQL("fb", 0), "");
}

// The three rows share one origin and cover the three states of FLG_PADRAO: null, 'S' and 'N'.
// Only R3 belongs to a unit, and its stored flag is 'N', so a result of 'S' for it can come only
// from the unit rule.
class LayoutStoreTest : public DmTest {
protected:
    void SetUp() override {
        ExecMain(
            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, LAYOUT, FLG_PADRAO, CD_UNIDADE_EXCLUSIVA) VALUES "
            "('R1', 'PRIMEIRO', 'LISESTAB', 'um', NULL, NULL)");
        ExecMain(
            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, LAYOUT, FLG_PADRAO, CD_UNIDADE_EXCLUSIVA) VALUES "
            "('R2', 'SEGUNDO', 'LISESTAB', 'dois', 'S', NULL)");
        ExecMain(
            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, LAYOUT, FLG_PADRAO, CD_UNIDADE_EXCLUSIVA) VALUES "
            "('R3', 'TERCEIRO', 'LISESTAB', 'tres', 'N', 7)");
    }
    //! FLG_IMP by NOME from a statement's result.
    std::map<std::string, std::string> FlgImp(ClientDataSet& cds) {
        // Keyed by NOME, so the comparison does not depend on the order of the rows. A null flag
        // arrives here as an empty string.
        std::map<std::string, std::string> out;
        for (cds.First(); !cds.Eof(); cds.Next())
            out[cds.FieldByName("NOME").AsString()] = cds.FieldByName("FLG_IMP").AsString();
        return out;
    }
};

TEST_F(LayoutStoreTest, DefaultFlagsPerOriginAndPerUnit) {
    ClientDataSet lista("cdsTeste");
    Carrega(lista, Rel(), 3, fw::data::Params().Set("ORIGEM", Value(std::string("LISESTAB"))));
    // Statement 3 takes no unit: R1's null flag comes out as 'N', while R2 and R3 show what is
    // stored.
    EXPECT_EQ(FlgImp(lista), (std::map<std::string, std::string>{{"R1", "N"}, {"R2", "S"}, {"R3", "N"}}));

    // Unit 7 has a layout of its own: it is the default there, every other row is not.
    Carrega(lista, Rel(), 7,
            fw::data::Params().Set("ORIGEM", Value(std::string("LISESTAB"))).Set("CD_UNIDADE", Value(int64_t(7))));
    EXPECT_EQ(FlgImp(lista), (std::map<std::string, std::string>{{"R1", "N"}, {"R2", "N"}, {"R3", "S"}}));
    // Unit 8 has none: each row keeps its own flag (null stays null).
    Carrega(lista, Rel(), 7,
            fw::data::Params().Set("ORIGEM", Value(std::string("LISESTAB"))).Set("CD_UNIDADE", Value(int64_t(8))));
    EXPECT_EQ(FlgImp(lista), (std::map<std::string, std::string>{{"R1", ""}, {"R2", "S"}, {"R3", "N"}}));

    // An origin without rows reads as empty, never as an error.
    Carrega(*dm->cdsLayout, Rel(), 5, fw::data::Params().Set("ORIGEM", Value(std::string("NADA"))));
    EXPECT_EQ(dm->cdsLayout->RecordCount(), 0);
}

TEST_F(LayoutStoreTest, LayoutCopyGetsTheFieldSetup) {
    Carrega(*dm->cdsLayout, Rel(), 2, fw::data::Params().Set("NOME", Value(std::string("R2"))));
    // Stops the test here if the load found nothing, since the field checks below need a current
    // row.
    ASSERT_EQ(dm->cdsLayout->RecordCount(), 1);
    EXPECT_EQ(dm->cdsLayout->FieldByName("LAYOUT").AsString(), "dois");
    EXPECT_EQ(dm->cdsLayout->FieldByName("DESCRICAO").DisplayLabel(), "Descrição");
    EXPECT_EQ(dm->cdsLayout->FieldByName("FLG_PADRAO").DisplayLabel(), "Padrão");
    EXPECT_TRUE(dm->cdsLayout->FieldByName("NOME").Required());
    EXPECT_FALSE(dm->cdsLayout->FieldByName("LAYOUT").Required());
    EXPECT_EQ(dm->cdsLayout->FieldByName("LAYOUT").DefaultExpression(), "");
    // A second copy does not duplicate the fields.
    const int fields = dm->cdsLayout->FieldCount();
    Carrega(*dm->cdsLayout, Rel(), 2, fw::data::Params().Set("NOME", Value(std::string("R1"))));
    EXPECT_EQ(dm->cdsLayout->FieldCount(), fields);
}

TEST_F(LayoutStoreTest, SavingARowTouchesOnlyThatNameAndIsAudited) {
    Carrega(*dm->cdsRelatorio, Rel(), 3, fw::data::Params().Set("ORIGEM", Value(std::string("LISESTAB"))));
    EXPECT_EQ(dm->cdsRelatorio->IndexFieldNames(), "DESCRICAO");
    // The list is ordered by DESCRICAO, so the row is found by its key and not by position.
    // Without a match the edit below would land on another row.
    ASSERT_TRUE(dm->cdsRelatorio->Locate("NOME", Value(std::string("R1"))));
    // Another session changes R1's description meanwhile: the save still finds R1 by NOME.
    ExecMain("UPDATE RELATORIO SET DESCRICAO = 'MUDOU' WHERE NOME = 'R1'");
    dm->cdsRelatorio->Edit();
    dm->cdsRelatorio->FieldByName("FLG_PADRAO").SetAsString("S");
    dm->cdsRelatorio->Post();
    // The edit must be posted before this call, which returns 0 when the save succeeds.
    EXPECT_EQ(SalvarDados(*dm, {dm->cdsRelatorio}), 0);
    // ORDER BY NOME fixes the indexes used below: rows 0, 1 and 2 are R1, R2 and R3, and column 2
    // is the flag.
    auto rows = QueryMain("SELECT NOME, DESCRICAO, FLG_PADRAO FROM RELATORIO ORDER BY NOME").rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][2].AsString(), "S");
    EXPECT_EQ(rows[0][1].AsString(), "MUDOU");  // found by NOME alone; unchanged columns left alone
    // R2 stays 'S' although R1 of the same origin has just become 'S' too: saving one default does
    // not clear another.
    EXPECT_EQ(rows[1][2].AsString(), "S");
    EXPECT_EQ(rows[2][2].AsString(), "N");
    auto logs = Logs();
    // Must hold before back() is called, which is undefined on an empty container.
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().tabela, "RELATORIO");
    EXPECT_EQ(logs.back().usuario, "ana.souza");
}

class HeaderDataTest : public DmTest {
protected:
    void SetUp() override {
        ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3138203', 'LAVRAS', 'MG')");
        // The unit's own UF is 'SP' while its municipality is in 'MG', so a header line shows
        // which of the two it used. COMPLEMENTO is null to exercise the gap it leaves in the
        // address.
        ExecMain(
            "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, LOGRADOURO, NUMERO, COMPLEMENTO, BAIRRO, CEP, CD_MUNICIPIO, "
            "UF, CGC, TEL) VALUES (5, 'UBS CENTRO', 'RUA A', '10', NULL, 'CENTRO', '37200-000', '3138203', 'SP', "
            "'18.244.376/0001-07', '3829-1100')");
        ExecMain("INSERT INTO CADUNI_SERV_CLASS (CD_UNIDADE, CD_SERVICO, CD_CLASS) VALUES (5, '101', '001')");
        ExecMain(
            "INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, MUNICIPIO, ENDERECO, CEP, ESTADO, BRASAO) VALUES "
            "(1, 'PREFEITURA MUNICIPAL DE LAVRAS', 'LAVRAS', 'PRAÇA DR. AUGUSTO SILVA, 250', '37200-000', 'MG', 'png')");
    }
};

TEST_F(HeaderDataTest, UnitHeaderLinesAndServices) {
    dm->CarregaUnidade(5);
    ClientDataSet& ua = *dm->cdsUA();
    ASSERT_EQ(ua.RecordCount(), 1);
    // The null COMPLEMENTO adds no text, only spacing: three spaces stand between "10" and the
    // dash.
    EXPECT_EQ(ua.FieldByName("CAB1").AsString(), "RUA A, 10   - CENTRO");
    // Read from the dataset, so CAB2 and CAB_OPERACIONAL must agree with the UF field whatever it
    // holds. CAB4 is compared with a fixed 'MG', which is not the state in the unit's row.
    const std::string uf = ua.FieldByName("UF").AsString();
    EXPECT_EQ(ua.FieldByName("CAB2").AsString(), "LAVRAS-" + uf + "  CEP: 37200-000");
    EXPECT_EQ(ua.FieldByName("CAB3").AsString(), "CNPJ: 18.244.376/0001-07  Fone: 3829-1100");
    EXPECT_EQ(ua.FieldByName("CAB4").AsString(),
              "RUA A, 10    CENTRO LAVRAS-MG  CEP: 37200-000  CNPJ: 18.244.376/0001-07  Fone: 3829-1100");
    EXPECT_EQ(ua.FieldByName("CAB_OPERACIONAL").AsString(), "UBS CENTRO / LAVRAS-" + uf);
    EXPECT_EQ(dm->cdsUA_Serv()->RecordCount(), 1);

    // A second choice keeps one field of each header name.
    const int fields = ua.FieldCount();
    dm->CarregaUnidade(5);
    // ua was bound before the second load, so the dataset object has to survive a reload.
    EXPECT_EQ(ua.FieldCount(), fields);
}

TEST_F(HeaderDataTest, MunicipalityHeaderIsReadOnce) {
    dm->CarregaCliente();
    ASSERT_TRUE(dm->cdsCliente->Active());
    EXPECT_EQ(dm->cdsCliente->FieldByName("CLIENTE").AsString(), "PREFEITURA MUNICIPAL DE LAVRAS");
    // Changes the table behind the loaded dataset: a second read would return 'OUTRA', so the old
    // name below proves that the repeated call kept the first result.
    ExecMain("UPDATE DADOSMUNICIPIOS SET CLIENTE = 'OUTRA' WHERE CONT = 1");
    dm->CarregaCliente();
    EXPECT_EQ(dm->cdsCliente->FieldByName("CLIENTE").AsString(), "PREFEITURA MUNICIPAL DE LAVRAS");
    dm->CarregaLogo();
    EXPECT_EQ(dm->cdsLogo->FieldByName("BRASAO").AsString(), "png");
}

}  // namespace
}  // namespace tolv
