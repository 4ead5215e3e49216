// The session report object: stored layouts by origin and by name, the
// print's file, paper and preview, its failures, and the screen's hooks
// applied to whatever layout is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/report/memory_pipeline.h"
#include "reports/atalhos_relatorio.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

namespace rep = fw::report;
namespace fs = std::filesystem;

//! A one-band layout: a label and one data text over "Lista".
rep::Layout Simples(const std::string& nome, const std::string& rotulo, const std::string& pipeline = "Lista") {
    rep::Layout l;
    l.name = nome;
    l.pipeline = pipeline;
    rep::Band& title = l.AddBand(rep::BandKind::Title, "Titulo", 10);
    rep::Component lbl;
    lbl.name = "lblTitulo";
    lbl.text = rotulo;
    lbl.width = 150;
    title.components.push_back(lbl);
    rep::Band& detail = l.AddBand(rep::BandKind::Detail, "Detalhe", 5);
    rep::Component dbt;
    dbt.kind = rep::ComponentKind::DBText;
    dbt.name = "dbtSITUACAO";
    dbt.field = "SITUACAO";
    dbt.width = 150;
    detail.components.push_back(dbt);
    return l;
}

std::vector<std::string> Arquivos(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(NomeArquivoImpressao, TitlesBecomeFileNames) {
    const auto t = HoraFixa();
    struct Caso {
        const char* titulo;
        const char* nome;
    } casos[] = {
        {"Rel_Visitas_Realizadas", "Rel_Visitas_Realizadas_143512.123"},
        {"Listagem Visitas", "Listagem_Visitas_143512.123"},
        {"Produção: 1.2", "Producao_12_143512.123"},
        {"  Ficha: Estabelecimento. ", "Ficha_Estabelecimento_143512.123"},
    };
    for (const auto& c : casos) EXPECT_EQ(NomeArquivoImpressao(c.titulo, t), c.nome) << c.titulo;
    EXPECT_EQ(NomeArquivoImpressao("x", {fw::data::Date::FromYmd(2026, 1, 2), fw::data::Time::FromHms(3, 4, 5, 6)}),
              "x_030405.006");
}

TEST_F(ReportsTest, DefaultLayoutOfAnOriginKeepsTheScreensPipeline) {
    rep::Report tela(Simples("TELA", "Layout da tela"));
    // No default in the origin: false, report untouched.
    Grava("COMUM", "LISESTAB", rep::SaveLayout(Simples("COMUM", "Comum")), "N");
    EXPECT_FALSE(rel->Rel_CarregarLayoutPadrao(tela, "LISESTAB"));
    EXPECT_EQ(tela.GetLayout().name, "TELA");

    rep::Layout guardado = Simples("GUARDADO", "Layout guardado", "OutroPipeline");
    guardado.device_type = "printer";
    Grava("PADRAO", "LISESTAB", rep::SaveLayout(guardado), "S");
    EXPECT_TRUE(CarregarLayoutPadrao(*rel, tela, "LISESTAB"));
    EXPECT_EQ(tela.GetLayout().name, "GUARDADO");
    EXPECT_EQ(tela.MainPipeline(), "Lista");  // put back, whatever the stored layout names
    // Codes match exactly.
    rep::Report outra(Simples("TELA", "x"));
    EXPECT_FALSE(rel->Rel_CarregarLayoutPadrao(outra, "lisestab"));
    EXPECT_FALSE(dm->cdsLayout->Active());
}

TEST_F(ReportsTest, ForeignOrBrokenStoredLayoutsKeepTheScreensOwn) {
    const std::string estrangeiro = std::string("TPF0\x0bTppReport\x09repLista", 21) + std::string(64, '\0');
    Grava("VELHO", "VISFORM", estrangeiro, "S");
    Grava("QUEBRADO", "COMPVIS", std::string(rep::SaveLayout(Simples("Q", "q"))).substr(0, 60), "S");
    rep::Report tela(Simples("TELA", "Layout da tela"));
    EXPECT_FALSE(rel->Rel_CarregarLayoutPadrao(tela, "VISFORM"));
    EXPECT_FALSE(rel->Rel_CarregarLayoutPadrao(tela, "COMPVIS"));
    EXPECT_EQ(tela.GetLayout(), Simples("TELA", "Layout da tela"));
    EXPECT_TRUE(erros_mostrados.empty());  // a default load never shows a message

    // By name: a missing name changes nothing; an unreadable blob says so, the layout kept.
    EXPECT_NO_THROW(CarregarLayoutNome(*rel, tela, "NAO_EXISTE"));
    EXPECT_EQ(tela.GetLayout().name, "TELA");
    try {
        rel->Rel_CarregarLayoutNome(tela, "VELHO");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "O layout \"VELHO\" não pôde ser lido (formato desconhecido).");
    }
    EXPECT_EQ(tela.GetLayout().name, "TELA");

    // A readable one by name brings its own pipeline binding.
    Grava("FICESTAB", "FICESTAB", rep::SaveLayout(Simples("FICHA", "Ficha", "Estab")), nullptr);
    rel->Rel_CarregarLayoutNome(tela, "FICESTAB");
    EXPECT_EQ(tela.GetLayout().name, "FICHA");
    EXPECT_EQ(tela.MainPipeline(), "Estab");
}

