// Every search box of the built screens fed what people paste into them:
// quotes, SQL fragments, LIKE wildcards, very long text, control characters
// and characters the WIN1252 columns cannot hold. The list shows exactly the
// rows holding the text as typed, or a clear Portuguese message says why
// there are none; a database's own message never reaches the user. A record
// typed with such characters is refused with a message and nothing is saved.
#include <gtest/gtest.h>

#include <functional>

#include "inspection/registries/f_finalidade.h"
#include "inspection/registries/f_origem.h"
#include "inspection/registries/f_providencias.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "shell/escolhe_unidade.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/shell/modulo_fixture.h"

namespace tolv {
namespace {

//! The texts a database's own messages are made of; none may reach the user.
bool MensagemDoBanco(const std::string& m) {
    for (const char* marca : {"transliterat", "arithmetic", "truncation", "Dynamic SQL", "SQLSTATE", "isc_",
                              "conversion error", "Malformed string", "Ocorreu o seguinte erro", "Erro:"})
        if (m.find(marca) != std::string::npos) return true;
    return false;
}

const char* const kNaoGravavel =
    "Atenção!!! \n\nO texto informado contém caracteres que não podem ser gravados (como emojis ou letras de outros "
    "alfabetos).\nA operação será cancelada.\n\nCorrija o texto e tente novamente.";

struct Membro {
    const char* tabela;
    const char* chave;
    const char* descricao;
    std::function<TfrmCadastro&(CadastroTest&)> abre;
};

class Busca : public CadastroTest {
protected:
    template <class F>
    static std::function<TfrmCadastro&(CadastroTest&)> Abridor() {
        return [](CadastroTest& t) -> TfrmCadastro& { return static_cast<Busca&>(t).Abre<F>(); };
    }
    int64_t Linhas(const std::string& tabela) { return QueryMain("SELECT COUNT(*) FROM " + tabela).rows[0][0].AsInteger(); }

    const Membro membros[4] = {
        {"ZQ_TBPROV", "PV_CODIGO", "PV_DESCRI", Abridor<TfrmProvidencias>()},
        {"ZQ_TBVIOR", "OR_CODIGO", "OR_DESCRI", Abridor<TfrmOrigem>()},
        {"ZQ_TBVIFI", "FI_CODIGO", "FI_DESCRI", Abridor<TfrmFinalidade>()},
        {"TIPO_ANEXO", "ID_TIPO_ANEXO", "DE_TIPO_ANEXO", Abridor<TfrmTipo_Anexo>()},
    };
};

TEST_F(Busca, EveryRegistrySearchFindsTheTextAsTyped) {
    const char* const marcados[] = {"MARCA 50% DO PRAZO", "MARCA A_B", "MARCA AXB", "MARCA D'ÁGUA", "MARCA \"ASPAS\"",
                                    "MARCA BARRA \\ INVERTIDA", "MARCA ÇÃO"};
    struct Caso {
        std::string texto;
        std::vector<std::string> achados;  //!< of the rows above; empty: none
    };
    const std::string longo(20000, 'M');
    const Caso casos[] = {
        {"marca 50%", {"MARCA 50% DO PRAZO"}},
        {"%", {"MARCA 50% DO PRAZO"}},
        {"%%", {}},
        {"_", {"MARCA A_B"}},
        {"a_b", {"MARCA A_B"}},
        {"'", {"MARCA D'ÁGUA"}},
        {"''", {}},
        {"d'água", {"MARCA D'ÁGUA"}},
        {"\"aspas\"", {"MARCA \"ASPAS\""}},
        {"\\", {"MARCA BARRA \\ INVERTIDA"}},
        {"marca çã", {"MARCA ÇÃO"}},
        {"' OR 1=1 --", {}},
        {"X%' OR 1=1 OR '%'='", {}},
        {"'; DELETE FROM ZQ_TBPROV; --", {}},
        {"MARCA\" OR \"1\"=\"1", {}},
        {"[A-Z]%", {}},
        {"MARCA\t50%", {}},
        {"MARCA\nA", {}},
        {std::string("MAR\0CA", 6), {}},
        {longo, {}},
        {"marca " + longo, {}},
        {"😀", {}},
        {"MARCA 😀", {}},
        {"中文", {}},
        {"MARCA ÇÃO 中", {}},
        {"\xC3\x28", {}},  // not UTF-8
        {"MARCA \xE2\x82\xAC", {}},  // the euro sign, which WIN1252 holds
    };
    for (const Membro& m : membros) {
        SCOPED_TRACE(m.tabela);
        int codigo = 900;
        for (const char* d : marcados) {
            std::string lit = d;
            for (size_t p = 0; (p = lit.find('\'', p)) != std::string::npos; p += 2) lit.insert(p, "'");
            ExecMain(std::string("INSERT INTO ") + m.tabela + " (" + m.chave + ", " + m.descricao + ") VALUES (" +
                     std::to_string(codigo++) + ", '" + lit + "')");
        }
        const int64_t linhas = Linhas(m.tabela);
        TfrmCadastro& f = m.abre(*this);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto.substr(0, 40));
            Pesquisa(f, c.texto);
            for (const std::string& msg : Mensagens()) EXPECT_FALSE(MensagemDoBanco(msg)) << msg;
            // Rows of the demo data may hold the text too: only the marked ones are checked.
            std::vector<std::string> achados;
            for (const std::string& d : Lista(f))
                if (d.starts_with("MARCA")) achados.push_back(d);
            EXPECT_EQ(achados, c.achados);
            if (c.texto.find("MARCA") == 0 || c.texto.find("marca") == 0 || c.achados.size()) {
                EXPECT_EQ(Lista(f).size(), c.achados.size());
            }
        }
        EXPECT_EQ(Linhas(m.tabela), linhas);
        // The window still works: every row comes back.
        Pesquisa(f, "");
        EXPECT_EQ(Total(f), linhas);
        s.Click(f.btnSair);
    }
}

