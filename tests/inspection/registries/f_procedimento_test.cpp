// The inspection procedures registry on fresh demo databases: search,
// inactive rows in grey, the billing links filled as typed, the required
// fields, and the merge of two procedures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "common/mensagens.h"
#include "inspection/registries/f_procedimento.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::web::mrNo;
using fw::web::mrYes;

// Opens the procedures registry anew for each test. The helpers read the form's current record or
// the database directly, so a test can compare what was typed with what was stored.
class ProcedimentoTest : public CadastroTest {
protected:
    fw::web::DBEdit* edit(const char* campo) { return f.EditDoCampo(campo); }
    fw::data::Field& campo(const char* nome) { return f.Registro().FieldByName(nome); }
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
    //! Ticks the rows of these codes, the last one clicked last.
    void Seleciona(const std::vector<int64_t>& codigos) {
        // The last code is the procedure kept by a merge and the one before it is replaced. Codes
        // not in the list are skipped silently, so a search has to come first.
        std::vector<int> linhas;
        for (int64_t c : codigos)
            if (const int r = LinhaDe(f, "PR_CODIGO", fw::data::Value(c)); r >= 0) linhas.push_back(r);
        Marca(f, linhas);
    }
    TfrmProcedimento& f = Abre<TfrmProcedimento>();
};

