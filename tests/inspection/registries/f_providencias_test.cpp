// The measures registry driven through a test session on fresh demo
// databases: search and position, the buttons and their messages, the
// required fields, the deletion question, permissions, Tag 10 (closed once
// saved) and the printed listing.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "common/prepara_formulario.h"
#include "common/mensagens.h"
#include "inspection/registries/f_providencias.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/log_capturado.h"
#include "tests/support/trava_banco.h"

namespace tolv {
namespace {

using fw::data::DataSetState;
using fw::web::mrNo;
using fw::web::mrYes;

constexpr int kDemo = 14;  // demo measures, codes 1..14

class ProvidenciasTest : public CadastroTest {
protected:
    TfrmProvidencias& f = Abre<TfrmProvidencias>();
    fw::data::ClientDataSet& reg() { return f.Registro(); }
    fw::web::DBEdit* codigo() { return f.EditDoCampo("PV_CODIGO"); }
    fw::web::DBEdit* descricao() { return f.EditDoCampo("PV_DESCRI"); }
    bool Editando() { return f.btnSalvar->Enabled() && !f.btnIncluir->Enabled(); }
    int64_t ChaveLista() { return f.cdsLista->FieldByName("PV_CODIGO").AsInteger(); }
};

TEST_F(ProvidenciasTest, ShowsTheEmptyListInBrowseState) {
    EXPECT_EQ(f.Name(), "frmProvidencias");
    EXPECT_EQ(f.Caption(), ".: Cadastro de Providências");
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsVisualizar);
    EXPECT_FALSE(f.cdsLista->Active());  // nothing listed before the first search
    EXPECT_FALSE(f.pnNavegar->Visible());
    EXPECT_FALSE(Editando());
    for (auto* b : {f.btnIncluir, f.btnAlterar, f.btnExcluir, f.btnImprimir, f.btnSair, f.btnPesquisa})
        EXPECT_TRUE(b->Enabled() && b->Visible()) << b->Name();
    EXPECT_FALSE(f.btnCancelar->Enabled());
    EXPECT_TRUE(f.edNome->Enabled() && !f.edNome->ReadOnly());
    EXPECT_FALSE(descricao()->Enabled());
    EXPECT_EQ(f.btnIncluir->Caption(), "Inserir");
    EXPECT_EQ(f.btnSalvar->ScreenMask(), "Aguarde ...");
}

TEST_F(ProvidenciasTest, SearchListsWhatTheTextSaysAndKeepsThePosition) {
    ExecMain("INSERT INTO ZQ_TBPROV VALUES (20, 'DESCONTO DE 10% NA TAXA')");
    ExecMain("INSERT INTO ZQ_TBPROV VALUES (21, 'PRAZO DE 10 DIAS')");
    ExecMain("INSERT INTO ZQ_TBPROV VALUES (22, 'ÁREA D''ÁGUA')");
    ExecMain("INSERT INTO ZQ_TBPROV VALUES (23, 'LOTE A_B')");
    ExecMain("INSERT INTO ZQ_TBPROV VALUES (24, 'LOTE AXB')");
    struct Caso {
        const char* texto;
        std::vector<std::string> achados;
    };
    const Caso casos[] = {
        {"  interdição  ", {"INTERDIÇÃO PARCIAL", "INTERDIÇÃO TOTAL"}},  // upper-cased and trimmed
        {"10%", {"DESCONTO DE 10% NA TAXA"}},                             // % is a percent sign
        {"A_B", {"LOTE A_B"}},                                            // _ is an underscore
        {"D'ÁGUA", {"ÁREA D'ÁGUA"}},
        {"' OR 1=1 --", {}},
        {"X%' OR PV_DESCRI LIKE '%", {}},
    };
    for (const Caso& c : casos) {
        Pesquisa(f, c.texto);
        EXPECT_EQ(Lista(f), c.achados) << c.texto;
        EXPECT_TRUE(Mensagens().empty()) << c.texto << " " << (Mensagens().empty() ? "" : Mensagens()[0]);
        EXPECT_EQ(f.pnNavegar->Visible(), !c.achados.empty()) << c.texto;
    }

    // Everything, then back to the fifth row after another search.
    Pesquisa(f, "");
    ASSERT_EQ(Total(f), kDemo + 5);
    s.Fire(f.dbgLista, "select", {{"row", 4}});
    ASSERT_EQ(f.cdsLista->RecNo(), 5);
    EXPECT_EQ(f.lblRegistro->Caption(), "5/19");
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), ChaveLista());  // every move reloads the record
    s.Click(f.btnPesquisa);
    EXPECT_EQ(f.cdsLista->RecNo(), 5);
    EXPECT_EQ(f.lblRegistro->Caption(), "5/19");

    // A search that finds nothing leaves the record loaded before.
    const int64_t antes = reg().FieldByName("PV_CODIGO").AsInteger();
    Pesquisa(f, "NADA DISSO");
    EXPECT_EQ(f.cdsLista->RecordCount(), 0);
    EXPECT_FALSE(f.pnNavegar->Visible());
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), antes);

    // Enter in the search box searches.
    s.Type(f.edNome, "multa");
    s.Fire(f.edNome, "keydown", {{"key", 13}});
    EXPECT_EQ(Lista(f), std::vector<std::string>{"MULTA"});
}

