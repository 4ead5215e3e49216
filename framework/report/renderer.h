#pragma once
// Renders a layout over its pipelines to a PDF file. Two passes: the first
// walks the data, lays the bands out on pages and computes the totals; the
// second draws, when the page count and every total are known, so "page N of
// M" and totals printed ahead come out right. The file is written under a
// temporary name and renamed at the end: a failed render leaves no file.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/data/value.h"
#include "framework/report/display_format.h"
#include "framework/report/hooks.h"
#include "framework/report/layout.h"
#include "framework/report/pipeline.h"

namespace fw::report {

struct RenderOptions {
    FormatSettings formats = FormatSettings::Brazil();
    //! The moment printed by date/time variables; the local clock when unset.
    std::optional<fw::data::Timestamp> print_time;
    std::string title = "Impressão";  //!< PDF document properties
    std::string author;
};

struct RenderResult {
    int page_count = 0;
    //! Hooks whose names the layout lacks; they did not run.
    std::vector<std::string> unmatched_hooks;
};

//! A render that could not complete: unbound pipeline, unwritable file, ...
//! what() is the detail for the log; the kind and subject let the caller
//! word it for its users.
class RenderError : public std::runtime_error {
public:
    enum class Kind {
        UnboundPipeline,           //!< subject: the pipeline's name
        SubReportWithoutPipeline,  //!< subject: the sub-report's name
        PageSmallerThanMargins,
        CannotWrite,               //!< subject: the file
    };
    RenderError(Kind kind, std::string subject, const std::string& detail)
        : std::runtime_error(detail), m_kind(kind), m_subject(std::move(subject)) {}
    Kind kind() const { return m_kind; }
    const std::string& subject() const { return m_subject; }

private:
    Kind m_kind;
    std::string m_subject;
};

RenderResult RenderPdf(const Layout& layout, const PipelineMap& pipelines, const Hooks& hooks,
                       const RenderOptions& options, const std::filesystem::path& file);

}  // namespace fw::report
