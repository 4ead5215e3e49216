#pragma once
// The first rendering pass: walks the main pipeline, prints the bands into
// pages (page header and footer on every page, groups, sub-reports, summary)
// and accumulates the calculations. Hooks run here, once per printed band.

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/report/display_format.h"
#include "framework/report/hooks.h"
#include "framework/report/layout.h"
#include "framework/report/pipeline.h"
#include "framework/report/render_plan.h"
#include "framework/report/renderer.h"

namespace fw::report {

class TextEngine;

//! The values of one row of a pipeline, kept after its cursor moved on.
class RowSnapshot final : public Pipeline {
public:
    void Take(const Pipeline& source);
    void First() override {}
    void Next() override {}
    bool Eof() const override { return false; }
    fw::data::Value FieldValue(std::string_view name) const override;
    std::vector<std::string> FieldNames() const override { return m_names; }
    int RecordCount() const override { return 1; }

private:
    std::vector<std::string> m_names;
    std::vector<fw::data::Value> m_values;
};

class PageBuilder {
public:
    PageBuilder(const Layout& layout, const PipelineMap& pipelines, const Hooks& hooks, const RenderOptions& options,
                TextEngine& text);
    RenderPlan Build();

private:
    //! The (sub-)report whose bands are being printed: its pipeline and calculations.
    struct Scope {
        Pipeline* pipeline = nullptr;
        std::vector<const Component*> calcs;
    };
    struct BandOut {
        std::vector<PlanItem> items;   //!< y relative to the band's top
        double height = 0;
        double design_height = 0;      //!< before its texts stretched it
        bool keep_together = false;
        std::vector<const Component*> subreports;
        bool printed = false;
    };
    //! Running value of one calculation over one group or (sub-)report.
    struct Accumulator {
        CalcKind kind = CalcKind::Count;
        int64_t count = 0;
        bool exact = true;               //!< integers and decimals only so far
        int64_t units = 0;               //!< exact sum, min or max, at `scale`
        int scale = 0;
        double real = 0;                 //!< sum, min or max once a float was seen
        bool has_value = false;
    };

    Pipeline* Lookup(std::string_view name);
    Pipeline* PipelineFor(const Component& c, const Scope& scope);
    int FontIndex(const Font& font);
    int ImageIndex(std::string bytes);
    int NewSlot(const Component& calc);
    void ResetSlots(std::string_view group_name);
    void Accumulate(const Scope& scope);
    static fw::data::Value Result(const Accumulator& acc);

    BandOut BuildBand(const Band& band, const Scope& scope);
    void BuildComponent(const Component& c, const Scope& scope, BandOut& out);
    void AddText(const Component& c, std::string text, bool wrap, BandOut& out, int deferred = -1);

    void NewPage();
    void FinishPage();
    void Emit(BandOut& out);
    void Place(BandOut out);
    //! Splits a band that does not fit into the part printed in `room` and
    //! the rest, which goes on at the top of the next page. False when nothing
    //! of the band would print in that room.
    bool Split(BandOut& out, double room, BandOut& rest);
    void RunDetail();
    void StartGroup(size_t g);
    void RunSubReport(const Component& sub);

    const Layout& m_layout;
    const PipelineMap& m_pipelines;
    const Hooks& m_hooks;
    const RenderOptions& m_options;
    TextEngine& m_text;

    RenderPlan m_plan;
    Scope m_main;                                        //!< the report's own bands
    const Band* m_detail = nullptr;
    const Band* m_page_header = nullptr;
    const Band* m_page_footer = nullptr;
    double m_footer_height = 0;                          //!< points kept free for the page footer
    double m_left = 0;                                   //!< left margin, points
    double m_y = 0;                                      //!< next free position on the page
    double m_bottom = 0;                                 //!< where the page's body ends
    double m_body_top = 0;                               //!< where the body began on the newest page
    bool m_fresh = true;                                 //!< nothing but headers on the page yet
    std::vector<bool> m_group_open;                      //!< per group: its header printed, footer not yet
    std::vector<Accumulator> m_acc;                      //!< per slot
    std::unordered_map<const Component*, int> m_slot;    //!< current slot of each calculation
    std::unordered_map<std::string, int> m_images;       //!< picture bytes to index
    bool m_use_snapshot = false;                         //!< main pipeline reads the previous row
    RowSnapshot m_snapshot;                              //!< the previous row, for group footers
};

}  // namespace fw::report
