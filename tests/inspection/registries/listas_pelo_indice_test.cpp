// Every registry list over the module's own tables, in every title's order
// both ways (the establishments' computed complexity too), reads its first
// and its last page along an index (the plan of each statement that read a
// page), and so do the pickers' searches by the start of a name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dm_principal.h"
#include "framework/data/data_provider.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "inspection/pickers/f_pesquisa_cnae.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "inspection/registries/f_cnae.h"
#include "inspection/registries/f_finalidade.h"
#include "inspection/registries/f_origem.h"
#include "inspection/registries/f_procedimento.h"
#include "inspection/registries/f_providencias.h"
#include "inspection/registries/f_responsaveis.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

// The constructor fills the tables and hooks the session's dataset, so that the text of each
// statement it opens lands in comandos. A test then drives a form and calls Ordenadas, which
// judges what was collected and empties it. An empty answer means that at least one page was read
// and that none of them was sorted.
class ListasPeloIndiceTest : public CadastroTest {
protected:
    ListasPeloIndiceTest() {
        // More rows than a search sorts at once, in every table: row I of 600.
        auto linhas = [&](const std::string& tabela, const std::string& valores) {
            ExecMain("INSERT INTO " + tabela +
                     " WITH RECURSIVE N AS (SELECT 0 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < "
                     "599) SELECT " + valores + " FROM N");
        };
        // Only the code is unique here: MOD(I, 7) leaves seven descriptions with about 86 rows
        // each, so an order by description meets long runs of ties. Codes from 5000 on stay clear
        // of the demo measures.
        linhas("ZQ_TBPROV (PV_CODIGO, PV_DESCRI)", "5000 + I, 'MEDIDA ' || MOD(I, 7)");
        linhas("ZQ_TBVIOR (OR_CODIGO, OR_DESCRI)", "5000 + I, 'ORIGEM ' || MOD(I, 7)");
        linhas("ZQ_TBVIFI (FI_CODIGO, FI_DESCRI)", "5000 + I, 'FINALIDADE ' || MOD(I, 7)");
        linhas("ZQ_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED)", "5000 + I, 'PROC ' || MOD(I, 7), '0101' || MOD(I, 5)");
        // The key is text and must differ in each row: I = 7 gives '9007-9/99' and I = 599 gives
        // '9599-9/99'.
        linhas("ZQ_TBCNAE (CN_CODIGO, CN_DESCRI)", "'9' || LPAD(I, 3, '0') || '-9/99', 'ATIVIDADE ' || MOD(I, 7)");
        linhas("ZQ_RESPONSAVEIS (CD_RESPONSAVEL, NOME, CONSELHO)", "5000 + I, 'TÉCNICO ' || MOD(I, 7), 'CRM'");
        linhas("ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO, NOME_FANTASIA, RAZAO_SOCIAL, DT_CADASTRO, ENDERECO, NUMERO, "
               "TEL, FLG_ISENTO, FLG_CADASTRO, FLG_LICENCA, CNPJ, FLG_ATIVO, FLG_COMPLEXIDADE)",
               "5000 + I, 'MERCADO ' || MOD(I, 7), 'MERCADO LTDA', DATE '2024-01-01' + MOD(I, 9), 'RUA ' || MOD(I, 5), "
               "MOD(I, 11), '3599', IIF(MOD(I, 2) = 0, 'S', NULL), 'S', NULL, '00.000.000/0001-' || MOD(I, 3), 'S', 'B'");
        s.Run([&] { dm().cdsGet_Data->BeforeOpen = [this](fw::data::ClientDataSet& d) { comandos.push_back(d.CommandText()); }; });
    }

