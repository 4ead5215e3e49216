// The wider system's field handlers that run the wider tables' statements.

#include <gtest/gtest.h>

#include "framework/data/errors.h"

#include "healthtables/change_saude.h"
#include "healthtables/dm_saude.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

using saude::TChange_principal;

// Seeds the rows the tests share and records what the handlers tell the user. The tests call the
// handlers directly with a field, so each one sets the field first and then makes the call itself.
class ChangeSaude : public DmTest {
protected:
    ChangeSaude() : DmTest(BasesModelo()), s(*dm) {
        // Replaces the message display with a recorder that keeps the text and ignores the number.
        // The lambda captures this, so it must not be called once the fixture is gone. Tests
        // compare the whole vector, so an unexpected extra message fails them too.
        dm->MostraMensagem = [this](std::string_view texto, int) { mensagens.push_back(std::string(texto)); };
        // Patient 1 has agreement 5 and no stay in hospital; this is the patient that gets
        // accepted.
        ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CPF, CD_CONVENIO) VALUES (1, 'ANA', '111', 5)");
        ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CPF) VALUES (2, 'BIA', '222')");
        // An open stay of patient 2, begun two days ago. ID_INTERNACAO is 1 and CD_INTERNACAO is
        // 345, so the refusal message shows which of the two numbers the user is given.
        ExecMain("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA) "
                 "VALUES (1, 1, 345, 2, CURRENT_DATE - 2)");
        // Procedures are matched against the tables named here: procedure 10 below is in AMB and
        // fits, while 11 is in SUS, which is neither AMB nor HOSP.
        ExecMain("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_PROF, CD_TAB_HOSP) VALUES (5, 'PLANO X', 'AMB', 'HOSP')");
        // The only plan of agreement 5, which is what lets the handler fill in the plan by itself.
        // A second plan here would change what the agreement test expects.
        ExecMain("INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (5, 'OURO', 'OURO')");
        ExecMain("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED, CD_TABELA) VALUES (10, '1001', 'A', 'AMB')");
        ExecMain("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED, CD_TABELA) VALUES (11, '1002', 'B', 'SUS')");
        ExecMain("INSERT INTO CADEST (CADPRO, GRUPO, SUBGRUPO, CODIGO, ID, DISC1, UNID1, FLG_ATIVO) VALUES "
                 "('00100100001', '001', '001', '001', 1, 'DIPIRONA', 'CP', 'T')");
        // Same group and subgroup as the item above but with FLG_ATIVO 'F', so it is found and
        // still refused.
        ExecMain("INSERT INTO CADEST (CADPRO, GRUPO, SUBGRUPO, CODIGO, ID, DISC1, UNID1, FLG_ATIVO) VALUES "
                 "('00100100002', '001', '001', '002', 2, 'VELHO', 'CP', 'F')");
    }
    //! A record of text fields, in insert.
    ClientDataSet& Registro(std::initializer_list<const char*> nomes, const char* nome = "cdsRegistro") {
        // The name must differ for each record a test adds to the same dm; the default serves
        // tests that need just one.
        auto& cds = *dm->AddDataSet(nome);
        for (const char* n : nomes) {
            fw::data::FieldDef d;
            d.name = n;
            // These three are created as integers and the rest as text, whatever the caller
            // intends. The comparison goes through string_view because comparing two const char*
            // would compare addresses and not the characters.
            d.type = std::string_view(n) == "CD_CONVENIO" || std::string_view(n) == "ID_PROCED" ||
                             std::string_view(n) == "NMATRICULA"
                         ? fw::data::FieldType::Integer
                         : fw::data::FieldType::String;
            // Only text has a length here; the integers get size 0.
            d.size = d.type == fw::data::FieldType::String ? 60 : 0;
            cds.AddFieldDef(d);
        }
        // The definitions have to be complete before the dataset is created, and Append then
        // leaves a new record in which the fields can be written.
        cds.CreateDataSet();
        cds.Append();
        return cds;
    }
    // Built on the dm of the base class, which is constructed first. The agreement handler for
    // patients takes this object, while the others called here take the dm.
    TdmSaude s;
    // Fills up across calls until a test clears it, so a test can also check the order of several
    // messages.
    std::vector<std::string> mensagens;
};