TEST_F(ProvidenciasTest, NavigatorAndTitleSort) {
    Pesquisa(f, "");
    s.Click(f.btnUltimo);
    EXPECT_EQ(f.lblRegistro->Caption(), "14/14");
    s.Click(f.btnAnterior);
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), 13);
    s.Click(f.btnPrimeiro);
    s.Click(f.btnProximo);
    EXPECT_EQ(f.lblRegistro->Caption(), "2/14");

    s.Fire(f.dbgLista, "sort", {{"field", "PV_DESCRI"}, {"ascending", true}});
    s.Click(f.btnPrimeiro);
    EXPECT_EQ(reg().FieldByName("PV_DESCRI").AsString(), "ADVERTÊNCIA");
    s.Fire(f.dbgLista, "sort", {{"field", "PV_CODIGO"}, {"ascending", false}});
    s.Click(f.btnPrimeiro);
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), 14);

    s.Fire(f.dbgLista, "dblclick");
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    EXPECT_FALSE(Editando());
}

TEST_F(ProvidenciasTest, InsertingInANeverSearchedWindowListsTheSavedMeasure) {
    s.Click(f.btnIncluir);
    EXPECT_TRUE(Editando());
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    EXPECT_TRUE(codigo()->Enabled());
    EXPECT_FALSE(f.dbgLista->Enabled());
    EXPECT_EQ(reg().State(), DataSetState::Insert);
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), 0);

    s.Type(descricao(), "vistoria de retorno");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_FALSE(Editando());
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    EXPECT_EQ(f.edNome->Text(), "VISTORIA DE RETORNO");
    EXPECT_EQ(Lista(f), std::vector<std::string>{"VISTORIA DE RETORNO"});
    EXPECT_TRUE(f.pnNavegar->Visible());
    // Code 0 drew the next counter value.
    const auto rows = QueryMain("SELECT PV_CODIGO FROM ZQ_TBPROV WHERE PV_DESCRI = 'VISTORIA DE RETORNO'").rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsInteger(), kDemo + 1);
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), kDemo + 1);

    // The next save keeps the search text; the saved one is located.
    Pesquisa(f, "");
    s.Click(f.btnIncluir);
    s.Type(codigo(), "40");
    s.Type(descricao(), "ADVERTÊNCIA");  // same description as code 11
    s.Click(f.btnSalvar);
    EXPECT_EQ(f.edNome->Text(), "");
    EXPECT_EQ(Total(f), kDemo + 2);
    EXPECT_EQ(ChaveLista(), 40);  // the saved one, though code 11 has the same description
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), 40);
}

TEST_F(ProvidenciasTest, EverySaveEndsOnItsOwnRecordWhateverTheListsFilter) {
    auto insere = [&](const std::string& texto) {
        s.Click(f.btnIncluir);
        s.Type(descricao(), texto);
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"}) << texto;
    };
    // Three in a row from a never searched window: the first one's text stays
    // in the search box, and each of the others is searched for.
    int64_t chave = kDemo;
    for (const char* texto : {"PRIMEIRA NOVA", "SEGUNDA NOVA", "TERCEIRA NOVA"}) {
        insere(texto);
        ++chave;
        EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), chave) << texto;
        EXPECT_EQ(reg().FieldByName("PV_DESCRI").AsString(), texto);
        EXPECT_EQ(ChaveLista(), chave) << texto;
        EXPECT_EQ(f.cdsLista->FieldByName("PV_DESCRI").AsString(), texto);
        EXPECT_EQ(f.edNome->Text(), texto);
    }
    // A list that holds the new record keeps its search.
    Pesquisa(f, "NOVA");
    insere("QUARTA NOVA");
    EXPECT_EQ(ChaveLista(), kDemo + 4);
    EXPECT_EQ(f.edNome->Text(), "NOVA");
    EXPECT_EQ(f.cdsLista->RecordCount(), 4);
    // A change that takes the record out of the list's search is found again.
    s.Click(f.btnAlterar);
    s.Type(descricao(), "QUARTA ALTERADA");
    s.Click(f.btnSalvar);
    EXPECT_EQ(ChaveLista(), kDemo + 4);
    EXPECT_EQ(reg().FieldByName("PV_DESCRI").AsString(), "QUARTA ALTERADA");
    EXPECT_EQ(Lista(f), std::vector<std::string>{"QUARTA ALTERADA"});
}