    //! The statements that read a page since the last call, each with its
    //! plan where it sorts instead of walking an index.
    std::vector<std::string> Ordenadas() {
        std::vector<std::string> r;
        int lidas = 0;
        s.Run([&] {
            fw::data::DataProvider& provedor = *dm().cdsGet_Data->Provider();
            for (const std::string& sql : comandos) {
                // Page reads are told from the other statements by their ROWS clause; lookups and
                // counts without one are not judged.
                if (sql.find(" ROWS ") == std::string::npos) continue;
                ++lidas;
                const std::string plano = provedor.GetPlan(sql);
                // Firebird gives the plans of subqueries before the main one, so the text from the
                // last "PLAN " on belongs to the query that delivers the page.
                const std::string principal = plano.substr(plano.rfind("PLAN "));
                // ORDER after a table means its rows come in index order: "PLAN (ZQ_TBPROV ORDER
                // ...)" passes. "PLAN SORT (ZQ_TBPROV NATURAL)" is reported, and so is a plain
                // NATURAL read, which has neither word.
                if (principal.find(" ORDER ") == std::string::npos || principal.find("SORT") != std::string::npos)
                    r.push_back(principal + "\n  " + sql);
            }
        });
        // Without this, a list that read nothing would give an empty answer and pass.
        if (lidas == 0) r.push_back("no page was read");
        comandos.clear();
        return r;
    }
    std::vector<std::string> comandos;  //!< every statement run on the session's runner
};

TEST_F(ListasPeloIndiceTest, EveryTitleOrderOfEveryRegistryListWalksAnIndex) {
    struct Lista {
        const char* nome;
        std::function<TfrmCadastro&()> abre;
    };
    // The written return type matters: a deduced one would drop the reference and try to return
    // the form by value.
    const Lista listas[] = {
        {"ZQ_ESTABELECIMENTO", [&]() -> TfrmCadastro& { return Abre<TfrmEstabelecimento>(); }},
        {"ZQ_TBPROV", [&]() -> TfrmCadastro& { return Abre<TfrmProvidencias>(); }},
        {"ZQ_TBVIOR", [&]() -> TfrmCadastro& { return Abre<TfrmOrigem>(); }},
        {"ZQ_TBVIFI", [&]() -> TfrmCadastro& { return Abre<TfrmFinalidade>(); }},
        {"ZQ_TBPROC", [&]() -> TfrmCadastro& { return Abre<TfrmProcedimento>(); }},
        {"ZQ_TBCNAE", [&]() -> TfrmCadastro& { return Abre<TfrmCNAE>(); }},
        {"ZQ_RESPONSAVEIS", [&]() -> TfrmCadastro& { return Abre<TfrmResponsaveis>(); }},
    };
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.nome);
        TfrmCadastro& f = l.abre();
        Pesquisa(f, "");
        // Pages count from 0. With 20 rows a page, 600 rows give 599 / 20 = 29; without the - 1 an
        // exact multiple would ask for page 30, one past the end.
        const int ultima = (Total(f) - 1) / f.dbgLista->PageRows();
        ASSERT_GT(Total(f), 500);
        s.Fire(f.dbgLista, "page", {{"page", ultima}});
        EXPECT_EQ(Ordenadas(), std::vector<std::string>{}) << "the list's own order";
        // The columns come from the form's own description, so a column added there is tested
        // without a change here.
        for (const ColunaCadastro& c : f.Info().colunas) {
            for (bool crescente : {true, false}) {
                s.Fire(f.dbgLista, "sort", {{"field", c.campo}, {"ascending", crescente}});
                s.Fire(f.dbgLista, "page", {{"page", ultima}});
                // Ordenadas starts afresh on each call, so a failure belongs to this column and
                // direction alone.
                EXPECT_EQ(Ordenadas(), std::vector<std::string>{}) << c.campo << (crescente ? " ascending" : " descending");
            }
        }
    }
}

TEST_F(ListasPeloIndiceTest, PickersSearchingByTheStartOfANameWalkItsIndex) {
    auto busca = [&](TfrmPesqEndereco& f, const std::string& texto) {
        s.Type(f.edConteudo, texto);
        s.Click(f.btnPesquisa);
        s.Fire(f.dbgLista, "page", {{"page", 20}});
    };
    TfrmPesq_Estabelecimento* estab = nullptr;
    s.Run([&] {
        // The pointer is set before ShowModal because that call does not return until the window
        // closes, while Run comes back with it still open.
        estab = &s.Get().FormInstance<TfrmPesq_Estabelecimento>();
        estab->ShowModal();
    });
    busca(*estab, "merc");
    EXPECT_EQ(Ordenadas(), std::vector<std::string>{});
    TfrmPesq_CNAE* cnae = nullptr;
    s.Run([&] {
        cnae = &s.Get().FormInstance<TfrmPesq_CNAE>();
        cnae->ShowModal();
    });
    busca(*cnae, "ativ");
    EXPECT_EQ(Ordenadas(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tolv
