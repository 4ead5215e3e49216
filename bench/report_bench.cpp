// A 1,000-row, 3-column registry listing with the municipality header,
// rendered to PDF by our engine, and the same listing made by ReportLab
// (bench/report_reportlab.py, run by Debian's python3) in the same run.
// Both embed the same Liberation fonts and the same coat of arms. Medians of
// several renders, each side after a warm-up, in CPU time of the rendering
// thread (a busy machine stretches wall time unevenly); then the ratio. Last, the
// seven report dialogs of the menu print from the large data set, each
// time beside the ReportLab listing's (--sem-grandes leaves them out).

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cairo.h>

#include "framework/report/listing_layout.h"
#include "framework/report/memory_pipeline.h"
#include "framework/report/report.h"
#include "bench/relatorios_grandes.h"

namespace fs = std::filesystem;
using namespace fw::report;
using fw::data::Value;

namespace {

constexpr int kRows = 1000;
constexpr int kRepetitions = 9;

std::string CoatOfArms() {
    // 200 x 240 pixels with some detail, so it compresses like a real one.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 240);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < 12; ++i) {
        cairo_set_source_rgb(cr, 0.1 * (i % 3), 0.3 + 0.05 * i, 0.2);
        cairo_arc(cr, 100, 120, 95 - 7 * i, 0, 6.283);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string RunCommand(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return {};
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    return pclose(p) == 0 ? out : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir_template = (fs::temp_directory_path() / "tolv-report-bench-XXXXXX").string();
    if (!mkdtemp(dir_template.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path dir = dir_template;
    std::string brasao = CoatOfArms();
    std::ofstream(dir / "brasao.png", std::ios::binary) << brasao;

    MemoryPipeline cab({"CLIENTE", "ENDERECO", "MUNICIPIO", "ESTADO", "CEP", "BRASAO"},
                       {{"PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA", "RUA DA CONCEIÇÃO, 145 - CENTRO",
                         "SÃO JOSÉ DO ITAÚNA", "MG", "35.680-000", Value(fw::data::Bytes(brasao.begin(), brasao.end()))}});
    MemoryPipeline lista({"PV_CODIGO", "PV_DESCRI", "DATA"});
    for (int i = 1; i <= kRows; ++i) {
        fw::data::Date date;
        date.days = static_cast<int32_t>(DaysFromCivil(2026, i % 12 + 1, i % 28 + 1));
        lista.AddRow({Value(i), Value("INTERDIÇÃO PARCIAL DO ESTABELECIMENTO Nº " + std::to_string(i)), Value(date)});
    }
    ListingDesign design;
    design.title = "Relação de Providências";
    design.columns = {{"Código", "PV_CODIGO", 25}, {"Descrição", "PV_DESCRI"}, {"Data", "DATA", 25}};
    Report report(BuildListingLayout(design));
    report.BindPipeline("CabMunicipio", cab);
    report.BindPipeline("Lista", lista);

    fs::path ours = dir / "ours.pdf";
    int pages = report.RenderPdf(ours).page_count;  // warm-up: fonts and shaping caches
    std::vector<double> times;
    for (int i = 0; i < kRepetitions; ++i) {
        double start = ThreadCpuSeconds();
        report.RenderPdf(ours);
        times.push_back(ThreadCpuSeconds() - start);
    }
    double ours_s = Median(times);
    std::printf("rows %d, pages %d, PDF %ju bytes\n", kRows, pages, static_cast<uintmax_t>(fs::file_size(ours)));
    std::printf("tolvarinda report engine: %.1f ms (median of %d)\n", ours_s * 1000, kRepetitions);

    std::string script = std::string(TOLV_SOURCE_DIR) + "/bench/report_reportlab.py";
    fs::path theirs = dir / "reportlab.pdf";
    std::string answer = RunCommand("/usr/bin/python3 '" + script + "' " + std::to_string(kRows) + " " +
                                    std::to_string(kRepetitions) + " '" + (dir / "brasao.png").string() + "' '" +
                                    theirs.string() + "'");
    if (answer.empty()) {
        std::printf("ReportLab: not available (apt-get install python3-reportlab)\n");
        fs::remove_all(dir);
        return 1;
    }
    double theirs_s = std::stod(answer);
    std::printf("ReportLab: %.1f ms (median of %d), PDF %ju bytes\n", theirs_s * 1000, kRepetitions,
                static_cast<uintmax_t>(fs::file_size(theirs)));
    fs::remove_all(dir);
    std::printf("ratio tolvarinda/ReportLab time: %.2f (goal <= 0.50)\n", ours_s / theirs_s);
    if (!(argc > 1 && std::string(argv[1]) == "--sem-grandes")) tolv::bench::RelatoriosGrandes(theirs_s * 1000);
    return 0;
}
