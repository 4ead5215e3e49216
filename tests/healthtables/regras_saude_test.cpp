// Record rules of the wider system's datasets.

#include <gtest/gtest.h>

#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/classes_profissional.h"
#include "healthtables/dm_saude.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

// The fixture holds the wider system's datasets on the model databases and keeps the messages that
// the record rules show.
class RegrasSaude : public DmTest {
protected:
    RegrasSaude() : DmTest(BasesModelo()), s(*dm) {
        // Messages are collected instead of shown, so a test can compare the exact texts and no
        // dialog waits for an answer.
        dm->MostraMensagem = [this](std::string_view texto, int) { mensagens.push_back(std::string(texto)); };
    }
    TdmSaude s;
    std::vector<std::string> mensagens;
};

TEST_F(RegrasSaude, PatientsOfAUnitWithFamilyHealthAreasNeedAllFourCodes) {
    ExecMain("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (4, 'UBS CENTRO')");
    // This row gives unit 4 a family health area, and that is what makes the four codes matter for
    // its patients.
    ExecMain("INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (4, '01', '0001')");
    ExecMain("INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (5, 'X')");
    // The plan exists, but only under agreement 5. The patients below name no agreement, so the
    // plan must not stay on their record.
    ExecMain("INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO) VALUES (5, 'OURO')");
    // An area alone is refused, while all four codes or none are accepted. Accepted codes are
    // filled with zeros, so segment 1 is stored as 01 and 2 as 02.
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
        // Loading again throws away the record of the case before, including one that was refused
        // and is still being edited.
        Carrega(p, Classe<TCadsocial>(), 1);
        p.Append();
        p.FieldByName("NOME").SetAsString("JOSÉ");
        p.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(4);
        p.FieldByName("CD_PLANO").SetAsString("OURO");  // no agreement: cleared
        // Empty values are not assigned, so those fields stay null as they would on a form left
        // blank.
        for (auto [campo, valor] : {std::pair{"SEGMENTO", c.seg}, {"AREA", c.area}, {"MICROAREA", c.micro},
                                    {"FAMILIA", c.fam}})
            if (*valor) p.FieldByName(campo).SetAsString(valor);
        mensagens.clear();  // the plan's own lookup already refused it
        try {
            // A refused record ends in an AbortError after its message has been shown. The
            // exception is swallowed here, and the dataset's state then tells whether the record
            // was posted.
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
        // The patient still has the number 0 after posting, because the real one is given only
        // when the record is saved. ATIVO and the phonetic name were not set by the test, so the
        // dataset's own rules filled them in.
        EXPECT_EQ(p.FieldByName("NMATRICULA").AsInteger(), 0);
        EXPECT_EQ(p.FieldByName("ATIVO").AsString(), "T");
        EXPECT_FALSE(p.FieldByName("NOME_FONETICO").AsString().empty());
    }
}

TEST_F(RegrasSaude, PrescriptionItemsNumberThemselves) {
    auto& m = *s.cdsMPre;
    Carrega(m, Classe<TPrescricao_modelo>(), 1);
    m.Append();
    // The master's key is set to 3 by hand so that the items have something to take over.
    m.FieldByName("CD_PRESCRICAO_MODELO").SetAsInteger(3);
    m.Post();
    auto& i = *s.cdsItMPre;
    Carrega(i, Classe<TPrescricao_modelo_item>(), 1);
    for (int n = 0; n < 3; ++n) {
        i.Append();
        i.Post();
    }
    // Both values are 3 for different reasons: this is the third item, and the line below reads
    // the key taken from the master.
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_ITEM").AsInteger(), 3);
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_MODELO").AsInteger(), 3);
    i.Delete();  // the last: its number is given back
    i.Append();
    EXPECT_EQ(i.FieldByName("CD_PRESCRICAO_ITEM").AsInteger(), 3);
    i.Post();
    // The first item is number 1 while the counter stands at 3. Giving a number back here would
    // let the next item repeat 3, so the gap stays and the next one gets 4.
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
    // The refused record stays open for editing, so the test can add the product and post the same
    // row again.
    EXPECT_THROW(u.Post(), fw::data::AbortError);
    u.FieldByName("CADPRO").SetAsString("001.001-01");
    u.Post();
    // The item's key is the product code without its punctuation: 001.001-01 becomes 00100101.
    EXPECT_EQ(u.FieldByName("CD_ITEM").AsString(), "00100101");
}

