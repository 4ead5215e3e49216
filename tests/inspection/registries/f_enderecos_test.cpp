// The municipalities and districts registries on fresh demo databases:
// their searches (state prefix, municipality filter, hostile text), save
// rules and messages, the district code typed or drawn, Tag 10 from a
// lookup's "Novo", the listings with and without a stored layout, and the
// merge of two districts (also on a database without the citizens' table).
#include <gtest/gtest.h>

#include <algorithm>

#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "core/dm_principal.h"
#include "framework/report/layout_json.h"
#include "framework/report/listing_layout.h"
#include "inspection/registries/f_bairros.h"
#include "inspection/registries/f_municipios.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::data::DataSetState;
using fw::web::mrCancel;
using fw::web::mrOk;
using fw::web::mrYes;

// Takes its list by value, so the caller's own order is kept. Only the result side of a comparison
// is sorted, and by bytes, so an expected list has to be written in byte order already. Duplicates
// stay: two districts named CENTRO must still come out as two entries.
std::vector<std::string> Ordenada(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class EnderecosTest : public CadastroTest {
protected:
    //! A stored default layout of `origem` whose title is `titulo`.
    void GravaPadrao(const std::string& origem, const std::string& titulo) {
        // One column is enough here, since the test that uses it looks only for the title in the
        // printed text.
        fw::report::ListingDesign d{.title = titulo, .columns = {{"Código", "CD_MUNICIPIO", 30}}};
        d.list_pipeline = "Lista";
        const std::string blob = fw::report::SaveLayout(fw::report::BuildListingLayout(d));
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        // The title doubles as name and description, and ORIGEM ties the layout to one listing.
        // FLG_PADRAO 'S' is what marks it as the default of that origin.
        fw::data::fb::Execute(att, tr,
                              "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, LAYOUT, FLG_PADRAO) VALUES "
                              "(:NOME, :NOME, :ORIGEM, :LAYOUT, 'S')",
                              {{"NOME", fw::data::Value(titulo)},
                               {"ORIGEM", fw::data::Value(origem)},
                               {"LAYOUT", fw::data::Value(fw::data::Bytes(blob.begin(), blob.end()))}});
        // The insert runs on its own connection, so until this commit the forms' connections could
        // not see the row.
        tr.Commit();
    }
    // Reads the first column of the first row without checking that there is one, so the query
    // must return a row. A COUNT(*) without grouping does, giving 0 when nothing matches.
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
    // Both buttons have to agree: Salvar on and Incluir off. A form with both on, or both off,
    // does not count as being edited.
    bool Editando(TfrmCadastro& f) { return f.btnSalvar->Enabled() && !f.btnIncluir->Enabled(); }
};

// ---- Municipalities ----------------------------------------------------------------

TEST_F(EnderecosTest, MunicipalitiesAreSearchedByNameAndStatePrefix) {
    // A second state beginning with S, so that the prefix "s" and the full "SP" give different
    // results. The next row puts a literal % in a name, to tell typed text from a search wildcard.
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('4205407', 'FLORIANÓPOLIS', 'SC')");
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('9999901', 'VILA 50% NOVA', 'SP')");
    auto& f = Abre<TfrmMunicipios>();
    EXPECT_EQ(f.Caption(), ".: Cadastro de Municípios");
    struct Caso {
        const char* nome;
        const char* uf;
        std::vector<std::string> achados;
    };
    // The "_" row shows that typed text is matched literally: as a LIKE wildcard it would match
    // any character and list every municipality, but nothing is expected. The "SÃO" and "MG" row
    // shows that both filters apply together, since SÃO PAULO exists but in another state. Quotes
    // must find nothing and raise no message.
    const Caso casos[] = {
        {"", "s", {"CAMPINAS", "FLORIANÓPOLIS", "SÃO PAULO", "VILA 50% NOVA"}},  // every state beginning with S
        {"", "SP", {"CAMPINAS", "SÃO PAULO", "VILA 50% NOVA"}},
        {" alegre ", "", {"PORTO ALEGRE"}},  // anywhere in the name, every state
        {"SÃO", "MG", {}},
        {"50%", "", {"VILA 50% NOVA"}},
        {"0%", "", {"VILA 50% NOVA"}},
        {"_", "", {}},
        {"' OR 1=1 --", "", {}},
        {"", "S'", {}},
        {"", "XYZ", {}},  // longer than any state
    };
    // Both boxes are retyped on every pass, so no filter carries over from the case before. Key 13
    // is Enter, pressed in the state box to run the search.
    for (const Caso& c : casos) {
        s.Type(f.edUF, c.uf);
        s.Type(f.edNome, c.nome);
        s.Fire(f.edUF, "keydown", {{"key", 13}});
        EXPECT_EQ(Ordenada(Lista(f)), c.achados) << c.nome << "/" << c.uf;
        EXPECT_TRUE(Mensagens().empty()) << c.nome << "/" << c.uf;
    }
    // The last case left "XYZ" in the state box, which would filter out every row. The total of 16
    // includes the two rows inserted above, leaving 14 from the demo data.
    s.Type(f.edUF, "");
    Pesquisa(f, "");
    EXPECT_EQ(Total(f), 16);
}

TEST_F(EnderecosTest, MunicipalitySaveRulesAndATypedCodeStoredAsTyped) {
    auto& f = Abre<TfrmMunicipios>();
    // Nothing has been searched or selected yet, so Alterar has no record to work on and must say
    // so.
    s.Click(f.btnAlterar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nenhum registro foi selecionado!"});
    s.Click(f.btnIncluir);
    ASSERT_TRUE(Editando(f));
    const auto focos = s.Sent().OfKind("focus");
    ASSERT_FALSE(focos.empty());
    // Opening the form may already have sent focus events, so the last one is what tells where
    // Incluir left the cursor.
    EXPECT_EQ(focos.back()["id"], f.EditDoCampo("MUNICIPIO")->Id());

    struct Passo {
        const char* campo;
        const char* valor;
        const char* mensagem;  //!< of Salvar after it
    };
    // Each step fills one more field and saves again, with the earlier values still in place, so
    // each message names the next thing missing: first the code, then the state. The code starts
    // with 0 and must stay text, as a number would lose that digit. Name and state are typed in
    // lower case to check the conversion to capitals.
    const Passo passos[] = {
        {"MUNICIPIO", "nova cidade", "O código IBGE do município é obrigatório!"},
        {"CD_MUNICIPIO", "0420540", "A unidade federativa (UF) do município é obrigatória!"},
        {"UF", "sc", "Registro salvo com sucesso!"},
    };
    for (const Passo& p : passos) {
        s.Type(f.EditDoCampo(p.campo), p.valor);
        s.Click(f.btnSalvar);
        EXPECT_EQ(Mensagens().at(0), p.mensagem) << p.campo;
    }
    // Finding the row by '0420540' already proves that the leading zero was stored; the name then
    // proves the capitals.
    EXPECT_EQ(QueryMain("SELECT MUNICIPIO, UF FROM CADMUN WHERE CD_MUNICIPIO = '0420540'").rows.at(0)[0].AsString(),
              "NOVA CIDADE");
    EXPECT_FALSE(Editando(f));
    EXPECT_EQ(Lista(f), std::vector<std::string>{"NOVA CIDADE"});  // never searched: the saved name is searched

    // Changing keeps the code; deleting asks by name.
    s.Click(f.btnAlterar);
    EXPECT_FALSE(f.EditDoCampo("CD_MUNICIPIO")->Enabled());
    // Leaves editing first, so that the deletion starts from a record that is only being viewed.
    s.Click(f.btnCancelar);
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    s.WillAnswer(mrYes);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Mensagens().front(), "Deseja excluir o município NOVA CIDADE ?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADMUN WHERE CD_MUNICIPIO = '0420540'"), 0);
}

