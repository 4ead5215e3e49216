// The district and street pickers over the demo addresses: searches by each
// field, from the start or anywhere, with the typed text taken as data; the
// sort; Ok, Enter and Escape; the field and option kept per user; and the
// district picker's "Novo" adding a district through its registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspection/pickers/f_pesq_bairro.h"
#include "inspection/pickers/f_pesq_logradouro.h"
#include "inspection/registries/f_bairros.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/inspection/pickers/linhas_da_lista.h"

namespace tolv {
namespace {

using fw::data::ClientDataSet;
using Nomes = std::vector<std::string>;

class PesqEnderecoTest : public CadastroTest {
protected:
    //! Shows the picker modally; its result lands in `resultado` when it closes.
    template <class F>
    F& Mostra() {
        F* f = nullptr;
        s.Run([&] {
            f = &s.Get().FormInstance<F>();
            resultado = f->ShowModal();
        });
        return *f;
    }
    void Busca(TfrmPesqEndereco& f, int campo, int opcao, const std::string& texto) {
        s.SetValue(f.cmbCampo, "ItemIndex", campo);
        s.SetValue(f.cmbOpcao, "ItemIndex", opcao);
        s.Type(f.edConteudo, texto);
        s.Click(f.btnPesquisa);
    }
    //! A column of the result, in the order the grid shows it.
    Nomes Coluna(TfrmPesqEndereco& f, const std::string& campo) {
        return LinhasDaLista(s, *f.dbgLista, *f.cdsPesquisa, campo);
    }
    std::string Preferencia(const std::string& tela, const std::string& opcao) {
        const auto r = QueryMain("SELECT VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 1 AND TELA = '" + tela +
                                 "' AND OPCAO = '" + opcao + "'")
                           .rows;
        return r.empty() ? "" : r[0][0].AsString();
    }

