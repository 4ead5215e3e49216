// The establishment registry's buttons open the documents, the attachments
// and the company lookup for the establishment they are meant for: the
// selected row of the list, or the new company being inserted.
#include <gtest/gtest.h>

#include "inspection/establishments/f_documentos.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "inspection/establishments/f_estabelecimentos_anexos.h"
#include "inspection/establishments/f_importa_estabelecimento_novo.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

class LigacoesEstabTest : public CadastroTest {
protected:
    TfrmEstabelecimento& f = Abre<TfrmEstabelecimento>();

    //! Lists every establishment and selects the one of `codigo`.
    void Seleciona(int64_t codigo) {
        s.Type(f.edNome, "");
        s.Click(f.btnPesquisa);
        const int linha = LinhaDe(f, "CD_ESTABELECIMENTO", fw::data::Value(codigo));
        ASSERT_GE(linha, 0) << "no establishment " << codigo;
        ClicaLinha(f, linha);
    }
    //! The company lookup on screen, or null.
    TfrmEstabelecimento_Importar_Novo* Importacao() {
        TfrmEstabelecimento_Importar_Novo* aberta = nullptr;
        s.Get().FindIf([&](fw::web::Component& c) {
            if (auto* p = dynamic_cast<TfrmEstabelecimento_Importar_Novo*>(&c); p && p->Showing()) aberta = p;
            return false;
        });
        return aberta;
    }
};

TEST_F(LigacoesEstabTest, DocumentsAndAttachmentsOpenForTheSelectedRow) {
    Seleciona(4);
    s.Click(f.btnDocumentos);
    TfrmDocumentos& docs = frmDocumentos(s.Get());
    ASSERT_TRUE(docs.Showing());
    EXPECT_EQ(docs.edEstabelecimentos->Text(), "4");
    s.Click(docs.btnCancelar);
    EXPECT_FALSE(docs.Showing());

    s.Click(f.btnAnexos);
    TfrmAnexos_Estabelecimento& anexos = frmAnexos_Estabelecimento(s.Get());
    ASSERT_TRUE(anexos.Showing());
    EXPECT_EQ(anexos.edEstabelecimento->Text(), "4");
    EXPECT_EQ(anexos.lblNomeFantasia->Caption(), "HOTEL PRINCESA DO SUL");
    EXPECT_TRUE(anexos.cdsLista->IsEmpty());
    // Its picker changes the establishment.
    s.Click(anexos.btnBuscaEstab);
    TfrmPesq_Estabelecimento& picker = frmPesq_Estabelecimento(s.Get());
    ASSERT_TRUE(picker.Showing());
    s.Type(picker.edConteudo, "livraria");
    s.Click(picker.btnPesquisa);
    s.Click(picker.btnOk);
    EXPECT_EQ(anexos.edEstabelecimento->Text(), "2");
    EXPECT_EQ(anexos.lblNomeFantasia->Caption(), "LIVRARIA CULTURA LAVRENSE");
    s.Click(anexos.btnFechar);
    EXPECT_FALSE(anexos.Showing());

    // Another row, another establishment: its own attachments.
    Seleciona(1);
    s.Click(f.btnAnexos);
    ASSERT_TRUE(anexos.Showing());
    EXPECT_EQ(anexos.edEstabelecimento->Text(), "1");
    EXPECT_EQ(anexos.lblNomeFantasia->Caption(), "SUPERMERCADO BOM PREÇO");
    EXPECT_EQ(anexos.cdsLista->RecordCount(), 2);
    s.Click(anexos.btnFechar);

    // Nothing listed: the attachments ask for an establishment, the documents do nothing.
    s.Type(f.edNome, "NINGUEM COM ESTE NOME");
    s.Click(f.btnPesquisa);
    s.Click(f.btnAnexos);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Primeiro selecione um estabelecimento!"});
    EXPECT_FALSE(anexos.Showing());
    s.Click(f.btnDocumentos);
    EXPECT_FALSE(docs.Showing());
}

