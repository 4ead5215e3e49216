// The people registries on the registry window: agents, whose two-character
// code is normalised or drawn from the counter, and technicians and legal
// representatives, who need only a name and carry their responsibility in a
// code combo box. Both are searched by name, locate the saved name, print
// their wider listings and open for a new record with Tag 10.
#include <gtest/gtest.h>

#include "common/f_pesquisa_simples.h"
#include "inspection/registries/f_agentes.h"
#include "inspection/registries/f_responsaveis.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::data::DataSetState;

// Adds two readings to the common fixture: the code stored for a name, and the control that
// received the focus.
class AgentesTest : public CadastroTest {
protected:
    // When the name does not match exactly one row it returns a text such as "(0 linhas)" or "(2
    // linhas)", so the failed comparison shows the reason. The name is put into the SQL unescaped:
    // one with an apostrophe would need it doubled.
    std::string CodigoDe(const std::string& nome) {
        const auto r = QueryMain("SELECT CD_AGENTE FROM AGENTES WHERE NOME = '" + nome + "'").rows;
        return r.size() == 1 ? r[0][0].AsString() : "(" + std::to_string(r.size()) + " linhas)";
    }
    //! The id of the component focused by the last post, or -1.
    int64_t Foco() const {
        // One post may move the focus more than once and the last move is what the user sees. Call
        // it right after the action, before another post.
        const auto focos = s.Sent().OfKind("focus");
        return focos.empty() ? -1 : focos.back()["id"].get<int64_t>();
    }
};

