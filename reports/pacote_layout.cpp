/*
 * Helpers for the parts of a layout package: its names, its one-row header stored as a dataset in
 * XML, member lookup in an unpacked folder, and the binding of its pipelines to a report. Header
 * writing and reading must agree on the three field names, since reading finds them by name.
 */
#include "reports/pacote_layout.h"

#include <fmt/format.h>

#include <stdexcept>

#include "framework/data/data_packet_xml.h"
#include "framework/report/report.h"
#include "framework/util/text.h"

namespace tolv {

namespace fs = std::filesystem;
using fw::data::FieldType;
using fw::data::Value;

std::string NomeRelatorioPacote(const fw::report::Report& relatorio) {
    return relatorio.Name().empty() ? std::string("RELATORIO") : relatorio.Name();
}

std::string NomePacote(const fw::data::Time& agora) {
    int h = 0, m = 0, s = 0, ms = 0;
    agora.ToHms(h, m, s, ms);
    // Zero-padded: 14:05:09 and 7 ms gives "Report-140509.007.7z".
    return fmt::format("Report-{:02}{:02}{:02}.{:03}.7z", h, m, s, ms);
}

void GravaCabecalho(const CabecalhoPacote& c, const fs::path& arquivo) {
    fw::data::ClientDataSet cds("cdsCabecalho");
    for (const char* n : {"FORMNAME", "REPORTNAME", "REPORTTITLE"})
        cds.AddFieldDef({.name = n, .type = FieldType::String, .size = 100});
    cds.CreateDataSet();
    // Values go in by position, so their order must follow the field list above.
    cds.AppendRecord({Value(c.FORMNAME), Value(c.REPORTNAME), Value(c.REPORTTITLE)});
    fw::data::SaveDataSetXml(cds, arquivo);
}

CabecalhoPacote LeCabecalho(const fs::path& arquivo) {
    fw::data::ClientDataSet cds("cdsCabecalho");
    fw::data::LoadDataSetXml(cds, arquivo);
    if (cds.IsEmpty()) throw std::runtime_error("O cabeçalho do pacote está vazio.");
    cds.First();
    auto campo = [&](const char* nome) {
        const fw::data::Field* f = cds.FindField(nome);
        // A missing field throws, while extra fields or rows are ignored.
        if (!f) throw std::runtime_error(fmt::format("O cabeçalho do pacote não tem o campo {}.", nome));
        return f->AsString();
    };
    return {campo("FORMNAME"), campo("REPORTNAME"), campo("REPORTTITLE")};
}

std::optional<fs::path> ArquivoNaPasta(const fs::path& pasta, std::string_view nome) {
    const std::string procurado = fw::util::AsciiUpper(nome);
    std::error_code ec;
    // With the error code, a folder that can't be opened yields no entries, hence nullopt.
    for (const auto& e : fs::directory_iterator(pasta, ec)) {
        // is_regular_file follows links, so a link to a file needs the second test to be skipped.
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        if (fw::util::AsciiUpper(e.path().filename().string()) == procurado) return e.path();
    }
    return std::nullopt;
}

void PacoteLayout::Liga(fw::report::Report& relatorio) const {
    // Dereferenced unchecked: every entry needs its pipeline created before this call.
    for (const Pipeline& p : pipelines) relatorio.BindPipeline(p.usuario, *p.pipeline);
}

}  // namespace tolv