TEST_F(LigacoesEstabTest, TheCompanyLookupFillsTheNewCompanyOnlyWhenImported) {
    s.Click(f.btnIncluir);
    // No company service is configured here: the button is offered as with one.
    EXPECT_FALSE(f.btnBuscaSERPRO->Visible());
    s.Run([&] { f.btnBuscaSERPRO->SetVisible(true); });
    s.Type(f.dbeCNPJ, "11.222.333/0001-81");
    s.Click(f.btnBuscaSERPRO);
    TfrmEstabelecimento_Importar_Novo* dlg = Importacao();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->edCNPJ->Text(), "11.222.333/0001-81");
    EXPECT_EQ(dlg->edRazaoSocial->Text(), "");
    const DadosEmpresa empresa{.razao_social = "PADARIA BOM PAO LTDA", .nome_fantasia = "PADARIA BOM PAO",
                               .endereco = "RUA QUE NAO EXISTE", .numero = "12", .bairro = "CENTRO",
                               .municipio = "LAVRAS", .cep = "37200-000", .telefone = "(35)3821-1234"};
    // Cancelled: nothing copied.
    s.Run([&] { dlg->MostraDados(empresa); });
    s.Click(dlg->btnCancelar);
    EXPECT_EQ(Importacao(), nullptr);
    EXPECT_TRUE(f.Registro().FieldByName("RAZAO_SOCIAL").IsNull());

    // Each lookup starts from empty boxes; imported, the boxes fill the record.
    s.Click(f.btnBuscaSERPRO);
    dlg = Importacao();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->edNomeFantasia->Text(), "");
    s.Run([&] { dlg->MostraDados(empresa); });
    s.Click(dlg->btnImportar);
    EXPECT_EQ(Importacao(), nullptr);
    fw::data::ClientDataSet& r = f.Registro();
    EXPECT_EQ(r.State(), fw::data::DataSetState::Insert);
    EXPECT_EQ(r.FieldByName("CNPJ").AsString(), "11.222.333/0001-81");
    EXPECT_EQ(r.FieldByName("RAZAO_SOCIAL").AsString(), "PADARIA BOM PAO LTDA");
    EXPECT_EQ(r.FieldByName("NOME_FANTASIA").AsString(), "PADARIA BOM PAO");
    EXPECT_EQ(r.FieldByName("ENDERECO").AsString(), "RUA QUE NAO EXISTE");
    EXPECT_EQ(r.FieldByName("NUMERO").AsString(), "12");
    EXPECT_EQ(f.dbeRAZAO_SOCIAL->Text(), "PADARIA BOM PAO LTDA");
    s.Click(f.btnCancelar);

    // Changing an establishment offers no lookup: a forged click runs nothing.
    Seleciona(2);
    s.Click(f.btnAlterar);
    EXPECT_FALSE(f.btnBuscaSERPRO->Visible());
    EXPECT_GE(s.Click(f.btnBuscaSERPRO), 400);
    EXPECT_EQ(Importacao(), nullptr);
}

// asouza may not delete establishments: neither may she merge them nor
// delete attachments, even by running the handlers past the hidden buttons.
class SemExclusaoTest : public CadastroTest {
protected:
    SemExclusaoTest() : CadastroTest("4") {}
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
};

TEST_F(SemExclusaoTest, MergingAndDeletingAttachmentsAreCheckedAgainInTheHandlers) {
    TfrmEstabelecimento& f = Abre<TfrmEstabelecimento>();
    EXPECT_FALSE(f.btnExcluir->Visible());
    EXPECT_FALSE(f.btnUnificar->Visible());
    EXPECT_TRUE(f.btnAnexos->Visible());
    s.Type(f.edNome, "");
    s.Click(f.btnPesquisa);
    s.SetValue(f.dbgLista, "SelectedRows", std::vector<int>{0, 1});
    s.Fire(f.dbgLista, "select", {{"row", 1}});
    const int64_t estabs = Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO");
    s.Run([&] { f.btnUnificarClick(); });
    EXPECT_TRUE(s.OpenDialog().is_null());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO"), estabs);

    s.Type(f.edEstabelecimento, "1");
    s.Click(f.btnPesquisa);
    s.Click(f.btnAnexos);
    TfrmAnexos_Estabelecimento& anexos = frmAnexos_Estabelecimento(s.Get());
    ASSERT_TRUE(anexos.Showing());
    EXPECT_FALSE(anexos.btnExcluir->Visible());
    EXPECT_TRUE(anexos.btnIncluir->Visible());
    s.Run([&] { anexos.btnExcluirClick(); });
    EXPECT_TRUE(s.OpenDialog().is_null()) << s.OpenDialog().dump();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 1"), 2);
    s.Click(anexos.btnFechar);
}

}  // namespace
}  // namespace tolv