TEST_F(ChangeSaude, PatientInHospitalIsRefused) {
    auto& r = Registro({"NMATRICULA", "NOME", "CPF"});
    // When fica is false the code must have been cleared; nome is then not looked at, so the test
    // says nothing of NOME after a refusal.
    struct Caso {
        int matricula;
        const char* nome;
        bool fica;
        std::vector<std::string> mensagens;
    } casos[] = {{1, "ANA", true, {}},
                 {2, "", false, {"Paciente já está internado! No. da Internação: 345"}},
                 {9, "", false, {"Paciente não encontrado!"}}};
    // The cases share one record, so each starts with the values the previous one left. Patient 1
    // is kept and the handler brings in ANA, 2 is refused because of stay 345, and 9 has no row at
    // all.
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

// One record goes through the steps in turn without being reset, so the procedure step runs with
// agreement 5 already chosen by the first step.
TEST_F(ChangeSaude, AgreementPlanProcedureAndStockItem) {
    auto& r = Registro({"CD_CONVENIO", "CONVENIO", "FLG_EXIGE_PLANO_PAC", "FLG_EXIGE_CARTEIRA_PAC",
                        "FLG_EXIGE_VALIDADE_PAC", "FLG_EXIGE_ADM_PAC", "CD_PLANO", "ID_PROCED", "CD_PROCED",
                        "DE_PROCED", "CD_TABELA", "CADPRO", "DISC1", "UNID1"});
    r.FieldByName("CD_CONVENIO").SetAsInteger(5);
    // CD_PLANO was never set by the test, so the value found below can only come from this call.
    TChange_principal::CD_CONVENIO_PAC_OnChange(s, r.FieldByName("CD_CONVENIO"));
    EXPECT_EQ(r.FieldByName("CONVENIO").AsString(), "PLANO X");
    EXPECT_EQ(r.FieldByName("CD_PLANO").AsString(), "OURO");  // the agreement's only plan

    r.FieldByName("ID_PROCED").SetAsInteger(10);
    // Procedure 10 belongs to AMB, the CD_TAB_PROF of agreement 5, so the code stays and no
    // message appears.
    TChange_principal::ID_PROCED_TABELA_OnChange(*dm, r.FieldByName("ID_PROCED"));
    EXPECT_EQ(r.FieldByName("ID_PROCED").AsInteger(), 10);
    EXPECT_TRUE(mensagens.empty());
    r.FieldByName("ID_PROCED").SetAsInteger(11);
    TChange_principal::ID_PROCED_TABELA_OnChange(*dm, r.FieldByName("ID_PROCED"));
    // The procedure exists, so it is cleared for its table SUS and not for being unknown.
    EXPECT_TRUE(r.FieldByName("ID_PROCED").IsNull());
    EXPECT_EQ(mensagens, std::vector<std::string>{"Procedimento inválido para o Convênio do Paciente!"});

    // Cleared once for three calls: the active item must add nothing, and the two refusals are
    // then compared together in the order they happen.
    mensagens.clear();
    r.FieldByName("CADPRO").SetAsString("00100100001");
    TChange_principal::CADPRO_USO_OnChange(*dm, r.FieldByName("CADPRO"));
    EXPECT_EQ(r.FieldByName("DISC1").AsString(), "DIPIRONA");
    r.FieldByName("CADPRO").SetAsString("00100100002");
    TChange_principal::CADPRO_USO_OnChange(*dm, r.FieldByName("CADPRO"));
    // An inactive item loses its code just as an unknown one does; only the message tells them
    // apart.
    EXPECT_TRUE(r.FieldByName("CADPRO").IsNull());
    r.FieldByName("CADPRO").SetAsString("99999999999");
    TChange_principal::CADPRO_USO_OnChange(*dm, r.FieldByName("CADPRO"));
    // The text is compared exactly, including the two carriage returns and the item's own name,
    // VELHO.
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Produto INATIVO - VELHO\r\rOperação cancelada!",
                                                   "Produto não Cadastrado!"}));
}

