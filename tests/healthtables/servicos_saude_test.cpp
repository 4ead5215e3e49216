// The wider system's services of the main data module, each with a table of
// cases over a small fixture of the family's tables.

#include <gtest/gtest.h>

#include "framework/data/data_source.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"
#include "healthtables/dm_saude.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

// Runs the services over copied databases with the message box replaced by a recorder. Each
// message adds one entry to both vectors, so the text and the icon of a message share an index.
class SaudeTest : public DmTest {
protected:
    // The base builds the main data module first, since saude is made over it; the recorder is
    // then hooked into that same module.
    SaudeTest() : DmTest(BasesModelo()), saude(*dm) {
        dm->MostraMensagem = [this](std::string_view texto, int icone) {
            mensagens.push_back(std::string(texto));
            icones.push_back(icone);
        };
    }
    // Called before each case of a table, so a case is compared with its own messages and not with
    // those of earlier ones.
    void Limpa() {
        mensagens.clear();
        icones.clear();
    }
    TdmSaude saude;
    std::vector<std::string> mensagens;
    std::vector<int> icones;
};

TEST_F(SaudeTest, ClosedCompetenceIsTheUnitsBillingOfTheMonthHoldingTheDate) {
    // The period of 2025/03 runs from 26 February to 25 March, so the month a date belongs to
    // comes from this row and not from the calendar.
    ExecMain("INSERT INTO CBPA (ANO, MES, DT_INI, DT_FIM) VALUES ('2025', '03', '2025-02-26', '2025-03-25')");
    ExecMain("INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES) VALUES (1, 'C', 1, '2025', '03')");
    // Both ends of the period count and the date may come as day/month/year or as year-month-day.
    // 26/02/2025 falls in the March period and is closed; 26/03/2025 is a day past its end; unit 2
    // has no billing row, so the same 15/03 is open for it.
    struct Caso {
        const char* unidade;
        const char* data;
        bool fechada;
    } casos[] = {
        {"1", "15/03/2025", true}, {"1", "26/02/2025", true}, {"1", "2025-03-25", true},
        {"1", "26/03/2025", false}, {"2", "15/03/2025", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(saude.Verifica_Competencia_Fechada(c.unidade, c.data), c.fechada) << c.unidade << " " << c.data;
    // The answer is given by the return value alone, without a message box.
    EXPECT_TRUE(mensagens.empty());
}

TEST_F(SaudeTest, LotationAndActivePatient) {
    ExecMain("INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, '0000010', '225')");
    const std::string lotacao =
        "Profissional não está habilitado para esta ESPECIALIDADE! \r\rA operação será cancelada!";
    // A blank professional is accepted before any lookup matters: specialty 999 has no row and
    // still passes. The last two cases change one part of the stored triple each, the unit and
    // then the specialty, and both are refused.
    struct Lotacao {
        const char* unidade;
        const char* medico;
        const char* espec;
        bool ok;
    } lotacoes[] = {{"1", "0000010", "225", true}, {"1", "  ", "999", true}, {"2", "0000010", "225", false},
                    {"1", "0000010", "226", false}};
    for (const auto& c : lotacoes) {
        Limpa();
        EXPECT_EQ(saude.Validar_Lotacao(c.unidade, c.medico, c.espec), c.ok) << c.unidade << c.espec;
        EXPECT_EQ(mensagens, c.ok ? std::vector<std::string>{} : std::vector<std::string>{lotacao});
    }

    // The four patients cover the pairs of flags: a null OBITO counts as alive, and patient 4 is
    // both inactive and deceased.
    ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO, OBITO) VALUES (1, 'ANA', 'T', NULL)");
    ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO, OBITO) VALUES (2, 'BIA', 'F', 'F')");
    ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO, OBITO) VALUES (3, 'CAI', 'T', 'T')");
    ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, ATIVO, OBITO) VALUES (4, 'DUO', 'F', 'T')");
    const std::string inativo = "Paciente INATIVO! A operação será cancelada!";
    const std::string falecido = "Paciente FALECIDO! A operação será cancelada!";
    // The two checks do not stop at the first failure: patient 4 gets the inactive message and
    // then the deceased one. A blank number and a number without a row (99) both pass silently.
    struct Paciente {
        const char* matricula;
        bool ok;
        std::vector<std::string> mensagens;
    } pacientes[] = {{"", true, {}},          {"1", true, {}},
                     {"2", false, {inativo}}, {"3", false, {falecido}},
                     {"4", false, {inativo, falecido}}, {"99", true, {}}};
    for (const auto& c : pacientes) {
        Limpa();
        EXPECT_EQ(saude.Validar_Paciente_Ativo(c.matricula), c.ok) << c.matricula;
        EXPECT_EQ(mensagens, c.mensagens) << c.matricula;
    }
    // A number pasted into the statement could carry more than a number.
    EXPECT_ANY_THROW(saude.Validar_Paciente_Ativo("1 OR 1=1"));
}

