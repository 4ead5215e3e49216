/*
 * Builds a report object over the test databases and records what it would have shown to a user.
 * The constructor creates the cache folder, hands it to the object and then replaces its clock and
 * its three display callbacks, so previews, errors and alerts pile up in vectors in the order they
 * were raised. Tests store layouts with Grava, run the report and read a PDF back through PdfText.
 */
#pragma once
// A session's main data module over fresh databases, its report object
// writing into a temp cache folder, and what the report object showed.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/report/layout_json.h"
#include "reports/report_class.h"
#include "tests/core/dm_fixture.h"

namespace tolv {

//! `pdftotext -layout` of a file.
inline std::string PdfText(const std::filesystem::path& pdf) {
    std::string out;
    // The dash sends the text to standard output, which is the end of the pipe read below; the
    // tool's own complaints are dropped, so a PDF it cannot read gives little or no text.
    FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

//! 12/12/2026 14:35:12.123
inline fw::data::Timestamp HoraFixa() {
    return {fw::data::Date::FromYmd(2026, 12, 12), fw::data::Time::FromHms(14, 35, 12, 123)};
}

class ReportsTest : public DmTest {
protected:
    // The base class is built first, so dbs and dm already exist here; the folder lies beside the
    // main database file.
    ReportsTest() : cache(std::filesystem::path(dbs.Paths().main).parent_path() / "cache") {
        std::filesystem::create_directories(cache);
        rel = std::make_unique<TReportClass>(cache.string(), *dm);
        // A fixed clock makes the dates and times taken from Agora the same on each run.
        rel->Agora = [] { return HoraFixa(); };
        rel->MostraImpressao = [this](const DadosImpressao& d) { previas.push_back({d.Arquivo, d.Imprimir}); };
        rel->MostraErro = [this](const std::string& m) { erros_mostrados.push_back(m); };
        rel->MostraAlerta = [this](const std::string& m) { alertas.push_back(m); };
        ExecMain(
            "INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, MUNICIPIO, ENDERECO, CEP, ESTADO) VALUES "
            "(1, 'PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA', 'SÃO JOSÉ DO ITAÚNA', 'RUA DA CONCEIÇÃO, 145', "
            "'35680-000', 'MG')");
    }

    //! Stores a layout row; `layout` is the blob as it goes into the column.
    void Grava(const std::string& nome, const std::string& origem, const std::string& blob, const char* padrao) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        // One NOME value fills both the name and the description; a null padrao stores NULL in the
        // flag, not an empty string.
        fw::data::fb::Execute(att, tr,
                              "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, LAYOUT, FLG_PADRAO) VALUES "
                              "(:NOME, :NOME, :ORIGEM, :LAYOUT, :FLG_PADRAO)",
                              {{"NOME", Value(nome)},
                               {"ORIGEM", Value(origem)},
                               {"LAYOUT", Value(fw::data::Bytes(blob.begin(), blob.end()))},
                               {"FLG_PADRAO", padrao ? Value(std::string(padrao)) : Value()}});
        tr.Commit();
    }

    struct Previa {
        std::filesystem::path arquivo;
        bool imprimir;
    };

    std::filesystem::path cache;
    std::unique_ptr<TReportClass> rel;
    std::vector<Previa> previas;
    std::vector<std::string> erros_mostrados;
    std::vector<std::string> alertas;
};

}  // namespace tolv
