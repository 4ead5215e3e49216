/*
 * Drives the users and profiles windows as a browser session would, then checks what they show and
 * what they leave in the USUARIOS, PERMISSAO and USUARIO_UNIDADE tables. The fixture builds a
 * small menu with its actions, and AbreJanela hands both to a window before showing it, since the
 * list of rights is made from them. The tests then search or locate a record, press Alterar or
 * Incluir, change fields and save, reading the outcome from the last message and from direct
 * queries. Users and profiles are both rows of USUARIOS (asouza is code 4, the profile FISCAIS
 * SANITÁRIOS is code 6), so PERMISSAO holds the rights of either under the same CODIGO column.
 */
#include <gtest/gtest.h>

#include <map>

#include "admin/f_imp_usuarios.h"
#include "admin/f_perfis.h"
#include "admin/f_usuarios.h"
#include "common/cripto.h"
#include "shell/configuration.h"
#include "shell/lista_acoes.h"
#include "shell/main_module.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

using fw::web::MenuBar;

//! A small main menu: two registries, a report under a group, an item without action.
class UsuariosTest : public CadastroTest {
protected:
    // Four items have no children, but only three are tied to an action through Vincula; "01.02.
    // Sem ação" is there to prove that an item without one gives no right to tick. A new
    // actionable item here changes the counts and row numbers the tests expect.
    UsuariosTest() {
        s.Run([&] {
            uMM().criptos = std::make_unique<Criptos>(
                LoadConfiguration(std::string(TOLV_SOURCE_DIR) + "/tolvarinda.ini").cipher_keys);
            auto* cad = menu.AddItem("01. &Cadastros");
            acoes.Vincula(cad->AddItem("01.01. Estabelecimentos"), acoes.Adiciona("acEstabelecimento", 0));
            cad->AddItem("01.02. Sem ação");
            auto* rel = menu.AddItem("04. Relatórios");
            auto* grupo = rel->AddItem("04.06. Produção");
            acoes.Vincula(grupo->AddItem("04.06.01. Geral por agente, estabelecimento, procedimento e período"),
                         acoes.Adiciona("acrProducao", 1));
            auto* util = menu.AddItem("05. Utilitários");
            acoes.Vincula(util->AddItem("05.01. Usuários"), acoes.Adiciona("acUsuarios_Tolv", 0));
        });
    }
    // Opens window F of the current session as the given module. Menu, Acoes and Modulo are set
    // before Show, because the window's list is already filled once it is shown. The tests rely on
    // the module: under "TOLV" Incluir and Excluir are hidden, while the tests that add or delete
    // a user open the window as "MENU".
    template <class F>
    F& AbreJanela(const std::string& modulo) {
        F* f = nullptr;
        s.Run([&] {
            f = &s.Get().FormInstance<F>();
            f->Menu = &menu;
            f->Acoes = &acoes;
            f->Modulo = modulo;
            f->Show();
        });
        return *f;
    }
    // Counts by fetching the rows, so any SELECT will do; the result is unsigned, hence the u on
    // the expected numbers.
    size_t Linhas(const std::string& sql) { return QueryMain(sql).rows.size(); }

    // Windows receive the addresses of these two members, so two windows opened in one test work
    // on the same menu and actions.
    MenuBar menu;
    ListaAcoes acoes;
};

TEST_F(UsuariosTest, OptionsComeFromTheMenusActionableItems) {
    auto& f = AbreJanela<TfrmUsuarios>("TOLV");
    auto& l = f.editor->Lista();
    ASSERT_EQ(l.RecordCount(), 3);
    l.First();
    // The "&" that marks the shortcut letter in "01. &Cadastros" must be gone from both the path
    // and the menu name.
    EXPECT_EQ(l.FieldByName("ACAO").AsString(), "01. Cadastros - 01.01. Estabelecimentos");
    EXPECT_EQ(l.FieldByName("MENU").AsString(), "01. Cadastros");
    l.Next();
    // A path past 80 characters is kept whole.
    EXPECT_EQ(l.FieldByName("ACAO").AsString(),
              "04. Relatórios - 04.06. Produção - 04.06.01. Geral por agente, estabelecimento, procedimento e período");
    // The cursor is still on the report, the one action registered with 1 where the others have 0.
    EXPECT_EQ(l.FieldByName("MANUTENCAO").AsString(), "N");
    // This module changes existing users only, and lists the holders of the access row.
    EXPECT_FALSE(f.btnIncluir->Visible());
    EXPECT_FALSE(f.btnExcluir->Visible());
    EXPECT_FALSE(f.edSenha->Visible());
    // No search was clicked: showing the window is enough to fill the list.
    EXPECT_EQ(f.cdsLista->RecordCount(), 5);
}