// The search ignores case and blanks around the text and finds it anywhere in the description.
// Quotes and "%" count as ordinary characters, so "%" finds nothing instead of everything.
TEST_F(ProcedimentoTest, SearchListsByDescriptionAndGreysInactiveRows) {
    EXPECT_EQ(f.Caption(), ".: Cadastro de Procedimentos de Tolvarinda Sanitária");
    struct Caso {
        const char* texto;
        std::vector<std::string> achados;
    };
    const Caso casos[] = {
        {"  processo ", {"INSTAURAÇÃO DE PROCESSO ADMINISTRATIVO", "CONCLUSÃO DE PROCESSO ADMINISTRATIVO"}},
        {"x' OR '1'='1", {}},
        {"%", {}},
    };
    for (const Caso& c : casos) {
        Pesquisa(f, c.texto);
        auto lista = Lista(f);
        auto esperada = c.achados;
        // Both sides are sorted because the order of the rows is not what is tested here.
        std::sort(lista.begin(), lista.end());
        std::sort(esperada.begin(), esperada.end());
        EXPECT_EQ(lista, esperada) << c.texto;
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC"), 9);

    // Every procedure; "N" in grey on white, "S" and null in black.
    Pesquisa(f, "");
    ASSERT_EQ(Lista(f).size(), 9u);
    const auto& cores = f.dbgLista->RowStyles();
    ASSERT_EQ(cores.size(), 9u);
    const int col = f.cdsLista->FieldByName("PR_CODIGO").Index();
    // List rows count from 1 and the styles from 0, hence r - 1. Code 9 is the only inactive
    // procedure of the nine.
    for (int r = 1; r <= 9; ++r) {
        const int64_t codigo = f.cdsLista->ValueAt(r, col).AsInteger();
        EXPECT_EQ(cores[size_t(r - 1)].color, codigo == 9 ? "rgb(110,110,110)" : "#000000") << codigo;
    }
    EXPECT_EQ(f.dbgLista->Columns()[2].title, "Proc. SUS");

    // The listing names the SUS code under "BPA".
    s.Click(f.btnImprimir);
    // Printing must produce exactly one preview, whose text is then read back from the PDF.
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(previas[0].filename().string().starts_with("Procedimentos_"));
    const std::string texto = PdfText(previas[0]);
    for (const char* t : {"Relação de Procedimentos", "BPA", "0102010250", "CONCLUSÃO DE PROCESSO", "Quantidade:"})
        EXPECT_NE(texto.find(t), std::string::npos) << t;
}

TEST_F(ProcedimentoTest, NewProcedureFillsItsBillingLinksAndNeedsCodeAndName) {
    s.Click(f.btnIncluir);
    // 0 is the value a new record starts with. It stands for a code still to be drawn from the
    // counter when saving.
    EXPECT_EQ(campo("PR_CODIGO").AsInteger(), 0);
    EXPECT_TRUE(f.unckAtivo->Checked());
    s.Type(edit("CD_ESPEC"), "999");
    s.Fire(edit("CD_ESPEC"), "exit");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Especialidade não encontrada!"});
    s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
    s.Type(edit("CD_ESPEC"), "046");
    s.Fire(edit("CD_ESPEC"), "exit");
    EXPECT_EQ(f.dbeESPECIFICACAO->Text(), "INSPEÇÃO SANITÁRIA");
    s.Type(edit("CD_PROCED"), "0102010056");
    s.Fire(edit("CD_PROCED"), "exit");
    EXPECT_EQ(f.dbePROCED->Text(), "ATIVIDADE EDUCATIVA PARA O SETOR REGULADO");
    // Service and classification are looked up as a pair, so only leaving the second box is fired:
    // 135 with 003 gives the description.
    s.Type(edit("CD_SERVICO"), "135");
    s.Type(f.dbeCD_CLASS, "003");
    s.Fire(f.dbeCD_CLASS, "exit");
    EXPECT_EQ(f.dbeDE_CLASS->Text(), "VIGILÂNCIA AMBIENTAL");

    // An empty code is refused, while the 0 typed next passes and the save goes on to the missing
    // name.
    s.Type(edit("PR_CODIGO"), "");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O código do procedimento é obrigatório!"});
    s.Type(edit("PR_CODIGO"), "0");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O nome do procedimento é obrigatório!"});
    s.Type(edit("PR_DESCRI"), "palestra educativa");
    s.SetValue(f.unckAtivo, "Checked", false);
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    const auto linha = QueryMain("SELECT PR_CODIGO, CD_ESPEC, CD_PROCED, CD_SERVICO, CD_CLASS, FLG_ATIVO FROM ZQ_TBPROC "
                                 "WHERE PR_DESCRI = 'PALESTRA EDUCATIVA'").rows;
    ASSERT_EQ(linha.size(), 1u);
    // Above the highest code of the demo data, so the 0 was replaced and not stored.
    EXPECT_GT(linha[0][0].AsInteger(), 9);  // drawn from the counter
    EXPECT_EQ(linha[0][1].AsString(), "046");
    EXPECT_EQ(linha[0][2].AsString(), "0102010056");
    EXPECT_EQ(linha[0][3].AsString() + linha[0][4].AsString(), "135003");
    EXPECT_EQ(linha[0][5].AsString(), "N");
    // After the save the list holds just the new procedure, with its name put in capitals.
    EXPECT_EQ(Lista(f), std::vector<std::string>{"PALESTRA EDUCATIVA"});
}

TEST_F(ProcedimentoTest, MergeMovesTheProductionToTheKeptProcedureAndDeletesTheOther) {
    Pesquisa(f, "");
    // Both counts are taken before the merge, since the question quotes them and the sum is
    // checked afterwards.
    const int64_t usos_2 = Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = 2");
    const int64_t usos_1 = Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = 1");
    // Without production under procedure 2 the checks on the move would pass with nothing moved.
    ASSERT_GT(usos_2, 0);
    Seleciona({2, 1});
    s.WillAnswer(mrYes);
    s.Click(f.btnUnificar);
    const auto msgs = Mensagens();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], TextoMensagem(fmt::format(
                           "Deseja realmente substituir o procedimento: \r\r2-CADASTRO DE ESTABELECIMENTO com {} "
                           "referência(s)\r\rPelo: \r\r1-INSPEÇÃO SANITÁRIA com {} referência(s)\r\r\rAtenção, pois "
                           "esta alteração não terá como ser desfeita!\r\rConfirma mesmo assim?",
                           usos_2, usos_1)));
    EXPECT_EQ(msgs[1], TextoMensagem("Unificação realizada com sucesso!"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = 2"), 0);
    // The production of procedure 1 must still be there as well, so the total is the sum of both
    // counts.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = 1"), usos_1 + usos_2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC WHERE PR_CODIGO = 2"), 0);
    EXPECT_EQ(Lista(f).size(), 8u);  // searched again
}

// Three ways a merge must change nothing: a wrong number of rows ticked, the answer No, and a
// deletion the database refuses.
TEST_F(ProcedimentoTest, NothingIsMergedWithoutTwoRowsAYesOrEveryStatement) {
    // Procedure 2 is named by a table of another module.
    ExecMain("CREATE TABLE USA_PROC (PR_CODIGO INTEGER REFERENCES ZQ_TBPROC (PR_CODIGO))");
    ExecMain("INSERT INTO USA_PROC VALUES (2)");
    ExecMain("INSERT INTO ZQ_TBPROC (PR_CODIGO, PR_DESCRI) VALUES (50, 'SEM USO A')");
    ExecMain("INSERT INTO ZQ_TBPROC (PR_CODIGO, PR_DESCRI) VALUES (51, 'SEM USO B')");
    Pesquisa(f, "");
    const std::string ajuda = TextoMensagem(
        "Para realizar a unificação de procedimentos, você precisa escolher dois cadastros!\r\r\r"
        "Siga os seguintes passos para realizar a operação: \r\r1) Clique sobre o cadastro que será excluído do "
        "sistema. \r\r2) Segure a tecla CTRL apertada e clique sobre o procedimento que substituirá o excluído.\r\r"
        "3) Clique no botão Unificar.");
    // One, three and no rows: the merge wants exactly two, and otherwise shows the help without
    // asking.
    for (const std::vector<int64_t>& codigos : {std::vector<int64_t>{50}, {50, 51, 1}, {}}) {
        Seleciona(codigos);
        s.Click(f.btnUnificar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{ajuda}) << codigos.size();
    }
    // Unused procedures show a count of 0; No keeps both.
    Seleciona({51, 50});
    s.WillAnswer(mrNo);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{TextoMensagem(
                               "Deseja realmente substituir o procedimento: \r\r51-SEM USO B com 0 referência(s)\r\r"
                               "Pelo: \r\r50-SEM USO A com 0 referência(s)\r\r\rAtenção, pois esta alteração não terá "
                               "como ser desfeita!\r\rConfirma mesmo assim?")});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC WHERE PR_CODIGO IN (50, 51)"), 2);

    // A refused deletion leaves the production where it was.
    const int64_t usos_2 = Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = 2");
    // The form raises no objection and the answer is Yes, so the merge reaches the database and
    // fails on deleting procedure 2. An equal count afterwards means that the production was not
    // left under procedure 1.
    Seleciona({2, 1});
    s.WillAnswer(mrYes);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_PROCEDIMENTO = 2"), usos_2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC WHERE PR_CODIGO = 2"), 1);
    // The wording of the error is left open; what matters is that no message claims success.
    for (const std::string& m : Mensagens()) EXPECT_EQ(m.find("sucesso"), std::string::npos) << m;
}

}  // namespace
}  // namespace tolv