// A professional's lotation: unit and specialty demanded, codes written
// with their digits, the unit's only area taken for a micro-area, and a
// micro-area another professional covers refused.
TEST_F(RegrasSaude, LotationsAreCheckedBeforeTheyArePosted) {
    ExecMain("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (4, 'UBS CENTRO')");
    ExecMain("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (5, 'UBS NORTE')");
    ExecMain("INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO) VALUES ('225', 'CLINICA')");
    // Unit 4 has a single area, 0007, so a micro-area given alone can only belong to it. Unit 5
    // has two, so there the area has to be typed.
    ExecMain("INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (4, '01', '0007')");
    ExecMain("INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (5, '01', '0001')");
    ExecMain("INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (5, '01', '0002')");
    // Professional 0000099 already covers area 0002, micro-area 04, which is what the case with 2
    // and 4 runs into. Micro-area 05 in the same area is free.
    ExecMain("INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, AREA, MICROAREA) VALUES "
             "(5, '0000099', '225', '0002', '04')");
    // Refused cases leave out the last three members, which are then null and are not read. In the
    // others INE 12 becomes 0000000012, area 1 becomes 0001 and micro-area 3 becomes 03. An INE
    // without digits, such as X, ends up empty, while the micro-area FA is kept as letters.
    struct Caso {
        const char *unidade, *espec, *ine, *area, *micro;
        const char* mensagem;  // null: posted
        const char *ine_gravado, *area_gravada, *micro_gravada;
    } casos[] = {
        {"", "225", "", "", "", "É obrigatório informar uma unidade!"},
        {"4", "", "", "", "", "É obrigatório informar uma especialidade!"},
        {"4", "225", "12", "1", "3", nullptr, "0000000012", "0001", "03"},
        {"4", "225", "X", "", "FA", nullptr, "", "0007", "FA"},
        {"5", "225", "", "", "3", "É obrigatório informar a Área quando informada a Microárea!"},
        {"5", "225", "", "2", "4", "Esta área/microárea já está vinculada à outro profissional! Verifique"},
        {"5", "225", "", "2", "5", nullptr, "", "0002", "05"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.unidade) + "/" + c.area + "/" + c.micro);
        mensagens.clear();
        auto& p = *s.cdsProfEspec;
        Carrega(p, Classe<TUnidade_prof_espec>(), 1);
        p.Append();
        p.FieldByName("CD_MEDICO").SetAsString("0000010");
        for (auto [campo, valor] : {std::pair{"CD_UNIDADE", c.unidade}, {"CD_ESPEC", c.espec}, {"INE", c.ine},
                                    {"AREA", c.area}, {"MICROAREA", c.micro}})
            if (*valor) p.FieldByName(campo).SetAsString(valor);
        try {
            p.Post();
        } catch (const fw::data::AbortError&) {
        }
        if (c.mensagem) {
            // A refused lotation stays in Insert, so the user can correct it. The comparison with
            // a list of one also rules out a second message.
            EXPECT_EQ(p.State(), fw::data::DataSetState::Insert);
            EXPECT_EQ(mensagens, std::vector<std::string>{c.mensagem});
            continue;
        }
        EXPECT_EQ(p.State(), fw::data::DataSetState::Browse);
        EXPECT_TRUE(mensagens.empty());
        // A null field is read as an empty text, so the expectations need no separate case for
        // columns without a value.
        auto texto = [&p](const char* campo) { return p.FieldByName(campo).IsNull() ? "" : p.FieldByName(campo).AsString(); };
        EXPECT_EQ(texto("INE"), c.ine_gravado);
        EXPECT_EQ(texto("AREA"), c.area_gravada);
        EXPECT_EQ(texto("MICROAREA"), c.micro_gravada);
        // The unit's lookup ran as it was typed.
        EXPECT_EQ(texto("NOMEFANTASIA"), std::string(c.unidade) == "4" ? "UBS CENTRO" : "UBS NORTE");
    }
}

// As the datasets open they get their fields, captions and handlers.
TEST_F(RegrasSaude, DatasetsGetTheirFieldsAndHandlersAsTheyOpen) {
    // These rows feed the lookups. The names must appear on the patient as soon as the codes are
    // set, before any Post.
    ExecMain("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (4, 'UBS CENTRO')");
    ExecMain("INSERT INTO NACIONALIDADE (CD_NACIONALIDADE, DESCRICAO) VALUES ('010', 'BRASILEIRA')");
    auto& p = *s.cdsPaciente;
    Carrega(p, Classe<TCadsocial>(), 1);
    p.Append();
    p.FieldByName("CD_UNIDADE_ORIGEM").SetAsInteger(4);
    p.FieldByName("CD_NACIONALIDADE").SetAsString("010");
    // SetText passes the value as typed text, so eleven bare digits come out with the punctuation
    // of the phone mask.
    p.FieldByName("CELULAR").SetText("11912345678");
    p.FieldByName("DATANASCIMENTO").SetAsString("2000-01-01");
    EXPECT_EQ(p.FieldByName("NOMEFANTASIA").AsString(), "UBS CENTRO");
    EXPECT_EQ(p.FieldByName("NACIONALIDADE").AsString(), "BRASILEIRA");
    EXPECT_EQ(p.FieldByName("CELULAR").AsString(), "(11)91234-5678");
    // The age depends on the day the test runs, so only its shape is checked: it ends in D and is
    // not the zero age of someone born today.
    const std::string idade = p.FieldByName("IDADE").AsString();
    EXPECT_EQ(idade.substr(idade.size() - 1), "D");
    EXPECT_NE(idade, "0A 0M 0D");
    p.Cancel();

    // Datasets that take the class's captions.
    struct Caso {
        fw::data::ClientDataSet* cds;
        const TClasse_Base& cls;
        const char* campo;
        const char* titulo;
    } casos[] = {{s.cdsFamilia, Classe<TDomicilio>(), "SEGMENTO", "SEGMENTO"},
                 {s.cdsUniPsf, Classe<TCaduni_psf>(), "AREA", "AREA"},
                 {s.cdsMPre, Classe<TPrescricao_modelo>(), "CD_PRESCRICAO_MODELO", "CD_PRESCRICAO_MODELO"},
                 {s.cdsCampo, Classe<TCampo_customizado>(), "ID_CAMPO", "ID_CAMPO"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cds->Name());
        // The same parameter goes to every case to keep the loop simple. It is there for the
        // custom fields, whose statement selects by ORIGEM.
        Carrega(*c.cds, c.cls, 1, {{"ORIGEM", std::string("CADSOCIAL")}});
        EXPECT_EQ(c.cds->FieldByName(c.campo).DisplayLabel(), c.titulo);
        // The captions in these cases equal the column names, so the required flag is the clearer
        // sign that the class's setup ran as the dataset opened.
        EXPECT_TRUE(c.cds->FieldByName(c.campo).Required());
    }
}

}  // namespace
}  // namespace tolv
