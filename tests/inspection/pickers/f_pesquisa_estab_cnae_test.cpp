// The establishment and CNAE pickers: by trade name, company name or whole
// CNPJ, from the start or anywhere, the typed text taken as data; the CNAE
// picker's details of the row, its title sort and the option kept per user.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspection/pickers/f_pesquisa_cnae.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/inspection/pickers/linhas_da_lista.h"

namespace tolv {
namespace {

using fw::data::ClientDataSet;
using Nomes = std::vector<std::string>;

class PesqEstabCnaeTest : public CadastroTest {
protected:
    template <class F>
    F& Mostra() {
        F* f = nullptr;
        s.Run([&] {
            f = &s.Get().FormInstance<F>();
            resultado = f->ShowModal();
        });
        return *f;
    }
    //! A column of the result, in the order the grid shows it.
    Nomes Coluna(TfrmPesqEndereco& f, const std::string& campo) {
        return LinhasDaLista(s, *f.dbgLista, *f.cdsPesquisa, campo);
    }
    int resultado = -1;
};

TEST_F(PesqEstabCnaeTest, EstablishmentsByNameCompanyOrWholeCnpj) {
    ExecMain("UPDATE ZQ_ESTABELECIMENTO SET NOME_FANTASIA = 'BAR D''ÁGUA' WHERE CD_ESTABELECIMENTO = 24");
    auto& f = Mostra<TfrmPesq_Estabelecimento>();
    EXPECT_EQ(f.Caption(), "Localizando Estabelecimento");
    EXPECT_FALSE(f.btnOk->Enabled());
    EXPECT_FALSE(f.btnNovo->Visible());

    // Empty: every establishment, by trade name.
    s.Click(f.btnPesquisa);
    const Nomes todos = Coluna(f, "NOME_FANTASIA");
    EXPECT_EQ(int64_t(todos.size()), QueryMain("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO").rows[0][0].AsInteger());
    EXPECT_TRUE(EmOrdemAlfabetica(todos));
    EXPECT_TRUE(f.btnOk->Enabled());

    struct Caso {
        int campo, opcao;
        std::string texto;
        Nomes esperados;  //!< codes, by trade name
    };
    const Caso casos[] = {
        {0, 0, "bar d'á", {"24"}},
        {1, 1, "hotelaria", {"4"}},
        {1, 0, "hotelaria", {}},
        {2, 1, "58.069.665/0001-31", {"2"}},  // the option plays no part
        {2, 0, "58.069.665", {}},
        {2, 0, "58069665000131", {"2"}},  // the same CNPJ typed without its mask
        {0, 1, "%", {}},
    };
    for (const Caso& c : casos) {
        s.SetValue(f.cmbCampo, "ItemIndex", c.campo);
        s.Fire(f.cmbCampo, "change");
        if (c.campo != 2) s.SetValue(f.cmbOpcao, "ItemIndex", c.opcao);
        s.Type(f.edConteudo, c.texto);
        s.Click(f.btnPesquisa);
        EXPECT_EQ(Coluna(f, "CD_ESTABELECIMENTO"), c.esperados) << c.texto;
        EXPECT_EQ(f.btnOk->Enabled(), !c.esperados.empty()) << c.texto;
        EXPECT_EQ(f.cmbOpcao->Enabled(), c.campo != 2);
        EXPECT_EQ(f.edConteudo->EditMask().empty(), c.campo != 2);
    }
    s.SetValue(f.cmbCampo, "ItemIndex", 1);
    s.Fire(f.cmbCampo, "change");
    s.Type(f.edConteudo, "princesa");
    s.Click(f.btnPesquisa);
    s.Fire(f.dbgLista, "keydown", {{"key", fw::web::kKeyEnter}});
    EXPECT_EQ(resultado, fw::web::mrOk);
    EXPECT_EQ(f.cdsPesquisa->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 4);
}

TEST_F(PesqEstabCnaeTest, ActivitiesByDescriptionWithTheirDetailsAndTheOptionKept) {
    auto& f = Mostra<TfrmPesq_CNAE>();
    EXPECT_TRUE(f.btnOk->Enabled());
    s.Click(f.btnPesquisa);
    const Nomes todas = Coluna(f, "CN_DESCRI");
    EXPECT_EQ(int64_t(todas.size()), QueryMain("SELECT COUNT(*) FROM ZQ_TBCNAE").rows[0][0].AsInteger());
    EXPECT_TRUE(EmOrdemAlfabetica(todas));

    s.SetValue(f.cmbOpcao, "ItemIndex", 1);
    s.Type(f.edConteudo, "livros");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Coluna(f, "CN_CODIGO"), Nomes{"4761-0/01"});
    EXPECT_EQ(f.rgCN_LICFSN->ItemIndex(), 0);  // "Isento"
    EXPECT_EQ(f.rgCN_COMPLE->ItemIndex(), 0);  // "N/C"
    EXPECT_EQ(f.pnRecNo->Caption(), "1/1");

    // Sorted by a clicked title.
    s.Type(f.edConteudo, "comércio varejista");
    s.Click(f.btnPesquisa);
    s.Fire(f.dbgLista, "sort", {{"field", "CN_CODIGO"}, {"ascending", false}});
    const Nomes codigos = Coluna(f, "CN_CODIGO");
    EXPECT_GT(codigos.size(), 3u);
    EXPECT_TRUE(std::is_sorted(codigos.rbegin(), codigos.rend()));

    // Nothing found: Ok still answers, with nothing picked.
    s.Type(f.edConteudo, "nada disso");
    s.Click(f.btnPesquisa);
    EXPECT_TRUE(f.btnOk->Enabled());
    s.Click(f.btnOk);
    EXPECT_EQ(resultado, fw::web::mrOk);
    EXPECT_TRUE(f.cdsPesquisa->IsEmpty());

    // Reopened for the same user, "Contendo" again.
    s.Run([&] { s.Get().ReleaseForm(f); });
    auto& g = Mostra<TfrmPesq_CNAE>();
    EXPECT_EQ(g.cmbOpcao->ItemIndex(), 1);
}

}  // namespace
}  // namespace tolv
