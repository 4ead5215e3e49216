// Client datasets printed through the adapter: rows, the single-row header,
// and the screen's cursor left where it was.

#include <gtest/gtest.h>

#include <regex>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/report/listing_layout.h"
#include "framework/report/report.h"
#include "tests/report/report_test_util.h"

using namespace fw::report;
using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::FieldDef;
using fw::data::FieldType;
using fw::data::Value;

namespace {

// Prints two client datasets through DataSetPipeline and checks both the PDF text and the state
// the list is left in. Def describes the fields of the packets loaded into them; the five-row list
// feeds the printed rows and the one-row dataset the heading. A data source subscribed to the list
// counts record moves, so a print that disturbs the cursor in view of its listeners fails the
// test.
FieldDef Def(std::string name, FieldType type, int size = 0) {
    FieldDef d;
    d.name = std::move(name);
    d.type = type;
    d.size = size;
    return d;
}

}  // namespace

TEST(DataSetPipeline, PrintsTheDatasetAndKeepsItsCursor) {
    DataPacket lista;
    lista.fields = {Def("PV_CODIGO", FieldType::Integer), Def("PV_DESCRI", FieldType::String, 60)};
    for (int i = 1; i <= 5; ++i)
        lista.rows.push_back({Value(i), Value("ADVERTÊNCIA " + std::to_string(i))});
    ClientDataSet cdsLista("cdsLista");
    cdsLista.LoadPacket(lista);
    // Record 3 is neither first nor last, so a print that rewinds or stops at the end can't pass
    // the cursor check by chance.
    cdsLista.SetRecNo(3);

    DataPacket cliente;
    cliente.fields = {Def("CLIENTE", FieldType::String, 80), Def("MUNICIPIO", FieldType::String, 40)};
    cliente.rows = {{Value("PREFEITURA DE JOÃO MONLEVADE"), Value("JOÃO MONLEVADE")}};
    ClientDataSet cdsCliente("cdsCliente");
    cdsCliente.LoadPacket(cliente);

    fw::data::DataSource dsLista(&cdsLista);
    int moves_seen = 0;
    // Subscribed after SetRecNo(3), so that move isn't counted; the comparison adds 1 for
    // RecordChanged and 0 for other events.
    auto connection = dsLista.Subscribe([&](fw::data::DataEvent e, fw::data::Field*) {
        moves_seen += e == fw::data::DataEvent::RecordChanged;
    });

    ListingDesign design;
    design.title = "Relação de Providências";
    design.columns = {{"Código", "PV_CODIGO", 25}, {"Descrição", "PV_DESCRI"}};
    Report report(BuildListingLayout(design));
    DataSetPipeline ppLista(cdsLista), ppCabMun(cdsCliente);
    report.BindPipeline("Lista", ppLista);
    report.BindPipeline("CabMunicipio", ppCabMun);

    report_test::ScratchDir dir;
    report.RenderPdf(dir / "p.pdf", report_test::Options());
    std::string text = report_test::PdfText(dir / "p.pdf");
    EXPECT_NE(text.find("PREFEITURA DE JOÃO MONLEVADE"), std::string::npos) << text;
    EXPECT_NE(text.find("ADVERTÊNCIA 1"), std::string::npos) << text;
    EXPECT_NE(text.find("ADVERTÊNCIA 5"), std::string::npos) << text;
    // The \b keeps a count such as 50 from matching.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Quantidade:\s+5\b)"))) << text;

    EXPECT_EQ(cdsLista.RecNo(), 3);
    EXPECT_EQ(moves_seen, 0);

    // A closed list prints a blank page.
    cdsLista.Close();
    // The same bound pipelines are used again, so they have to look at the dataset at render time.
    report.RenderPdf(dir / "vazio.pdf", report_test::Options());
    EXPECT_EQ(report_test::PdfText(dir / "vazio.pdf").find_first_not_of(" \n\f"), std::string::npos);
}
