// The simple code-table registries on the registry window: the same main
// paths run over each of them (insert with a drawn key, search, the
// required message, the deletion question, the listing), then what sets
// some of them apart (Tag 10, buttons without permissions, unit header).
#include <gtest/gtest.h>

#include <functional>

#include "inspection/registries/f_finalidade.h"
#include "inspection/registries/f_origem.h"
#include "inspection/registries/f_providencias.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "shell/form_manager.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::web::mrYes;

// One row of the main-path test's table, holding only what differs between the registries as the
// user sees them. The key and description columns are not repeated here: the test reads them from
// the Info() of the opened form.
struct Membro {
    const char* tabela;
    // Opens the window only when called, so building the table shows no form and each one appears
    // in its own turn of the loop.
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
        // The downcast holds only for a fixture that really is a CadastrosSimplesTest, as the
        // tests below are. Passing any other CadastroTest would be undefined behaviour.
        return [](CadastroTest& t) -> TfrmCadastro& { return static_cast<CadastrosSimplesTest&>(t).Abre<F>(); };
    }
    // COALESCE turns the NULL that MAX gives on an empty table into 0, so the comparison with a
    // newly drawn key works there too. Both names go straight into the SQL text, so pass only
    // table and column names.
    int64_t Maior(const std::string& tabela, const std::string& chave) {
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
        // Read before the insertion: afterwards the maximum would already include the new key.
        const int64_t maior = Maior(m.tabela, info.chave);

        s.Click(f.btnIncluir);
        fw::web::DBEdit* desc = f.EditDoCampo(info.descricao);
        ASSERT_NE(desc, nullptr);
        // Saved blank first. The refusal leaves the insertion open, so the description typed next
        // goes into this same record without another Inserir.
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{m.msg_descricao});

        // Typed in lower case but looked up in capitals below, which shows that the text is stored
        // upper-cased.
        s.Type(desc, "registro de teste 50%");
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
        const auto linhas = QueryMain("SELECT " + info.chave + " FROM " + m.tabela + " WHERE " + info.descricao +
                                      " = 'REGISTRO DE TESTE 50%'")
                                .rows;
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_GT(linhas[0][0].AsInteger(), maior);  // drawn from the table's counter
        // No search was made: saving alone leaves the list on the saved record.
        EXPECT_EQ(Lista(f), std::vector<std::string>{"REGISTRO DE TESTE 50%"});

        Pesquisa(f, "");
        // The empty search must list more than one row, otherwise the single row found next would
        // not prove that the text narrows anything.
        const int todos = f.cdsLista->RecordCount();
        EXPECT_GT(todos, 1);
        Pesquisa(f, "teste 50%");
        EXPECT_EQ(Lista(f), std::vector<std::string>{"REGISTRO DE TESTE 50%"});

        s.Click(f.btnImprimir);
        ASSERT_FALSE(previas.empty());
        // The loop prints once for each member, so the newest preview is the one to read, not the
        // first.
        EXPECT_TRUE(previas.back().filename().string().starts_with(std::string(m.arquivo) + "_"));
        const std::string pdf = PdfText(previas.back());
        EXPECT_NE(pdf.find(m.titulo), std::string::npos) << pdf;
        EXPECT_NE(pdf.find("REGISTRO DE TESTE 50%"), std::string::npos) << pdf;

        // The answer has to be ready before the click, because the question comes up while the
        // click is being handled.
        s.WillAnswer(mrYes);
        s.Click(f.btnExcluir);
        // The question is the first message; whatever the deletion reports afterwards is not
        // checked here.
        EXPECT_EQ(Mensagens().front(), std::string(m.pergunta) + "REGISTRO DE TESTE 50% ?");
        EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM " + std::string(m.tabela) + " WHERE " + info.descricao +
                            " = 'REGISTRO DE TESTE 50%'")
                      .rows[0][0]
                      .AsInteger(),
                  0);
        // The list was narrowed to the deleted record, so it ends up empty although the table
        // still has other rows.
        EXPECT_EQ(f.cdsLista->RecordCount(), 0);
    }
}

