// The wider system's field handlers that run the wider tables' statements.

#include <gtest/gtest.h>

#include "healthtables/change_saude.h"
#include "healthtables/dm_saude.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

using saude::TChange_principal;

class ChangeSaude : public DmTest {
protected:
    ChangeSaude() : DmTest(BasesModelo()), s(*dm) {
        dm->MostraMensagem = [this](std::string_view texto, int) { mensagens.push_back(std::string(texto)); };
        ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CPF, CD_CONVENIO) VALUES (1, 'ANA', '111', 5)");
        ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CPF) VALUES (2, 'BIA', '222')");
        ExecMain("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA) "
                 "VALUES (1, 1, 345, 2, CURRENT_DATE - 2)");
        ExecMain("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_PROF, CD_TAB_HOSP) VALUES (5, 'PLANO X', 'AMB', 'HOSP')");
        ExecMain("INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (5, 'OURO', 'OURO')");
        ExecMain("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED, CD_TABELA) VALUES (10, '1001', 'A', 'AMB')");
        ExecMain("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED, CD_TABELA) VALUES (11, '1002', 'B', 'SUS')");
        ExecMain("INSERT INTO CADEST (CADPRO, GRUPO, SUBGRUPO, CODIGO, ID, DISC1, UNID1, FLG_ATIVO) VALUES "
                 "('00100100001', '001', '001', '001', 1, 'DIPIRONA', 'CP', 'T')");
        ExecMain("INSERT INTO CADEST (CADPRO, GRUPO, SUBGRUPO, CODIGO, ID, DISC1, UNID1, FLG_ATIVO) VALUES "
                 "('00100100002', '001', '001', '002', 2, 'VELHO', 'CP', 'F')");
    }
    //! A record of text fields, in insert.
    ClientDataSet& Registro(std::initializer_list<const char*> nomes, const char* nome = "cdsRegistro") {
        auto& cds = *dm->AddDataSet(nome);
        for (const char* n : nomes) {
            fw::data::FieldDef d;
            d.name = n;
            d.type = std::string_view(n) == "CD_CONVENIO" || std::string_view(n) == "ID_PROCED" ||
                             std::string_view(n) == "NMATRICULA"
                         ? fw::data::FieldType::Integer
                         : fw::data::FieldType::String;
            d.size = d.type == fw::data::FieldType::String ? 60 : 0;
            cds.AddFieldDef(d);
        }
        cds.CreateDataSet();
        cds.Append();
        return cds;
    }
    TdmSaude s;
    std::vector<std::string> mensagens;
};

TEST_F(ChangeSaude, PatientInHospitalIsRefused) {
    auto& r = Registro({"NMATRICULA", "NOME", "CPF"});
    struct Caso {
        int matricula;
        const char* nome;
        bool fica;
        std::vector<std::string> mensagens;
    } casos[] = {{1, "ANA", true, {}},
                 {2, "", false, {"Paciente já está internado! No. da Internação: 345"}},
                 {9, "", false, {"Paciente não encontrado!"}}};
    for (const auto& c : casos) {
        mensagens.clear();
        r.FieldByName("NMATRICULA").SetAsInteger(c.matricula);
        TChange_principal::NMATRICULA_OnChange(*dm, r.FieldByName("NMATRICULA"));
        EXPECT_EQ(!r.FieldByName("NMATRICULA").IsNull(), c.fica) << c.matricula;
        if (c.fica) {
            EXPECT_EQ(r.FieldByName("NOME").AsString(), c.nome);
        }
        EXPECT_EQ(mensagens, c.mensagens) << c.matricula;
    }
}

TEST_F(ChangeSaude, AgreementPlanProcedureAndStockItem) {
    auto& r = Registro({"CD_CONVENIO", "CONVENIO", "FLG_EXIGE_PLANO_PAC", "FLG_EXIGE_CARTEIRA_PAC",
                        "FLG_EXIGE_VALIDADE_PAC", "FLG_EXIGE_ADM_PAC", "CD_PLANO", "ID_PROCED", "CD_PROCED",
                        "DE_PROCED", "CD_TABELA", "CADPRO", "DISC1", "UNID1"});
    r.FieldByName("CD_CONVENIO").SetAsInteger(5);
    TChange_principal::CD_CONVENIO_PAC_OnChange(s, r.FieldByName("CD_CONVENIO"));
    EXPECT_EQ(r.FieldByName("CONVENIO").AsString(), "PLANO X");
    EXPECT_EQ(r.FieldByName("CD_PLANO").AsString(), "OURO");  // the agreement's only plan

    r.FieldByName("ID_PROCED").SetAsInteger(10);
    TChange_principal::ID_PROCED_TABELA_OnChange(*dm, r.FieldByName("ID_PROCED"));
    EXPECT_EQ(r.FieldByName("ID_PROCED").AsInteger(), 10);
    EXPECT_TRUE(mensagens.empty());
    r.FieldByName("ID_PROCED").SetAsInteger(11);
    TChange_principal::ID_PROCED_TABELA_OnChange(*dm, r.FieldByName("ID_PROCED"));
    EXPECT_TRUE(r.FieldByName("ID_PROCED").IsNull());
    EXPECT_EQ(mensagens, std::vector<std::string>{"Procedimento inválido para o Convênio do Paciente!"});

    mensagens.clear();
    r.FieldByName("CADPRO").SetAsString("00100100001");
    TChange_principal::CADPRO_USO_OnChange(*dm, r.FieldByName("CADPRO"));
    EXPECT_EQ(r.FieldByName("DISC1").AsString(), "DIPIRONA");
    r.FieldByName("CADPRO").SetAsString("00100100002");
    TChange_principal::CADPRO_USO_OnChange(*dm, r.FieldByName("CADPRO"));
    EXPECT_TRUE(r.FieldByName("CADPRO").IsNull());
    r.FieldByName("CADPRO").SetAsString("99999999999");
    TChange_principal::CADPRO_USO_OnChange(*dm, r.FieldByName("CADPRO"));
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Produto INATIVO - VELHO\r\rOperação cancelada!",
                                                   "Produto não Cadastrado!"}));
}

}  // namespace
}  // namespace tolv