TEST_F(EnderecosTest, FromALookupCancelClosesAndARefusedSaveStaysOpen) {
    auto& f = Abre<TfrmMunicipios>();
    // Abre leaves the form open, so it is closed here before being opened again as a modal form
    // with Tag 10.
    f.Close();
    bool voltou = false;
    // ShowModal returns only when the form closes, so it runs inside s.Run and the test goes on
    // while it waits. voltou turns true only after that return, which makes it the proof that the
    // caller got control back. It is reset on every opening, or the second round would start with
    // the first round's true.
    auto abre_modal = [&] {
        voltou = false;
        s.Run([&] {
            f.SetTag(10);
            f.ShowModal();
            voltou = true;
        });
    };
    abre_modal();
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    EXPECT_EQ(f.Registro().State(), DataSetState::Insert);
    // A code is typed before cancelling so that there is something to lose: the count below must
    // still find no such row.
    s.Type(f.EditDoCampo("CD_MUNICIPIO"), "7777777");
    s.Click(f.btnCancelar);
    EXPECT_TRUE(voltou);
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADMUN WHERE CD_MUNICIPIO = '7777777'"), 0);

    abre_modal();
    // All three fields are filled, so the refusal can only come from the code being taken, not
    // from a missing value.
    s.Type(f.EditDoCampo("CD_MUNICIPIO"), "3138203");  // LAVRAS's code
    s.Type(f.EditDoCampo("MUNICIPIO"), "OUTRA");
    s.Type(f.EditDoCampo("UF"), "MG");
    s.Click(f.btnSalvar);
    EXPECT_FALSE(voltou);
    EXPECT_TRUE(f.Showing());
    EXPECT_TRUE(Editando(f));
    const auto recusa = Mensagens();
    // Only the absence of the success message is checked, so the wording of the refusal is left
    // open.
    EXPECT_EQ(std::count(recusa.begin(), recusa.end(), "Registro salvo com sucesso!"), 0);
    // The existing row must keep its name: a refused insert may not end up as an update of the row
    // that owns the code.
    EXPECT_EQ(QueryMain("SELECT MUNICIPIO FROM CADMUN WHERE CD_MUNICIPIO = '3138203'").rows.at(0)[0].AsString(),
              "LAVRAS");

    // Only the code is retyped. The name and state from the refused attempt must still be in the
    // form, or this save would stop at a required field.
    s.Type(f.EditDoCampo("CD_MUNICIPIO"), "3138204");
    s.Click(f.btnSalvar);
    EXPECT_TRUE(voltou);
    EXPECT_FALSE(f.Showing());
    EXPECT_TRUE(Mensagens().empty());  // closes without the saved message
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADMUN WHERE CD_MUNICIPIO = '3138204'"), 1);
}

