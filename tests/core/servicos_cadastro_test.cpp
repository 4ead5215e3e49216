// Registry services of the main data module: districts found or created by
// name, references of a merge, required columns, postcode checks.
#include <gtest/gtest.h>

#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

// The constructor runs anew for each test, so all of them start from the same few rows: one
// municipality, one district used by one citizen, one postcode and three rules for required
// columns.
class ServicosCadastro : public DmTest {
protected:
    ServicosCadastro() {
        ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3138203', 'LAVRAS', 'MG')");
        ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00007', 'CENTRO', '3138203')");
        // The postcode row stores the municipality with six digits, while CADMUN has seven. The
        // postcode checks depend on this difference.
        ExecMain("INSERT INTO CEP (CD_CEP, CD_MUNICIPIO) VALUES ('37200010', '313820')");
        ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_BAIRRO) VALUES (1, 'ANA', '00007')");
        ExecMain("INSERT INTO CAMPOS_OBRIGATORIOS (TABELA, CAMPO, DESCRICAO) VALUES ('CADSOCIAL', 'NOME', 'Nome')");
        ExecMain("INSERT INTO CAMPOS_OBRIGATORIOS (TABELA, CAMPO, DESCRICAO) VALUES ('CADSOCIAL', 'SEXO', 'Sexo')");
        ExecMain("INSERT INTO CAMPOS_OBRIGATORIOS (TABELA, CAMPO, DESCRICAO) VALUES ('CADSOCIAL', 'XX', 'Outro')");
        // Messages are collected instead of shown, and each one must arrive with icon 2.
        dm->MostraMensagem = [this](std::string_view t, int icone) {
            mensagens.emplace_back(t);
            EXPECT_EQ(icone, 2);
        };
    }
    // Expects a query whose first column is a number. With no row at all, at(0) throws.
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows.at(0)[0].AsInteger(); }
    std::vector<std::string> mensagens;
};

TEST_F(ServicosCadastro, RetornaBairro) {
    // A blank name gives an empty code even though creation is allowed, so no nameless district is
    // stored.
    EXPECT_EQ(dm->RetornaBairro("  ", "3138203", true), "");
    EXPECT_EQ(dm->RetornaBairro("CENTRO", "3138203", true), "00007");  // leading zeros as stored
    // The name alone is no match: the municipality must agree too. With false as the last argument
    // a district that is not found is not created, so the count below stays at 1.
    EXPECT_EQ(dm->RetornaBairro("CENTRO", "3100000", false), "");
    EXPECT_EQ(dm->RetornaBairro("NOVO HORIZONTE", "3138203", false), "");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO"), 1);

    const std::string codigo = dm->RetornaBairro("NOVO HORIZONTE", "3138203", true);
    // A new code has five characters like the stored ones, since codes are handled as text.
    ASSERT_EQ(codigo.size(), 5u);
    EXPECT_NE(codigo, "00007");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE DESCRICAO = 'NOVO HORIZONTE' AND CD_MUNICIPIO = '3138203' "
                    "AND CD_BAIRRO = '" + codigo + "'"),
              1);
    EXPECT_EQ(dm->RetornaBairro("NOVO HORIZONTE", "3138203", true), codigo);  // found now, not created again
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO"), 2);
}

TEST_F(ServicosCadastro, ReferencesAndRequiredColumns) {
    // The result is a piece of text to be appended to a message, hence the leading space, and it
    // is empty when nothing refers to the value.
    EXPECT_EQ(dm->UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO", "00007"), " com 1 referência(s)");
    EXPECT_EQ(dm->UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO", "7"), "");  // the code is compared as text
    // A column or table name that does not exist raises an exception. An empty result would be
    // read as a value without references.
    EXPECT_THROW(dm->UnificarPegaReferencias("CADSOCIAL", "CD_BAIRRO) FROM RDB$DATABASE --", "1"), std::exception);
    EXPECT_THROW(dm->UnificarPegaReferencias("NAO_EXISTE", "CD_BAIRRO", "1"), std::exception);

    ClientDataSet cds("cdsCidadao");
    cds.SetFieldDefs({fw::data::FieldDef{.name = "NOME", .type = fw::data::FieldType::String, .size = 70},
                      fw::data::FieldDef{.name = "SEXO", .type = fw::data::FieldType::String, .size = 1}});
    cds.CreateDataSet();
    // SEXO holds a single space, which counts as not filled in.
    cds.AppendRecord({Value(std::string("ANA")), Value(std::string(" "))});
    EXPECT_TRUE(dm->CamposObrigatorios("REGIAO", cds));  // no rule for the table
    EXPECT_TRUE(mensagens.empty());
    EXPECT_FALSE(dm->CamposObrigatorios("CADSOCIAL", cds));
    // NOME is filled and XX is skipped, so one message remains. It shows the description from the
    // rule, not the column name.
    EXPECT_EQ(mensagens, std::vector<std::string>{"O Campo [ Sexo ] é obrigatório!"});
    cds.Edit();
    cds.FieldByName("SEXO").SetAsString("F");
    cds.Post();
    EXPECT_TRUE(dm->CamposObrigatorios("CADSOCIAL", cds));  // XX is not a column of the dataset
    EXPECT_EQ(mensagens.size(), 1u);
}

TEST_F(ServicosCadastro, PostcodeChecks) {
    // Before the postcode table has been filled every postcode is valid.
    EXPECT_TRUE(dm->Validar_CEP("99999-999"));
    EXPECT_TRUE(dm->Validar_CEP_Municipio("99999-999", "3138203"));
    dm->ImportouCEP = true;
    struct Case {
        const char* cep;
        bool ok;
    } ceps[] = {{"37.200-010", true}, {"37200010", true}, {"37200-011", false}, {"", true}, {"--", true}};
    // Dots and dashes are dropped before the lookup, so 37.200-010 is found as 37200010. A text of
    // dashes alone leaves nothing and passes like an empty one.
    for (const auto& c : ceps) EXPECT_EQ(dm->Validar_CEP(c.cep), c.ok) << c.cep;
    struct CaseMun {
        const char* cep;
        const char* ibge;
        bool ok;
    } muns[] = {{"37200-010", " 3138203 ", true},  // seven digits: the first six compared
                {"37200-010", "313820", true},
                {"37200-010", "3170701", false},
                {"37200-010", "", true},
                {"", "3170701", true},
                {"37200-011", "3138203", false}};
    // Spaces around the code are ignored, and 3138203 is cut to 313820, which equals the stored
    // value, while 3170701 gives 317070 and fails. A missing postcode or municipality passes, but
    // a postcode not in the table fails even with the right municipality.
    for (const auto& c : muns) EXPECT_EQ(dm->Validar_CEP_Municipio(c.cep, c.ibge), c.ok) << c.cep << " " << c.ibge;
}

}  // namespace
}  // namespace tolv