TEST_F(Busca, ARecordWithCharactersTheTableCannotHoldIsRefusedWithAMessage) {
    for (const Membro& m : membros) {
        SCOPED_TRACE(m.tabela);
        const int64_t linhas = Linhas(m.tabela);
        TfrmCadastro& f = m.abre(*this);
        auto* descricao = f.EditDoCampo(m.descricao);
        ASSERT_NE(descricao, nullptr);
        for (const std::string texto : {"CAFÉ ☕", "报告", "MARCA 😀 FIM"}) {
            SCOPED_TRACE(texto);
            s.Click(f.btnIncluir);
            if (auto* cod = f.EditDoCampo(m.chave)) s.Type(cod, "777");
            s.Type(descricao, texto);
            s.Click(f.btnSalvar);
            const auto msgs = Mensagens();
            ASSERT_EQ(msgs.size(), 1u) << ::testing::PrintToString(msgs);
            EXPECT_EQ(msgs[0], kNaoGravavel);
            EXPECT_EQ(Linhas(m.tabela), linhas);
            // Still being edited, as typed: the user corrects it or cancels.
            EXPECT_TRUE(f.btnSalvar->Enabled());
            EXPECT_EQ(f.Registro().FieldByName(m.descricao).AsString(), texto);
            s.Click(f.btnCancelar);
        }
        // A text it can hold still saves.
        s.Click(f.btnIncluir);
        if (auto* cod = f.EditDoCampo(m.chave)) s.Type(cod, "778");
        s.Type(descricao, "café € ok");
        s.Click(f.btnSalvar);
        EXPECT_TRUE(s.Sent().HasMessage("Registro salvo com sucesso!")) << ::testing::PrintToString(Mensagens());
        EXPECT_EQ(Linhas(m.tabela), linhas + 1);
        EXPECT_EQ(QueryMain(std::string("SELECT COUNT(*) FROM ") + m.tabela + " WHERE " + m.descricao + " = 'CAFÉ € OK'")
                      .rows[0][0]
                      .AsInteger(),
                  1);
        s.Click(f.btnSair);
    }
}

class EscolheUnidadeBusca : public ModuloTeste {};

TEST_F(EscolheUnidadeBusca, TheUnitSearchBoxesMoveOnlyToWhatTheTextMeans) {
    auto s = AbreUsuario("5", "hcosta");  // no units of her own: every active unit is offered
    TfrmEscolhe_Unidade* f = nullptr;
    for (const fw::web::Json& c : s->AllSent().OfKind("showForm"))
        if (auto* e = dynamic_cast<TfrmEscolhe_Unidade*>(s->Get().FindById(c["id"].get<uint32_t>()))) f = e;
    ASSERT_NE(f, nullptr);
    struct Caso {
        fw::web::Edit* caixa;
        std::string texto;
        int unidade;  //!< highlighted afterwards; 0: where it was (the first row, unit 1)
    };
    const std::string longo(20000, 'U');
    const Caso casos[] = {
        {f->edNome, "ubs jardim glória", 3},
        {f->edNome, "  vigilância ", 2},
        {f->edNome, "%", 0},
        {f->edNome, "_", 0},
        {f->edNome, "'", 0},
        {f->edNome, "' OR 1=1 --", 0},
        {f->edNome, "UBS%", 0},
        {f->edNome, longo, 0},
        {f->edNome, "UBS 😀", 0},
        {f->edNome, "中文", 0},
        {f->edNome, "\xC3\x28", 0},
        {f->edCodigo, "3", 3},
        {f->edCodigo, " 2 ", 2},
        {f->edCodigo, "3 OR 1=1", 0},
        {f->edCodigo, "'", 0},
        {f->edCodigo, "%", 0},
        {f->edCodigo, "99999999999999999999999", 0},
        {f->edCodigo, longo, 0},
        {f->edCodigo, "３", 0},  // a full-width digit is not a code
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.substr(0, 40));
        fw::web::Component* lista = f->dbgUnidades;
        ASSERT_EQ(s->Fire(lista, "select", {{"row", 0}}), 200);
        ASSERT_EQ(f->UnidadeSelecionada(), 1);
        s->Type(c.caixa, c.texto);
        EXPECT_EQ(s->Fire(c.caixa, "change"), 200);
        EXPECT_EQ(f->UnidadeSelecionada(), c.unidade ? c.unidade : 1);
        for (const std::string& msg : s->Sent().Messages()) EXPECT_FALSE(MensagemDoBanco(msg)) << msg;
        s->Type(c.caixa, "");
    }
}

}  // namespace
}  // namespace tolv