// Each procedure below is set up to fail one rule, and the order of the rules shows where it could
// fail two.
TEST_F(SaudeTest, ProcedureRulesInOrder) {
    // Inactive and also without a row in PM. The expected message is the one about inactivity, so
    // that rule runs before the modality rule.
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0101010010', 'INATIVO', 'N')");
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, VALIDA_IDADE, IDADE_MIN, IDADE_MAX, SEXO) "
             "VALUES ('0301010072', 'CONSULTA', 'S', 'S', 0, 10, 'M/F')");
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0301010080', 'OUTRA MODALIDADE', 'S')");
    // A lower-case s still counts as active: the cases of this procedure get as far as the sex
    // rule, where F passes and both M and a blank are refused.
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, SEXO) VALUES ('0202010015', 'SO F', 's', 'F')");
    // SEXO holds a text that is not a sex here, and the rule then lets the patient through: F is
    // accepted once the other data is complete.
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, SEXO) VALUES ('0202020010', 'BPA-I', 'S', "
             "'NAO SE APLICA')");
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0303030030', 'PRESTADOR', 'S')");
    ExecMain("INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0404040040', 'CBO', 'S')");
    for (const char* p : {"0301010072", "0202010015", "0202020010", "0303030030"})
        ExecMain(std::string("INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('") + p + "', '01')");
    // In the cases below the procedures listed under 01 and 05 get past the modality rule, while
    // the one listed under 02 is stopped by it.
    ExecMain("INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0404040040', '05')");
    ExecMain("INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010080', '02')");
    // This is the one procedure with rows in PR and PC, and the one whose cases demand the
    // professional's CNS, the character of care, the patient and the CID. Others are accepted with
    // all four blank.
    ExecMain("INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0202020010', '02')");
    ExecMain("INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0202020010', 'A00')");
    ExecMain("INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0202020010', 'B01')");
    ExecMain("INSERT INTO PP (CD_PROCED, CD_TIPOPREST) VALUES ('0303030030', 5)");
    // Two rows for one procedure: a match with either is enough. 225142 is accepted through the
    // second row, 999999 matches neither.
    ExecMain("INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0404040040', '225125')");
    ExecMain("INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0404040040', '225142')");

    // For 0202020010 each refused case leaves out or spoils one value and fills in the rest, so
    // the message names the rule under test. For 0301010072 the limits 0 to 10 are inclusive: 10
    // passes and 11 is refused.
    struct Caso {
        const char* proc;
        const char* idade;
        const char* sexo;
        const char* cns;
        const char* cid;
        const char* carater;
        const char* matricula;
        const char* cbo;
        const char* mensagem;  // empty: accepted
    } casos[] = {
        {"0101010010", "30", "M", "", "", "", "", "", "Este procedimento está inativo!"},
        {"0301010080", "30", "M", "", "", "", "", "", "Procedimento não é compatível com a modalidade do lançamento!"},
        {"0301010072", "11", "M", "", "", "", "", "", "Procedimento não é compatível com a idade do paciente!"},
        {"0301010072", "", "M", "", "", "", "", "", ""},  // a blank age counts as 0
        {"0301010072", "10", "F", "", "", "", "", "", ""},
        {"0202010015", "40", "M", "", "", "", "", "", "Procedimento não é compatível com o sexo do paciente!"},
        {"0202010015", "40", "", "", "", "", "", "", "Procedimento não é compatível com o sexo do paciente!"},
        {"0202010015", "40", "F", "", "", "", "", "", ""},
        {"0202020010", "40", "F", "", "A00", "01", "1", "", "CNS do profissional é obrigatório para este procedimento"},
        {"0202020010", "40", "F", "7001", "A00", "", "1", "",
         "Caráter de atendimento é obrigatório para este procedimento"},
        {"0202020010", "40", "F", "7001", "A00", "01", "", "", "Informar o paciente é obrigatório para este procedimento"},
        {"0202020010", "40", "F", "7001", "", "01", "1", "", "O CID é obrigatório para este procedimento"},
        {"0202020010", "40", "F", "7001", "C00", "01", "1", "", "Procedimento não é compatível com o CID informado!"},
        {"0202020010", "40", "F", "7001", "B01", "01", "1", "", ""},
        {"0303030030", "40", "F", "", "", "", "", "",
         "Procedimento não é compatível com o tipo de prestador definido no cadastro da Unidade de Saúde!"},
        {"0404040040", "40", "F", "", "", "", "", "999999",
         "Procedimento não é compatível com o CBO da Especialidade do Lançamento!"},
        {"0404040040", "40", "F", "", "", "", "", "225142", ""},
    };
    for (const auto& c : casos) {
        Limpa();
        // The service takes the CBO first, while the table keeps it next to last; the order of the
        // arguments matters because all of them are plain text and a swap would compile.
        const bool ok =
            saude.Validar_Procedimento(c.cbo, c.proc, c.idade, c.sexo, c.cns, c.cid, c.carater, c.matricula);
        const std::string esperado = c.mensagem;
        EXPECT_EQ(ok, esperado.empty()) << c.proc << " " << c.mensagem;
        // Exactly one message per refusal: the check stops at the first rule that fails.
        EXPECT_EQ(mensagens, esperado.empty() ? std::vector<std::string>{} : std::vector<std::string>{esperado})
            << c.proc;
        if (!esperado.empty()) {
            EXPECT_EQ(icones, std::vector<int>{2});
        }
    }
}

