// A detail row another user saved while this edit was open: Salvar names it
// before anything is written and keeps the edit; the edit's own rows (one
// taken out and put back) are no such row.
#include <gtest/gtest.h>

#include "common/f_pesquisa_simples.h"
#include "core/dm_principal.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

class RepeticaoNoBancoTest : public CadastroTest {
protected:
    TfrmEstabelecimento& f = Abre<TfrmEstabelecimento>();

    int64_t Tecnicos(int responsavel) {
        return QueryMain("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_ESTABELECIMENTO = 4 AND CD_RESPONSAVEL = " +
                         std::to_string(responsavel))
            .rows[0][0]
            .AsInteger();
    }
    //! The hotel (establishment 4, technician 24) in edit.
    void AlteraHotel() {
        Pesquisa(f, "HOTEL PRINCESA");
        ASSERT_EQ(f.Registro().FieldByName("CD_ESTABELECIMENTO").AsInteger(), 4);
        s.Click(f.btnAlterar);
        ASSERT_EQ(f.cdsEstRes->RecordCount(), 1);
    }
    //! "[Insert]" of the technicians, its lookup left, the code typed in the new row.
    void IncluiTecnico(const std::string& codigo) {
        s.Click(f.gTecnicos->btnIncluir);
        TfrmPesquisa_Simples* aberta = nullptr;
        s.Get().FindIf([&](fw::web::Component& c) {
            if (auto* p = dynamic_cast<TfrmPesquisa_Simples*>(&c); p && p->Showing()) aberta = p;
            return false;
        });
        ASSERT_NE(aberta, nullptr);
        s.Click(aberta->btncancel);
        s.Fire(f.gTecnicos->dbg, "edit",
               {{"row", f.cdsEstRes->RecordCount()}, {"field", "CD_RESPONSAVEL"}, {"text", codigo}});
    }
};

TEST_F(RepeticaoNoBancoTest, ARowAnotherUserSavedIsNamedBeforeTheSaveAndTheEditStays) {
    AlteraHotel();
    IncluiTecnico("1");
    IncluiTecnico("5");
    ExecMain("INSERT INTO ZQ_ESTAB_RESPONSAVEL (CD_ESTABELECIMENTO, CD_RESPONSAVEL) VALUES (4, 5)");  // the other user
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Técnico 5 já foi incluído por outro usuário."});
    EXPECT_EQ(Tecnicos(1), 0);  // nothing written
    EXPECT_TRUE(f.btnSalvar->Enabled());
    EXPECT_EQ(f.cdsEstRes->FieldByName("CD_RESPONSAVEL").AsInteger(), 5);  // the current row
    s.Click(f.gTecnicos->btnExcluir);
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Tecnicos(1), 1);
    EXPECT_EQ(Tecnicos(5), 1);
}

// Both saves at the same moment: the other user's row is written after this
// save's check and before its write, so the write itself meets the key.
TEST_F(RepeticaoNoBancoTest, ARowAnotherUserSavesDuringTheSaveIsNamedAsTheRepeat) {
    AlteraHotel();
    IncluiTecnico("1");
    IncluiTecnico("5");
    TProvedor& provedor = f.gTecnicos->info.provedor(s.Get());
    provedor.BeforeApplyUpdates = [this](fw::data::DataSetProvider&) {
        ExecMain("INSERT INTO ZQ_ESTAB_RESPONSAVEL (CD_ESTABELECIMENTO, CD_RESPONSAVEL) VALUES (4, 5)");
    };
    s.Click(f.btnSalvar);
    provedor.BeforeApplyUpdates = nullptr;
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Técnico 5 já foi incluído por outro usuário."});
    EXPECT_EQ(Tecnicos(1), 0);  // nothing written
    EXPECT_TRUE(f.btnSalvar->Enabled());
}

TEST_F(RepeticaoNoBancoTest, ARowChangedToACodeAnotherUserSavedIsNamedToo) {
    AlteraHotel();
    s.Fire(f.gTecnicos->dbg, "edit", {{"row", 0}, {"field", "CD_RESPONSAVEL"}, {"text", "5"}});
    ExecMain("INSERT INTO ZQ_ESTAB_RESPONSAVEL (CD_ESTABELECIMENTO, CD_RESPONSAVEL) VALUES (4, 5)");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Técnico 5 já foi incluído por outro usuário."});
    EXPECT_EQ(Tecnicos(24), 1);
}

TEST_F(RepeticaoNoBancoTest, TheEditsOwnRowTakenOutAndPutBackIsSaved) {
    AlteraHotel();
    s.Click(f.gTecnicos->btnExcluir);
    IncluiTecnico("24");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Tecnicos(24), 1);
}

}  // namespace
}  // namespace tolv
