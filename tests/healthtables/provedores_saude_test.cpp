// The wider system's providers that do more than write their row: custom
// fields change their table's structure, patients are numbered per
// registering unit with an address history and their household, and new
// masters hand their keys to their details.

#include <gtest/gtest.h>

#include "core/salvar_dados.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/dm_saude.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

// The fixture joins a session on the model databases with the wider system's datasets and
// providers, and its helpers load a dataset, read a column's definition and save a custom field.
class ProvedoresSaude : public DmTest {
protected:
    // The base class is built first, so dm exists by the time saude is bound to it. User code 5
    // comes back in the address history as CD_USUARIO.
    ProvedoresSaude() : DmTest(BasesModelo()), saude(*dm) { sessao.US_CODIGO = "5"; }
    //! The empty shape (or the rows) of a statement in a dataset bound to its provider.
    ClientDataSet& Abre(ClientDataSet& cds, const TClasse_Base& cls, int numero, fw::data::Params params = {}) {
        Carrega(cds, cls, numero, std::move(params));
        // The first three letters of the dataset's name are replaced, so one named cdsCampo is
        // bound to dspCampo. A dataset whose name does not follow this pattern would be given the
        // wrong provider.
        cds.SetProviderName("dsp" + cds.Name().substr(3));
        return cds;
    }
    //! Type and length of a column; empty when the table lacks it.
    std::string Coluna(const std::string& tabela, const std::string& coluna) {
        // Firebird keeps a column's type in RDB$FIELDS, reached through the column's
        // RDB$FIELD_SOURCE. The names go into the text as they are and the catalogue holds plain
        // names in upper case, so callers must pass them that way.
        const auto rows = QueryMain(
            "SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
            "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '" + tabela +
            "' AND R.RDB$FIELD_NAME = '" + coluna + "'").rows;
        if (rows.empty()) return "";
        const int tipo = static_cast<int>(rows[0][0].AsInteger());
        if (tipo == 37) return "VARCHAR(" + rows[0][1].AsString() + ")";
        // A type without a name here is returned as its number, so an unexpected column type shows
        // up in the failure message.
        return tipo == 8 ? "INTEGER" : tipo == 12 ? "DATE" : tipo == 13 ? "TIME" : std::to_string(tipo);
    }
    // The row is saved through the provider, and the change to the table's structure happens as
    // part of that save. The ID of 0 is replaced by the next key of the counter.
    void NovoCampo(const char* origem, const char* campo, const char* tipo, int tamanho, const char* apresentacao) {
        auto& c = Abre(*saude.cdsCampo, Classe<TCampo_customizado>(), 1, {{"ORIGEM", std::string(origem)}});
        c.Append();
        c.FieldByName("ID_CAMPO").SetAsInteger(0);
        c.FieldByName("ORIGEM").SetAsString(origem);
        c.FieldByName("CAMPO").SetAsString(campo);
        c.FieldByName("FLAG_TIPO").SetAsString(tipo);
        c.FieldByName("TAMANHO").SetAsInteger(tamanho);
        c.FieldByName("FLAG_APRESENTACAO").SetAsString(apresentacao);
        c.Post();
        // An ASSERT in a helper leaves only the helper, so after a failed save the calling test
        // still runs on and may report further failures.
        ASSERT_EQ(SalvarDados(*dm, {&c}), 0);
    }
    TdmSaude saude;
};

