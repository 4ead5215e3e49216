// The economic activities registry: a new activity starts as "N/C" and
// "Isento", the subgroup is checked as it is typed or picked from its
// lookup, the key is typed and locked on Alterar, and changing an activity
// leaves the establishments' derived flags as they were.
#include <gtest/gtest.h>

#include "common/f_pesquisa_simples.h"
#include "inspection/registries/f_cnae.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::data::DataSetState;
using fw::web::Component;

class CnaeTest : public CadastroTest {
protected:
    TfrmCNAE& f = Abre<TfrmCNAE>();
    fw::data::Field& campo(const char* nome) { return f.Registro().FieldByName(nome); }
    fw::web::DBEdit* edit(const char* nome) { return f.EditDoCampo(nome); }
    int64_t Foco() const {
        const auto focos = s.Sent().OfKind("focus");
        return focos.empty() ? -1 : focos.back()["id"].get<int64_t>();
    }
    TfrmPesquisa_Simples* Lookup() {
        TfrmPesquisa_Simples* aberta = nullptr;
        s.Get().FindIf([&](Component& c) {
            if (auto* p = dynamic_cast<TfrmPesquisa_Simples*>(&c); p && p->Showing()) aberta = p;
            return false;
        });
        return aberta;
    }
};

TEST_F(CnaeTest, NewActivityWithItsSubgroupTypedOrPicked) {
    EXPECT_EQ(f.Caption(), ".: Cadastro de Atividades Econômicas (CNAE)");
    EXPECT_FALSE(f.btnBusca_Subgrupo->Enabled());
    s.Click(f.btnIncluir);
    EXPECT_TRUE(f.btnBusca_Subgrupo->Enabled());
    EXPECT_EQ(Foco(), edit("CN_CODIGO")->Id());
    EXPECT_EQ(f.dbcCN_COMPLE->Text(), "N/C");
    EXPECT_EQ(f.dbcCN_LICFSN->Text(), "Isento");
    EXPECT_TRUE(f.dbeSG_DESCRI->ReadOnly());

    // An unknown subgroup is cleared and reported; a known one shows its description at once.
    s.Type(edit("SG_CODIGO"), "999");
    s.Fire(edit("SG_CODIGO"), "exit");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Subgrupo não encontrado!"});
    EXPECT_TRUE(campo("SG_CODIGO").IsNull());
    s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
    s.Type(edit("SG_CODIGO"), "102");
    s.Fire(edit("SG_CODIGO"), "exit");
    EXPECT_EQ(campo("SG_DESCRI").AsString(), "SERVIÇOS DE ALIMENTAÇÃO");

    // The lookup button picks one.
    s.Click(f.btnBusca_Subgrupo);
    TfrmPesquisa_Simples* p = Lookup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), ".: Pesquisando Subgrupos");
    s.SetValue(p->cmbOpcao, "ItemIndex", 1);
    s.Type(p->edConteudo, "estética");
    s.Click(p->btnPesquisa);
    s.Fire(p->dbgLista, "dblclick", {{"row", 0}});
    EXPECT_EQ(Lookup(), nullptr);
    EXPECT_EQ(campo("SG_CODIGO").AsInteger(), 301);
    EXPECT_EQ(campo("SG_DESCRI").AsString(), "BELEZA E ESTÉTICA");

    // Required code and description; then the typed key is stored as typed.
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O código da atividade é obrigatório!"});
    s.Type(edit("CN_CODIGO"), "9609-2/99");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O nome da atividade é obrigatório!"});
    s.Type(edit("CN_DESCRI"), "outras atividades de estética");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    const auto linha = QueryMain("SELECT CN_DESCRI, SG_CODIGO, CN_COMPLE, CN_LICFSN FROM ZQ_TBCNAE "
                                 "WHERE CN_CODIGO = '9609-2/99'").rows;
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0].AsString(), "OUTRAS ATIVIDADES DE ESTÉTICA");
    EXPECT_EQ(linha[0][1].AsInteger(), 301);
    EXPECT_EQ(linha[0][2].AsInteger(), 0);
    EXPECT_EQ(linha[0][3].AsInteger(), 0);
    EXPECT_EQ(Lista(f), std::vector<std::string>{"OUTRAS ATIVIDADES DE ESTÉTICA"});
    EXPECT_EQ(f.dbeSG_DESCRI->Text(), "BELEZA E ESTÉTICA");  // reloaded through the join
}

TEST_F(CnaeTest, AlterarLocksTheCodeAndLeavesEstablishmentFlagsAlone) {
    const std::string flags = "SELECT LIST(CD_ESTABELECIMENTO || COALESCE(FLG_LICENCA, '-') || COALESCE(FLG_CADASTRO, '-') "
                              "|| COALESCE(FLG_ISENTO, '-') || COALESCE(FLG_COMPLEXIDADE, '-'), ',') FROM ZQ_ESTABELECIMENTO";
    const std::string antes = QueryMain(flags).rows[0][0].AsString();
    Pesquisa(f, "supermercados");
    ASSERT_EQ(Lista(f).size(), 1u);
    s.Click(f.btnAlterar);
    EXPECT_FALSE(edit("CN_CODIGO")->Enabled());
    EXPECT_EQ(Foco(), f.dbcCN_COMPLE->Id());
    s.SetValue(f.dbcCN_COMPLE, "Text", "Básica");
    s.SetValue(f.dbcCN_COMPLE, "ItemIndex", 1);
    s.SetValue(f.dbcCN_LICFSN, "Text", "Cadastro");
    s.SetValue(f.dbcCN_LICFSN, "ItemIndex", 2);
    s.Type(f.dbmCN_ORIENT, "Exigir laudo de potabilidade.");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    const auto linha = QueryMain("SELECT CN_COMPLE, CN_LICFSN, CN_ORIENT FROM ZQ_TBCNAE WHERE CN_CODIGO = '4711-3/02'").rows;
    EXPECT_EQ(linha[0][0].AsInteger(), 1);
    EXPECT_EQ(linha[0][1].AsInteger(), 2);
    EXPECT_EQ(linha[0][2].AsString(), "Exigir laudo de potabilidade.");
    EXPECT_EQ(QueryMain(flags).rows[0][0].AsString(), antes);

    // Cancelar on a row without a code loads no activity.
    ExecMain("INSERT INTO ZQ_TBCNAE (CN_CODIGO, CN_DESCRI) VALUES ('', 'ATIVIDADE SEM CÓDIGO')");
    Pesquisa(f, "sem código");
    s.Click(f.btnAlterar);
    s.Click(f.btnCancelar);
    EXPECT_TRUE(f.Registro().IsEmpty());

    Pesquisa(f, "mercados");
    s.Click(f.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(previas[0].filename().string().starts_with("Cnaes_"));
    const std::string pdf = PdfText(previas[0]);
    for (const char* texto : {"Relação de Atividades Econômicas (CNAE)", "4711-3/02", "Quantidade:"})
        EXPECT_NE(pdf.find(texto), std::string::npos) << texto << "\n" << pdf;
}

}  // namespace
}  // namespace tolv
