// Printing from a screen in a session: the listing reaches the preview page,
// which shows the session's own PDF, prints by itself only a printer report,
// and gives control back to the screen when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/modulos_sessao.h"
#include "core/dm_principal.h"
#include "framework/web/test_session.h"
#include "reports/f_impressao.h"
#include "reports/listagem_cadastro.h"
#include "reports/sessao_relatorio.h"
#include "shell/main_module.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;
using fw::web::Json;

// Prints from inside a test session and judges the result by the commands sent to the browser. The
// preview is modal: ts.Run returns while its lambda is still held inside the print call, and the
// lambda goes on only when a later Click or Fire closes the form. The voltou flags mark that
// moment. Previa and Url read the log of sent commands to find the open form and the address its
// viewer was given.
class PreviaTest : public ::testing::Test {
protected:
    PreviaTest() {
        ts.Run([this] {
            TuMM& mm = uMM(ts.Get());
            mm.CAM_BANCO = dbs.Paths().main;
            mm.CAM_LOG = dbs.Paths().log;
            mm.CAM_FOTOS = dbs.Paths().photo;
            mm.US_LOGIN = "ana.souza";
        });
        cdsLista.LoadPacket({{{.name = "PV_CODIGO", .type = fw::data::FieldType::Integer},
                              {.name = "PV_DESCRI", .type = fw::data::FieldType::String, .size = 60}},
                             {{fw::data::Value(int64_t(1)), fw::data::Value(std::string("INTERDIÇÃO"))},
                              {fw::data::Value(int64_t(2)), fw::data::Value(std::string("NOTIFICAÇÃO"))}}});
    }

    //! The preview the session shows now, or null.
    TfrmImpressao* Previa() {
        TfrmImpressao* found = nullptr;
        // The log keeps forms that were closed since, so each one is looked up again and counts
        // only while it is showing. With several open, the last one sent wins.
        for (const Json& c : ts.AllSent().OfKind("showForm")) {
            auto* comp = ts.Get().FindById(c["id"].get<uint32_t>());
            if (auto* f = dynamic_cast<TfrmImpressao*>(comp); f && f->Showing()) found = f;
        }
        return found;
    }
    //! The URL last given to a component, in its creation or a later change.
    std::string Url(const fw::web::Component& c) {
        std::string url;
        // Commands are read in the order sent and each match overwrites the one before, so a later
        // change wins over the value given at creation.
        for (const Json& cmd : ts.AllSent().Items()) {
            if (cmd.value("id", 0u) != c.Id()) continue;
            if (cmd.value("op", "") == "create" && cmd.contains("props") && cmd["props"].contains("Url"))
                url = cmd["props"]["Url"].get<std::string>();
            if (cmd.value("op", "") == "set" && cmd.value("prop", "") == "Url") url = cmd["value"].get<std::string>();
        }
        if (url.empty()) {
            Json last = ts.AllSent().LastSet(int(c.Id()), "Url");
            if (last.is_string()) url = last.get<std::string>();
        }
        return url;
    }

    // Declared before the session, so the databases outlive it on destruction.
    testing::TestDatabases dbs{false};
    fw::web::TestSession ts;
    fw::data::ClientDataSet cdsLista{"cdsLista"};
    const ListagemCadastro listagem{"Providencias",
                                    {.title = "Relação de Providências",
                                     .columns = {{"Código", "PV_CODIGO", 20}, {"Descrição", "PV_DESCRI"}}}};
};