TEST_F(ProvedoresSaude, CustomFieldsAddChangeAndDropTheirColumn) {
    // The presentation decides whether a column is made and the type decides its kind: S takes the
    // given size, Q gives VARCHAR(20) even with a size of 0, and D gives a DATE. With presentation
    // L the row is saved but the table stays as it was.
    NovoCampo("CADSOCIAL", "OBS_X", "S", 40, "B");
    EXPECT_EQ(Coluna("CADSOCIAL", "OBS_X"), "VARCHAR(40)");
    NovoCampo("CADSOCIAL", "OBS_L", "S", 40, "L");
    EXPECT_EQ(Coluna("CADSOCIAL", "OBS_L"), "");
    NovoCampo("CADSOCIAL", "OBS_Z", "Q", 0, "E");
    EXPECT_EQ(Coluna("CADSOCIAL", "OBS_Z"), "VARCHAR(20)");
    NovoCampo("CADSOCIAL", "DT_X", "D", 0, "B");
    EXPECT_EQ(Coluna("CADSOCIAL", "DT_X"), "DATE");
    // Names that are not a table of the database and a plain column make no statement.
    NovoCampo("CADSOCIAL", "X INTEGER, ADD Y", "I", 0, "B");
    NovoCampo("NAO_EXISTE", "OBS_Y", "I", 0, "B");
    EXPECT_EQ(Coluna("CADSOCIAL", "Y"), "");
    const auto ids = QueryMain("SELECT ID_CAMPO, CAMPO FROM CAMPO_CUSTOMIZADO ORDER BY ID_CAMPO").rows;
    // Four fields with plain names and two with refused ones make six. The ASSERT also guards the
    // reading of ids[5] below.
    ASSERT_EQ(ids.size(), 6u);  // every row saved all the same, keys from the counter
    EXPECT_EQ(ids[0][0].AsInteger(), 1);
    EXPECT_EQ(ids[5][0].AsInteger(), 6);

    // Keys follow the order of saving, so ID 2 is OBS_L, the field that was saved without a
    // column.
    auto& c = Abre(*saude.cdsCampo, Classe<TCampo_customizado>(), 2, {{"ORIGEM", "CADSOCIAL"}, {"ID_CAMPO", 2}});
    c.Edit();
    c.FieldByName("FLAG_APRESENTACAO").SetAsString("B");  // presentation alone: no column
    c.Post();
    ASSERT_EQ(SalvarDados(*dm, {&c}), 0);
    EXPECT_EQ(Coluna("CADSOCIAL", "OBS_L"), "");

    // The row is read again before the edit, so the change starts from what the database holds.
    // Raising the size from 40 to 60 must widen the existing column.
    Abre(c, Classe<TCampo_customizado>(), 2, {{"ORIGEM", "CADSOCIAL"}, {"ID_CAMPO", 1}});
    c.Edit();
    c.FieldByName("TAMANHO").SetAsInteger(60);
    c.Post();
    ASSERT_EQ(SalvarDados(*dm, {&c}), 0);
    EXPECT_EQ(Coluna("CADSOCIAL", "OBS_X"), "VARCHAR(60)");

    // Deleting the definition must also drop the column, which the catalogue query then reports as
    // an empty text.
    Abre(c, Classe<TCampo_customizado>(), 2, {{"ORIGEM", "CADSOCIAL"}, {"ID_CAMPO", 1}});
    c.Delete();
    ASSERT_EQ(SalvarDados(*dm, {&c}), 0);
    EXPECT_EQ(Coluna("CADSOCIAL", "OBS_X"), "");
    // Six inserts, two edits and one delete each leave one audit row, which makes 9. The two
    // inserts with refused names count as well, because their rows were saved.
    int auditoria = 0;
    for (const auto& l : Logs()) auditoria += l.tabela == "CAMPO_CUSTOMIZADO";
    EXPECT_EQ(auditoria, 9);
}