// The origins registry is the exception: with Tag 10 it opens on the viewing page with Salvar
// disabled, and needs a click on Inserir like a normal opening. The other two are already
// inserting when they appear.
TEST_F(CadastrosSimplesTest, OnlyTheMembersOthersOpenToAddStartAnInsertionWithTag10) {
    auto& origem = Abre<TfrmOrigem>(10);
    EXPECT_EQ(origem.pgcPrincipal->ActivePage(), origem.tsVisualizar);
    EXPECT_FALSE(origem.btnSalvar->Enabled());
    s.Click(origem.btnIncluir);
    s.Type(origem.EditDoCampo("OR_DESCRI"), "DENÚNCIA ANÔNIMA");
    s.Click(origem.btnSalvar);
    EXPECT_TRUE(origem.Showing());  // it does not close after saving

    for (TfrmCadastro* f : std::initializer_list<TfrmCadastro*>{&Abre<TfrmFinalidade>(10), &Abre<TfrmTipo_Anexo>(10)}) {
        EXPECT_EQ(f->pgcPrincipal->ActivePage(), f->tsCadastro) << f->Name();
        EXPECT_TRUE(f->btnSalvar->Enabled()) << f->Name();
        EXPECT_EQ(f->Registro().State(), fw::data::DataSetState::Insert) << f->Name();
    }
}

TEST_F(CadastrosSimplesTest, TheAttachmentTypesListingIsHeadedByTheUnit) {
    // The unit must be loaded before printing, since the listing takes its name and address from
    // it.
    s.Run([] { dm().CarregaUnidade(1); });
    auto& tipos = Abre<TfrmTipo_Anexo>();
    Pesquisa(tipos, "");
    s.Click(tipos.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    const std::string pdf = PdfText(previas[0]);
    EXPECT_NE(pdf.find("SECRETARIA MUNICIPAL DE SAÚDE"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("PRAÇA DR. AUGUSTO SILVA, 250"), std::string::npos) << pdf;
    // The municipality's name must be absent: the unit replaces that heading and is not added
    // below it.
    EXPECT_EQ(pdf.find("PREFEITURA MUNICIPAL DE LAVRAS"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("Relação de Tipos de Documento Anexo"), std::string::npos);
}

// A fixture of its own because the user is given to the base constructor, before the body of a
// test could choose one.
class CadastrosSimplesPerfilTest : public CadastroTest {
protected:
    CadastrosSimplesPerfilTest() : CadastroTest("4") {}  // asouza: no deletion of measures, origins, purposes
};

TEST_F(CadastrosSimplesPerfilTest, AttachmentTypesShowEveryButtonToEveryUser) {
    // The control half of the test: the hidden Excluir shows that this user's permissions do take
    // buttons away, so the visible ones below mean something.
    for (TfrmCadastro* f : std::initializer_list<TfrmCadastro*>{&Abre<TfrmOrigem>(), &Abre<TfrmFinalidade>()})
        EXPECT_FALSE(f->btnExcluir->Visible()) << f->Name();
    auto& tipos = Abre<TfrmTipo_Anexo>();
    for (auto* b : {tipos.btnIncluir, tipos.btnAlterar, tipos.btnExcluir}) EXPECT_TRUE(b->Visible()) << b->Name();
    // No key edit: the description takes the focus on Inserir.
    s.Click(tipos.btnIncluir);
    // EditDoCampo gives null for a field that has no edit on the form.
    EXPECT_EQ(tipos.EditDoCampo("ID_TIPO_ANEXO"), nullptr);
    const auto focos = s.Sent().OfKind("focus");
    // Exactly one focus command may reach the browser; a second one could move the cursor away
    // from the description.
    ASSERT_EQ(focos.size(), 1u);
    EXPECT_EQ(focos[0]["id"], tipos.EditDoCampo("DE_TIPO_ANEXO")->Id());
}

}  // namespace
}  // namespace tolv
