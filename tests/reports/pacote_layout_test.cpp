// Layout packages: data packets as XML, a package written and read back,
// a wrong password, and the screen hooks kept across a template import
// (band hooks by position).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/arquivos_7z.h"
#include "framework/data/data_packet_xml.h"
#include "framework/report/memory_pipeline.h"
#include "framework/util/child_process.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

namespace rep = fw::report;
namespace fs = std::filesystem;
using fw::data::FieldType;

// Takes data packets through XML and back, then a report's layout, header and datasets through a
// password-protected 7z package. The packet tests call the converters directly; the others share a
// fixture whose report binds three pipelines over two datasets. Saving writes the archive and
// passes its path to the EnviaArquivo callback. Loading unpacks under TEMPREL in the cache folder
// and fills a PacoteLayout, which Liga then binds to a second report. The hook tests also watch
// the store behind Eventos(), whose index must be back at zero after an export or an import.
TEST(DataPacketXml, EveryTypeRoundTripsAndNullsStayNull) {
    fw::data::DataPacket p;
    p.fields = {{.name = "COD", .type = FieldType::Integer},
                {.name = "NOME", .type = FieldType::String, .size = 60},
                {.name = "VALOR", .type = FieldType::Decimal, .precision = 15, .scale = 2},
                {.name = "TAXA", .type = FieldType::Float},
                {.name = "DIA", .type = FieldType::Date},
                {.name = "HORA", .type = FieldType::Time},
                {.name = "QUANDO", .type = FieldType::Timestamp},
                {.name = "ATIVO", .type = FieldType::Boolean},
                {.name = "FOTO", .type = FieldType::Blob},
                {.name = "OBS", .type = FieldType::Memo}};
    const fw::data::Date dia = fw::data::Date::FromYmd(2026, 2, 28);
    const fw::data::Time hora = fw::data::Time::FromHms(14, 5, 9, 120);
    // Values that a plain text copy would lose. Rows are written as XML attributes, where a parser
    // turns a raw line break into a space, so the line feed in NOME and the CR LF in OBS survive
    // only if written as character references. The blob has a zero byte and bytes that are not
    // valid UTF-8, so it needs an encoding of its own. The decimal is -1234.56, held as -123456
    // with scale 2.
    p.rows.push_back({Value(int64_t(7)), Value("Ação & <\"Cia\">\nfim"), Value(fw::data::Decimal{-123456, 2}),
                      Value(0.25), Value(dia), Value(hora), Value(fw::data::Timestamp{dia, hora}), Value(true),
                      Value(fw::data::Bytes{0, 1, 2, 250, 255}), Value("linha 1\r\nlinha 2")});
    p.rows.push_back(fw::data::Row(p.fields.size()));  // all null
    const fw::data::DataPacket lido = fw::data::DataPacketFromXml(fw::data::DataPacketToXml(p));
    ASSERT_EQ(lido.fields.size(), p.fields.size());
    for (size_t i = 0; i < p.fields.size(); ++i) {
        EXPECT_EQ(lido.fields[i].name, p.fields[i].name);
        EXPECT_EQ(lido.fields[i].type, p.fields[i].type) << p.fields[i].name;
        EXPECT_EQ(lido.rows[0][i], p.rows[0][i]) << p.fields[i].name;
        // IsNull instead of a comparison of text, so a null that came back as an empty string or a
        // zero fails here.
        EXPECT_TRUE(lido.rows[1][i].IsNull()) << p.fields[i].name;
    }
    // The loop compares names and types only; size and scale are further attributes of the
    // definition and are checked on the fields that set them.
    EXPECT_EQ(lido.fields[1].size, 60);
    EXPECT_EQ(lido.fields[2].scale, 2);
    // Only the definitions.
    EXPECT_TRUE(fw::data::DataPacketFromXml(fw::data::DataPacketToXml(p, false)).rows.empty());
}

TEST(DataPacketXml, WhatIsNotAPacketIsRefused) {
    // The cases fail at different depths: no document, another root element, a word in an integer
    // field, an unknown type name, and 20261340, which has the eight digits of a date but month 13
    // and day 40.
    const char* casos[] = {
        "",
        "<html><body/></html>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"doze\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nada\"/></FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW A=\"20261340\"/></ROWDATA></DATAPACKET>",
        "<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><DATAPACKET><ROWDATA/></DATAPACKET",
    };
    for (const char* c : casos) EXPECT_THROW(fw::data::DataPacketFromXml(c), fw::data::DataPacketXmlError) << c;
}