TEST_F(ProvedoresSaude, PatientsAreNumberedPerRegisteringUnit) {
    // Unit 7 names itself as its registering unit and has a counter of its own, CADSOCIAL-7. Unit
    // 8 names none, so its patients take numbers from the general counter.
    ExecMain("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CD_UNIDADE_CADASTRO) VALUES (7, 'UBS SETE', 7)");
    ExecMain("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (8, 'UBS OITO')");
    ExecMain("INSERT INTO DADOSMUNICIPIOS (CONT, FLG_REPLICA_USOMUN) VALUES (1, 'S')");
    // A PK row holds the last number given out. The first patient of unit 7 therefore gets 41 and
    // the first from the general counter 901. CADSOCIAL2 serves the floating citizens.
    ExecMain("INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL-7', 40)");
    ExecMain("INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL', 900)");
    ExecMain("INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL2', 41)");
    // A null origem leaves the unit field untouched, which is a different case from the unit 0. An
    // empty usomun likewise means that the field is not set. In the expected rows the number is
    // copied into an empty USOMUN for units 7 and 8 but not for 0 or null, and a value typed in,
    // such as PF-9, is kept.
    struct Caso {
        const char* origem;
        const char* usomun;
        int64_t numero;
        const char* usomun_gravado;
    } casos[] = {{"7", "", 41, "41"}, {"7", "PF-9", 42, "PF-9"}, {"8", "", 901, "901"}, {"0", "", 902, ""},
                 {nullptr, "", 903, ""}};
    // The cases depend on their order, since each takes the number after the one before it on the
    // same counter: 41 and 42 for unit 7, then 901, 902 and 903.
    for (const auto& c : casos) {
        auto& p = Abre(*saude.cdsPaciente, Classe<TCadsocial>(), 1);
        p.Append();
        p.FieldByName("NMATRICULA").SetAsInteger(0);
        p.FieldByName("NOME").SetAsString("PACIENTE");
        if (c.origem) p.FieldByName("CD_UNIDADE_ORIGEM").SetAsString(c.origem);
        if (*c.usomun) p.FieldByName("USOMUN").SetAsString(c.usomun);
        p.Post();
        ASSERT_EQ(SalvarDados(*dm, {&p}), 0);
        // After the save the provider's Tag holds the number it gave, so the caller can learn the
        // new key without another query.
        EXPECT_EQ(saude.dspPaciente->Tag(), c.numero);
        const auto rows = QueryMain("SELECT USOMUN FROM CADSOCIAL WHERE NMATRICULA = " + std::to_string(c.numero)).rows;
        ASSERT_EQ(rows.size(), 1u) << c.numero;
        EXPECT_EQ(rows[0][0].IsNull() ? "" : rows[0][0].AsString(), c.usomun_gravado);
    }
    // Inserting patients writes no audit row.
    for (const auto& l : Logs()) EXPECT_NE(l.tabela, "CADSOCIAL");

    // A floating citizen: its own counter, above a million.
    auto& f = Abre(*saude.cdsFlutuante, Classe<TCadsocial>(), 1);
    f.Append();
    f.FieldByName("NMATRICULA").SetAsInteger(0);
    f.FieldByName("NOME").SetAsString("FLUTUANTE");
    f.Post();
    ASSERT_EQ(SalvarDados(*dm, {&f}), 0);
    // CADSOCIAL2 stood at 41, so the next number is 42, and 1000000 + 42 gives 1000042. The row
    // lies in the same table as the other patients, and the offset keeps the two ranges apart.
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM CADSOCIAL WHERE NMATRICULA = 1000042").rows[0][0].AsInteger(), 1);
}

TEST_F(ProvedoresSaude, MovingAPatientKeepsTheOldAddressAndMakesTheHousehold) {
    // The patient is inserted directly, without the provider, and has no CD_LOGRADOURO. That null
    // is what the history row must turn into 0.
    ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, "
             "CD_UNIDADE_ALTEROU) VALUES (10, 'ANA', '01', '0001', '01', '0001', 'RUA A', '12', 3)");
    auto& p = Abre(*saude.cdsPaciente, Classe<TCadsocial>(), 2, {{"NMATRICULA", 10}});
    p.Edit();
    // Family and street change while the house number stays, so the history must hold old values
    // for the first two and 12 for the number.
    p.FieldByName("FAMILIA").SetAsString("0002");
    p.FieldByName("ENDERECO").SetAsString("RUA B");
    p.Post();
    ASSERT_EQ(SalvarDados(*dm, {&p}), 0);
    auto hist = QueryMain("SELECT NMATRICULA, FAMILIA, ENDERECO, NUMERO, CD_LOGRADOURO, CD_UNIDADE_ALTEROU, "
                          "CD_USUARIO, DATA_ALTERACAO FROM PSF_HISTORICO").rows;
    ASSERT_EQ(hist.size(), 1u);
    EXPECT_EQ(hist[0][0].AsInteger(), 10);
    EXPECT_EQ(hist[0][1].AsString(), "0001");
    EXPECT_EQ(hist[0][2].AsString(), "RUA A");
    EXPECT_EQ(hist[0][3].AsString(), "12");
    EXPECT_EQ(hist[0][4].AsInteger(), 0);  // a null number is written 0
    EXPECT_EQ(hist[0][5].AsInteger(), 3);
    // The unit in the history is the one the old row carried, while the user is the one of the
    // running session. The time of the change varies, so the test asks only that it is present.
    EXPECT_EQ(hist[0][6].AsInteger(), 5);
    EXPECT_FALSE(hist[0][7].IsNull());
    // The household is looked up under the new family code, 0002, and must carry the new street.
    // The test inserted no such row, so saving the patient has to create it.
    const auto dom = QueryMain("SELECT ENDERECO FROM DOMICILIO WHERE SEGMENTO = '01' AND AREA = '0001' AND "
                               "MICROAREA = '01' AND FAMILIA = '0002'").rows;
    ASSERT_EQ(dom.size(), 1u);
    EXPECT_EQ(dom[0][0].AsString(), "RUA B");
    // Unlike an insert, an edit of a patient is audited. The ASSERT comes first because back() on
    // an empty list is undefined.
    ASSERT_FALSE(Logs().empty());
    EXPECT_EQ(Logs().back().tabela, "CADSOCIAL");
    EXPECT_EQ(Logs().back().acao, "ALTEROU");

    // Emptying the street alone counts as no move.
    Abre(p, Classe<TCadsocial>(), 2, {{"NMATRICULA", 10}});
    p.Edit();
    p.FieldByName("ENDERECO").Clear();
    p.Post();
    ASSERT_EQ(SalvarDados(*dm, {&p}), 0);
    // The count is still the 1 left by the real move, so this save added no history row.
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM PSF_HISTORICO").rows[0][0].AsInteger(), 1);
}