TEST_F(EnderecosTest, ListingsPrintTheStoredDefaultOfTheirOriginWhenThereIsOne) {
    auto& m = Abre<TfrmMunicipios>();
    auto& b = Abre<TfrmBairros>();
    s.Click(m.btnImprimir);  // never searched: nothing
    EXPECT_TRUE(previas.empty());
    Pesquisa(m, "lavras");
    Pesquisa(b, "centro");
    // The casts give both pointers the common base type, which the braced list needs. The order
    // matters too: municipalities become previas[0] and districts previas[1].
    for (TfrmCadastro* f : {static_cast<TfrmCadastro*>(&m), static_cast<TfrmCadastro*>(&b)}) s.Click(f->btnImprimir);
    // Stored only after the first municipalities print, so the same search is printed once without
    // a stored layout and once with it.
    GravaPadrao("LIS_MUNICIPIOS", "MUNICÍPIOS REGIONAIS");
    s.Click(m.btnImprimir);
    // Three previews for four clicks, since the one before any search made none. It is an ASSERT
    // because the lines below index all three.
    ASSERT_EQ(previas.size(), 3u);
    const std::string municipios = PdfText(previas[0]);
    const std::string bairros = PdfText(previas[1]);
    const std::string guardado = PdfText(previas[2]);
    EXPECT_TRUE(previas[0].filename().string().starts_with("Listagem_municipios_"));
    EXPECT_TRUE(previas[1].filename().string().starts_with("Listagem_bairros_"));
    EXPECT_NE(municipios.find("Relação de Municípios"), std::string::npos) << municipios;
    EXPECT_NE(municipios.find("LAVRAS"), std::string::npos) << municipios;
    EXPECT_NE(bairros.find("Relação de Bairros"), std::string::npos) << bairros;
    EXPECT_NE(bairros.find("VARGINHA"), std::string::npos) << bairros;
    EXPECT_NE(guardado.find("MUNICÍPIOS REGIONAIS"), std::string::npos) << guardado;
    // The stored layout has to replace the standard one: finding its title is not enough if the
    // usual title is still printed as well.
    EXPECT_EQ(guardado.find("Relação de Municípios"), std::string::npos) << guardado;
}