// Every lookup of the wider system's codes: a code of the seeded row fills
// the receiving field, an unknown one clears it and the code with its message.
TEST_F(ChangeSaude, LookupsOfTheWiderCodes) {
    // These rows join those of the fixture: patient 1 and agreement 5, used by two of the cases
    // below, were inserted there. The ESPECIALIDADES row carries CBO 225125, which the CD_ESPEC
    // case expects back.
    for (const char* sql :
         {"INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('225125', 'MEDICO CLINICO')",
          "INSERT INTO NACIONALIDADE (CD_NACIONALIDADE, DESCRICAO, PAIS) VALUES ('010', 'BRASILEIRA', 'BRASIL')",
          "INSERT INTO ETNIAS_INDIGENAS (CD_ETNIA, DE_ETNIA) VALUES ('X001', 'ACONA')",
          "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
          "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (4, 'UBS CENTRO')",
          "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('225', 'CLINICA', '225125')",
          "INSERT INTO APLICACAO_MEDICACAO (CD_APLICACAO, DE_APLICACAO) VALUES (3, 'ORAL')",
          "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('0000010', 'DRA. LUZ')",
          "INSERT INTO CADSERVICO (CD_SERVICO, DE_SERVICO) VALUES (8, 'CURATIVO')",
          "INSERT INTO TIPOPRESTADOR (CD_TIPOPREST, DESCRICAO) VALUES (5, 'PUBLICO')",
          "INSERT INTO TIPOUNI (CD_TIPOUNI, DESCRICAO) VALUES (2, 'POSTO')",
          "INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA) VALUES ('01', 'ELETIVO')",
          "INSERT INTO CBOR (CD_CBOR, DE_CBOR) VALUES ('101', 'CBOR UM')",
          "INSERT INTO CNAER (CD_CNAER, DE_CNAER) VALUES ('201', 'CNAER UM')",
          "INSERT INTO CLINICA_ESPECIALIDADE (CD_CLINICA, CD_CLINICA_ESPEC, DE_CLINICA_ESPEC) VALUES ('01', '07', "
          "'PEDIATRIA')",
          "INSERT INTO ENCA_STATUS (ID_ENCA_STATUS, DE_ENCA_STATUS) VALUES (6, 'AGENDADA')",
          "INSERT INTO PNI_VACINA (CD_VACINA, DE_VACINA, SG_VACINA) VALUES (9, 'BCG', 'BCG')",
          "INSERT INTO PNI_FABRICANTE (CD_FABRICANTE, DE_FABRICANTE) VALUES (4, 'BUTANTAN')",
          "INSERT INTO COMUNIDADE_TRAD (CD_COMUNIT, DE_COMUNIT) VALUES (12, 'QUILOMBOLA')",
          "INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (77, 'RUA DAS FLORES')"})
        ExecMain(sql);
    using H = void (*)(Tdm&, fw::data::Field&);
    // One row per handler, so a new lookup is covered by adding a row here and, if its table is
    // still empty, an insert above.
    struct Caso {
        // A plain function pointer, since the handlers are called without an object and receive
        // the dm and the field that changed.
        H handler;
        const char* campo;       // the code typed
        const char* codigo;      // one that exists
        const char* recebe;      // a receiving field
        const char* valor;       // what it receives
        const char* mensagem;    // for a code that does not
    } casos[] = {
        {&TChange_principal::CD_CBO_PROFISSAO_OnChange, "CD_CBO_PROFISSAO", "225125", "PROFISSAO", "MEDICO CLINICO",
         "Código do CBO não encontrado!"},
        {&TChange_principal::CD_CBO_OnChange, "CD_CBO", "225125", "DE_CBO", "MEDICO CLINICO", "CBO Não encontrado!"},
        {&TChange_principal::CD_NACIONALIDADE_OnChange, "CD_NACIONALIDADE", "010", "PAIS", "BRASIL",
         "Código da nacionalidade não encontrado!"},
        {&TChange_principal::CD_ETNIA_OnChange, "CD_ETNIA", "X001", "DE_ETNIA", "ACONA",
         "Código da Etnia Indígena do Paciente!"},
        {&TChange_principal::MUNNASCTO_OnChange, "MUNNASCTO", "3550308", "NATURALIDADE_UF", "SP",
         "Código do Município não encontrado!"},
        {&TChange_principal::CD_UNIDADE_CADASTRO_OnChange, "CD_UNIDADE_CADASTRO", "4", "DE_UNIDADE_CADASTRO",
         "UBS CENTRO", "Unidade não encontrada!"},
        {&TChange_principal::CD_UNIDADE_OnChange, "CD_UNIDADE", "4", "NOMEFANTASIA", "UBS CENTRO",
         "Unidade de Saúde não encontrada!"},
        {&TChange_principal::CD_LOGRADOURO_OnChange, "CD_LOGRADOURO", "77", "ENDERECO", "RUA DAS FLORES",
         "Logradouro não encontrado!"},
        {&TChange_principal::CARGO_OnChange, "CARGO", "225", "ESPECIFICACAO", "CLINICA",
         "Especialidade não encontrada!"},
        {&TChange_principal::CD_APLICACAO_MOnChange, "CD_APLICACAO", "3", "DE_APLICACAO", "ORAL",
         "Tipo de aplicação não encontrado"},
        {&TChange_principal::CD_AUDITOR_OnChange, "CD_AUDITOR", "0000010", "AUDITOR", "DRA. LUZ",
         "Profissional não encontrado!"},
        {&TChange_principal::CD_MEDICO_SADT_OnChange, "CD_MEDICO_FAT_SADT", "0000010", "MEDICO_FAT_SADT", "DRA. LUZ",
         "Profissional não encontrado!"},
        {&TChange_principal::NMATRICULA_Xalpa_OnChange, "NMATRICULA", "1", "PACIENTE", "ANA",
         "Paciente não encontrado"},
        {&TChange_principal::CD_CONVENIO_OnChange, "CD_CONVENIO", "5", "CD_TAB_HOSP", "HOSP",
         "Convênio não encontrado!"},
        {&TChange_principal::CD_SERVICO_MOnChange, "CD_SERVICO", "8", "DISC1", "CURATIVO", "Serviço não encontrado"},
        {&TChange_principal::CD_TIPOPREST_OnChange, "CD_TIPOPREST", "5", "PRESTADOR", "PUBLICO",
         "Tipo de Prestador não encontrado!"},
        {&TChange_principal::CD_TIPOUNI_OnChange, "CD_TIPOUNI", "2", "TIPO", "POSTO",
         "Tipo de Unidade não encontrado!"},
        {&TChange_principal::CD_CARATER_INTERNA_OnChange, "CD_CARATER_INTERNA", "01", "DE_CARATER_INTERNA", "ELETIVO",
         "Caráter Internação não encontrado!"},
        {&TChange_principal::CD_CBOR_OnChange, "CD_CBOR", "101", "DE_CBOR", "CBOR UM", "CBOR não encontrado!"},
        {&TChange_principal::CD_CNAER_OnChange, "CD_CNAER", "201", "DE_CNAER", "CNAER UM", "CNAER não encontrado!"},
        {&TChange_principal::CD_CLINICA_ESPEC_OnChange, "CD_CLINICA_ESPEC", "07", "DE_CLINICA_ESPEC", "PEDIATRIA",
         "Especialidade da Clínica não encontrada!"},
        {&TChange_principal::CD_ESPEC_OnChange, "CD_ESPEC", "225", "CD_CBO", "225125",
         "Código da Especialidade Inválido!"},
        {&TChange_principal::CD_UNIDADE_ESTOQUE_OnChange, "CD_UNIDADE_ESTOQUE", "4", "ESTOQUE", "UBS CENTRO",
         "Código da Unidade inválido!"},
        {&TChange_principal::CD_UNIDADE_INTERNA_OnChange, "CD_UNIDADE_INTERNA", "4", "INTERNA", "UBS CENTRO",
         "Código da Unidade inválido!"},
        {&TChange_principal::ID_ENCA_STATUS_INICIAL_OnChange, "ID_ENCA_STATUS_INICIAL", "6", "DE_STATUS_INICIAL_GUIA",
         "AGENDADA", "Código do Status de Guia inválido!"},
        {&TChange_principal::ID_ENCA_STATUS_OnChange, "ID_ENCA_STATUS", "6", "DE_ENCA_STATUS", "AGENDADA",
         "Código do Status de Guia inválido!"},
        {&TChange_principal::ID_STATUS_GUIA_AGENDADA_OnChange, "ID_STATUS_GUIA_AGENDADA", "6",
         "DE_STATUS_GUIA_AGENDADA", "AGENDADA", "Código do Status de Guia inválido!"},
        {&TChange_principal::ID_STATUS_GUIA_AGEND_EXC_OnChange, "ID_STATUS_GUIA_AGEND_EXC", "6",
         "DE_STATUS_AGENDA_EXCLUIDA", "AGENDADA", "Código do Status de Guia inválido!"},
        {&TChange_principal::ID_STATUS_GUIA_RESULTADO_OnChange, "ID_ENCA_STATUS_RESULTADO", "6",
         "DE_ENCA_STATUS_RESULTADO", "AGENDADA", "Código do Status de Guia inválido!"},
        {&TChange_principal::CD_PNI_VACINA_OnChange, "CD_VACINA", "9", "DE_PNI_VACINA", "BCG",
         "Vacina (PNI-ESUS) não encontrado!"},
        {&TChange_principal::CD_FABRICANTE_OnChange, "CD_FABRICANTE", "4", "DE_FABRICANTE", "BUTANTAN",
         "Fabricante não encontrado!"},
        {&TChange_principal::CD_COMUNIT_OnChange, "ESUS_CD_COMUNIT", "12", "DE_COMUNIT", "QUILOMBOLA",
         "Código de Comunidade Tradicional do Paciente!"},
    };
    // Numbers the datasets cdsCodigo0, cdsCodigo1 and so on, because the cases add them all to the
    // same dm.
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        auto& r = *dm->AddDataSet("cdsCodigo" + std::to_string(n++));
        // The record has just these two fields, so a handler that also fills others has to manage
        // without them.
        for (const char* nome : {c.campo, c.recebe}) {
            fw::data::FieldDef d;
            d.name = nome;
            // The type is left at its default and codes are set as text, even numeric ones such as
            // unit 4.
            d.size = 60;
            r.AddFieldDef(d);
        }
        r.CreateDataSet();
        r.Append();
        mensagens.clear();
        r.FieldByName(c.campo).SetAsString(c.codigo);
        c.handler(*dm, r.FieldByName(c.campo));
        EXPECT_EQ(r.FieldByName(c.recebe).AsString(), c.valor);
        // No message on success. This also means the list is still empty for the unknown code, so
        // it need not be cleared again.
        EXPECT_TRUE(mensagens.empty());
        std::string outro = c.codigo;
        // Makes an unknown code by changing the first character to 8, or to 9 when it is 8
        // already: 225125 becomes 825125 and service 8 becomes 9. The length stays the same, which
        // matters for CD_CBO, whose lookup is skipped for codes shorter than six characters.
        outro[0] = outro[0] == '8' ? '9' : '8';
        r.FieldByName(c.campo).SetAsString(outro);
        c.handler(*dm, r.FieldByName(c.campo));
        // The field still held the value from the first call, so a null here proves that the
        // handler clears it and does not merely leave it alone.
        EXPECT_TRUE(r.FieldByName(c.recebe).IsNull());
        EXPECT_TRUE(r.FieldByName(c.campo).IsNull());
        // Exactly one message, with the wording of this handler; several handlers share a table
        // but not always a text.
        EXPECT_EQ(mensagens, std::vector<std::string>{c.mensagem});
    }
}

