#pragma once
// A pipeline over rows held in memory: tests, benchmarks, and screens that
// build a small result of their own.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/data/data_packet.h"
#include "framework/report/pipeline.h"

namespace fw::report {

class MemoryPipeline final : public Pipeline {
public:
    explicit MemoryPipeline(std::vector<std::string> field_names, std::vector<fw::data::Row> rows = {});
    explicit MemoryPipeline(const fw::data::DataPacket& packet);

    //! Appends a row; missing trailing values read as null.
    void AddRow(fw::data::Row row) { m_rows.push_back(std::move(row)); }
    //! Moves the cursor to a row (0-based); the count moves it to Eof.
    void SetRecNo(int row) { m_current = row; }
    int RecNo() const { return m_current; }

    void First() override { m_current = 0; }
    void Next() override {
        if (m_current < RecordCount())
            ++m_current;
    }
    bool Eof() const override { return m_current >= RecordCount(); }
    fw::data::Value FieldValue(std::string_view name) const override;
    std::vector<std::string> FieldNames() const override { return m_names; }
    int RecordCount() const override { return static_cast<int>(m_rows.size()); }

private:
    std::vector<std::string> m_names;                //!< in column order
    std::unordered_map<std::string, size_t> m_index; //!< upper-cased name to column
    std::vector<fw::data::Row> m_rows;
    int m_current = 0;                               //!< current row; RecordCount() is Eof
};

}  // namespace fw::report