// ---- Districts ---------------------------------------------------------------------

TEST_F(EnderecosTest, DistrictsAreSearchedByNameAndMunicipality) {
    // This row has no municipality and is what the "Nenhum" filter has to find. The next one
    // belongs to VARGINHA and carries a literal % in its name.
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('00090', 'SEM CIDADE')");
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00091', 'LOTE 10%', '3170701')");
    auto& f = Abre<TfrmBairros>();
    EXPECT_EQ(f.Caption(), ".: Cadastro de Bairros");
    // Four items: the two fixed ones, then the municipalities that have districts. The order of
    // those last two is not assumed, so they are sorted for the check and VARGINHA's position is
    // worked out below.
    const auto& itens = f.cbPesqMunicipios->Items();
    ASSERT_EQ(itens.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(itens.begin(), itens.begin() + 2),
              (std::vector<std::string>{"Todos", "Nenhum"}));
    EXPECT_EQ(Ordenada({itens[2], itens[3]}), (std::vector<std::string>{"LAVRAS", "VARGINHA"}));
    EXPECT_EQ(f.cbPesqMunicipios->ItemIndex(), 0);
    const int varginha = itens[2] == "VARGINHA" ? 2 : 3;

    struct Caso {
        const char* nome;
        int municipio;  //!< item of the list
        std::vector<std::string> achados;
    };
    const Caso casos[] = {
        {"", 1, {"SEM CIDADE"}},
        {"", varginha, {"CENTRO", "LOTE 10%", "VILA PINTO"}},
        {"centro", 0, {"CENTRO", "CENTRO"}},
        {"centro", varginha, {"CENTRO"}},
        {"10%", 0, {"LOTE 10%"}},
        {"0%", 0, {"LOTE 10%"}},
        {"' OR 1=1 --", 0, {}},
        {"X%') OR (1=1", 0, {}},
    };
    for (const Caso& c : casos) {
        s.Type(f.edNome, c.nome);
        // Setting the index alone does not search; the change event fired next does, using the
        // name already typed.
        s.SetValue(f.cbPesqMunicipios, "ItemIndex", c.municipio);
        s.Fire(f.cbPesqMunicipios, "change");  // a change of municipality searches
        EXPECT_EQ(Ordenada(Lista(f)), c.achados) << c.nome << "/" << c.municipio;
        EXPECT_TRUE(Mensagens().empty()) << c.nome;
    }
    s.SetValue(f.cbPesqMunicipios, "ItemIndex", 0);
    Pesquisa(f, "");
    // The 15 demo districts plus the two inserted above.
    EXPECT_EQ(Total(f), 17);
}

