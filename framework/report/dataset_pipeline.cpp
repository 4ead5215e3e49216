/*
 * Feeds a report from a client dataset, treating a closed or empty one as already at its end, so
 * that field reads there give null. BeginRender and EndRender bracket the walk that First and Next
 * make.
 */
#include "framework/report/dataset_pipeline.h"

#include "framework/data/client_dataset.h"

namespace fw::report {

void DataSetPipeline::First() {
    if (m_dataset.Active())
        m_dataset.First();
}

void DataSetPipeline::Next() {
    if (m_dataset.Active())
        m_dataset.Next();
}

bool DataSetPipeline::Eof() const {
    return !m_dataset.Active() || m_dataset.IsEmpty() || m_dataset.Eof();
}

fw::data::Value DataSetPipeline::FieldValue(std::string_view name) const {
    if (Eof())
        return {};
    const fw::data::Field* field = m_dataset.FindField(name);
    return field ? field->Value() : fw::data::Value{};
}

std::vector<std::string> DataSetPipeline::FieldNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_dataset.FieldCount(); ++i)
        names.push_back(m_dataset.Fields(i).Name());
    return names;
}

int DataSetPipeline::RecordCount() const {
    return m_dataset.Active() ? m_dataset.RecordCount() : 0;
}

void DataSetPipeline::BeginRender() {
    if (!m_dataset.Active())
        return;
    m_bookmark = m_dataset.GetBookmark();
    m_dataset.DisableControls();
    m_quieted = true;
}

void DataSetPipeline::EndRender() {
    // The flag decides, not Active, so a dataset closed during the render still gets its
    // EnableControls.
    if (!m_quieted)
        return;
    m_quieted = false;
    if (m_dataset.Active() && m_bookmark && m_dataset.BookmarkValid(m_bookmark))
        m_dataset.GotoBookmark(m_bookmark);
    // Comes last, so the jump back to the bookmark happens while observers are still disabled.
    m_dataset.EnableControls();
}

}  // namespace fw::report