TEST_F(ProvedoresSaude, NewMastersHandTheirKeysToTheirDetails) {
    auto& m = Abre(*saude.cdsMPre, Classe<TPrescricao_modelo>(), 1);
    auto& i = Abre(*saude.cdsItMPre, Classe<TPrescricao_modelo_item>(), 1);
    m.Append();
    m.FieldByName("CD_PRESCRICAO_MODELO").SetAsInteger(0);
    m.FieldByName("DE_PRESCRICAO_MODELO").SetAsString("HIPERTENSÃO");
    m.Post();
    for (int n = 1; n <= 3; ++n) {
        i.Append();
        // The items carry the same provisional key 0 as their unsaved master. Saving has to
        // replace it with the master's real key, or the items would belong to no model.
        i.FieldByName("CD_PRESCRICAO_MODELO").SetAsInteger(0);
        i.FieldByName("CD_PRESCRICAO_ITEM").SetAsInteger(n);
        i.Post();
    }
    // The master stands first in the list because its key must be known before the items are
    // written.
    ASSERT_EQ(SalvarDados(*dm, {&m, &i}), 0);
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM PRESCRICAO_MODELO_ITEM WHERE CD_PRESCRICAO_MODELO = 1").rows[0][0].AsInteger(),
              3);

    // A questionnaire copied with Tag 99 keeps its key; otherwise the counter gives one.
    auto& q = Abre(*saude.cdsQuest, Classe<TQuestionario>(), 1);
    q.SetTag(99);
    q.Append();
    q.FieldByName("CD_QUESTIONARIO").SetAsInteger(77);
    q.Post();
    ASSERT_EQ(SalvarDados(*dm, {&q}), 0);
    // Loading statement 1 again empties the dataset, so the second save holds only the new
    // questionnaire. The Tag is set back to 0 because otherwise the key of 0 would be kept as it
    // is.
    Abre(q, Classe<TQuestionario>(), 1);
    q.SetTag(0);
    q.Append();
    q.FieldByName("CD_QUESTIONARIO").SetAsInteger(0);
    q.Post();
    ASSERT_EQ(SalvarDados(*dm, {&q}), 0);
    const auto qs = QueryMain("SELECT CD_QUESTIONARIO FROM QUESTIONARIO ORDER BY 1").rows;
    ASSERT_EQ(qs.size(), 2u);
    EXPECT_EQ(qs[0][0].AsInteger(), 77);
    // The counter gives 78 and not 1, so numbering continues after the key that was saved as it
    // came.
    EXPECT_EQ(qs[1][0].AsInteger(), 78);
}