TEST_F(ReportsTest, PrintWritesTheFileOnA4AndShowsIt) {
    rep::MemoryPipeline lista({"SITUACAO"}, {{Value(std::string("ATIVO"))}, {Value(std::string("BAIXADO"))}});
    rep::Report tela(Simples("TELA", "Relação de Situações"));
    tela.BindPipeline("Lista", lista);
    rel->Rel_GerarRelatorioImpressao("Listagem Visitas", tela, "", "");
    ASSERT_TRUE(erros_mostrados.empty()) << erros_mostrados.front();
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_EQ(previas[0].arquivo, cache / "Listagem_Visitas_143512.123.pdf");
    EXPECT_FALSE(previas[0].imprimir);
    EXPECT_EQ(tela.GetLayout().page.paper, rep::PaperKind::A4);  // designed on Letter
    EXPECT_EQ(Arquivos(cache), std::vector<std::string>{"Listagem_Visitas_143512.123.pdf"});
    const std::string texto = PdfText(previas[0].arquivo);
    EXPECT_NE(texto.find("Relação de Situações"), std::string::npos);
    EXPECT_NE(texto.find("BAIXADO"), std::string::npos);
    EXPECT_TRUE(dm->cdsCliente->Active());  // the municipality header was loaded for the print

    // The same title in the same millisecond overwrites; custom paper and a
    // printer device type are kept as designed.
    tela.GetLayout().page.paper = rep::PaperKind::Custom;
    tela.GetLayout().page.width = 100;
    tela.GetLayout().page.height = 150;
    tela.GetLayout().device_type = "PrInTeR";
    rel->Rel_GerarRelatorioImpressao("Listagem Visitas", tela);
    ASSERT_EQ(previas.size(), 2u);
    EXPECT_TRUE(previas[1].imprimir);
    EXPECT_EQ(tela.GetLayout().page.paper, rep::PaperKind::Custom);
    EXPECT_EQ(Arquivos(cache).size(), 1u);
}

TEST_F(ReportsTest, EmptyDataPrintsABlankDocument) {
    rep::MemoryPipeline lista({"SITUACAO"});
    rep::Report tela(Simples("TELA", "Sem dados"));
    tela.BindPipeline("Lista", lista);
    rel->Rel_GerarRelatorioImpressao("Vazio", tela);
    EXPECT_TRUE(erros_mostrados.empty());
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(fs::exists(previas[0].arquivo));
}

