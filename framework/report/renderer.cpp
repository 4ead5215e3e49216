/*
 * Renders a report to a PDF file in two passes and puts the file in place once it is complete.
 * RenderPdf has PageBuilder run through the pipelines and produce a RenderPlan, then Painter draws
 * that plan through the TextEngine and the PdfWriter, filling in texts that need the page count or
 * final totals. The writer's bytes go through a sink into a TempFile beside the target. Finish
 * must come before Commit, because it writes the end of the document; an exception before the
 * rename leaves the target as it was and removes the temporary file.
 */
#include "framework/report/renderer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "framework/report/page_builder.h"
#include "framework/report/pdf_writer.h"
#include "framework/report/picture.h"
#include "framework/report/text_engine.h"

namespace fw::report {

namespace {

//! The file being written; removed unless Commit renamed it into place.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target) : m_target(target) {
        std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        // The temporary file sits in the target's own directory so that the rename in Commit stays
        // on one file system. mkstemp replaces the X's in place: "out/a.pdf" is written as
        // "out/.a.pdf." plus six characters.
        std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            throw RenderError(RenderError::Kind::CannotWrite, target.string(),
                              "cannot create " + target.string() + ": " + std::strerror(errno));
        m_path = pattern;
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            ::close(fd);
            // The destructor does not run when a constructor throws, so the descriptor and the
            // file are cleaned up by hand.
            std::remove(m_path.c_str());
            throw RenderError(RenderError::Kind::CannotWrite, m_target.string(), "cannot open " + m_path);
        }
    }
    ~TempFile() {
        if (m_file)
            std::fclose(m_file);
        if (!m_committed)
            std::remove(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Write(const char* data, size_t length) {
        if (std::fwrite(data, 1, length, m_file) != length) {
            // Remembered so that Commit refuses the file even if later writes succeed; the false
            // returned tells the PdfWriter to stop.
            m_write_failed = true;
            return false;
        }
        return true;
    }

    void Commit() {
        bool ok = !m_write_failed && std::fflush(m_file) == 0;
        // fclose stands before ok so that the file is closed even after a failed write, and its
        // own result counts because buffered data can still fail there. Clearing m_file keeps the
        // destructor from closing it twice.
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (!ok)
            throw RenderError(RenderError::Kind::CannotWrite, m_target.string(),
                              "cannot write " + m_target.string() + ": " + std::strerror(errno));
        std::error_code ec;
        // The rename replaces an existing target in one step, so a reader finds either the old
        // file or the complete new one.
        std::filesystem::rename(m_path, m_target, ec);
        if (ec)
            throw RenderError(RenderError::Kind::CannotWrite, m_target.string(),
                              "cannot write " + m_target.string() + ": " + ec.message());
        m_committed = true;
    }

private:
    std::filesystem::path m_target;
    std::string m_path;
    FILE* m_file = nullptr;
    bool m_write_failed = false;
    bool m_committed = false;
};

fw::data::Timestamp LocalNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    fw::data::Timestamp out;
    out.date.days = static_cast<int32_t>(DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
    // Seconds since midnight, scaled to ticks, plus the fraction: 01:02:03 is 3723 seconds, and
    // tv_nsec / 100000 adds 0 to 9999 tenths of a millisecond.
    out.time.ticks = ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * fw::data::Time::kTicksPerSecond +
                     ts.tv_nsec / 100000;
    return out;
}

void ReplaceAll(std::string& s, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the token is not
    // expanded again. The token must not be empty, or the loop would not end.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

//! Brackets a render on every bound pipeline, failures included.
class PipelinesInUse {
public:
    explicit PipelinesInUse(const PipelineMap& pipelines) {
        for (const auto& [name, p] : pipelines) {
            // One pipeline may be bound under several names; it is begun once, and so ended once.
            // Null entries are skipped.
            if (p && std::find(m_begun.begin(), m_begun.end(), p) == m_begun.end()) {
                p->BeginRender();
                m_begun.push_back(p);
            }
        }
    }
    ~PipelinesInUse() {
        for (auto it = m_begun.rbegin(); it != m_begun.rend(); ++it) {
            try {
                (*it)->EndRender();
            } catch (...) {
                // Putting a cursor back must not turn a finished render into a crash.
            }
        }
    }
    PipelinesInUse(const PipelinesInUse&) = delete;
    PipelinesInUse& operator=(const PipelinesInUse&) = delete;

private:
    std::vector<Pipeline*> m_begun;
};

//! The second pass: draws the planned pages, completing deferred texts.
class Painter {
public:
    Painter(const RenderPlan& plan, PdfWriter& out, TextEngine& text, const RenderOptions& options,
            fw::data::Timestamp now)
        : m_plan(plan), m_out(out), m_text(text), m_options(options), m_now(now) {
        // Pictures are decoded in plan order, so ImageItem::image indexes m_pictures and
        // m_image_ids alike. An unreadable one keeps its place as an invalid Picture.
        for (const std::string& bytes : plan.images)
            m_pictures.push_back(Picture::Decode(bytes));
        m_image_ids.assign(m_pictures.size(), -1);
    }

    void Paint() {
        for (size_t i = 0; i < m_plan.pages.size(); ++i) {
            m_page = static_cast<int>(i) + 1;
            m_out.BeginPage(m_plan.page_width, m_plan.page_height);
            for (const PlanItem& item : m_plan.pages[i].items)
                std::visit([this](const auto& it) { Draw(it); }, item);
            // Text still held by the engine has to reach this page before it is closed.
            m_text.Flush();
            m_out.EndPage();
        }
    }

private:
    // Completes a deferred text for the page in m_page: on page 3 of 12, "Página {page} de
    // {pages}" becomes "Página 3 de 12". Totals come from the plan, where they are final once the
    // first pass is over.
    std::string Resolve(const TextItem& t) {
        const DeferredText& d = m_plan.deferred[static_cast<size_t>(t.deferred)];
        const FormatSettings& fs = m_options.formats;
        std::string text;
        if (d.kind == DeferredText::Kind::Total) {
            text = FormatValue(m_plan.totals[static_cast<size_t>(d.slot)], d.display_format, fs);
        } else {
            text = d.text_template;
            int64_t days = m_now.date.days, ticks = m_now.time.ticks;
            // The item's own display format wins over the default of whichever token is being
            // replaced.
            auto stamp = [&](const std::string& fallback) {
                return FormatDateTime(d.display_format.empty() ? fallback : d.display_format, days, ticks, fs);
            };
            if (text.find('{') != std::string::npos) {
                ReplaceAll(text, "{pages}", std::to_string(m_plan.pages.size()));
                ReplaceAll(text, "{page}", std::to_string(m_page));
                ReplaceAll(text, "{datetime}", stamp(fs.short_date_format + " " + fs.long_time_format));
                ReplaceAll(text, "{date}", stamp(fs.short_date_format));
                ReplaceAll(text, "{time}", stamp(fs.long_time_format));
            }
        }
        // The hook runs last, so it sees the finished text and what it leaves there is what gets
        // drawn.
        if (d.hook)
            (*d.hook)(text);
        return text;
    }

    void Draw(const TextItem& t) {
        const Font& font = m_plan.fonts[static_cast<size_t>(t.font)];
        if (t.deferred < 0) {
            m_text.Draw(font, t.text, t.x, t.y, t.w, t.h, t.align, t.wrap);
            return;
        }
        std::string text = Resolve(t);
        m_text.Draw(font, text, t.x, t.y, t.w, t.h, t.align, t.wrap);
    }

    // Shapes and pictures go over the texts drawn before them, as laid out.
    void Draw(const LineItem& l) {
        m_text.Flush();
        m_out.Line(l.x1, l.y1, l.x2, l.y2, l.width, l.style, l.color);
    }

    void Draw(const RectItem& r) {
        m_text.Flush();
        m_out.Rect(r.x, r.y, r.w, r.h, r.width, r.color, r.filled, r.fill);
    }

    void Draw(const ImageItem& im) {
        m_text.Flush();
        const auto index = static_cast<size_t>(im.image);
        const Picture& pic = m_pictures[index];
        if (!pic.Valid())
            return;  // not a picture we can read: the box stays empty
        if (m_image_ids[index] < 0)
            m_image_ids[index] = m_out.AddImage(pic.Image());  // once, however many pages show it
        pic.Paint(m_out, m_image_ids[index], im.x, im.y, im.w, im.h, im.stretch, im.keep_aspect, im.center);
    }

    const RenderPlan& m_plan;
    PdfWriter& m_out;
    TextEngine& m_text;
    const RenderOptions& m_options;
    // Taken once per render, so every page prints the same date and time.
    fw::data::Timestamp m_now;
    std::vector<Picture> m_pictures;  //!< decoded once, drawn on every page
    std::vector<int> m_image_ids;     //!< the writer's number for each picture, -1 until first drawn
    int m_page = 0;
};

}  // namespace

RenderResult RenderPdf(const Layout& layout, const PipelineMap& pipelines, const Hooks& hooks,
                       const RenderOptions& options, const std::filesystem::path& file) {
    const PageSetup& ps = layout.page;
    // Checked before the temporary file is created, so an impossible layout touches nothing on
    // disk. Margins that exactly fill the page are refused too, as they leave no room to print.
    if (ps.PageWidth() <= ps.margin_left + ps.margin_right || ps.PageHeight() <= ps.margin_top + ps.margin_bottom)
        throw RenderError(RenderError::Kind::PageSmallerThanMargins, {}, "the page is smaller than its margins");

    TempFile out(file);
    // The sink holds a reference to out, which is declared first and so outlives the writer.
    PdfWriter pdf([&out](const char* data, size_t size) { return out.Write(data, size); });
    pdf.SetInfo(options.title, options.author);

    RenderResult result;
    {
        // The block ends the render before the document is finished: on leaving it the plan goes
        // first, then the pipelines get EndRender, then the text engine goes while the writer it
        // uses is still alive.
        TextEngine text(pdf);
        PipelinesInUse in_use(pipelines);
        // The same text engine serves both passes, the builder here and the Painter below.
        RenderPlan plan = PageBuilder(layout, pipelines, hooks, options, text).Build();
        Painter(plan, pdf, text, options, options.print_time.value_or(LocalNow())).Paint();
        result.page_count = static_cast<int>(plan.pages.size());
    }
    if (!pdf.Finish())
        throw RenderError(RenderError::Kind::CannotWrite, file.string(),
                          "cannot write " + file.string() + ": " + std::strerror(errno));
    out.Commit();
    // Hooks that match nothing in the layout are reported in the result and do not fail the
    // render; the file is already in place.
    result.unmatched_hooks = hooks.Unmatched(layout);
    return result;
}

}  // namespace fw::report
