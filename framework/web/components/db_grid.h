#pragma once
// A grid over a dataset: one row per visible record, the current row
// following the cursor. A row picked in the browser moves the cursor; a
// title click sorts through the dataset's index (unless OnColumnSort is
// connected); cells edited in the browser go into the fields. A paged grid
// that is not editable builds and sends only the page in view, which
// follows the current record; the browser's pager asks for the others.
// A dataset holding one page of a longer result (its Window) is shown as
// that page among all; the pager and title clicks ask its owner for others.

#include <functional>
#include <optional>
#include <string>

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
    //! A cell's text worked out by the form (the dataset, its record number,
    //! 0 for the record being edited or inserted, whose values are the fields'
    //! own, and the column's field), for columns that show no field's own
    //! text; nullopt keeps the field's text. Such columns need no field.
    std::function<std::optional<std::string>(const fw::data::ClientDataSet&, int, const std::string&)> OnCellText;
    //! Whether a record (numbered as for OnCellText) keeps the cell of an
    //! editable column from editing; unset: no cell is locked.
    std::function<bool(const fw::data::ClientDataSet&, int, const std::string&)> OnCellLocked;
    //! A field's value in a record as OnCellText and OnRowStyle number them
    //! (0: the record being edited); null for a field the dataset lacks.
    static fw::data::Value RecordValue(const fw::data::ClientDataSet& ds, int record, std::string_view field);
    //! Off: every row goes to the browser, which pages them (a short list
    //! whose rows the user ticks in place).
    void SetPagesOnServer(bool on);
    bool PagesOnServer() const { return m_server_paging && PageSize() > 0 && !Editable(); }
    //! Rows of a page: as the browser fits them, else the page size.
    int PageRows() const;

protected:
    void BeforeRender() override;
    void RowPicked(int row) override;
    void SortRequested(const std::string& field, bool ascending) override;
    void CellEdited(int row, const std::string& field, const std::string& text) override;
    void PageRequested(int page, int size, int step) override;

private:
    void DataChanged();
    //! Columns to show: those set, or every visible field.
    std::vector<GridColumn> EffectiveColumns() const;

    FieldLink m_link;
    bool m_stale = true;  //!< rows to be rebuilt before the next render
    bool m_server_paging = true;
    bool m_follow = true;  //!< the page moves to the current record's
    int m_first = 0;       //!< first row of the page asked for
    int m_page_rows = 0;   //!< rows a page as the browser fits them; 0: PageSize()
};

}  // namespace fw::web