TEST_F(ReportsTest, AFailedRenderShowsItsMessageAndLeavesNoFile) {
    rep::Report tela(Simples("TELA", "x", "NaoLigado"));
    rel->Rel_GerarRelatorioImpressao("Falha", tela);
    // The reason in the users' words, not the engine's.
    ASSERT_EQ(erros_mostrados.size(), 1u);
    EXPECT_EQ(erros_mostrados[0], "Não foi possível gerar a impressão do documento!\n\nErro: O layout usa a fonte de "
                                  "dados \"NaoLigado\", que este relatório não oferece.");
    EXPECT_TRUE(previas.empty());
    EXPECT_TRUE(Arquivos(cache).empty());

    // Margins wider than the page, then an unwritable cache folder: the
    // same kind of message, without the folder's path; nothing shown.
    rep::MemoryPipeline lista({"SITUACAO"});
    rep::Report estreita(Simples("TELA", "x"));
    estreita.BindPipeline("Lista", lista);
    estreita.GetLayout().page.paper = rep::PaperKind::Custom;
    estreita.GetLayout().page.width = 50;
    estreita.GetLayout().page.margin_left = estreita.GetLayout().page.margin_right = 30;
    rel->Rel_GerarRelatorioImpressao("Estreita", estreita);
    ASSERT_EQ(erros_mostrados.size(), 2u);
    EXPECT_EQ(erros_mostrados[1], "Não foi possível gerar a impressão do documento!\n\nErro: A página do layout é menor "
                                  "que as suas margens.");
    fs::remove_all(cache);
    rep::Report ok(Simples("TELA", "x"));
    ok.BindPipeline("Lista", lista);
    rel->Rel_GerarRelatorioImpressao("Sem pasta", ok);
    ASSERT_EQ(erros_mostrados.size(), 3u);
    EXPECT_EQ(erros_mostrados[2], "Não foi possível gerar a impressão do documento!\n\nErro: Não foi possível gravar o "
                                  "documento no servidor.");
    EXPECT_TRUE(previas.empty());
}

TEST_F(ReportsTest, AFailureBeforeRenderingIsTheShortcutsMessage) {
    // The header cannot be read: a file that is not a database (a database
    // away is a failure of connection, answered as such elsewhere).
    const fs::path falso = cache / "nao_e_banco.fdb";
    std::ofstream(falso) << std::string(65536, 'x');
    sessao.CAM_BANCO = falso.string();
    rep::MemoryPipeline lista({"SITUACAO"});
    rep::Report tela(Simples("TELA", "x"));
    tela.BindPipeline("Lista", lista);
    EXPECT_ANY_THROW(rel->Rel_GerarRelatorioImpressao("Falha", tela));
    GerarRelatorioImpressao(*rel, "Falha", tela);  // returns normally
    EXPECT_EQ(erros_mostrados, std::vector<std::string>{"Erro, Não foi possível gerar a impressão do documento"});
}

TEST_F(ReportsTest, ScreenHooksApplyToTheLoadedLayout) {
    // The screen computes the situation text and the title; the stored layout
    // moves things around but keeps the component names.
    rep::MemoryPipeline lista({"SITUACAO"}, {{Value(std::string("A"))}, {Value(std::string("B"))}});
    rep::Report tela(Simples("TELA", "Layout da tela"));
    tela.BindPipeline("Lista", lista);
    tela.GetHooks().OnGetText("dbtSITUACAO", [](std::string& t) { t = t == "A" ? "ATIVO" : "BAIXADO"; });
    tela.GetHooks().OnGetText("lblTitulo", [](std::string& t) { t += " - calculado"; });
    rep::Layout guardado = Simples("GUARDADO", "Layout guardado");
    guardado.bands[0].height = 30;
    Grava("PADRAO", "LISESTAB", rep::SaveLayout(guardado), "S");
    ASSERT_TRUE(rel->Rel_CarregarLayoutPadrao(tela, "LISESTAB"));
    rel->Rel_GerarRelatorioImpressao("Ganchos", tela);
    ASSERT_EQ(previas.size(), 1u);
    const std::string texto = PdfText(previas[0].arquivo);
    EXPECT_NE(texto.find("Layout guardado - calculado"), std::string::npos) << texto;
    EXPECT_NE(texto.find("ATIVO"), std::string::npos);
    EXPECT_NE(texto.find("BAIXADO"), std::string::npos);

    // A template file loaded by hand keeps them too, and is written back beside the prints.
    const fs::path arquivo = cache / "importado.json";
    rep::SaveLayoutFile(Simples("IMPORTADO", "Importado"), arquivo);
    const std::string novo = rel->Rel_AtribuiMetodosLayout(tela, "repLista", arquivo);
    EXPECT_EQ(novo, (cache / "REPLISTA_NEW.RTM").string());
    EXPECT_EQ(rep::LoadLayoutFile(novo).layout.name, "IMPORTADO");
    EXPECT_NE(tela.GetHooks().Text("dbtSITUACAO"), nullptr);
    std::ofstream(cache / "estranho.rtm") << "TPF0 binary";
    EXPECT_EQ(rel->Rel_AtribuiMetodosLayout(tela, "repLista", cache / "estranho.rtm"), "");
    EXPECT_EQ(tela.GetLayout().name, "IMPORTADO");
}

}  // namespace
}  // namespace tolv
