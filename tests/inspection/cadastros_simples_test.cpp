// The simple code-table registries on the registry window: the same main
// paths run over each of them (insert with a drawn key, search, the
// required message, the deletion question, the listing), then what sets
// some of them apart (Tag 10, buttons without permissions, unit header).
#include <gtest/gtest.h>

#include <functional>

#include "inspection/forms/cadastros.h"
#include "inspection/forms/f_finalidade.h"
#include "inspection/forms/f_origem.h"
#include "inspection/forms/f_providencias.h"
#include "inspection/forms/f_tipo_anexo.h"
#include "tests/inspection/cadastro_fixture.h"
#include "shell/form_manager.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::web::mrYes;

// What differs between the registries; the rest of the test is shared. The key and description
// columns are not listed here because the form's own Info() supplies them.
struct Membro {
    const char* tabela;
    // An opener instead of a form: a form needs the running fixture's session, so it is made when
    // its turn comes in the loop.
    std::function<TfrmCadastro&(CadastroTest&)> abre;
    const char* msg_descricao;   //!< the message of a blank description
    const char* pergunta;        //!< the deletion question's beginning
    const char* arquivo;         //!< print title
    const char* titulo;          //!< listing title
};

class CadastrosSimplesTest : public CadastroTest {
protected:
    template <class F>
    static std::function<TfrmCadastro&(CadastroTest&)> Abridor() {
        // Membro names the base fixture because it is declared before this class. The downcast
        // holds because the test passes its own *this, which is a CadastrosSimplesTest.
        return [](CadastroTest& t) -> TfrmCadastro& { return static_cast<CadastrosSimplesTest&>(t).Abre<F>(); };
    }
    int64_t Maior(const std::string& tabela, const std::string& chave) {
        // COALESCE turns the null maximum of an empty table into 0, so any drawn key compares as
        // greater.
        return QueryMain("SELECT COALESCE(MAX(" + chave + "), 0) FROM " + tabela).rows[0][0].AsInteger();
    }
};

TEST_F(CadastrosSimplesTest, MainPathsOfEveryMember) {
    const Membro membros[] = {
        {"ZQ_TBPROV", Abridor<TfrmProvidencias>(), "O nome da providência é obrigatório!", "Deseja excluir a providência ",
         "Providencias", "Relação de Providências"},
        {"ZQ_TBVIOR", Abridor<TfrmOrigem>(), "O nome da origem é obrigatório!", "Deseja excluir a origem ", "Origem",
         "Relação de Origens"},
        {"ZQ_TBVIFI", Abridor<TfrmFinalidade>(), "O nome da finalidade é obrigatório!", "Deseja excluir a finalidade ",
         "Finalidades", "Relação de Finalidades"},
        {"TIPO_ANEXO", Abridor<TfrmTipo_Anexo>(), "O tipo de documento é obrigatório", "Deseja excluir o tipo de anexo ",
         "TipoAnexo", "Relação de Tipos de Documento Anexo"},
    };
    for (const Membro& m : membros) {
        SCOPED_TRACE(m.tabela);
        TfrmCadastro& f = m.abre(*this);
        const CadastroInfo& info = f.Info();
        // Read before the insertion, as the bound the new key must exceed.
        const int64_t maior = Maior(m.tabela, info.chave);

        s.Click(f.btnIncluir);
        fw::web::DBEdit* desc = f.EditDoCampo(info.descricao);
        ASSERT_NE(desc, nullptr);
        // Saving with a blank description must fail and keep the record open: the text typed next
        // goes into the same insertion, without another click on Incluir.
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{m.msg_descricao});

        // Typed in lower case and expected in upper case everywhere below. The percent sign has to
        // survive the save, the search and the listing as an ordinary character.
        s.Type(desc, "registro de teste 50%");
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
        const auto linhas = QueryMain("SELECT " + info.chave + " FROM " + m.tabela + " WHERE " + info.descricao +
                                      " = 'REGISTRO DE TESTE 50%'")
                                .rows;
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_GT(linhas[0][0].AsInteger(), maior);  // drawn from the table's counter
        // After a save the list shows the saved record alone, whatever it held before.
        EXPECT_EQ(Lista(f), std::vector<std::string>{"REGISTRO DE TESTE 50%"});

        // A blank search lists the whole table. More than one row is required, or the narrower
        // search after it would prove nothing.
        Pesquisa(f, "");
        const int todos = f.cdsLista->RecordCount();
        EXPECT_GT(todos, 1);
        // The words come from the middle of the description and in lower case, and still find the
        // upper-case record.
        Pesquisa(f, "teste 50%");
        EXPECT_EQ(Lista(f), std::vector<std::string>{"REGISTRO DE TESTE 50%"});

        s.Click(f.btnImprimir);
        ASSERT_FALSE(previas.empty());
        // The file name is the print title, an underscore and a varying rest, so only its
        // beginning is compared.
        EXPECT_TRUE(previas.back().filename().string().starts_with(std::string(m.arquivo) + "_"));
        const std::string pdf = PdfText(previas.back());
        EXPECT_NE(pdf.find(m.titulo), std::string::npos) << pdf;
        EXPECT_NE(pdf.find("REGISTRO DE TESTE 50%"), std::string::npos) << pdf;

        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        s.WillAnswer(mrYes);
        s.Click(f.btnExcluir);
        EXPECT_EQ(Mensagens().front(), std::string(m.pergunta) + "REGISTRO DE TESTE 50% ?");
        EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM " + std::string(m.tabela) + " WHERE " + info.descricao +
                            " = 'REGISTRO DE TESTE 50%'")
                      .rows[0][0]
                      .AsInteger(),
                  0);
        // The list held the one record found by the last search, so the deletion leaves it empty.
        EXPECT_EQ(f.cdsLista->RecordCount(), 0);
    }
}