TEST_F(UsuariosTest, TheListsFirstColumnIsAColourSquareThatSaysWhy) {
    auto& f = AbreJanela<TfrmUsuarios>("TOLV");
    s.Click(f.btnPesquisa);
    const auto& colunas = f.dbgLista->Columns();
    // The rows below are read by position, with the login at index 2, so fewer than three columns
    // must stop the test here.
    ASSERT_GE(colunas.size(), 3u);
    EXPECT_EQ(colunas.front().field, "CORAUX");
    EXPECT_TRUE(colunas.front().swatch);
    EXPECT_EQ(colunas.front().hint_field, "DICA_COR");
    // The last column is hidden yet still delivered in Rows(), which is where linha.back() finds
    // the tooltip text.
    EXPECT_FALSE(colunas.back().visible);
    for (const auto& c : colunas) EXPECT_NE(c.field, "SENHA");  // the password never reaches the page
    // login -> colour and tooltip
    std::map<std::string, std::pair<std::string, std::string>> vistos;
    // Keyed by login, so each later pass overwrites the earlier colours. A login missing from the
    // first pass would give a pair of empty strings and fail the comparison.
    for (const auto& linha : f.dbgLista->Rows()) vistos[linha[2]] = {linha.front(), linha.back()};
    const std::pair<std::string, std::string> perfil{"#c0dcc0", "FISCAIS SANITÁRIOS"};
    const std::pair<std::string, std::string> sem_perfil{"#f0f0f0", "Sem perfil definido"};
    EXPECT_EQ(vistos["asouza"], sem_perfil);
    // Given the profile, then without a password: grey whatever his profile.
    ExecMain("UPDATE USUARIOS SET CD_PERFIL = 6 WHERE CODIGO = 4");
    // The update went straight to the database, so the search has to run again before the grid can
    // show it.
    s.Click(f.btnPesquisa);
    for (const auto& linha : f.dbgLista->Rows()) vistos[linha[2]] = {linha.front(), linha.back()};
    EXPECT_EQ(vistos["asouza"], perfil);
    ExecMain("UPDATE USUARIOS SET SENHA = NULL WHERE CODIGO = 4");
    s.Click(f.btnPesquisa);
    for (const auto& linha : f.dbgLista->Rows()) vistos[linha[2]] = {linha.front(), linha.back()};
    const std::pair<std::string, std::string> sem_senha{"#808080", "Senha não foi definida"};
    EXPECT_EQ(vistos["asouza"], sem_senha);
}

