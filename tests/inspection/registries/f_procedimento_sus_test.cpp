// The SUS side of the procedures registry on fresh demo databases: the SUS
// procedure picker (unified table, modalities, no drugs), the
// service/classification picker (the unit's pairs, a procedure's pairs) and
// the import of the procedures compatible with an occupation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mensagens.h"
#include "core/dm_principal.h"
#include "inspection/pickers/f_pesq_procedimento_sus.h"
#include "inspection/pickers/f_pesq_servico_classificacao.h"
#include "inspection/registries/f_importa_procedimento_cbo.h"
#include "inspection/registries/f_procedimento.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

using Nomes = std::vector<std::string>;

class ProcedimentoSusTest : public CadastroTest {
protected:
    static Nomes Coluna(fw::data::ClientDataSet& l, const std::string& campo) {
        Nomes out;
        if (!l.Active()) return out;
        const int col = l.FieldByName(campo).Index();
        for (int r = 1; r <= l.RecordCount(); ++r) out.push_back(l.ValueAt(r, col).AsString());
        return out;
    }
    void Busca(TfrmPesqEndereco& f, int campo, int opcao, const std::string& texto) {
        s.SetValue(f.cmbCampo, "ItemIndex", campo);
        s.SetValue(f.cmbOpcao, "ItemIndex", opcao);
        s.Type(f.edConteudo, texto);
        s.Click(f.btnPesquisa);
    }
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
    TfrmProcedimento& f = Abre<TfrmProcedimento>();
};

TEST_F(ProcedimentoSusTest, SusPickerListsUnifiedProceduresByDescriptionOrCode) {
    Pesquisa(f, "");
    s.Click(f.btnAlterar);
    s.Click(f.btnBusca_Procedimento);
    TfrmPesq_Procedimento_SUS& p = frmPesq_Procedimento_SUS(s.Get());
    ASSERT_TRUE(p.Showing());
    EXPECT_EQ(p.Caption(), "Localizando Procedimento SUS");
    EXPECT_FALSE(p.btnOk->Enabled());
    struct Caso {
        int campo, opcao;
        const char* texto;
        Nomes codigos;  //!< sorted by description
    };
    const Caso casos[] = {
        // No drug (06...), no other table, no procedure of modality 03 only.
        {0, 0, "", {"0301100039", "0102010234", "0101010010", "0102010056", "0102010072", "0102010250",
                    "0301010072", "0102010170", "0102010242", "0102010188", "0102010226"}},
        {1, 0, "0101", {"0101010010"}},
        {0, 1, "DENÚNCIA", {"0102010234", "0102010226"}},
        {0, 1, "X' OR '1'='1", {}},
        {0, 1, "%", {}},
        {1, 0, "0102010188", {"0102010188"}},  // a whole code and its "%": longer than the column
    };
    for (const Caso& c : casos) {
        Busca(p, c.campo, c.opcao, c.texto);
        EXPECT_EQ(Coluna(*p.cdsPesquisa, "CD_PROCED"), c.codigos) << c.texto;
        EXPECT_EQ(p.btnOk->Enabled(), !c.codigos.empty()) << c.texto;
    }
    s.Click(p.btnOk);
    EXPECT_EQ(f.Registro().FieldByName("CD_PROCED").AsString(), "0102010188");
    EXPECT_EQ(f.dbePROCED->Text(), "LICENCIAMENTO DOS ESTABELECIMENTOS SUJEITOS À VIGILÂNCIA SANITÁRIA");
}