TEST_F(CadastrosSimplesTest, OnlyTheMembersOthersOpenToAddStartAnInsertionWithTag10) {
    // Tag 10 makes no difference to this registry: it opens on the search page with Salvar
    // disabled, and the insertion has to be started by hand.
    auto& origem = Abre<TfrmOrigem>(10);
    EXPECT_EQ(origem.pgcPrincipal->ActivePage(), origem.tsVisualizar);
    EXPECT_FALSE(origem.btnSalvar->Enabled());
    s.Click(origem.btnIncluir);
    s.Type(origem.EditDoCampo("OR_DESCRI"), "DENÚNCIA ANÔNIMA");
    s.Click(origem.btnSalvar);
    EXPECT_TRUE(origem.Showing());  // it does not close after saving

    // Both forms are opened while the list is built, before the first check. With Tag 10 they come
    // up on the edit page with a record already in Insert.
    for (TfrmCadastro* f : std::initializer_list<TfrmCadastro*>{&Abre<TfrmFinalidade>(10), &Abre<TfrmTipo_Anexo>(10)}) {
        EXPECT_EQ(f->pgcPrincipal->ActivePage(), f->tsCadastro) << f->Name();
        EXPECT_TRUE(f->btnSalvar->Enabled()) << f->Name();
        EXPECT_EQ(f->Registro().State(), fw::data::DataSetState::Insert) << f->Name();
    }
}

