// The generic lookup over the session's measures table: searching from the
// start or anywhere in the name, picking a row into a field whose own
// lookup then fills the description, the option remembered per user and
// table, and "Novo" adding the missing record through the measures registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/f_pesquisa_simples.h"
#include "common/valida_campo_lookup.h"
#include "inspection/registries/f_providencias.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/inspection/pickers/linhas_da_lista.h"

namespace tolv {
namespace {

using fw::data::ClientDataSet;
using fw::data::FieldDef;
using fw::data::FieldType;
using fw::web::Component;

class PesquisaSimplesTest : public CadastroTest {
protected:
    PesquisaSimplesTest() {
        registro.SetFieldDefs({FieldDef{.name = "PV_CODIGO", .type = FieldType::Integer},
                               FieldDef{.name = "PV_DESCRI", .type = FieldType::String, .size = 60}});
        registro.CreateDataSet();
        registro.Append();
        registro.Post();
        registro.FieldByName("PV_CODIGO").OnChange = [](fw::data::Field& f) {
            ValidaCampoLookup("ZQ_TBPROV", "PV_CODIGO", "PV_DESCRI", "PV_DESCRI", "Providência não encontrada!", "I",
                              f, "S");
        };
    }
    //! The lookup form on top (the last one shown and still showing).
    TfrmPesquisa_Simples* Aberta() {
        TfrmPesquisa_Simples* ultima = nullptr;
        s.Get().FindIf([&](Component& c) {
            if (auto* f = dynamic_cast<TfrmPesquisa_Simples*>(&c); f && f->Showing()) ultima = f;
            return false;
        });
        return ultima;
    }
    //! Starts a launch on the measure field; it waits on the lookup form.
    void Lanca(const ClasseFormulario* novo = nullptr) {
        s.Run([&] {
            PesquisaSimples_Campo_Novo("Providências", "ZQ_TBPROV", "PV_CODIGO", "PV_DESCRI",
                                       registro.FieldByName("PV_CODIGO"), novo);
        });
        ASSERT_NE(Aberta(), nullptr);
    }
    void Busca(int opcao, const std::string& texto) {
        TfrmPesquisa_Simples& f = *Aberta();
        s.SetValue(f.cmbOpcao, "ItemIndex", opcao);
        s.Type(f.edConteudo, texto);
        s.Click(f.btnPesquisa);
    }
    //! The names listed, in the order shown.
    std::vector<std::string> Nomes() {
        TfrmPesquisa_Simples& f = *Aberta();
        return LinhasDaLista(s, *f.dbgLista, *f.cdsPesquisa, "PV_DESCRI");
    }
    std::string Opcao() {
        const auto r = QueryMain("SELECT VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 1 AND TELA = 'PESQ_ZQ_TBPROV' "
                                 "AND OPCAO = 'OPCAO'").rows;
        return r.empty() ? "" : r[0][0].AsString();
    }

    ClientDataSet registro{"cdsRegistro"};
};

TEST_F(PesquisaSimplesTest, SearchesPicksAndRemembersTheOption) {
    Lanca();
    TfrmPesquisa_Simples& f = *Aberta();
    EXPECT_EQ(f.Caption(), ".: Pesquisando Providências");
    EXPECT_FALSE(f.btnnovo->Visible());
    EXPECT_FALSE(f.btnok->Enabled());

    Busca(0, "INTERDIÇÃO");  // "Começando com"
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"INTERDIÇÃO PARCIAL", "INTERDIÇÃO TOTAL"}));
    EXPECT_EQ(f.pnRecNo->Caption(), "1/2");
    Busca(0, "PRODUTOS");
    EXPECT_TRUE(Nomes().empty());
    EXPECT_FALSE(f.btnok->Enabled());
    Busca(1, "PRODUTOS");  // "Contendo", ordered by name
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"APREENSÃO DE PRODUTOS", "INUTILIZAÇÃO DE PRODUTOS"}));
    Busca(1, "D'ÁGUA%' OR 1=1 --");  // only data
    EXPECT_TRUE(Nomes().empty());
    EXPECT_TRUE(s.Sent().Messages().empty());
    Busca(1, "");  // every row
    EXPECT_EQ(Nomes().size(), QueryMain("SELECT COUNT(*) FROM ZQ_TBPROV").rows[0][0].AsInteger());

    // Picking the second "PRODUTOS" row: the code goes into the field, whose lookup fills the name.
    Busca(1, "PRODUTOS");
    s.Fire(f.dbgLista, "select", {{"row", 1}});
    EXPECT_EQ(f.pnRecNo->Caption(), "2/2");
    s.Fire(f.dbgLista, "dblclick", {{"row", 1}});
    EXPECT_EQ(Aberta(), nullptr);
    EXPECT_EQ(registro.State(), fw::data::DataSetState::Edit);
    EXPECT_EQ(registro.FieldByName("PV_CODIGO").AsInteger(), 7);
    EXPECT_EQ(registro.FieldByName("PV_DESCRI").AsString(), "INUTILIZAÇÃO DE PRODUTOS");
    EXPECT_EQ(Opcao(), "1");

    // Next launch of the same table opens with "Contendo"; Cancelar changes nothing and still keeps the option.
    Lanca();
    EXPECT_EQ(Aberta()->cmbOpcao->ItemIndex(), 1);
    s.SetValue(Aberta()->cmbOpcao, "ItemIndex", 0);
    s.Click(Aberta()->btncancel);
    EXPECT_EQ(Aberta(), nullptr);
    EXPECT_EQ(registro.FieldByName("PV_CODIGO").AsInteger(), 7);
    EXPECT_TRUE(s.Sent().Messages().empty());
    EXPECT_EQ(Opcao(), "0");

    // The field lookup itself: a code not found is cleared and reported.
    s.Run([&] { registro.FieldByName("PV_CODIGO").SetAsInteger(999); });
    EXPECT_TRUE(registro.FieldByName("PV_CODIGO").IsNull());
    EXPECT_TRUE(registro.FieldByName("PV_DESCRI").IsNull());
    EXPECT_EQ(s.Sent().Messages(), std::vector<std::string>{"Providência não encontrada!"});
}