// Every provider of the wider tables is the session's, named for its table.
TEST_F(ProvedoresSaude, EveryProviderNamesItsTable) {
    // Several providers may share a table, as dspPaciente and dspFlutuante do with CADSOCIAL,
    // because each applies rules of its own to the rows. Datasets find their provider by these
    // names, so renaming one breaks the link.
    const std::pair<const char*, const char*> provedores[] = {
        {"dspPacFields", "CADSOCIAL_OBRIGATORIOS"}, {"dspUnidade", "CADUNI"},
        {"dspUniHab", "CADUNI_HABILITACAO"},       {"dspUniINE", "CADUNI_INE"},
        {"dspUniPSF", "CADUNI_PSF"},               {"dspUniServ", "CADUNI_SERV_CLASS"},
        {"dspCampo", "CAMPO_CUSTOMIZADO"},         {"dspChamadas", "CHAMADAS"},
        {"dspDesenho", "DESENHO_CAMPO_CUSTOMIZADO"}, {"dspProfConv", "MEDICO_CONVENIO"},
        {"dspProfEspec", "UNIDADE_PROF_ESPEC"},    {"dspProfLota", "UNIDADE_PROF_ESPEC"},
        {"dspInstituicao", "DADOSMUNICIPIOS"},     {"dspMPre", "PRESCRICAO_MODELO"},
        {"dspItMPre", "PRESCRICAO_MODELO_ITEM"},   {"dspNotifica", "NOTIFICACAO"},
        {"dspOutMed", "CADEST_OUTROS"},            {"dspEncPDF", "ENCAMINHAMENTO_PDF"},
        {"dspEntidade", "TELEFONES_UTEIS"},        {"dspFamilia", "DOMICILIO"},
        {"dspFlutuante", "CADSOCIAL"},             {"dspFornecedor", "DESFOR"},
        {"dspPacFot", "FOTOS"},                    {"dspPacUso", "CADSOCIAL_CONTINUO"},
        {"dspPais", "NACIONALIDADE"},              {"dspPaciente", "CADSOCIAL"},
        {"dspPacUni", "CADSOCIAL_CADUNI"},         {"dspProfProc", "MEDICO_PROCED"},
        {"dspProfProConv", "MEDICO_PROCED_CONVENIO"}, {"dspProfUni", "UNIDADE_PROF"},
        {"dspQuest", "QUESTIONARIO"},              {"dspRecEnv", "RECADO"},
        {"dspRecRec", "RECADO"},                   {"dspProfissional", "CADMEDICO"},
        {"dspAndroid", "ARQUIVOS_ANDROID"},        {"dspTipLogr", "TIPOLOGR"},
        {"dspTiposSenhas", "SENHAS_TOTEM"},
    };
    for (const auto& [nome, tabela] : provedores) {
        // The ASSERT ends the test at an unknown name, before the null pointer could be used for
        // TableName.
        const auto* p = dm->FindProvider(nome);
        ASSERT_NE(p, nullptr) << nome;
        EXPECT_EQ(p->TableName(), tabela) << nome;
    }
}

// The session makes the wider system's part on first use, after its first
// connect: its providers and datasets get the session's error hooks all the
// same, so a failed save is shown.
class SaudeTardeTest : public DmTest {
protected:
    // This fixture has no TdmSaude member, so the test itself decides when that part is made.
    SaudeTardeTest() : DmTest(BasesModelo()) {}
};

TEST_F(SaudeTardeTest, PartMadeAfterTheFirstConnectShowsAFailedSave) {
    // The condition is never true, so nothing is deleted and the command serves only to open the
    // connection. The next line confirms that the hooks were already handed out at that moment.
    dm->ExecutarComando("DELETE FROM NACIONALIDADE WHERE 1 = 0");  // the first connect
    ASSERT_TRUE(dm->AtribuiuEventos());
    TdmSaude saude(*dm);
    // The session's whole list is checked, which takes in the providers that existed before as
    // well as those just made.
    for (const auto& p : dm->Providers()) EXPECT_TRUE(p->OnUpdateError) << p->Name();

    // The row is written past the dataset, which therefore cannot know of it. The duplicate key
    // comes to light only when the provider tries the insert.
    ExecMain("INSERT INTO NACIONALIDADE (CD_NACIONALIDADE, DESCRICAO) VALUES ('999', 'OUTRA SESSAO')");
    auto& c = *saude.cdsPais;
    Carrega(c, Classe<TNacionalidade>(), 1);
    c.Append();
    c.FieldByName("CD_NACIONALIDADE").SetAsString("999");
    c.FieldByName("DESCRICAO").SetAsString("REPETIDA");
    c.Post();
    EXPECT_GT(SalvarDados(*dm, {&c}), 0);  // found its provider by name, which refused the key
    // Exactly one error must arrive: none would mean that the hook is missing, and two that the
    // failure is shown twice.
    EXPECT_EQ(erros.size(), 1u) << ::testing::PrintToString(erros);
    EXPECT_EQ(QueryMain("SELECT DESCRICAO FROM NACIONALIDADE WHERE CD_NACIONALIDADE = '999'").rows.at(0)[0].AsString(),
              "OUTRA SESSAO");
}

}  // namespace
}  // namespace tolv