// Each row runs a whole insertion, from Inserir to the stored code or the refusal, in the same
// window.
TEST_F(AgentesTest, CodesAreStoredWithTwoCharactersAndDoubleZeroDrawsTheNextNumber) {
    auto& f = Abre<TfrmAgentes>();
    struct Caso {
        const char* codigo;  //!< typed; null keeps the "00" of a new record
        const char* nome;
        // Null when the save must be refused; in those rows `mensagem` is set instead.
        const char* gravado;
        const char* mensagem;
    };
    // The order of the rows matters, since the drawn codes depend on what was saved before. The
    // untouched "00" draws 07; "0" is padded to "00" and so draws 08; "9" is only padded to "09";
    // "123" is cut to "12". A blank code is refused and draws nothing, and a name of blanks counts
    // as empty.
    const Caso casos[] = {
        {nullptr, "AGENTE NOVO UM", "07", nullptr},  // after the demo's 01..06
        {"0", "AGENTE NOVO DOIS", "08", nullptr},
        {"9", "AGENTE NOVO TRÊS", "09", nullptr},
        {"123", "AGENTE NOVO QUATRO", "12", nullptr},
        {" ", "AGENTE SEM CÓDIGO", nullptr, "O código do agente é obrigatório!"},
        {"15", "  ", nullptr, "O nome do agente é obrigatório!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        s.Click(f.btnIncluir);
        // Checked on every turn: a new record proposes "00" again, whatever was typed in the one
        // before.
        EXPECT_EQ(f.Registro().FieldByName("CD_AGENTE").AsString(), "00");
        EXPECT_EQ(Foco(), f.EditDoCampo("CD_AGENTE")->Id());
        if (c.codigo) s.Type(f.EditDoCampo("CD_AGENTE"), c.codigo);
        s.Type(f.EditDoCampo("NOME"), c.nome);
        s.Click(f.btnSalvar);
        if (c.mensagem) {
            EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
            EXPECT_TRUE(f.btnSalvar->Enabled());
            // The refused insertion is still open, with Salvar enabled, and has to be abandoned
            // before the next turn can start its own.
            s.Click(f.btnCancelar);
            continue;
        }
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
        EXPECT_EQ(CodigoDe(c.nome), c.gravado);
    }
    // The six demo agents plus the four saved rows: the two refused ones left nothing behind.
    EXPECT_EQ(QueryMain("SELECT COUNT(*) FROM AGENTES").rows[0][0].AsInteger(), 6 + 4);

    // A change saves the code in the same form: an old one-character code becomes two.
    ExecMain("INSERT INTO AGENTES (CD_AGENTE, NOME) VALUES ('Y', 'AGENTE ANTIGO')");
    // The row was inserted behind the window's back, so a search is needed to bring it into the
    // list.
    Pesquisa(f, "antigo");
    s.Click(f.btnAlterar);
    // The code cannot be typed over in a change, which is why the focus goes to the name instead.
    EXPECT_FALSE(f.EditDoCampo("CD_AGENTE")->Enabled());
    EXPECT_EQ(Foco(), f.EditDoCampo("NOME")->Id());
    // Nothing was typed: saving by itself pads "Y" on the left to "0Y", changing the stored code.
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(CodigoDe("AGENTE ANTIGO"), "0Y");
}

TEST_F(AgentesTest, SearchLocateCancelarAndTheListing) {
    // Shares its name with a demo agent on purpose, so only the code 20 tells the two apart
    // further down.
    ExecMain("INSERT INTO AGENTES (CD_AGENTE, NOME, AREA, MICROAREA) VALUES ('20', 'ANA PAULA DE SOUZA', '0009', '07')");
    ExecMain("INSERT INTO AGENTES (CD_AGENTE, NOME) VALUES ('', 'AGENTE D''ÁGUA 10%')");
    auto& f = Abre<TfrmAgentes>();
    EXPECT_EQ(f.lblPesquisa->Caption(), "Nome");
    Pesquisa(f, " ana ");
    // The text is trimmed, upper-cased and found anywhere: "ANA" is also inside "MARIANA". That
    // row comes first, so the list is not in order of name.
    EXPECT_EQ(Lista(f), (std::vector<std::string>{"MARIANA FERNANDES DA SILVA", "ANA PAULA DE SOUZA", "ANA PAULA DE SOUZA"}));
    // Were the quote to end the SQL text, the OR would list every agent. The same name without the
    // tail is found next, so the empty result is not caused by the quote itself.
    Pesquisa(f, "D'ÁGUA 10%' OR 1=1 --");
    EXPECT_TRUE(Lista(f).empty());
    Pesquisa(f, "D'ÁGUA 10%");
    EXPECT_EQ(Lista(f), std::vector<std::string>{"AGENTE D'ÁGUA 10%"});

    // Cancelar on a row without a code loads no agent.
    EXPECT_FALSE(f.Registro().IsEmpty());
    s.Click(f.btnAlterar);
    s.Click(f.btnCancelar);
    EXPECT_TRUE(f.Registro().IsEmpty());
    s.Click(f.btnAlterar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nenhum registro foi selecionado!"});

    // Saving a name two agents share stays on the one saved.
    Pesquisa(f, "souza");
    // "souza" lists both agents of the same name; the last row is the one inserted above with code
    // 20.
    s.Click(f.btnUltimo);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_AGENTE").AsString(), "20");
    s.Click(f.btnAlterar);
    s.Click(f.btnSalvar);
    // Locating by name alone would stop at the first ANA PAULA DE SOUZA. List and record must both
    // still be on 20.
    EXPECT_EQ(f.cdsLista->FieldByName("CD_AGENTE").AsString(), "20");
    EXPECT_EQ(f.Registro().FieldByName("CD_AGENTE").AsString(), "20");

    s.Click(f.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(previas[0].filename().string().starts_with("Agentes_"));
    const std::string pdf = PdfText(previas[0]);
    // Column headings and values together: "0009" is the area given to agent 20 above, while
    // "0002" comes from the demo data.
    for (const char* texto : {"Relação de Agentes", "Microárea", "Área", "0009", "0002"})
        EXPECT_NE(pdf.find(texto), std::string::npos) << texto << "\n" << pdf;
}

// Goes the whole way round: lookup, empty search, "Novo", registry, back to the lookup, and the
// picked code into the caller's field.
TEST_F(AgentesTest, TheTechniciansLookupsNovoAddsOneThroughTheRegistry) {
    fw::data::ClientDataSet registro{"cdsEstabResp"};
    registro.SetFieldDefs({fw::data::FieldDef{.name = "CD_RESPONSAVEL", .type = fw::data::FieldType::Integer}});
    registro.CreateDataSet();
    // Leaves the dataset inserting a row, so there is a record for the picked code to be written
    // into.
    registro.Append();
    const ClasseFormulario novo = ClasseDe<TfrmResponsaveis>("TfrmResponsaveis");
    TfrmPesquisa_Simples* p = nullptr;
    s.Run([&] {
        PesquisaSimples_Campo_Novo("Técnicos e Responsáveis", "ZQ_RESPONSAVEIS", "CD_RESPONSAVEL", "NOME",
                                   registro.FieldByName("CD_RESPONSAVEL"), &novo);
    });
    s.Get().FindIf([&](fw::web::Component& c) {
        if (auto* f = dynamic_cast<TfrmPesquisa_Simples*>(&c); f && f->Showing()) p = f;
        // Returning false keeps the walk going through all components, so `p` ends up as the last
        // lookup form still showing.
        return false;
    });
    ASSERT_NE(p, nullptr);
    s.SetValue(p->cmbOpcao, "ItemIndex", 1);
    s.Type(p->edConteudo, "helena de castro");
    s.Click(p->btnPesquisa);
    s.Click(p->btnnovo);

    // The registry opens on a new record and closes after Salvar.
    auto& f = s.Get().FormInstance<TfrmResponsaveis>();
    ASSERT_TRUE(f.Showing());
    EXPECT_EQ(f.Registro().State(), DataSetState::Insert);
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    s.Type(f.EditDoCampo("NOME"), "helena de castro");
    s.Click(f.btnSalvar);
    EXPECT_FALSE(f.Showing());
    // Row 0 is the new technician: the lookup lists the added record once the registry has closed.
    s.Fire(p->dbgLista, "dblclick", {{"row", 0}});
    const auto linha = QueryMain("SELECT CD_RESPONSAVEL FROM ZQ_RESPONSAVEIS WHERE NOME = 'HELENA DE CASTRO'").rows;
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(registro.FieldByName("CD_RESPONSAVEL").AsInteger(), linha[0][0].AsInteger());
}

TEST_F(AgentesTest, Tag10InsertsAtOnceAndClosesAfterSalvar) {
    auto& f = Abre<TfrmAgentes>(10);
    EXPECT_EQ(f.Registro().State(), DataSetState::Insert);
    EXPECT_EQ(f.pgcPrincipal->ActivePage(), f.tsCadastro);
    // Only the name is typed. The code stays at "00", so saving draws the number after the demo's
    // 06.
    s.Type(f.EditDoCampo("NOME"), "agente do lookup");
    s.Click(f.btnSalvar);
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(CodigoDe("AGENTE DO LOOKUP"), "07");
}

// Follows one technician from the refused blank name through insertion, change, search and
// listing.
TEST_F(AgentesTest, TechniciansNeedOnlyANameAndKeepTheirResponsibility) {
    auto& f = Abre<TfrmResponsaveis>();
    EXPECT_EQ(f.Caption(), ".: Cadastro de Técnicos e Responsáveis Legais");
    EXPECT_EQ(f.EditDoCampo("CD_RESPONSAVEL"), nullptr);  // the key is always drawn
    const int64_t maior = QueryMain("SELECT COALESCE(MAX(CD_RESPONSAVEL), 0) FROM ZQ_RESPONSAVEIS").rows[0][0].AsInteger();

    s.Click(f.btnIncluir);
    EXPECT_EQ(Foco(), f.EditDoCampo("NOME")->Id());
    // No responsibility is proposed; left untouched, it is stored as NULL, not as an empty text.
    EXPECT_EQ(f.dbcFLG_TECNICO_LEGAL->Text(), "");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O nome do responsável é obrigatório!"});
    s.Type(f.EditDoCampo("NOME"), "helena de castro");
    s.Type(f.EditDoCampo("CPF"), "123.456.789-00");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    auto linha = QueryMain("SELECT CD_RESPONSAVEL, CPF, FLG_TECNICO_LEGAL FROM ZQ_RESPONSAVEIS "
                           "WHERE NOME = 'HELENA DE CASTRO'").rows;
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0].AsInteger(), maior + 1);
    EXPECT_EQ(linha[0][1].AsString(), "123.456.789-00");  // kept as typed
    EXPECT_TRUE(linha[0][2].IsNull());
    EXPECT_EQ(Lista(f), std::vector<std::string>{"HELENA DE CASTRO"});

    // The combo shows the item of the code and stores the code of the item chosen.
    s.Click(f.btnAlterar);
    EXPECT_EQ(Foco(), f.EditDoCampo("NOME")->Id());
    s.SetValue(f.dbcFLG_TECNICO_LEGAL, "Text", "Representante legal");
    // Text and index are both sent for the choice. Item 1, "Representante legal", is stored as the
    // code "L", checked below.
    s.SetValue(f.dbcFLG_TECNICO_LEGAL, "ItemIndex", 1);
    s.Type(f.EditDoCampo("CONSELHO"), "cra");
    s.Type(f.EditDoCampo("NUMEROCR"), "4521");
    s.Type(f.EditDoCampo("UFCR"), "mg");
    s.Click(f.btnSalvar);
    linha = QueryMain("SELECT FLG_TECNICO_LEGAL, CONSELHO FROM ZQ_RESPONSAVEIS WHERE NOME = 'HELENA DE CASTRO'").rows;
    EXPECT_EQ(linha[0][0].AsString(), "L");
    EXPECT_EQ(linha[0][1].AsString(), "CRA");
    // After Cancelar the combo must still show the item's text, found again from the stored "L".
    s.Click(f.btnCancelar);
    EXPECT_EQ(f.dbcFLG_TECNICO_LEGAL->Text(), "Representante legal");

    Pesquisa(f, "castro' OR 'A'='A");
    EXPECT_TRUE(Lista(f).empty());
    Pesquisa(f, "de castro");
    EXPECT_EQ(Lista(f), std::vector<std::string>{"HELENA DE CASTRO"});
    s.Click(f.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(previas[0].filename().string().starts_with("Tecnicos_e_Responsaveis_Legais_"));
    const std::string pdf = PdfText(previas[0]);
    // "CRA" and "MG" were typed in lower case, so the listing shows the stored capitals.
    for (const char* texto : {"Relação de Técnicos e Responsáveis", "Matrícula", "UF", "CRA", "4521", "MG"})
        EXPECT_NE(pdf.find(texto), std::string::npos) << texto << "\n" << pdf;
}

}  // namespace
}  // namespace tolv