TEST_F(ChangeSaude, PlanNeedsItsAgreementAndShortOccupationCodesWait) {
    auto& r = Registro({"CD_CONVENIO", "CD_PLANO", "DE_PLANO", "CD_CBO", "DE_CBO"});
    // The first case finds the plan, the second has no agreement, and the third names a plan that
    // agreement 5 lacks. Both refusals give the same message.
    struct Caso {
        const char* convenio;
        const char* plano;
        const char* de_plano;  // null: refused
    } casos[] = {{"5", "OURO", "OURO"}, {"", "OURO", nullptr}, {"5", "PRATA", nullptr}};
    for (const auto& c : casos) {
        mensagens.clear();
        // An empty string in the table stands for no agreement, which the integer field expresses
        // as null.
        if (*c.convenio)
            r.FieldByName("CD_CONVENIO").SetAsString(c.convenio);
        else
            r.FieldByName("CD_CONVENIO").Clear();
        r.FieldByName("CD_PLANO").SetAsString(c.plano);
        TChange_principal::CD_PLANO_OnChange(*dm, r.FieldByName("CD_PLANO"));
        // Null is turned into a marker text so that one comparison serves both outcomes. DE_PLANO
        // still holds OURO when the second case starts, so that case also shows that a refusal
        // clears the old description.
        EXPECT_EQ(r.FieldByName("DE_PLANO").IsNull() ? "(nulo)" : r.FieldByName("DE_PLANO").AsString(),
                  c.de_plano ? c.de_plano : "(nulo)")
            << c.plano;
        EXPECT_EQ(mensagens, c.de_plano ? std::vector<std::string>{} : std::vector<std::string>{"Plano não encontrado!"});
    }
    // An occupation code is looked up only once it has six characters.
    r.FieldByName("CD_CBO").SetAsString("2251");
    // With four characters the handler must leave the code as typed. No row has 2251, so a lookup
    // at this point would have cleared it while the user was still typing.
    TChange_principal::CD_CBO_OnChange(*dm, r.FieldByName("CD_CBO"));
    EXPECT_EQ(r.FieldByName("CD_CBO").AsString(), "2251");
}