TEST_F(SaudeTest, ButtonPermissionOfTheModule) {
    ExecMain("INSERT INTO USUARIOS (CODIGO, NOME) VALUES (7, 'SETE')");
    ExecMain("INSERT INTO USUARIOS (CODIGO, NOME) VALUES (8, 'OITO')");
    // User 7 has one row, with INC granted and ALT denied; user 8 exists but has no permission
    // rows.
    ExecMain("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT) VALUES (7, 'acCadastro', 'TOLV', 'S', 'N')");
    // Without permission rows (users 0 and 8) the answers are yes for VIS and INC and no for BLQ.
    // With rows, VIS and BLQ follow the presence of a row for the option, found whatever its
    // letter case (acCADASTRO), and INC, ALT and EXC need an S in their column. A type that is
    // none of these is refused.
    struct Caso {
        const char* opcao;
        int usuario;
        const char* tipo;
        bool pode;
    } casos[] = {{"acCadastro", 0, "VIS", true}, {"acCadastro", 0, "BLQ", false}, {"acCadastro", 8, "INC", true},
                 {"acCadastro", 8, "BLQ", false}, {"acCadastro", 7, "VIS", true}, {"acCADASTRO", 7, "BLQ", true},
                 {"acOutra", 7, "VIS", false},    {"acCadastro", 7, "INC", true}, {"acCadastro", 7, "ALT", false},
                 {"acCadastro", 7, "EXC", false}, {"acCadastro", 7, "INC' OR 'S", false}};
    for (const auto& c : casos)
        EXPECT_EQ(saude.VerificaPermissaoBotao(c.opcao, c.usuario, c.tipo), c.pode)
            << c.opcao << " " << c.usuario << " " << c.tipo;
}

