/*
 * Gives the report tests a private folder that removes itself, runs command-line tools and turns
 * what they print into values to compare. The PDF readers all go through Run, which reports a
 * failed command to the running test and still returns the text it read; PdfPages cuts up the text
 * of PdfText, while PdfWords asks for word boxes instead. Test pictures are drawn with cairo and
 * encoded in memory, so no image files are needed. The fixed print time makes the date in a
 * rendered footer predictable.
 */
#include "tests/report/report_test_util.h"

#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <regex>
#include <sstream>

#include "framework/report/display_format.h"

namespace report_test {

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the same
    // string then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tolv-report-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::string> ScratchDir::Files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
        out.push_back(e.path().filename().string());
    // The iterator gives entries in no fixed order; sorting lets tests compare the whole list.
    std::sort(out.begin(), out.end());
    return out;
}

std::string Run(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    // Reads until the command closes its output. Closing the pipe earlier could cut the command
    // off and make its exit status fail.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // pclose gives the wait status, which is 0 only for a normal exit with code 0.
    int rc = pclose(p);
    EXPECT_EQ(rc, 0) << command;
    return out;
}

std::string PdfText(const std::filesystem::path& pdf) {
    return Run("pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -");
}

std::vector<std::string> PdfPages(const std::filesystem::path& pdf) {
    std::string text = PdfText(pdf);
    std::vector<std::string> pages;
    size_t start = 0;
    // Each form feed ends a page, so "A\fB\f" gives A and B; anything after the last one is not a
    // page.
    for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        pages.push_back(text.substr(start, ff - start));
        start = ff + 1;
    }
    return pages;
}

std::vector<Word> PdfWords(const std::filesystem::path& pdf) {
    std::string html = Run("pdftotext -bbox -enc UTF-8 '" + pdf.string() + "' -");
    std::vector<Word> words;
    static const std::regex page_re("<page ");
    static const std::regex word_re(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    std::istringstream in(html);
    std::string line;
    while (std::getline(in, line)) {
        // The page tag comes before its words, so counting it first numbers them from 1.
        if (line.find("<page ") != std::string::npos)
            ++page;
        std::smatch m;
        if (std::regex_search(line, m, word_re))
            words.push_back({page, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return words;
}

std::string MakePng(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.1, 0.4, 0.2);
    cairo_paint(cr);
    cairo_destroy(cr);
    return PngOf(s);
}

std::string PngOf(cairo_surface_t* s) {
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // cairo delivers the file in pieces, and the closure pointer carries the string they
            // are added to, as a plain callback cannot capture it.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

fw::data::Timestamp PrintTime() {
    fw::data::Timestamp ts;
    ts.date.days = static_cast<int32_t>(fw::report::DaysFromCivil(2026, 12, 12));
    // 14:35:12 is 875 minutes and 12 seconds, or 52512 seconds, before scaling to ticks.
    ts.time.ticks = ((14 * 60 + 35) * 60 + 12) * fw::data::Time::kTicksPerSecond;
    return ts;
}

fw::report::RenderOptions Options() {
    fw::report::RenderOptions o;
    o.print_time = PrintTime();
    return o;
}

}  // namespace report_test
