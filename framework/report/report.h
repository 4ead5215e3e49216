#pragma once
// A screen's report: its current layout, the pipelines it prints from and the
// code hooks of the screen. Loading another layout replaces only the design;
// pipelines and hooks stay bound, so a screen's computed texts and values
// apply to whatever layout is loaded.
//
//   Report rep(BuildListingLayout(design));
//   rep.BindPipeline("Lista", lista);
//   rep.BindPipeline("CabMunicipio", cab_municipio);
//   rep.GetHooks().OnGetText("dbtSITUACAO", [&](std::string& t) { ... });
//   rep.RenderPdf(path, options);

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/report/hooks.h"
#include "framework/report/layout.h"
#include "framework/report/layout_json.h"
#include "framework/report/pipeline.h"
#include "framework/report/renderer.h"

namespace fw::report {

class Report {
public:
    Report() = default;
    explicit Report(Layout layout) : m_layout(std::move(layout)) {}

    //! The report's own name on its screen ("repRel"), kept across layouts.
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    const Layout& GetLayout() const { return m_layout; }
    Layout& GetLayout() { return m_layout; }
    void SetLayout(Layout layout) { m_layout = std::move(layout); }

    //! Replaces the design with a stored one; on any failure the design is
    //! kept and the status says why (never throws).
    LoadResult LoadFrom(std::string_view blob);
    LoadResult LoadFromFile(const std::filesystem::path& file);
    std::string Save() const { return SaveLayout(m_layout); }

    //! The main pipeline, walked by the detail band (by user name).
    const std::string& MainPipeline() const { return m_layout.pipeline; }
    void SetMainPipeline(std::string user_name) { m_layout.pipeline = std::move(user_name); }

    //! The pipeline must outlive the renders that use it.
    void BindPipeline(std::string user_name, Pipeline& pipeline) { m_pipelines[std::move(user_name)] = &pipeline; }
    void UnbindPipeline(std::string_view user_name);
    const PipelineMap& Pipelines() const { return m_pipelines; }

    Hooks& GetHooks() { return m_hooks; }
    const Hooks& GetHooks() const { return m_hooks; }

    RenderResult RenderPdf(const std::filesystem::path& file, const RenderOptions& options = {}) const {
        return fw::report::RenderPdf(m_layout, m_pipelines, m_hooks, options, file);
    }

private:
    std::string m_name;
    Layout m_layout;
    PipelineMap m_pipelines;  //!< not owned
    Hooks m_hooks;
};

}  // namespace fw::report