TEST_F(EnderecosTest, DistrictCodeIsDrawnAtOnceOrTypedAsFiveDigits) {
    auto& f = Abre<TfrmBairros>();
    s.Click(f.btnIncluir);
    // A reference to the form's live dataset, so it still shows the current record after the form
    // is closed and reopened further down.
    fw::data::ClientDataSet& r = f.Registro();
    const std::string sorteado = r.FieldByName("CD_BAIRRO").AsString();
    ASSERT_EQ(sorteado.size(), 5u);
    EXPECT_GT(std::stoi(sorteado), 15);  // past the demo districts, before anything is typed
    EXPECT_EQ(f.EditDoCampo("CD_BAIRRO")->Text(), sorteado);

    struct Caso {
        const char* digitado;
        const char* guardado;  //!< null: refused
    };
    // Blanks are trimmed and digits padded with zeros to five places, so " 7 " becomes "00007",
    // while "00123" is already complete. A letter anywhere or a minus sign is refused.
    const Caso casos[] = {{"42", "00042"}, {" 7 ", "00007"}, {"00123", "00123"}, {"abc", nullptr},
                          {"4a", nullptr}, {"-3", nullptr}};
    fw::web::DBEdit* codigo = f.EditDoCampo("CD_BAIRRO");
    for (const Caso& c : casos) {
        // Typing only changes the box; the code is checked and padded when the box is left, hence
        // the exit event.
        s.Type(codigo, c.digitado);
        s.Fire(codigo, "exit");
        if (c.guardado) {
            EXPECT_TRUE(Mensagens().empty()) << c.digitado;
            EXPECT_EQ(r.FieldByName("CD_BAIRRO").AsString(), c.guardado) << c.digitado;
        } else {
            EXPECT_EQ(Mensagens(), std::vector<std::string>{"Código inválido para bairros!"}) << c.digitado;
            EXPECT_EQ(codigo->Text(), "") << c.digitado;
            s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
        }
    }

    // Required fields, then a municipality that had no district joins the filter list.
    s.Type(codigo, "42");
    s.Fire(codigo, "exit");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().at(0), "O nome do bairro é obrigatório!");
    s.Type(f.EditDoCampo("DESCRICAO"), "BOA VISTA");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().at(0), "O município do bairro é obrigatório!");
    s.Type(f.EditDoCampo("CD_MUNICIPIO"), "3550308");
    s.Fire(f.EditDoCampo("CD_MUNICIPIO"), "exit");
    EXPECT_EQ(r.FieldByName("MUNICIPIO").AsString(), "SÃO PAULO");  // filled by the code
    EXPECT_EQ(f.EditDoCampo("UF")->Text(), "SP");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().at(0), "Registro salvo com sucesso!");
    EXPECT_EQ(QueryMain("SELECT CD_MUNICIPIO FROM REGIAO WHERE CD_BAIRRO = '00042'").rows.at(0)[0].AsString(), "3550308");
    // The filter list is read again after the save, as it must have gained the new municipality
    // without the form being reopened.
    const auto& itens = f.cbPesqMunicipios->Items();
    EXPECT_NE(std::find(itens.begin(), itens.end(), "SÃO PAULO"), itens.end());
    EXPECT_EQ(Lista(f), std::vector<std::string>{"BOA VISTA"});

    // From a picker's "Novo": the code is drawn, Cancelar closes without saving.
    f.Close();
    s.Run([&] {
        f.SetTag(10);
        f.ShowModal();
    });
    EXPECT_EQ(r.State(), DataSetState::Insert);
    const std::string outro = r.FieldByName("CD_BAIRRO").AsString();
    // The earlier district was saved as 00042, so a newly drawn code must not repeat it.
    EXPECT_NE(outro, "00042");
    s.Click(f.btnCancelar);
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO = '" + outro + "'"), 0);
}

TEST_F(EnderecosTest, ADistrictsMunicipalityMissingFromTheLookupIsAddedThroughNovo) {
    auto& f = Abre<TfrmBairros>();
    s.Click(f.btnIncluir);
    s.Type(f.EditDoCampo("DESCRICAO"), "PLANO DIRETOR");
    s.Click(f.btnBuscaNaturalidade);  // waits on the lookup
    TfrmPesquisa_Simples* lookup = nullptr;
    // The callback stores the match itself and returns false so that the walk goes on through the
    // other components. If several lookups were showing, the last one visited would be kept.
    s.Get().FindIf([&](fw::web::Component& c) {
        if (auto* l = dynamic_cast<TfrmPesquisa_Simples*>(&c); l && l->Showing()) lookup = l;
        return false;
    });
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->Caption(), ".: Pesquisando Municípios");
    ASSERT_TRUE(lookup->btnnovo->Visible());

    // Three forms are now stacked: the district form waits on the lookup, which waits on the
    // municipalities form. Saving there must close only the top one and bring the user back to the
    // lookup.
    s.Click(lookup->btnnovo);
    auto& municipios = s.Get().FormInstance<TfrmMunicipios>();
    ASSERT_TRUE(municipios.Showing());
    s.Type(municipios.EditDoCampo("CD_MUNICIPIO"), "1721000");
    s.Type(municipios.EditDoCampo("MUNICIPIO"), "PALMAS");
    s.Type(municipios.EditDoCampo("UF"), "TO");
    s.Click(municipios.btnSalvar);
    EXPECT_FALSE(municipios.Showing());
    ASSERT_TRUE(lookup->Showing());
    // Finding PALMAS shows that the lookup's data took in the new row. Locate also moves the
    // cursor to it, which the next line relies on.
    ASSERT_TRUE(lookup->cdsPesquisa->Locate("MUNICIPIO", fw::data::Value(std::string("PALMAS"))));
    // RecNo counts from 1 and grid rows from 0, so the first record is row 0.
    s.Fire(lookup->dbgLista, "select", {{"row", lookup->cdsPesquisa->RecNo() - 1}});
    s.Click(lookup->btnok);

    // The district had only its name typed by hand; the municipality code and the state both come
    // from the picked row.
    EXPECT_EQ(f.Registro().FieldByName("CD_MUNICIPIO").AsString(), "1721000");
    EXPECT_EQ(f.Registro().FieldByName("UF").AsString(), "TO");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().at(0), "Registro salvo com sucesso!");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE DESCRICAO = 'PLANO DIRETOR' AND CD_MUNICIPIO = '1721000'"), 1);
}

