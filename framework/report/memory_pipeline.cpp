/*
 * Finds fields of in-memory rows by name: both constructors index the column names in upper case,
 * and FieldValue looks the name up there for the current row.
 */
#include "framework/report/memory_pipeline.h"

#include <cctype>

#include "framework/util/text.h"

namespace fw::report {

MemoryPipeline::MemoryPipeline(std::vector<std::string> field_names, std::vector<fw::data::Row> rows)
    : m_names(std::move(field_names)), m_rows(std::move(rows)) {
    // emplace keeps the first entry, so of two names that differ only in case the earlier column
    // wins.
    for (size_t i = 0; i < m_names.size(); ++i)
        m_index.emplace(fw::util::AsciiUpper(m_names[i]), i);
}

MemoryPipeline::MemoryPipeline(const fw::data::DataPacket& packet) : m_rows(packet.rows) {
    for (size_t i = 0; i < packet.fields.size(); ++i) {
        m_names.push_back(packet.fields[i].name);
        m_index.emplace(fw::util::AsciiUpper(packet.fields[i].name), i);
    }
}

// At Eof and for an unknown name the result is null, not an error.
fw::data::Value MemoryPipeline::FieldValue(std::string_view name) const {
    if (Eof())
        return {};
    // Field names compare case-insensitively, as the database reports them.
    auto it = m_index.find(fw::util::AsciiUpper(name));
    if (it == m_index.end())
        return {};
    const fw::data::Row& row = m_rows[static_cast<size_t>(m_current)];
    return it->second < row.size() ? row[it->second] : fw::data::Value{};
}

}  // namespace fw::report
