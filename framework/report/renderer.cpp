#include "framework/report/renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "framework/report/page_builder.h"
#include "framework/report/picture.h"
#include "framework/report/text_engine.h"

namespace fw::report {

namespace {

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;

//! The file being written; removed unless Commit renamed it into place.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target) : m_target(target) {
        std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            throw RenderError("cannot create " + target.string() + ": " + std::strerror(errno));
        m_path = pattern;
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            ::close(fd);
            std::remove(m_path.c_str());
            throw RenderError("cannot open " + m_path);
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

    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<TempFile*>(closure);
        if (std::fwrite(data, 1, length, self->m_file) != length) {
            self->m_write_failed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    void Commit() {
        bool ok = !m_write_failed && std::fflush(m_file) == 0;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (!ok)
            throw RenderError("cannot write " + m_target.string() + ": " + std::strerror(errno));
        std::error_code ec;
        std::filesystem::rename(m_path, m_target, ec);
        if (ec)
            throw RenderError("cannot write " + m_target.string() + ": " + ec.message());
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
    out.time.ticks = ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * fw::data::Time::kTicksPerSecond +
                     ts.tv_nsec / 100000;
    return out;
}

void ReplaceAll(std::string& s, std::string_view from, const std::string& to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

void SetColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

//! Brackets a render on every bound pipeline, failures included.
class PipelinesInUse {
public:
    explicit PipelinesInUse(const PipelineMap& pipelines) {
        for (const auto& [name, p] : pipelines) {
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
    Painter(const RenderPlan& plan, cairo_t* cr, TextEngine& text, const RenderOptions& options,
            fw::data::Timestamp now)
        : m_plan(plan), m_cr(cr), m_text(text), m_options(options), m_now(now) {
        for (const std::string& bytes : plan.images)
            m_pictures.push_back(Picture::Decode(bytes));
    }

    void Paint() {
        for (size_t i = 0; i < m_plan.pages.size(); ++i) {
            m_page = static_cast<int>(i) + 1;
            for (const PlanItem& item : m_plan.pages[i].items)
                std::visit([this](const auto& it) { Draw(it); }, item);
            m_text.Flush();
            cairo_show_page(m_cr);
        }
    }

private:
    std::string Resolve(const TextItem& t) {
        const DeferredText& d = m_plan.deferred[static_cast<size_t>(t.deferred)];
        const FormatSettings& fs = m_options.formats;
        std::string text;
        if (d.kind == DeferredText::Kind::Total) {
            text = FormatValue(m_plan.totals[static_cast<size_t>(d.slot)], d.display_format, fs);
        } else {
            text = d.text_template;
            int64_t days = m_now.date.days, ticks = m_now.time.ticks;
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

    void Stroke(double width, LineStyle style, uint32_t color) {
        cairo_set_line_width(m_cr, width);
        SetColor(m_cr, color);
        if (style == LineStyle::Dotted) {
            double dots[] = {0, std::max(2.0, width * 3)};
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_dash(m_cr, dots, 2, 0);
        } else if (style == LineStyle::Dashed) {
            double dashes[] = {std::max(3.0, width * 4), std::max(2.0, width * 2)};
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_dash(m_cr, dashes, 2, 0);
        } else {
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_dash(m_cr, nullptr, 0, 0);
        }
        cairo_stroke(m_cr);
    }

    // Shapes and pictures go over the texts drawn before them, as laid out.
    void Draw(const LineItem& l) {
        m_text.Flush();
        cairo_move_to(m_cr, l.x1, l.y1);
        cairo_line_to(m_cr, l.x2, l.y2);
        Stroke(l.width, l.style, l.color);
    }

    void Draw(const RectItem& r) {
        m_text.Flush();
        cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
        if (r.filled) {
            SetColor(m_cr, r.fill);
            cairo_fill_preserve(m_cr);
        }
        if (r.width > 0)
            Stroke(r.width, LineStyle::Solid, r.color);
        else
            cairo_new_path(m_cr);
    }

    void Draw(const ImageItem& im) {
        m_text.Flush();
        const Picture& pic = m_pictures[static_cast<size_t>(im.image)];
        if (!pic.Valid())
            return;  // not a picture we can read: the box stays empty
        pic.Paint(m_cr, im.x, im.y, im.w, im.h, im.stretch, im.keep_aspect, im.center);
    }

    const RenderPlan& m_plan;
    cairo_t* m_cr;
    TextEngine& m_text;
    const RenderOptions& m_options;
    fw::data::Timestamp m_now;
    std::vector<Picture> m_pictures;  //!< decoded once, drawn on every page
    int m_page = 0;
};

}  // namespace

RenderResult RenderPdf(const Layout& layout, const PipelineMap& pipelines, const Hooks& hooks,
                       const RenderOptions& options, const std::filesystem::path& file) {
    const PageSetup& ps = layout.page;
    if (ps.PageWidth() <= ps.margin_left + ps.margin_right || ps.PageHeight() <= ps.margin_top + ps.margin_bottom)
        throw RenderError("the page is smaller than its margins");

    TempFile out(file);
    SurfacePtr surface(cairo_pdf_surface_create_for_stream(&TempFile::Write, &out, MmToPt(ps.PageWidth()),
                                                           MmToPt(ps.PageHeight())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError(std::string("cannot start the PDF: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, options.title.c_str());
    if (!options.author.empty())
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR, options.author.c_str());

    RenderResult result;
    {
        CairoPtr cr(cairo_create(surface.get()));
        TextEngine text(cr.get());
        PipelinesInUse in_use(pipelines);
        RenderPlan plan = PageBuilder(layout, pipelines, hooks, options, text).Build();
        Painter(plan, cr.get(), text, options, options.print_time.value_or(LocalNow())).Paint();
        result.page_count = static_cast<int>(plan.pages.size());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            throw RenderError(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot write " + file.string() + ": " +
                          cairo_status_to_string(cairo_surface_status(surface.get())));
    surface.reset();
    out.Commit();
    result.unmatched_hooks = hooks.Unmatched(layout);
    return result;
}

}  // namespace fw::report