//! A report over two pipelines of one dataset with persistent fields, one
//! over rows opened without them, and the session's municipality header.
class PacoteTest : public ReportsTest {
protected:
    // Builds both kinds of dataset the package treats differently. One gets its fields through
    // AddField before CreateDataSet, the other takes them from the packet it loads. The text in
    // the first one's record must not travel in the package, while the two rows of the second
    // must.
    PacoteTest() {
        persistentes.AddField({.name = "COD", .type = FieldType::Integer});
        persistentes.AddField({.name = "NOME", .type = FieldType::String, .size = 40});
        persistentes.CreateDataSet();
        persistentes.AppendRecord({Value(int64_t(1)), Value("SEGREDO DA TELA")});
        fw::data::DataPacket p;
        p.fields = {{.name = "SITUACAO", .type = FieldType::String, .size = 10}};
        p.rows = {{Value("ATIVO")}, {Value("BAIXADO")}};
        abertos.LoadPacket(p);
        ppA = std::make_unique<rep::DataSetPipeline>(persistentes);
        ppB = std::make_unique<rep::DataSetPipeline>(persistentes);
        ppC = std::make_unique<rep::DataSetPipeline>(abertos);
        relatorio.SetName("repTeste");
        relatorio.BindPipeline("Dados", *ppA);
        relatorio.BindPipeline("Copia", *ppB);
        relatorio.BindPipeline("Situacoes", *ppC);
        rep::Layout l;
        l.name = "TESTE";
        l.pipeline = "Situacoes";
        rep::Component cab;
        cab.kind = rep::ComponentKind::DBText;
        cab.name = "dbtMunicipio";
        // This pipeline is not among the three bound above. Its data is the client record loaded
        // by CarregaCliente at the end of the constructor, so the package gets a fourth pipeline
        // and a third dataset.
        cab.pipeline = "CabMunicipio";
        cab.field = "MUNICIPIO";
        l.AddBand(rep::BandKind::Title, "bandTitulo", 10).components.push_back(cab);
        rep::Component sit;
        sit.kind = rep::ComponentKind::DBText;
        sit.name = "dbtSITUACAO";
        sit.field = "SITUACAO";
        l.AddBand(rep::BandKind::Detail, "bandDetalhe", 5).components.push_back(sit);
        relatorio.SetLayout(l);
        rel->EnviaArquivo = [this](const fs::path& a, const std::string& nome) { enviados.push_back({a, nome}); };
        dm->CarregaCliente();
    }

    // Members are destroyed in reverse order, so the report goes first, then the pipelines bound
    // to it, then the datasets they were built on. Keep this order. The names given here become
    // the file names in the package, in capitals.
    fw::data::ClientDataSet persistentes{"cdsPersistentes"};
    fw::data::ClientDataSet abertos{"cdsAbertos"};
    std::unique_ptr<rep::DataSetPipeline> ppA, ppB, ppC;
    rep::Report relatorio;
    std::vector<std::pair<fs::path, std::string>> enviados;
};