class UnificacaoBairrosTest : public EnderecosTest {
protected:
    UnificacaoBairrosTest() {
        // JD. GLORIA (00013) duplicates JARDIM GLÓRIA (00002): a citizen, a
        // household, a street and an establishment use it.
        ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (900, 1, "
                 "'DAS ROSAS', '00013', '3138203')");
        // MIN picks a single establishment, so exactly one is moved to the duplicate district
        // whatever codes the demo data uses.
        ExecMain("UPDATE ZQ_ESTABELECIMENTO SET CD_BAIRRO = '00013' WHERE CD_ESTABELECIMENTO = "
                 "(SELECT MIN(CD_ESTABELECIMENTO) FROM ZQ_ESTABELECIMENTO)");
        // "GL" stops before the accented letter, so it finds both GLÓRIA and GLORIA. The search
        // has to come after the form is open, and f is: members are initialised before the
        // constructor's body runs.
        Pesquisa(f, "GL");
    }
    //! Picks the rows of these codes, the last one clicked last.
    void Seleciona(std::vector<std::string> codigos) {
        // The order of the codes is kept, and it decides the outcome: in the merges below the
        // first code is replaced and the last one is kept. A code that is not in the current list
        // is skipped silently, so the search must already show every district to be picked.
        std::vector<int> linhas;
        for (const std::string& c : codigos)
            if (const int r = LinhaDe(f, "CD_BAIRRO", fw::data::Value(c)); r >= 0) linhas.push_back(r);
        Marca(f, linhas);
    }
    //! Rows of the district's users (of the tables named) that name the code.
    int64_t Usos(const std::string& codigo,
                 std::initializer_list<const char*> tabelas = {"CADSOCIAL", "DOMICILIO", "RUAS", "ZQ_ESTABELECIMENTO"}) {
        // Table names cannot be bound as parameters, so each query is put together as text. A
        // table that does not exist makes the query fail, hence the optional list of tables.
        int64_t n = 0;
        for (const char* t : tabelas)
            n += Conta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CD_BAIRRO = '" + codigo + "'");
        return n;
    }
    TfrmBairros& f = Abre<TfrmBairros>();
};

TEST_F(UnificacaoBairrosTest, TheReplacedDistrictsUsersNameTheKeptOneAndItIsGone) {
    ASSERT_EQ(Ordenada(Lista(f)), (std::vector<std::string>{"JARDIM GLÓRIA", "JD. GLORIA"}));
    const int64_t usos = Usos("00013");
    // At least one row in each of the four tables, otherwise the merge would not be tested on all
    // of them.
    ASSERT_GE(usos, 4);
    const int64_t mantidos = Usos("00002");
    Seleciona({"00013", "00002"});
    s.WillAnswer(mrOk);
    s.Click(f.btnUnificar);
    const auto msgs = Mensagens();
    ASSERT_EQ(msgs.size(), 2u);
    // The count in the text covers citizens only. JD. GLORIA shows 1 reference although at least
    // four rows use it, counting the household, the street and the establishment.
    EXPECT_EQ(msgs[0], TextoMensagem(Tdm::UnificarMontaConfirmacao("00013", "JD. GLORIA com 1 referência(s)", "00002",
                                                                   "JARDIM GLÓRIA com 2 referência(s)")));
    EXPECT_EQ(msgs[1], TextoMensagem("Bairro unificado\r\rBairro: JD. GLORIA com 1 referência(s)\r\r"
                                     "Substituído pelo: JARDIM GLÓRIA com 2 referência(s)"));
    EXPECT_EQ(Usos("00013"), 0);
    // The sum must match exactly: each moved row now names the kept district, and none was lost or
    // added on the way.
    EXPECT_EQ(Usos("00002"), mantidos + usos);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO = '00013'"), 0);
    EXPECT_EQ(Lista(f), std::vector<std::string>{"JARDIM GLÓRIA"});  // searched again
}