TEST_F(UsuariosTest, RightsTickedForAUserBecomeHisPermissionRowsOfTheMenusActions) {
    auto& f = AbreJanela<TfrmUsuarios>("TOLV");
    s.Run([&] { ASSERT_TRUE(f.cdsLista->Locate("NOME", fw::data::Value("asouza"))); });
    const auto senha_antes = QueryMain("SELECT SENHA FROM USUARIOS WHERE CODIGO = 4").rows[0][0].AsString();
    s.Click(f.btnAlterar);
    s.Click(f.editor->btnTodasAcoes);
    // Comes after the tick-all on purpose: row 0 is Estabelecimentos, and this click takes back
    // only its right to delete, which the saved row must show as N in EXC.
    s.Fire(f.editor->dbgPermissoes, "cellclick", {{"row", 0}, {"field", "EXCLUIR"}});
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Registro salvo com sucesso!");
    const auto rows = QueryMain("SELECT OPCAO, MODULO, INC, ALT, EXC FROM PERMISSAO WHERE CODIGO = 4 AND MODULO = 'TOLV' AND "
                                "OPCAO IN ('acEstabelecimento', 'acrProducao', 'acUsuarios_Tolv') ORDER BY OPCAO").rows;
    // The order expected below is by character code, where capitals precede small letters: acE,
    // acU, then acr. That puts acUsuarios_Tolv before acrProducao.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].AsString(), "acEstabelecimento");
    EXPECT_EQ(rows[0][4].AsString(), "N");
    EXPECT_EQ(rows[1][0].AsString(), "acUsuarios_Tolv");
    EXPECT_EQ(rows[2][0].AsString(), "acrProducao");
    // The access row stays; the password is stored again unchanged; it never reaches the page.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 4 AND OPCAO = 'acModulo_Tol'"), 1u);
    EXPECT_EQ(QueryMain("SELECT SENHA FROM USUARIOS WHERE CODIGO = 4").rows[0][0].AsString(), senha_antes);
    EXPECT_EQ(f.edSenha->Text(), "");

    // Rows of actions outside the menu stay; Nenhuma removes the menu's.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 4 AND MODULO = 'TOLV'"), 8u);
    s.Click(f.btnAlterar);
    s.Click(f.editor->btnNenhumaAcao);
    s.Click(f.btnSalvar);
    // The 8 rows were the menu's 3 plus 5 of other actions; clearing removes the 3 and leaves 5.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 4 AND MODULO = 'TOLV'"), 5u);
}

TEST_F(UsuariosTest, AnAdministratorCannotTakeAwayHisOwnAccessNorDeleteHimself) {
    auto& f = AbreJanela<TfrmUsuarios>("MENU");
    s.Click(f.btnPesquisa);
    s.Run([&] { ASSERT_TRUE(f.cdsLista->Locate("NOME", fw::data::Value("admin"))); });
    s.Click(f.btnAlterar);
    s.Fire(f.editor->dbgPermissoes, "cellclick", {{"row", 0}, {"field", "PERMISSAO"}});
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Você não pode retirar o seu próprio acesso ao cadastro de usuários!");
    // A refused save must write nothing, so the right just ticked may not appear in the table.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 1 AND MODULO = 'TOLV'"), 0u);
    // The refusal leaves the record in edit, so it is cancelled before deletion is tried.
    s.Click(f.btnCancelar);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Mensagens().back(), "Você não pode excluir o seu próprio usuário!");
    EXPECT_EQ(Linhas("SELECT * FROM USUARIOS WHERE CODIGO = 1"), 1u);
}

TEST_F(UsuariosTest, ANewUserIsSavedWithHisPasswordProfileUnitsAndNoOwnRights) {
    auto& f = AbreJanela<TfrmUsuarios>("MENU");
    s.Click(f.btnIncluir);
    s.Type(f.EditDoCampo("NOME"), "novo");
    s.Type(f.EditDoCampo("NOMECOMPLETO"), "NOVO USUÁRIO");
    // The box's new state is sent first and its click after, so that whatever answers the click
    // already sees it ticked.
    s.SetValue(f.chAtivo, "Checked", true);
    s.Click(f.chAtivo);
    s.Type(f.edSenha, "abc123");
    s.Type(f.edConfirma, "abc123");
    s.Run([&] {
        f.Registro().FieldByName("CD_PERFIL").SetValue(fw::data::Value(int64_t{6}));
        ASSERT_TRUE(f.unidades->Lista().Locate("CD_UNIDADE", fw::data::Value(int64_t{2})));
    });
    // Grid rows count from 0, so this ticks the second unit; that single tick accounts for the one
    // USUARIO_UNIDADE row expected below.
    s.Fire(f.unidades->dbgUnidades, "cellclick", {{"row", 1}, {"field", "PERMISSAO"}});
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Registro salvo com sucesso!");
    const auto u = QueryMain("SELECT CODIGO, SENHA, CD_PERFIL FROM USUARIOS WHERE NOME = 'novo'").rows;
    ASSERT_EQ(u.size(), 1u);
    const auto codigo = std::to_string(u[0][0].AsInteger());
    // Codes up to 6 are taken, 6 being the profile itself, so a new user must get a higher one.
    EXPECT_GT(u[0][0].AsInteger(), 6);
    EXPECT_NE(u[0][1].AsString(), "abc123");
    // The stored text differs from what was typed but must decrypt back to it with the session's
    // criptoSaude.
    s.Run([&] { EXPECT_EQ(uMM().CriptosDaSessao().criptoSaude.CriptoBinToText(u[0][1].AsString()), "abc123"); });
    EXPECT_EQ(u[0][2].AsInteger(), 6);
    EXPECT_EQ(Linhas("SELECT * FROM USUARIO_UNIDADE WHERE CODIGO = " + codigo), 1u);
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = " + codigo), 0u);
}

