#pragma once
// A grid over a dataset: one row per visible record, the current row
// following the cursor. A row picked in the browser moves the cursor; a
// title click sorts through the dataset's index (unless OnColumnSort is
// connected); cells edited in the browser go into the fields.

#include <functional>

#include "framework/web/components/data_link.h"
#include "framework/web/components/grid.h"

namespace fw::web {

class DBGrid : public Grid {
public:
    DBGrid();
    fw::data::DataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(fw::data::DataSource* source) { m_link.SetDataSource(source); }
    //! Colours a record's row (the dataset and its record number); unset: every row plain.
    std::function<GridRowStyle(const fw::data::ClientDataSet&, int)> OnRowStyle;

protected:
    void BeforeRender() override;
    void RowPicked(int row) override;
    void SortRequested(const std::string& field, bool ascending) override;
    void CellEdited(int row, const std::string& field, const std::string& text) override;

private:
    void DataChanged();
    //! Columns to show: those set, or every visible field.
    std::vector<GridColumn> EffectiveColumns() const;

    FieldLink m_link;
    bool m_stale = true;  //!< rows to be rebuilt before the next render
};

}  // namespace fw::web