TEST_F(PacoteTest, PackageRoundTrip) {
    const fs::path pacote = rel->Rel_SalvarLayoutArquivo(relatorio, "Relatório de teste", "ZQ_TESTE");
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].first, pacote);
    EXPECT_EQ(enviados[0].second, "Report-143512.123.7z");

    // Bare names only (the archive keeps them sorted).
    const auto membros = ListaArquivo7z(pacote.string(), true);
    // The list is dereferenced below, so a package that cannot be listed has to stop the test
    // here.
    ASSERT_TRUE(membros);
    std::vector<std::string> nomes;
    for (const auto& m : *membros) nomes.push_back(m.nome);
    std::sort(nomes.begin(), nomes.end());
    // Four pipelines give only three dataset files, because Dados and Copia share one. The other
    // three members are the header, the template and the table of pipelines, the last two named
    // after the report.
    EXPECT_EQ(nomes, (std::vector<std::string>{"CABREL.XML", "CDSABERTOS.XML", "CDSCLIENTE.XML", "CDSPERSISTENTES.XML",
                                               "REPTESTE.RTM", "REPTESTEPIPE.XML"}));
    // Opened with another password it is refused.
    EXPECT_FALSE(DescompactaArquivo7z(pacote.string(), (cache / "x").string(), false));

    PacoteLayout lido;
    const std::string modelo = rel->Rel_CarregarLayoutArquivo(lido, pacote, "N");
    EXPECT_EQ(modelo, (cache / "TEMPREL" / "REPTESTE.RTM").string());
    EXPECT_EQ(rep::LoadLayoutFile(modelo).layout, relatorio.GetLayout());
    const CabecalhoPacote cab = LeCabecalho(cache / "TEMPREL" / "CABREL.XML");
    // The form name and the title are the last two arguments of the save call; the report name is
    // the one set in the fixture.
    EXPECT_EQ(cab.FORMNAME, "ZQ_TESTE");
    EXPECT_EQ(cab.REPORTNAME, "repTeste");
    EXPECT_EQ(cab.REPORTTITLE, "Relatório de teste");

    // Two pipelines over one dataset: two rows, one file; the header pipeline
    // belongs to the main data module.
    fw::data::ClientDataSet pipes;
    fw::data::LoadDataSetXml(pipes, cache / "TEMPREL" / "REPTESTEPIPE.XML");
    std::vector<std::string> linhas;
    for (pipes.First(); !pipes.Eof(); pipes.Next())
        linhas.push_back(pipes.FieldByName("NAMEPIPELINE").AsString() + "|" + pipes.FieldByName("USERPIPELINE").AsString() +
                         "|" + pipes.FieldByName("DATASET").AsString() + "|" + pipes.FieldByName("NAMEFORM").AsString() +
                         "|" + pipes.FieldByName("TYPEFORM").AsString());
    // The screen's pipelines come in name order, Copia before Dados, although Dados was bound
    // first; the header's row comes last. Form name and type are blank for datasets that belong to
    // no data module. The first column is PP plus the name in capitals, except for the header,
    // which has the fixed name PPCABMUN.
    EXPECT_EQ(linhas, (std::vector<std::string>{"PPCOPIA|Copia|CDSPERSISTENTES||", "PPDADOS|Dados|CDSPERSISTENTES||",
                                                "PPSITUACOES|Situacoes|CDSABERTOS||",
                                                "PPCABMUN|CabMunicipio|CDSCLIENTE|dm|TDATAMODULE"}));

    // Persistent fields: the structure only; fields made at open: the rows.
    ASSERT_EQ(lido.pipelines.size(), 4u);
    for (const auto& p : lido.pipelines) {
        if (p.usuario == "Dados" || p.usuario == "Copia") {
            // The fixture's one record stayed behind, yet the field definitions checked next came
            // through.
            EXPECT_TRUE(p.dados->IsEmpty());
            EXPECT_NE(p.dados->FindField("NOME"), nullptr);
        } else if (p.usuario == "Situacoes") {
            EXPECT_EQ(p.dados->RecordCount(), 2);
        } else {
            EXPECT_EQ(p.dados->FieldByName("MUNICIPIO").AsString(), "SÃO JOSÉ DO ITAÚNA");
        }
    }
    // Read back, the layout prints over the package's own data.
    rep::Report designer(rep::LoadLayoutFile(modelo).layout);
    // The new report has the layout but no data, so the texts found in its PDF can only come from
    // the package. Liga has to run before the render.
    lido.Liga(designer);
    ASSERT_GT(designer.RenderPdf(cache / "designer.pdf").page_count, 0);
    const std::string texto = PdfText(cache / "designer.pdf");
    EXPECT_NE(texto.find("BAIXADO"), std::string::npos);
    EXPECT_NE(texto.find("SÃO JOSÉ DO ITAÚNA"), std::string::npos);
}