TEST_F(PreviaTest, AListingOpensInThePreviewAndComesBackOnSair) {
    bool voltou = false;
    ts.Run([&] {
        ImprimirListagem(REL(), dm(), listagem, cdsLista);
        voltou = true;
    });
    EXPECT_FALSE(voltou);  // the preview is modal
    TfrmImpressao* p = Previa();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), "Visualizar Relatório");
    EXPECT_EQ(p->Tag(), 0);
    const fs::path arquivo = p->Arquivo;
    EXPECT_EQ(arquivo.parent_path(), fs::path(ts.Get().CacheFolder()));
    // rfind with position 0 tests for a prefix; the rest of the name is the time of the print.
    EXPECT_EQ(arquivo.filename().string().rfind("Providencias_", 0), 0u);
    EXPECT_EQ(Url(*p->fmeRelatorio), ts.Get().FileUrl(arquivo.filename().string()) + "#zoom=100");
    EXPECT_TRUE(ts.AllSent().OfKind("call").empty());  // nothing printed by itself
    EXPECT_NE(PdfText(arquivo).find("Relação de Providências"), std::string::npos);
    // "Exportar" offers its two entries, which change nothing; the send is hidden.
    EXPECT_TRUE(p->SalvarparaDOC1->Visible());
    EXPECT_TRUE(p->SalvarparaXLS1->Visible());
    EXPECT_FALSE(p->btnFluxo->Visible());
    ts.Click(p->SalvarparaDOC1);
    ts.Click(p->SalvarparaXLS1);
    EXPECT_TRUE(ts.Sent().OfKind("download").empty());
    EXPECT_EQ(Previa(), p);

    ts.Click(p->btnSair);
    EXPECT_TRUE(voltou);
    EXPECT_EQ(Previa(), nullptr);
}

TEST(GeraCodigoOrigem, EveryOtherHexDigitOfTheGuid) {
    // Braces and hyphens are skipped and the even places are kept: of 6F9619FF the 2nd, 4th, 6th
    // and 8th digits give F69F. The 32 digits make a code of 16.
    EXPECT_EQ(GeraCodigoOrigem("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), "F69FB6014D00F94F");
}

TEST_F(PreviaTest, APrinterReportPrintsHiddenAndClosesAfterPrint) {
    bool voltou = false;
    fw::report::Report rep;
    fw::report::ListingDesign design = listagem.layout;
    ts.Run([&] {
        // No pipeline is bound to rep in this test, so the rows are put in the data module's own
        // dataset.
        dm().cdsLista->Close();
        cdsLista.CopyDataTo(*dm().cdsLista);
        rep.SetLayout(fw::report::BuildListingLayout(design));
        // Set after SetLayout, which would replace it with the whole layout. This value turns the
        // preview into a print: Tag is 1 instead of 0 and the page gets the imprimeRelatorio call.
        rep.GetLayout().device_type = "PRINTER";
        GerarRelatorioImpressao("Providencias", rep);
        voltou = true;
    });
    TfrmImpressao* p = Previa();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Tag(), 1);
    const auto calls = ts.AllSent().OfKind("call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["name"], "imprimeRelatorio");
    EXPECT_EQ(calls[0]["id"], p->fmeRelatorio->Id());
    // Stands in for the browser reporting that printing ended, which closes the form and lets the
    // lambda finish without a click.
    ts.Fire(p->fmeRelatorio, "AfterPrint");
    EXPECT_TRUE(voltou);
    EXPECT_EQ(Previa(), nullptr);
}

TEST_F(PreviaTest, RenderFailuresAndForeignFilesShowMessagesNotPreviews) {
    fw::report::Report rep;
    ts.Run([&] {
        rep.SetLayout(fw::report::BuildListingLayout(listagem.layout));
        // Nothing is bound under this name, so the render fails and the print call returns without
        // opening a form.
        rep.SetMainPipeline("NaoExiste");
        GerarRelatorioImpressao("Falha", rep);
    });
    EXPECT_EQ(Previa(), nullptr);
    const auto msgs = ts.AllSent().Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].rfind("Não foi possível gerar a impressão do documento!", 0), 0u) << msgs[0];

    // A file outside the session's folder is never given a URL.
    const fs::path fora = fs::path(ts.Get().CacheFolder()).parent_path() / "fora.pdf";
    std::ofstream(fora) << "%PDF";
    ts.Run([&] { MostraPrevia(ts.Get(), {fora, nullptr, false}); });
    EXPECT_EQ(Previa(), nullptr);
    // AllSent accumulates over the test: the failed render left one message, so two or more means
    // the foreign file produced its own.
    EXPECT_GE(ts.AllSent().Messages().size(), 2u);
    // The file lies outside the session's folder, so the test removes it itself.
    fs::remove(fora);
}

}  // namespace
}  // namespace tolv