// Another user's save holds the measures' key counter longer than the
// click's limit (2 s): Salvar is answered within it, saying that another
// user is saving such a record now; the edit stays as typed, nothing is
// stored, and Salvar once the other save ended stores it once.
TEST_F(ProvidenciasTest, ASaveQueuedOnTheCounterIsToldSoWithinTheLimit) {
    constexpr int kLimite = 2;
    s.Run([&] { dm().Conexao.Params().statement_timeout_seconds = kLimite; });
    ExecMain("INSERT INTO PK (TABELA, ID) VALUES ('ZQ_TBPROV', 14)");
    auto gravadas = [&] { return QueryMain("SELECT 1 FROM ZQ_TBPROV WHERE PV_DESCRI = 'COLETA DE AMOSTRA'").rows.size(); };
    s.Click(f.btnIncluir);
    s.Type(descricao(), "coleta de amostra");
    {
        testing::SoltaNoPrazo outra(testing::Trava::DoContador({.database = dbs.Paths().main}, "ZQ_TBPROV"),
                                    std::chrono::seconds(kLimite + 20));
        const auto inicio = std::chrono::steady_clock::now();
        s.Click(f.btnSalvar);
        // The engine tells a lock's time-out in whole seconds: up to one late.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(kLimite + 1));
        EXPECT_EQ(Mensagens(), std::vector<std::string>{
                                   "Ocorreram Problemas...\n\n[Server error: 6191] Erro ao gerar identificador de registro!\n-> "
                                   "Outro usuário está salvando agora um registro deste mesmo tipo. Aguarde alguns instantes "
                                   "e salve novamente."});
        EXPECT_TRUE(Editando());
        EXPECT_EQ(descricao()->Text(), "COLETA DE AMOSTRA");
        EXPECT_EQ(gravadas(), 0u);
    }
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(gravadas(), 1u);
}

TEST_F(ProvidenciasTest, RequiredFieldsStopTheSave) {
    s.Click(f.btnIncluir);
    s.Type(codigo(), "");
    s.Type(descricao(), "COLETA");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O código da providência é obrigatório!"});
    EXPECT_TRUE(Editando());
    s.Type(codigo(), "0");
    s.Type(descricao(), "   ");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O nome da providência é obrigatório!"});
    EXPECT_TRUE(Editando());
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV").rows[0][0].AsInteger(), kDemo);
}

TEST_F(ProvidenciasTest, AlterarAndExcluirNeedARecord) {
    for (auto* b : {f.btnAlterar, f.btnExcluir}) {
        s.Click(b);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nenhum registro foi selecionado!"}) << b->Name();
        EXPECT_FALSE(Editando());
    }
}

TEST_F(ProvidenciasTest, AlterarLocksTheKeyAndSavesTheChange) {
    Pesquisa(f, "MULTA");
    s.Click(f.btnAlterar);
    EXPECT_TRUE(Editando());
    EXPECT_FALSE(codigo()->Enabled());
    EXPECT_TRUE(descricao()->Enabled());
    s.Type(descricao(), "MULTA SIMPLES");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(QueryMain("SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_CODIGO = 12").rows[0][0].AsString(), "MULTA SIMPLES");
    EXPECT_EQ(Lista(f), std::vector<std::string>{"MULTA SIMPLES"});
}