TEST_F(PacoteTest, WrongPasswordOrDamagedPackageMakesNothing) {
    std::ofstream(cache / "CABREL.XML") << "x";
    // A sound archive under another password, with a member name that a real package also has, so
    // the refusal below is not about a missing header. The exit code is asserted because an
    // archive that was never made would be refused too.
    ASSERT_EQ(fw::util::RunProgram({"7zz", "a", "-pqualqueroutra", (cache / "outra.7z").string(),
                                    (cache / "CABREL.XML").string()})
                  .exit_code,
              0);
    std::ofstream(cache / "estragado.7z") << "7z nada disso";
    for (const char* arquivo : {"outra.7z", "estragado.7z"}) {
        PacoteLayout lido;
        // Failure is reported as an empty path, not as an exception, and the package object stays
        // empty.
        EXPECT_EQ(rel->Rel_CarregarLayoutArquivo(lido, cache / arquivo, "N"), "") << arquivo;
        EXPECT_TRUE(lido.pipelines.empty());
    }
}

TEST_F(PacoteTest, ExportKeepsTheScreenHooksAndTheStoreEndsEmpty) {
    relatorio.GetHooks().OnGetText("dbtSITUACAO", [](std::string& t) { t += "!"; });
    relatorio.GetHooks().OnBandPrint("bandDetalhe", [] { return true; });
    ASSERT_FALSE(rel->Rel_SalvarLayoutArquivo(relatorio, "t", "ZQ_TESTE").empty());
    EXPECT_NE(relatorio.GetHooks().Text("dbtSITUACAO"), nullptr);
    EXPECT_NE(relatorio.GetHooks().Band("bandDetalhe"), nullptr);
    // The export may use the store only in passing: rows left behind would mix with those of the
    // next report.
    EXPECT_EQ(rel->Eventos().IndexLists, 0);
    EXPECT_EQ(rel->Eventos().CdsListBand.RecordCount(), 0);
}

TEST_F(PacoteTest, ImportedTemplateGetsBandHooksByPositionAndComponentHooksByNameAndKind) {
    auto& h = relatorio.GetHooks();
    int detalhe = 0;
    h.OnBandPrint("bandDetalhe", [&] { ++detalhe; return true; });
    h.OnGetText("dbtSITUACAO", [](std::string& t) { t = "[" + t + "]"; });
    h.OnGetText("dbtMunicipio", [](std::string& t) { t += " (MG)"; });

    rep::Report r2(relatorio.GetLayout());
    r2.SetName("repTeste");
    auto& l = r2.GetLayout();
    // A page header inserted before the detail band, which is renamed; the
    // municipality text becomes a line, which takes no text.
    rep::Band cabecalho{rep::BandKind::PageHeader, "bandNova", 5};
    // The old bands were title 0 and detail 1. After the insertion they are title 0, new header 1
    // and renamed detail 2, so matching by position and matching by name give different results.
    l.bands.insert(l.bands.begin() + 1, cabecalho);
    l.bands[2].name = "bandLinhas";
    l.bands[0].components[0].kind = rep::ComponentKind::Line;
    const fs::path arquivo = cache / "novo.json";
    rep::SaveLayoutFile(l, arquivo);

    // Saved: 2 component rows and one row per band (set or not).
    rel->Eventos().Salvar(relatorio, false);
    EXPECT_EQ(rel->Eventos().CdsListEvent.RecordCount(), 2);
    EXPECT_EQ(rel->Eventos().CdsListBand.RecordCount(), 2);
    // The trial save above filled the store; it is emptied so that the import starts from nothing.
    rel->Eventos().Limpa();

    const std::string novo = rel->Rel_AtribuiMetodosLayout(relatorio, "repTeste", arquivo);
    ASSERT_EQ(novo, (cache / "REPTESTE_NEW.RTM").string());
    EXPECT_EQ(rel->Eventos().IndexLists, 0);
    // The detail's hook went to the band now at its old position; the band
    // that moved to position 2 had nothing there.
    ASSERT_NE(h.Band("bandNova"), nullptr);
    // Position 2 did not exist in the old layout, so the renamed detail gets no hook. The call
    // below proves that bandNova holds the original function, since it raises the counter captured
    // by the old hook.
    EXPECT_EQ(h.Band("bandLinhas"), nullptr);
    (*h.Band("bandNova"))();
    EXPECT_EQ(detalhe, 1);
    EXPECT_NE(h.Text("dbtSITUACAO"), nullptr);
}

}  // namespace
}  // namespace tolv