// A postcode of the postcode table and of the record's municipality passes;
// any other is refused, its field cleared and the operation aborted.
TEST_F(ChangeSaude, PostcodeCheckedAgainstTheTableAndTheMunicipality) {
    // The table keeps the postcode without its hyphen and the municipality with six digits, while
    // the record uses 01001-000 and 3550308. The accepted case therefore passes only if the
    // handler evens out both forms before comparing.
    ExecMain("INSERT INTO CEP (CD_CEP, CD_MUNICIPIO) VALUES ('01001000', '355030')");
    // Set before the first call; the outcomes below are stated for this setting only.
    dm->ImportouCEP = true;
    auto& r = Registro({"CEP", "CD_MUNICIPIO"});
    // The blank postcode is accepted without a message. In the last case the postcode exists, but
    // 3304557 does not begin with 355030, so the municipality is the field refused.
    struct Caso {
        const char *cep, *municipio;
        const char* mensagem;  // null: accepted
        const char* limpo;     // the field cleared
    } casos[] = {
        {"01001-000", "3550308", nullptr, nullptr},
        {"   ", "3550308", nullptr, nullptr},
        {"99999-999", "3550308", "O CEP informado é inválido ! \r\rA operação será cancelada!", "CEP"},
        {"01001-000", "3304557", "O Município é incompatível com CEP informado ! \r\rA operação será cancelada!",
         "CD_MUNICIPIO"},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        r.FieldByName("CEP").SetAsString(c.cep);
        r.FieldByName("CD_MUNICIPIO").SetAsString(c.municipio);
        bool abortou = false;
        // Only the abort is caught and counted. Another exception type would leave the loop and
        // fail the test.
        try {
            TChange_principal::CEP_OnChange(*dm, r.FieldByName("CEP"));
        } catch (const fw::data::AbortError&) {
            abortou = true;
        }
        // An abort is expected exactly when there is a message, so a silent abort fails, and so
        // does a warning that lets the operation go on.
        EXPECT_EQ(abortou, c.mensagem != nullptr) << c.cep;
        EXPECT_EQ(mensagens, c.mensagem ? std::vector<std::string>{c.mensagem} : std::vector<std::string>{});
        // Names the one field that must be null after a refusal; nothing is checked about the
        // other.
        if (c.limpo) {
            EXPECT_TRUE(r.FieldByName(c.limpo).IsNull()) << c.cep;
        }
    }
}

}  // namespace
}  // namespace tolv
