#pragma once
// Helpers of the report tests: a scratch folder, text and word boxes read
// back from a rendered PDF with poppler's pdftotext, small pictures.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/value.h"
#include "framework/report/memory_pipeline.h"
#include "framework/report/renderer.h"

namespace report_test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    //! Names of the files in the folder, sorted.
    std::vector<std::string> Files() const;

private:
    std::filesystem::path m_path;
};

//! Output of a command (stdout), failing the test when it exits non-zero.
std::string Run(const std::string& command);
//! `pdftotext -layout`; pages end with a form feed.
std::string PdfText(const std::filesystem::path& pdf);
std::vector<std::string> PdfPages(const std::filesystem::path& pdf);

struct Word {
    int page = 0;  //!< from 1
    std::string text;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  //!< points, top-left origin
};
std::vector<Word> PdfWords(const std::filesystem::path& pdf);

//! A PNG of the given size, filled with one colour.
std::string MakePng(int width, int height);
//! The PNG file of a cairo image surface, which it destroys.
std::string PngOf(cairo_surface_t* surface);

//! 12/12/2026 14:35:12, the moment the tests print at.
fw::data::Timestamp PrintTime();
fw::report::RenderOptions Options();

}  // namespace report_test