    int resultado = -1;
};

TEST_F(PesqEnderecoTest, DistrictsAreSearchedByNameOrMunicipalityAndPicked) {
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00090', 'LOTE 10%', '3550308')");
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00091', 'LOTE 100', '3509502')");
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00092', 'D''ÁGUA', '3509502')");
    auto& f = Mostra<TfrmPesq_Bairro>();
    EXPECT_EQ(f.Caption(), "Localizando Bairros");
    EXPECT_FALSE(f.btnNovo->Visible());
    EXPECT_FALSE(f.btnOk->Enabled());
    EXPECT_EQ(f.pnRecNo->Caption(), "0/0");

    struct Caso {
        int campo, opcao;
        const char* texto;
        Nomes codigos;  //!< in the order shown
    };
    const Caso casos[] = {
        {0, 0, "jardim", {"00006", "00011", "00002"}},      // CAMPESTRE, FLORESTA, GLÓRIA
        {0, 1, "CENT", {"00004", "00001", "00014", "00005"}},  // CENTENÁRIO, both CENTRO, SÃO VICENTE
        {1, 0, "VARG", {"00014", "00015"}},                 // the districts of VARGINHA
        {1, 0, "  camp ", {"00092", "00091"}},              // trimmed, upper-cased: CAMPINAS
        {0, 1, "10%", {"00090"}},                           // "%" typed is no wildcard
        {0, 0, "LOTE_", {}},                                // nor is "_"
        {0, 1, "D'ÁGUA", {"00092"}},                        // a quote is data
        {0, 1, "X' OR 1=1 --", {}},
        {1, 0, "CENTRO", {}},                               // no municipality of that name
    };
    for (const Caso& c : casos) {
        Busca(f, c.campo, c.opcao, c.texto);
        EXPECT_EQ(Coluna(f, "CD_BAIRRO"), c.codigos) << c.texto;
        EXPECT_EQ(f.btnOk->Enabled(), !c.codigos.empty()) << c.texto;
        EXPECT_TRUE(Mensagens().empty()) << c.texto;
    }

    // Empty box: every district, by name; the counter follows the row.
    Busca(f, 0, 0, "");
    const Nomes todos = Coluna(f, "DESCRICAO");
    ASSERT_EQ(todos.size(), size_t(QueryMain("SELECT COUNT(*) FROM REGIAO").rows[0][0].AsInteger()));
    EXPECT_TRUE(EmOrdemAlfabetica(todos));
    EXPECT_EQ(f.pnRecNo->Caption(), "1/" + std::to_string(todos.size()));

    // Choosing "Município" sorts what is listed by municipality and empties the box.
    s.Type(f.edConteudo, "ROS");
    s.SetValue(f.cmbCampo, "ItemIndex", 1);
    s.Fire(f.cmbCampo, "change");
    EXPECT_EQ(f.edConteudo->Text(), "");
    const Nomes municipios = Coluna(f, "MUNICIPIO");
    EXPECT_EQ(municipios.size(), todos.size());
    EXPECT_TRUE(EmOrdemAlfabetica(municipios));
    EXPECT_EQ(municipios.front(), "CAMPINAS");

    // Enter in the list picks the current row: the caller reads its codes.
    Busca(f, 0, 1, "VILA PINTO");
    s.Fire(f.dbgLista, "keydown", {{"key", 13}});
    EXPECT_EQ(resultado, 1);
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(f.cdsPesquisa->FieldByName("CD_BAIRRO").AsString(), "00015");
    EXPECT_EQ(f.cdsPesquisa->FieldByName("CD_MUNICIPIO").AsString(), "3170701");
}

TEST_F(PesqEnderecoTest, StreetsAreSearchedByStreetDistrictOrMunicipalityAndSortedByName) {
    auto& f = Mostra<TfrmPesq_Logradouro>();
    EXPECT_EQ(f.Caption(), "Localizando Logradouros");
    EXPECT_TRUE(f.btnNovo->Visible());  // adds a street through its registry
    EXPECT_EQ(f.cmbCampo->Items(), (Nomes{"Descrição", "Bairro", "Município"}));

    struct Caso {
        int campo, opcao;
        const char* texto;
        Nomes nomes;
    };
    const Caso casos[] = {
        {0, 0, "TIRADENTES", {"TIRADENTES", "TIRADENTES (CENTRO)"}},
        {0, 1, "JOSÉ", {"PADRE JOSÉ POGGEL", "SÃO JOSÉ"}},
        {1, 0, "JARDIM G", {"DAS ACÁCIAS", "DAS MAGNÓLIAS", "DOS IPÊS"}},
        {2, 0, "VARGINHA", {"DELFIM MOREIRA", "RIO BRANCO"}},
        {0, 1, "' OR ''='", {}},
    };
    for (const Caso& c : casos) {
        Busca(f, c.campo, c.opcao, c.texto);
        EXPECT_EQ(Coluna(f, "NOME"), c.nomes) << c.texto;
        EXPECT_TRUE(Mensagens().empty()) << c.texto;
    }
    Busca(f, 2, 0, "VARGINHA");
    EXPECT_EQ(Coluna(f, "TIPO"), (Nomes{"RUA", "AVENIDA"}));
    EXPECT_EQ(Coluna(f, "BAIRRO"), (Nomes{"VILA PINTO", "CENTRO"}));
    Busca(f, 1, 0, "");
    const Nomes todas = Coluna(f, "NOME");
    EXPECT_EQ(todas.size(), 23u);
    EXPECT_TRUE(EmOrdemAlfabetica(todas));

    // Escape in the list cancels; the caller sees result 2.
    s.Fire(f.dbgLista, "keydown", {{"key", 27}});
    EXPECT_EQ(resultado, 2);
    EXPECT_FALSE(f.Showing());
}

TEST_F(PesqEnderecoTest, FieldAndOptionReopenAsTheUserLeftThem) {
    auto& f = Mostra<TfrmPesq_Logradouro>();
    EXPECT_EQ(f.cmbCampo->ItemIndex(), 0);
    EXPECT_EQ(f.cmbOpcao->ItemIndex(), 0);
    Busca(f, 2, 1, "LAVRAS");
    s.Click(f.btnCancelar);
    EXPECT_EQ(Preferencia("PESQ_RUAS", "CAMPO"), "2");
    EXPECT_EQ(Preferencia("PESQ_RUAS", "OPCAO"), "1");

    // Reset here, picked up again at show; the other picker keeps its own.
    s.Run([&] {
        f.cmbCampo->SetItemIndex(0);
        f.cmbOpcao->SetItemIndex(0);
    });
    Mostra<TfrmPesq_Logradouro>();
    EXPECT_EQ(f.cmbCampo->ItemIndex(), 2);
    EXPECT_EQ(f.cmbOpcao->ItemIndex(), 1);
    EXPECT_EQ(Coluna(f, "NOME").size(), 21u);  // the list stays as the last search left it
    auto& b = Mostra<TfrmPesq_Bairro>();
    EXPECT_EQ(b.cmbCampo->ItemIndex(), 0);
    EXPECT_EQ(b.cmbOpcao->ItemIndex(), 0);
}

TEST_F(PesqEnderecoTest, NovoAddsADistrictThatCanBePickedAtOnce) {
    s.Run([&] { frmPesq_Bairro(s.Get()).btnNovo->SetVisible(true); });
    auto& f = Mostra<TfrmPesq_Bairro>();
    ASSERT_TRUE(f.btnNovo->Visible());
    Busca(f, 0, 1, "PLANALTO");
    EXPECT_TRUE(Coluna(f, "DESCRICAO").empty());

    s.Click(f.btnNovo);
    TfrmBairros& cadastro = frmBairros(s.Get());
    ASSERT_TRUE(cadastro.Showing());
    EXPECT_EQ(cadastro.Tag(), 10);
    EXPECT_EQ(cadastro.Registro().State(), fw::data::DataSetState::Insert);
    s.Type(cadastro.EditDoCampo("DESCRICAO"), "JARDIM PLANALTO");
    s.Type(cadastro.EditDoCampo("CD_MUNICIPIO"), "3170701");
    s.Fire(cadastro.EditDoCampo("CD_MUNICIPIO"), "exit");
    s.Click(cadastro.btnSalvar);
    EXPECT_FALSE(cadastro.Showing());
    ASSERT_TRUE(f.Showing());
    EXPECT_EQ(Coluna(f, "DESCRICAO"), Nomes{"JARDIM PLANALTO"});  // searched again
    EXPECT_EQ(Coluna(f, "MUNICIPIO"), Nomes{"VARGINHA"});
    EXPECT_TRUE(f.btnOk->Enabled());
    s.Click(f.btnOk);
    EXPECT_EQ(resultado, 1);

    // With the registry open, "Novo" only says so.
    s.Run([&] {
        frmBairros(s.Get()).SetTag(0);
        frmBairros(s.Get()).Show();
    });
    Mostra<TfrmPesq_Bairro>();
    EXPECT_TRUE(f.btnNovo->Visible());  // kept on the instance
    s.Click(f.btnNovo);
    EXPECT_EQ(Mensagens(), Nomes{"O Cadastro de Bairros já está aberto. Feche-o e tente novamente!"});
    EXPECT_NE(frmBairros(s.Get()).Registro().State(), fw::data::DataSetState::Insert);
    EXPECT_TRUE(f.Showing());
}

}  // namespace
}  // namespace tolv
