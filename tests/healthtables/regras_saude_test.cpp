// Record rules of the wider system's datasets.

#include <gtest/gtest.h>

#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/dm_saude.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

class RegrasSaude : public DmTest {
protected:
    RegrasSaude() : DmTest(BasesModelo()), s(*dm) {
        dm->MostraMensagem = [this](std::string_view texto, int) { mensagens.push_back(std::string(texto)); };
    }
    TdmSaude s;
    std::vector<std::string> mensagens;
};

TEST_F(RegrasSaude, PatientsOfAUnitWithFamilyHealthAreasNeedAllFourCodes) {
    ExecMain("INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (4, '01', '0001')");
    ExecMain("INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (5, 'X')");
    ExecMain("INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO) VALUES (5, 'OURO')");
    struct Caso {
        const char *seg, *area, *micro, *fam;
        bool grava;
        const char* seg_gravado;
    } casos[] = {{"", "1", "", "", false, ""},
                 {"1", "1", "FA", "7", true, "01"},
                 {"", "", "", "", true, ""},
                 {"2", "12", "3", "4", true, "02"}};
    for (const auto& c : casos) {
        mensagens.clear();
        auto& p = *s.cdsPaciente;
        Carrega(p, Classe<TCadsocial>(), 1);
        p.Append();
        p.FieldByName("NOME").SetAsString("JOSÉ");
        p.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(4);
        p.FieldByName("CD_PLANO").SetAsString("OURO");  // no agreement: cleared
        for (auto [campo, valor] : {std::pair{"SEGMENTO", c.seg}, {"AREA", c.area}, {"MICROAREA", c.micro},
                                    {"FAMILIA", c.fam}})
            if (*valor) p.FieldByName(campo).SetAsString(valor);
        try {
            p.Post();
        } catch (const fw::data::AbortError&) {
        }
        EXPECT_EQ(p.State() == fw::data::DataSetState::Browse, c.grava) << c.area;
        if (!c.grava) {
            EXPECT_EQ(mensagens, std::vector<std::string>{
                                     "Preencha todas as informações do PSF! (Segmento + Área + Micro Área + Família)"});
            continue;
        }
        EXPECT_EQ(p.FieldByName("SEGMENTO").IsNull() ? "" : p.FieldByName("SEGMENTO").AsString(), c.seg_gravado);
        EXPECT_TRUE(p.FieldByName("CD_PLANO").IsNull());
        EXPECT_EQ(p.FieldByName("NMATRICULA").AsInteger(), 0);
        EXPECT_EQ(p.FieldByName("ATIVO").AsString(), "T");
        EXPECT_FALSE(p.FieldByName("NOME_FONETICO").AsString().empty());
    }
}

TEST_F(RegrasSaude, PrescriptionItemsNumberThemselves) {
    auto& m = *s.cdsMPre;
    Carrega(m, Classe<TPrescricao_modelo>(), 1);
    m.Append();
    m.FieldByName("CD_PRESCRICAO_MODELO").SetAsInteger(3);
    m.Post();
    auto& i = *s.cdsItMPre;
    Carrega(i, Classe<TPrescricao_modelo_item>(), 1);
    for (int n = 0; n < 3; ++n) {
        i.Append();
        i.Post();
    }
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_ITEM").AsInteger(), 3);
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_MODELO").AsInteger(), 3);
    i.Delete();  // the last: its number is given back
    i.Append();
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_ITEM").AsInteger(), 3);
    i.Post();
    i.First();
    i.Delete();  // one in the middle: the counter stays
    i.Append();
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_ITEM").AsInteger(), 4);
    i.Cancel();

    // A continuous-use item needs a product or a medicine and is keyed by them.
    auto& u = *s.cdsPacUso;
    Carrega(u, Classe<TCadsocial_continuo>(), 1);
    u.Append();
    u.FieldByName("NMATRICULA").SetAsInteger(1);
    EXPECT_THROW(u.Post(), fw::data::AbortError);
    u.FieldByName("CADPRO").SetAsString("001.001-01");
    u.Post();
    EXPECT_EQ(u.FieldByName("CD_ITEM").AsString(), "00100101");
}

}  // namespace
}  // namespace tolv