TEST_F(ProcedimentoSusTest, ServicePickerFollowsTheUnitAndTheProcedure) {
    s.Run([&] { dm(s.Get()).CarregaUnidade(2); });
    Pesquisa(f, "INSPEÇÃO SANITÁRIA");
    s.Click(f.btnAlterar);
    const auto pares = [](TfrmPesq_Servico_Classificacao& p) {
        Nomes out;
        const Nomes sv = Coluna(*p.cdsPesquisa, "CD_SERVICO"), cl = Coluna(*p.cdsPesquisa, "CD_CLASS");
        for (size_t i = 0; i < sv.size(); ++i) out.push_back(sv[i] + "/" + cl[i]);
        return out;
    };

    // The procedure 0102010170 is linked to 135/001 and 135/003; the unit offers both.
    s.Click(f.btnBusca_ServClass);
    TfrmPesq_Servico_Classificacao* p = &frmPesq_Servico_Classificacao(s.Get());
    ASSERT_TRUE(p->Showing());
    EXPECT_TRUE(p->pnAdicional->Visible());
    EXPECT_EQ(pares(*p), (Nomes{"135/001", "135/003"}));
    s.SetValue(p->chHabilitados, "Checked", true);
    Busca(*p, 1, 1, "ambiental");
    EXPECT_EQ(pares(*p), (Nomes{"135/003"}));
    s.Click(p->btnOk);
    EXPECT_EQ(f.Registro().FieldByName("CD_SERVICO").AsString() + "/" + f.Registro().FieldByName("CD_CLASS").AsString(),
              "135/003");
    EXPECT_EQ(f.dbeDE_CLASS->Text(), "VIGILÂNCIA AMBIENTAL");

    // Released after use, the filter kept per user: the unit's pairs of that procedure.
    s.Click(f.btnBusca_ServClass);
    p = &frmPesq_Servico_Classificacao(s.Get());
    EXPECT_TRUE(p->chHabilitados->Checked());
    EXPECT_EQ(pares(*p), (Nomes{"135/001", "135/003"}));
    Busca(*p, 0, 0, "SERVIÇO DE ATENÇÃO");  // service 159 is not the procedure's
    EXPECT_TRUE(pares(*p).empty());
    EXPECT_FALSE(p->btnOk->Enabled());
    s.Click(p->btnCancelar);
    EXPECT_EQ(f.Registro().FieldByName("CD_CLASS").AsString(), "003");

    // A unit without pairs of that service: the filter is dropped at show.
    s.Run([&] { dm(s.Get()).CarregaUnidade(3); });
    s.Click(f.btnBusca_ServClass);
    p = &frmPesq_Servico_Classificacao(s.Get());
    EXPECT_FALSE(p->chHabilitados->Checked());
    s.Click(p->btnCancelar);
}

TEST_F(ProcedimentoSusTest, ImportMakesProceduresOfAnOccupationAndCountsWhatFailed) {
    s.Click(f.btnImportar);
    TfrmImporta_Procedimento_CBO& imp = frmImporta_Procedimento_CBO(s.Get());
    ASSERT_TRUE(imp.Showing());
    EXPECT_EQ(imp.edCD_CBO->Text(), "515105");
    EXPECT_EQ(imp.edDE_CBO->Text(), "AGENTE COMUNITÁRIO DE SAÚDE");
    EXPECT_EQ(Coluna(*imp.cdsLista, "CD_PROCED").size(), 4u);

    // An occupation without procedures; then one with a speciality (046).
    s.Type(imp.edCD_CBO, "223505");
    s.Fire(imp.edCD_CBO, "exit");
    s.Click(imp.btnPesquisa);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("Não existem procedimentos compatíveis com esse CBO!")});
    s.Type(imp.edCD_CBO, "515120");
    s.Click(imp.btnPesquisa);
    ASSERT_EQ(Coluna(*imp.cdsLista, "CD_PROCED").size(), 3u);
    s.Click(imp.btnSalvar);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("Procedimentos importados com sucesso!")});
    EXPECT_FALSE(imp.Showing());
    const auto linha = QueryMain("SELECT PR_DESCRI, CD_ESPEC, CD_PROCED FROM ZQ_TBPROC WHERE PR_CODIGO = 102010170").rows;
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0].AsString(), "INSPEÇÃO DOS ESTABELECIMENTOS SUJEITOS À VIGILÂNCI");  // cut to the column
    EXPECT_EQ(linha[0][1].AsString(), "046");
    EXPECT_EQ(linha[0][2].AsString(), "0102010170");
    EXPECT_FALSE(Lista(f).empty());  // the registry searched again

    // Again, with one row the database refuses: counted, the others saved, no duplicates.
    ExecMain("UPDATE ZQ_TBPROC SET PR_DESCRI = 'ANTIGA' WHERE PR_CODIGO IN (102010170, 102010072)");
    ExecMain("CREATE EXCEPTION RECUSA 'recusado'");
    ExecMain("CREATE TRIGGER TR_RECUSA FOR ZQ_TBPROC BEFORE UPDATE AS BEGIN IF (NEW.PR_CODIGO = 102010170) THEN "
             "EXCEPTION RECUSA; END");
    const int64_t antes = Conta("SELECT COUNT(*) FROM ZQ_TBPROC");
    s.Click(f.btnImportar);
    s.Type(imp.edCD_CBO, "515120");
    s.Click(imp.btnPesquisa);
    s.Click(imp.btnSalvar);
    const Nomes msgs = Mensagens();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back(), TextoMensagem("Impossível importar 1 de 3 procedimento(s)! Os demais foram importados."));
    EXPECT_TRUE(imp.Showing());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC"), antes);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC WHERE PR_DESCRI = 'ANTIGA'"), 1);  // the refused row as it was
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_TBPROC WHERE PR_CODIGO = 102010072 AND PR_DESCRI <> 'ANTIGA'"), 1);
    s.Click(imp.btnCancelar);
    EXPECT_FALSE(imp.Showing());
}

}  // namespace
}  // namespace tolv