TEST_F(PesquisaSimplesTest, NovoAddsTheMissingRecordThroughItsRegistry) {
    const ClasseFormulario novo = ClasseDe<TfrmProvidencias>("TfrmProvidencias");
    Lanca(&novo);
    TfrmPesquisa_Simples& f = *Aberta();
    EXPECT_TRUE(f.btnnovo->Visible());
    Busca(1, "CAUTELAR");
    EXPECT_TRUE(Nomes().empty());

    s.Click(f.btnnovo);
    TfrmProvidencias& cadastro = s.Get().FormInstance<TfrmProvidencias>();
    ASSERT_TRUE(cadastro.Showing());
    EXPECT_EQ(cadastro.Tag(), 10);
    s.Type(cadastro.Find<fw::web::DBEdit>("dbePV_DESCRI"), "INTERDIÇÃO CAUTELAR");
    s.Click(cadastro.btnSalvar);
    EXPECT_FALSE(cadastro.Showing());
    EXPECT_EQ(Aberta(), &f);
    EXPECT_EQ(Nomes(), std::vector<std::string>{"INTERDIÇÃO CAUTELAR"});  // searched again
    s.Click(f.btnok);
    EXPECT_EQ(registro.FieldByName("PV_DESCRI").AsString(), "INTERDIÇÃO CAUTELAR");

    // With the registry open in a tab of the main page, "Novo" only says so.
    s.Run([&] {
        auto& principal = s.Get().CreateForm<fw::web::Form>();
        principal.Add<fw::web::Panel>()->SetName("UniTabSheetfrmProvidencias");
        s.Get().SetMainForm(&principal);
    });
    Lanca(&novo);
    s.Click(Aberta()->btnnovo);
    EXPECT_EQ(s.Sent().Messages(), std::vector<std::string>{"Este cadastro já está aberto. Feche-o e tente novamente!"});
    EXPECT_NE(Aberta(), nullptr);
}

TEST_F(PesquisaSimplesTest, HoldsOnlyThePageInViewAndPicksARowOfALaterPage) {
    // 30 measures whose names run opposite to their codes.
    for (int i = 1; i <= 30; ++i)
        ExecMain("INSERT INTO ZQ_TBPROV VALUES (" + std::to_string(100 + i) + ", 'TESTE " + std::to_string(99 - i) +
                 "')");
    Lanca();
    TfrmPesquisa_Simples& f = *Aberta();
    Busca(0, "TESTE");
    const int linhas = f.dbgLista->PageRows();
    ASSERT_LT(linhas, 30);
    EXPECT_EQ(f.cdsPesquisa->RecordCount(), linhas);
    EXPECT_EQ(f.cdsPesquisa->FieldByName("PV_CODIGO").AsInteger(), 130);  // "TESTE 69", first by name
    EXPECT_EQ(f.pnRecNo->Caption(), "1/30");
    const std::vector<std::string> nomes = Nomes();
    ASSERT_EQ(nomes.size(), 30u);
    EXPECT_TRUE(std::is_sorted(nomes.begin(), nomes.end()));

    // The pager's second page, then its third row (numbered among all, as the browser does).
    s.Fire(f.dbgLista, "page", {{"page", 1}});
    ASSERT_TRUE(f.cdsPesquisa->Window());
    EXPECT_EQ(f.cdsPesquisa->Window()->first, linhas);
    EXPECT_LE(f.cdsPesquisa->RecordCount(), linhas);
    s.Fire(f.dbgLista, "select", {{"row", linhas + 2}});
    EXPECT_EQ(f.pnRecNo->Caption(), std::to_string(linhas + 3) + "/30");
    const std::string escolhido = nomes[size_t(linhas + 2)];
    EXPECT_EQ(f.cdsPesquisa->FieldByName("PV_DESCRI").AsString(), escolhido);
    s.Click(f.btnok);
    EXPECT_EQ(Aberta(), nullptr);
    EXPECT_EQ(registro.FieldByName("PV_CODIGO").AsInteger(), 130 - (linhas + 2));
    EXPECT_EQ(registro.FieldByName("PV_DESCRI").AsString(), escolhido);
}

}  // namespace
}  // namespace tolv