// Another user deletes the measure being edited before this save, or
// changes or deletes it at the same moment (his write held until this
// save's waits for it, then committed). The save is refused, the user told so in
// Portuguese, and the log has one line of it, in Portuguese too.
TEST_F(ProvidenciasTest, AnotherUsersChangeRefusesTheSaveInOneLineOfTheLog) {
    struct Caso {
        const char* nome;
        const char* outro;  //!< the other user's statement
        bool ao_mesmo_tempo;
        std::vector<std::string> resta;  //!< the measure's description afterwards
        const char* linha;
    };
    const Caso casos[] = {
        {"deleted before", "DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = 12", false, {},
         "dspProvidencia: gravação recusada pelo banco: o registro foi alterado ou excluído por outro usuário "
         "depois de lido\n"},
        {"changed at the same moment", "UPDATE ZQ_TBPROV SET PV_DESCRI = 'MULTA DO OUTRO' WHERE PV_CODIGO = 12", true,
         {"MULTA DO OUTRO"},
         "dspProvidencia: gravação recusada pelo banco: conflito de atualização: outra transação alterou o mesmo "
         "registro ao mesmo tempo\n"},
        {"deleted at the same moment", "DELETE FROM ZQ_TBPROV WHERE PV_CODIGO = 12", true, {},
         "dspProvidencia: gravação recusada pelo banco: conflito de atualização: outra transação excluiu o mesmo "
         "registro ao mesmo tempo\n"},
    };
    const fw::data::fb::ConnectParams principal{.database = dbs.Paths().main};
    ExecMain("DELETE FROM ZQ_VISITA_PROVIDENCIA WHERE CD_PROVIDENCIA = 12");  // in use, it could not go
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecMain("UPDATE OR INSERT INTO ZQ_TBPROV (PV_CODIGO, PV_DESCRI) VALUES (12, 'MULTA') MATCHING (PV_CODIGO)");
        Pesquisa(f, "MULTA");
        s.Click(f.btnAlterar);
        s.Type(descricao(), "MULTA DESTE");
        std::optional<testing::Trava> outro;
        outro.emplace(principal);
        outro->Executa(c.outro);
        bool esperou = !c.ao_mesmo_tempo;
        std::thread confirma;
        if (c.ao_mesmo_tempo)
            confirma = std::thread([&] {
                esperou = testing::EsperaComando(principal, "UPDATE \"ZQ_TBPROV\"");
                outro->Confirma();
            });
        else
            outro->Confirma();
        testing::LogCapturado log;
        s.Click(f.btnSalvar);
        if (confirma.joinable()) confirma.join();
        outro.reset();
        EXPECT_TRUE(esperou);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{TextoMensagem(
                                   "Atenção!!! \r\rEste registro foi alterado ou excluído por outro usuário.\r"
                                   "A operação será cancelada.\r\rConsulte o registro novamente e refaça a alteração.")});
        std::vector<std::string> resta;
        for (const auto& r : QueryMain("SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_CODIGO = 12").rows)
            resta.push_back(r[0].AsString());
        EXPECT_EQ(resta, c.resta);
        EXPECT_EQ(log.Texto(), c.linha);
        // The edit kept, its record in edit as the window is.
        EXPECT_TRUE(Editando());
        EXPECT_EQ(descricao()->Text(), "MULTA DESTE");
        EXPECT_EQ(reg().State(), fw::data::DataSetState::Edit);
        s.Click(f.btnCancelar);
    }
}

TEST_F(ProvidenciasTest, CancelarDiscardsAndReloadsTheListRow) {
    Pesquisa(f, "MULTA");
    s.Click(f.btnAlterar);
    s.Type(descricao(), "OUTRA COISA");
    s.Click(f.btnCancelar);
    EXPECT_FALSE(Editando());
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    EXPECT_EQ(reg().FieldByName("PV_DESCRI").AsString(), "MULTA");
    EXPECT_TRUE(f.pnNavegar->Visible());

    s.Click(f.btnIncluir);
    s.Click(f.btnCancelar);
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), 12);
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV").rows[0][0].AsInteger(), kDemo);
}

TEST_F(ProvidenciasTest, ExcluirAsksThenDeletesAndShowsTheNewLastRecord) {
    ExecMain("DELETE FROM ZQ_VISITA_PROVIDENCIA WHERE CD_PROVIDENCIA = 5");  // in use, it could not go
    Pesquisa(f, "INTERDIÇÃO");
    s.Click(f.btnUltimo);
    s.WillAnswer(mrNo);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Deseja excluir a providência INTERDIÇÃO TOTAL ?"});
    EXPECT_EQ(f.cdsLista->RecordCount(), 2);

    s.WillAnswer(mrYes);
    s.Click(f.btnExcluir);
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_CODIGO = 5").rows[0][0].AsInteger(), 0);
    EXPECT_EQ(Lista(f), std::vector<std::string>{"INTERDIÇÃO PARCIAL"});
    EXPECT_EQ(f.lblRegistro->Caption(), "1/1");
    EXPECT_EQ(reg().FieldByName("PV_CODIGO").AsInteger(), 4);
}

