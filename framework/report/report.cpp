/*
 * Loads a design into a separate result before replacing the current one, and removes pipeline
 * bindings by name.
 */
#include "framework/report/report.h"

namespace fw::report {

LoadResult Report::LoadFrom(std::string_view blob) {
    LoadResult r = LoadLayout(blob);
    // Copied, not moved, so the returned result still holds its layout.
    if (r.Ok())
        m_layout = r.layout;
    return r;
}

LoadResult Report::LoadFromFile(const std::filesystem::path& file) {
    LoadResult r = LoadLayoutFile(file);
    if (r.Ok())
        m_layout = r.layout;
    return r;
}

void Report::UnbindPipeline(std::string_view user_name) {
    // An unknown name changes nothing; erasing drops only the pointer, not the pipeline.
    if (auto it = m_pipelines.find(user_name); it != m_pipelines.end())
        m_pipelines.erase(it);
}

}  // namespace fw::report