TEST_F(SaudeTest, CallHistoryKeepsTheTicketsDigitsAndTheMessage) {
    // SENHA is stored as a number made of the ticket's digits: A-012 gives 012, read back as 12.
    // The second call has an empty ticket and no message, and those columns must come back null
    // instead of zero or empty.
    saude.Atualiza_Historico_Chamadas(3, 120, "A-012", "T", "S", "Dirija-se à sala 2");
    saude.Atualiza_Historico_Chamadas(3, 121, "", "C", "N");
    const auto rows = QueryMain(
        "SELECT CD_CHAMADA, CD_UNIDADE, NFICHA, SENHA, FLG_ORIGEM, FLG_MOSTROU, FLG_CHAMOU, MENSAGEM, DT_CHAMADA, "
        "HR_CHAMADA FROM CHAMADAS ORDER BY CD_CHAMADA").rows;
    ASSERT_EQ(rows.size(), 2u);
    // Keys start at 1 in the empty table and go up by one per call, which also makes the ORDER BY
    // above give the rows in call order.
    EXPECT_EQ(rows[0][0].AsInteger(), 1);
    EXPECT_EQ(rows[0][1].AsInteger(), 3);
    EXPECT_EQ(rows[0][2].AsInteger(), 120);
    EXPECT_EQ(rows[0][3].AsInteger(), 12);
    EXPECT_EQ(rows[0][4].AsString(), "T");
    EXPECT_EQ(rows[0][5].AsString(), "S");
    // FLG_CHAMOU is not an argument: it is N in the row that has a message and null in the one
    // without.
    EXPECT_EQ(rows[0][6].AsString(), "N");
    EXPECT_EQ(rows[0][7].AsString(), "Dirija-se à sala 2");
    // Date and time come from the moment of the call, so their presence is checked and not their
    // value.
    EXPECT_FALSE(rows[0][8].IsNull());
    EXPECT_FALSE(rows[0][9].IsNull());
    EXPECT_EQ(rows[1][0].AsInteger(), 2);
    EXPECT_TRUE(rows[1][3].IsNull());
    EXPECT_TRUE(rows[1][6].IsNull());
    EXPECT_TRUE(rows[1][7].IsNull());
    // The dataset is closed again after the write, so no rows stay in it between two calls.
    EXPECT_FALSE(saude.cdsChamadas->Active());
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].tabela, "CHAMADAS");
    EXPECT_EQ(logs[0].acao, "INCLUIU");
}

// A form with one grid over an empty dataset, enough for a column layout to be loaded and saved.
class TfrmGradeSaude : public fw::web::Form {
public:
    explicit TfrmGradeSaude(fw::web::Session& s) : Form(s) {
        SetName("frmGradeSaude");
        ds.SetFieldDefs({fw::data::FieldDef{.name = "CODIGO", .type = fw::data::FieldType::Integer}});
        ds.CreateDataSet();
        dbgLista = Add<fw::web::DBGrid>();
        dbgLista->SetName("dbgLista");
        dbgLista->SetDataSource(&src);
        dbgLista->AddColumn("CODIGO", "Código", 60);
    }
    // Declaration order matters: src takes the address of ds, so ds must come first. Both are
    // ready before the constructor body hands src to the grid.
    fw::data::ClientDataSet ds{"cdsGrade"};
    fw::data::DataSource src{&ds};
    fw::web::DBGrid* dbgLista;
};

// The grid module lives from the load to the save, which stores the layout once.
TEST_F(SaudeTest, GridLayoutLoadedThenSavedOnce) {
    sessao.US_CODIGO = "5";
    fw::web::TestSession s;
    auto& f = s.Open<TfrmGradeSaude>();
    // Counts the stored layouts of all users, so an unwanted extra row shows up whoever it belongs
    // to.
    auto conta = [&] { return QueryMain("SELECT COUNT(*) FROM USUARIO_GRID").rows.at(0)[0].AsInteger(); };
    saude.SalvaConfigGrid();  // nothing loaded: nothing saved
    EXPECT_EQ(conta(), 0);
    // The load creates the grid module and leaves it in _dm_FuncUniDBGrid; the save uses it and
    // sets the pointer back to null.
    saude.CarregaConfigGrid(f, *f.dbgLista, "FRMGRADESAUDE");
    ASSERT_NE(saude._dm_FuncUniDBGrid, nullptr);
    // The width goes from 60 to 90, so the layout at the save differs from the one the form was
    // built with.
    f.dbgLista->SetColumns({{.field = "CODIGO", .title = "Código", .width = 90}});
    saude.SalvaConfigGrid();
    EXPECT_EQ(saude._dm_FuncUniDBGrid, nullptr);
    EXPECT_EQ(conta(), 1);
    // The pointer is null again by now, so a repeated save finds nothing to store and the count
    // stays at 1.
    saude.SalvaConfigGrid();
    EXPECT_EQ(conta(), 1);

    // A form released before the save takes its grid along: nothing is read from it.
    auto& outra = s.Open<TfrmGradeSaude>();
    saude.CarregaConfigGrid(outra, *outra.dbgLista, "FRMGRADESAUDE");
    // The release runs inside the session and before the save, so the module is left pointing at a
    // grid that is gone. The save must still drop the module.
    s.Run([&] { s.Get().ReleaseForm(outra); });
    saude.SalvaConfigGrid();
    EXPECT_EQ(saude._dm_FuncUniDBGrid, nullptr);
    EXPECT_EQ(conta(), 1);
}

}  // namespace
}  // namespace tolv