TEST_F(ProvidenciasTest, ARefusedDeletionKeepsTheRecord) {
    ExecMain(
        "CREATE EXCEPTION E_PROVIDENCIA_EM_USO 'providência em uso'");
    ExecMain(
        "CREATE TRIGGER TR_PROV_EM_USO FOR ZQ_TBPROV BEFORE DELETE AS BEGIN "
        "IF (OLD.PV_CODIGO = 12) THEN EXCEPTION E_PROVIDENCIA_EM_USO; END");
    Pesquisa(f, "MULTA");
    s.WillAnswer(mrYes);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Mensagens().size(), 2u);  // the question, then the database's refusal
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_CODIGO = 12").rows[0][0].AsInteger(), 1);
    ASSERT_TRUE(reg().Active());
    EXPECT_EQ(reg().RecordCount(), 1);
    EXPECT_EQ(reg().FieldByName("PV_DESCRI").AsString(), "MULTA");
    s.Click(f.btnAlterar);  // still selected
    EXPECT_TRUE(Editando());
}

TEST_F(ProvidenciasTest, PrintsTheListOnlyWhenThereIsOne) {
    s.Click(f.btnImprimir);  // never searched
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nada a Imprimir!"});
    Pesquisa(f, "NADA DISSO");
    s.Click(f.btnImprimir);  // empty result
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nada a Imprimir!"});
    EXPECT_TRUE(previas.empty());

    Pesquisa(f, "INTERDIÇÃO");
    s.Click(f.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(previas[0].filename().string().starts_with("Providencias_"));
    const std::string texto = PdfText(previas[0]);
    EXPECT_NE(texto.find("Relação de Providências"), std::string::npos) << texto;
    EXPECT_NE(texto.find("INTERDIÇÃO PARCIAL"), std::string::npos);
    EXPECT_NE(texto.find("INTERDIÇÃO TOTAL"), std::string::npos);
    EXPECT_EQ(texto.find("MULTA"), std::string::npos);
    EXPECT_NE(texto.find("Quantidade:"), std::string::npos);
}

TEST_F(ProvidenciasTest, Tag10InsertsAtOnceAndClosesOnceSaved) {
    f.Close();
    bool voltou = false;
    s.Run([&] {
        f.SetTag(10);
        f.ShowModal();
        voltou = true;
    });
    EXPECT_FALSE(voltou);
    EXPECT_TRUE(f.Showing());
    EXPECT_TRUE(Editando());
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    EXPECT_EQ(reg().State(), DataSetState::Insert);

    // The checks keep it open, and so does a code the database refuses
    // (3 exists): what was typed stays for another Salvar.
    s.Type(descricao(), "");
    s.Click(f.btnSalvar);
    EXPECT_TRUE(f.Showing());
    s.Type(codigo(), "3");
    s.Type(descricao(), "LAUDO TÉCNICO");
    s.Click(f.btnSalvar);
    EXPECT_FALSE(voltou);
    EXPECT_TRUE(f.Showing());
    EXPECT_TRUE(Editando());
    EXPECT_EQ(descricao()->Text(), "LAUDO TÉCNICO");
    EXPECT_EQ(size_t(QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV").rows[0][0].AsInteger()), size_t(kDemo));

    // Saved with a code drawn: it closes.
    s.Type(codigo(), "0");
    s.Click(f.btnSalvar);
    EXPECT_TRUE(voltou);
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(size_t(QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_DESCRI = 'LAUDO TÉCNICO'").rows[0][0].AsInteger()),
              1u);
}

class ProvidenciasPerfilTest : public CadastroTest {
protected:
    ProvidenciasPerfilTest() : CadastroTest("4") {}  // asouza: measures without deletion
};

TEST_F(ProvidenciasPerfilTest, PermissionsHideTheButtonsTheRowDenies) {
    auto& f = Abre<TfrmProvidencias>();
    EXPECT_TRUE(f.btnIncluir->Visible());
    EXPECT_TRUE(f.btnAlterar->Visible());
    EXPECT_FALSE(f.btnExcluir->Visible());
    // The bar closes the gap the hidden button leaves.
    EXPECT_EQ(f.btnImprimir->Left(), f.btnAlterar->Left() + f.btnAlterar->Width() + 3);
}

}  // namespace
}  // namespace tolv