TEST_F(UsuariosTest, ProfileRightsAreWrittenForThisModuleOnly) {
    auto& f = AbreJanela<TfrmPerfis>("TOLV");
    EXPECT_FALSE(f.btnIncluir->Visible());
    s.Click(f.btnPesquisa);
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    s.Click(f.btnAlterar);
    s.Click(f.editor->btnTodasAcoes);
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Registro salvo com sucesso!");
    // Rows of actions outside this menu (acResponsavel, acProducao) stay.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 6 AND OPCAO = 'acResponsavel'"), 1u);
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 6 AND MODULO = 'TOLV' AND OPCAO IN "
                     "('acEstabelecimento', 'acrProducao', 'acUsuarios_Tolv')"),
              3u);
    // INC = 'S' shows that ticking everything also grants the right to insert, not merely the
    // row's existence.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 6 AND OPCAO = 'acUsuarios_Tolv' AND INC = 'S'"), 1u);
}

TEST_F(UsuariosTest, TheTwoWindowsShareTheUserRowWithoutSavingEachOthersRecord) {
    auto& u = AbreJanela<TfrmUsuarios>("TOLV");
    s.Run([&] { ASSERT_TRUE(u.cdsLista->Locate("NOME", fw::data::Value("asouza"))); });
    auto& p = AbreJanela<TfrmPerfis>("TOLV");
    s.Click(p.btnPesquisa);  // the profile is now the shared row
    // The shared row holds the profile at this point, so Alterar has to bring asouza back before
    // editing starts.
    s.Click(u.btnAlterar);
    EXPECT_EQ(u.Registro().FieldByName("NOME").AsString(), "asouza");
    // While the user is edited the profile window neither loads nor edits.
    s.Click(p.btnPesquisa);
    s.Click(p.btnAlterar);
    EXPECT_EQ(Mensagens().back(), kEdicaoEmOutraJanela);
    s.Type(u.EditDoCampo("DE_CARGO"), "AUXILIAR");
    s.Click(u.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Registro salvo com sucesso!");
    EXPECT_EQ(QueryMain("SELECT DE_CARGO FROM USUARIOS WHERE CODIGO = 4").rows[0][0].AsString(), "AUXILIAR");
    // Had the save landed on the profile's row, AUXILIAR would be found here under code 6.
    EXPECT_TRUE(QueryMain("SELECT DE_CARGO FROM USUARIOS WHERE CODIGO = 6").rows[0][0].IsNull());
    // Then the profile window has its own row again; a window closed mid-edit gives it up.
    s.Click(p.btnAlterar);
    EXPECT_EQ(p.Registro().FieldByName("NOME").AsString(), "FISCAIS SANITÁRIOS");
    s.Run([&] { p.Close(); });
    s.Click(u.btnAlterar);
    EXPECT_EQ(u.Registro().FieldByName("NOME").AsString(), "asouza");
    s.Click(u.btnCancelar);
}

TEST_F(UsuariosTest, TheUserListPrintsTheLastSearch) {
    auto& f = AbreJanela<TfrmUsuarios>("TOLV");
    auto& imp = s.Get().FormInstance<TfimpUsuarios>();
    // One full round: search, open the print dialog, print, leave. The dialog is modal, so it is
    // closed at the end to free the list window for the next round.
    const auto imprime = [&](const std::string& busca) {
        s.Type(f.edNome, busca);
        s.Click(f.btnPesquisa);
        s.Click(f.btnImprimir);
        EXPECT_TRUE(imp.Modal());
        EXPECT_EQ(s.Click(imp.BitImprimir), 200);
        s.Click(imp.BitSair);
    };
    imprime("souza");
    ASSERT_EQ(previas.size(), 1u);
    // rfind with position 0 tests for a prefix only; the rest of the file name is left open.
    EXPECT_EQ(previas.back().filename().string().rfind("Listagem_dos_Usuarios_", 0), 0u);
    // A typed apostrophe goes into the printed statement quoted.
    ExecMain("INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO) VALUES (90, 'd''avila', 'JOSÉ D''ÁVILA')");
    // The list shows only holders of the access row, so without this one the new user would not be
    // found.
    ExecMain("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (90, 'acModulo_Tol', 'MENU')");
    imprime("d'a");
    EXPECT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(previas.size(), 2u) << ::testing::PrintToString(Mensagens());
    // No code is negative, so this statement returns no rows: the dialog must say so and the
    // number of previews must stay at 2.
    s.Run([&] { imp._SQL = "SELECT * FROM USUARIOS WHERE CODIGO < 0"; });
    s.Run([&] { imp.ShowModal(); });
    s.Click(imp.BitImprimir);
    EXPECT_EQ(Mensagens().back(), "Não há dados para imprimir.");
    EXPECT_EQ(previas.size(), 2u);
}

// Profile 6 leaves the users window out: the administrator may not give it to
// himself; once it grants the window he may.
TEST_F(UsuariosTest, AnAdministratorKeepsTheUsersWindowThroughHisProfileToo) {
    auto& f = AbreJanela<TfrmUsuarios>("MENU");
    s.Click(f.btnPesquisa);
    s.Run([&] { ASSERT_TRUE(f.cdsLista->Locate("NOME", fw::data::Value("admin"))); });
    s.Click(f.btnAlterar);
    s.Run([&] { f.Registro().FieldByName("CD_PERFIL").SetValue(fw::data::Value(int64_t{6})); });
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Você não pode retirar o seu próprio acesso ao cadastro de usuários!");
    // The refused profile must not have reached the table.
    EXPECT_TRUE(QueryMain("SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = 1").rows[0][0].IsNull());
    s.Click(f.btnCancelar);

    // The second attempt repeats the first step by step, so this row alone turns the refusal into
    // a successful save.
    ExecMain("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (6, 'acUsuarios_Tolv', 'TOLV', 'S', "
             "'S', 'S')");
    s.Click(f.btnAlterar);
    s.Run([&] { f.Registro().FieldByName("CD_PERFIL").SetValue(fw::data::Value(int64_t{6})); });
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Registro salvo com sucesso!");
    EXPECT_EQ(QueryMain("SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = 1").rows[0][0].AsInteger(), 6);

}

TEST_F(UsuariosTest, AUserGivenAProfileLosesHisOwnRightsAndKeepsTheProfile) {
    auto& f = AbreJanela<TfrmUsuarios>("TOLV");
    s.Run([&] { ASSERT_TRUE(f.cdsLista->Locate("NOME", fw::data::Value("asouza"))); });
    // Without rights of his own beforehand, the zero at the end would prove nothing.
    ASSERT_GT(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 4 AND MODULO = 'TOLV'"), 0u);
    s.Click(f.btnAlterar);
    s.Run([&] { f.Registro().FieldByName("CD_PERFIL").SetValue(fw::data::Value(int64_t{6})); });
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().back(), "Registro salvo com sucesso!");
    EXPECT_EQ(QueryMain("SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = 4").rows[0][0].AsInteger(), 6);
    // The count has no module filter: rows of every module must go, the access row included.
    EXPECT_EQ(Linhas("SELECT * FROM PERMISSAO WHERE CODIGO = 4"), 0u);
}

}  // namespace
}  // namespace tolv