TEST_F(UnificacaoBairrosTest, OnADatabaseWithoutTheCitizensTableTheOtherUsersAreMerged) {
    ExecMain("DROP TABLE CADSOCIAL");
    // Leaves CADSOCIAL out, because the default list would query the table just dropped.
    auto usos = [&](const std::string& codigo) { return Usos(codigo, {"DOMICILIO", "RUAS", "ZQ_ESTABELECIMENTO"}); };
    const int64_t movidos = usos("00013");
    // The street and the establishment set up by the fixture guarantee at least these two.
    ASSERT_GE(movidos, 2);
    const int64_t mantidos = usos("00002");
    Seleciona({"00013", "00002"});
    s.WillAnswer(mrOk);
    s.Click(f.btnUnificar);
    // With no citizens to count, both districts are named without the "referência(s)" part, in the
    // question as well as in the result.
    EXPECT_EQ(Mensagens(),
              (std::vector<std::string>{
                  TextoMensagem(Tdm::UnificarMontaConfirmacao("00013", "JD. GLORIA", "00002", "JARDIM GLÓRIA")),
                  TextoMensagem("Bairro unificado\r\rBairro: JD. GLORIA\r\rSubstituído pelo: JARDIM GLÓRIA")}));
    EXPECT_EQ(usos("00013"), 0);
    EXPECT_EQ(usos("00002"), mantidos + movidos);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO = '00013'"), 0);
}

TEST_F(UnificacaoBairrosTest, NothingIsMergedWithoutTwoRowsAnOkOrEveryStatement) {
    const std::string ajuda = TextoMensagem(Tdm::UnificarMontaMensagem("BAIRROS"));
    const int64_t usos = Usos("00013");
    // The fixture's search for "GL" lists only some districts. An empty search brings in the
    // others picked below, which would otherwise be skipped.
    Pesquisa(f, "");
    // One, three or no rows: each count other than two gets the help text as the only message, so
    // no confirmation is asked.
    for (const std::vector<std::string>& codigos :
         {std::vector<std::string>{"00013"}, {"00013", "00002", "00001"}, {}}) {
        Seleciona(codigos);
        s.Click(f.btnUnificar);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{ajuda}) << codigos.size();
    }
    // Districts no citizen lives in are named without a count; closing the question keeps both.
    Seleciona({"00011", "00010"});
    s.WillAnswer(mrCancel);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{TextoMensagem(Tdm::UnificarMontaConfirmacao(
                               "00011", "JARDIM FLORESTA", "00010", "COLINA VERDE"))});
    // Neither district may be gone after the question is cancelled.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO IN ('00010', '00011')"), 2);

    // A statement refused midway leaves every table as it was.
    ExecMain("CREATE TABLE ZOONOSE (ID INTEGER, CD_BAIRRO VARCHAR(5) CHECK (CD_BAIRRO <> '00002'))");
    ExecMain("INSERT INTO ZOONOSE VALUES (1, '00013')");
    Seleciona({"00013", "00002"});
    s.WillAnswer(mrOk);
    s.Click(f.btnUnificar);
    // Any table updated before the refusal would lower this count, so an equal count means those
    // changes were undone together. The district itself must also still exist, as its users still
    // name it.
    EXPECT_EQ(Usos("00013"), usos);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO = '00013'"), 1);
}

}  // namespace
}  // namespace tolv