TEST_F(CadastrosSimplesTest, TheAttachmentTypesListingIsHeadedByTheUnit) {
    // dm() gives the data module of the current session, so the unit is loaded inside a session
    // event.
    s.Run([] { dm().CarregaUnidade(1); });
    auto& tipos = Abre<TfrmTipo_Anexo>();
    Pesquisa(tipos, "");
    s.Click(tipos.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    const std::string pdf = PdfText(previas[0]);
    // The unit's name and address must be in the heading and the municipality's name must not, so
    // the unit replaces the usual heading instead of being added to it.
    EXPECT_NE(pdf.find("SECRETARIA MUNICIPAL DE SAÚDE"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("PRAÇA DR. AUGUSTO SILVA, 250"), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("PREFEITURA MUNICIPAL DE LAVRAS"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("Relação de Tipos de Documento Anexo"), std::string::npos);
}

TEST_F(CadastrosSimplesTest, MenuActionsOpenTheirRegistryInATitledTab) {
    fw::web::Form* principal = nullptr;
    fw::web::PageControl* pgc = nullptr;
    std::unique_ptr<TFormManager> fm;
    // The main form, its tabs and the form manager are created inside the session they belong to.
    // The manager is given pointers to the other two, so they come first.
    s.Run([&] {
        principal = &s.Get().CreateForm<fw::web::Form>();
        pgc = principal->Add<fw::web::PageControl>();
        pgc->AddPage("Início");
        fm = std::make_unique<TFormManager>(principal, pgc);
        principal->Show();
    });
    std::map<std::string, AbreCadastro> registradas;
    // Collects the openers by action name. A repeated action would overwrite the earlier one, and
    // the size check below would then come out short.
    RegistraCadastros([&](std::string acao, AbreCadastro abre) { registradas[acao] = std::move(abre); });
    const std::map<std::string, std::pair<std::string, std::string>> esperadas = {
        {"acProvidencia", {"frmProvidencias", "Cad. Providências"}},
        {"acOrigem", {"frmOrigem", "Cad. Origem Visitas"}},
        {"acFinalidade", {"frmFinalidade", "Cad. Finalidades Visitas"}},
        {"acAgente", {"frmAgentes", "Cad. Agentes"}},
        {"acResponsavel", {"frmResponsaveis", "Cad. Responsáveis"}},
        {"acCNAE", {"frmCNAE", "Cad. CNAE"}},
        {"acProcedimento", {"frmProcedimento", "Cad. Procedimentos"}},
        {"acEstabelecimento", {"frmEstabelecimento", "Cad. Estabelecimentos"}},
        {"acAgenda_Visita", {"frmAgenda_Visitas", "Agendamentos Visitas"}},
        {"acControle_Visitas", {"frmControle_Visitas", "Controle Visitas Agendadas"}},
        {"acVisita", {"frmVisitas", "Registro Visita"}},
        {"acProducao", {"frmProducao", "Produção Diária"}},
        {"acUsuarios_Tolv", {"frmUsuarios", "Cad. Usuários"}},
        {"acPerfil_Tolv", {"frmPerfis", "Cad. Perfis"}}};
    // With equal sizes, at() in the loop turns an action that is not expected into an exception
    // instead of a silent pass.
    ASSERT_EQ(registradas.size(), esperadas.size());
    for (const AbaCadastro& a : AbasCadastro()) {
        const auto& [nome, titulo] = esperadas.at(std::string(a.acao));
        EXPECT_EQ(a.titulo, titulo);
        // The user and profile windows take the main page's menu (their own tests open them).
        if (a.acao == "acUsuarios_Tolv" || a.acao == "acPerfil_Tolv") continue;
        // Takes the same path as a menu click: the opener makes the form in the session and the
        // manager puts it in a tab with the given title.
        s.Run([&] { fm->ShowForm(registradas.at(std::string(a.acao))(s.Get()), std::string(a.titulo)); });
        fw::web::TabSheet* tab = pgc->ActivePage();
        // The tab's name is a fixed prefix plus the form's name, for instance
        // UniTabSheetfrmOrigem.
        EXPECT_EQ(tab->Name(), "UniTabSheet" + nome);
        EXPECT_EQ(tab->Caption(), titulo);
    }
    // Opening a registry again gives the form that is already there: the opener and the fixture
    // return the same address.
    EXPECT_EQ(&registradas.at("acProvidencia")(s.Get()), static_cast<fw::web::Form*>(&Abre<TfrmProvidencias>()));
    // The manager goes while the session is current and the form and tabs it was given still
    // exist.
    s.Run([&] { fm.reset(); });
}

class CadastrosSimplesPerfilTest : public CadastroTest {
protected:
    CadastrosSimplesPerfilTest() : CadastroTest("4") {}  // asouza: no deletion of measures, origins, purposes
};

TEST_F(CadastrosSimplesPerfilTest, AttachmentTypesShowEveryButtonToEveryUser) {
    // These two hide Excluir from this user, which shows the profile is really restricted;
    // otherwise the visible buttons checked next would mean nothing.
    for (TfrmCadastro* f : std::initializer_list<TfrmCadastro*>{&Abre<TfrmOrigem>(), &Abre<TfrmFinalidade>()})
        EXPECT_FALSE(f->btnExcluir->Visible()) << f->Name();
    auto& tipos = Abre<TfrmTipo_Anexo>();
    for (auto* b : {tipos.btnIncluir, tipos.btnAlterar, tipos.btnExcluir}) EXPECT_TRUE(b->Visible()) << b->Name();
    // No key edit: the description takes the focus on Inserir.
    s.Click(tipos.btnIncluir);
    EXPECT_EQ(tipos.EditDoCampo("ID_TIPO_ANEXO"), nullptr);
    // Exactly one focus command may be sent, and it must carry the id of the description's edit.
    const auto focos = s.Sent().OfKind("focus");
    ASSERT_EQ(focos.size(), 1u);
    EXPECT_EQ(focos[0]["id"], tipos.EditDoCampo("DE_TIPO_ANEXO")->Id());
}

}  // namespace
}  // namespace tolv
