#pragma once
// A grid of rows and columns: pages in the browser, sorts on a title click,
// selects a row (or several), reports double clicks and keys, and edits
// cells when it is editable. DBGrid (db_grid.h) fills it from a dataset.

#include <string>
#include <string_view>
#include <vector>

#include "framework/web/component.h"
#include "framework/web/keys.h"

namespace fw::web {

struct GridColumn {
    std::string field;   //!< name (the dataset field for data grids)
    std::string title;   //!< caption; the field's label when empty
    int width = 0;       //!< pixels; 0: fit
    std::string align;   //!< "left", "center", "right"; empty: by type
    bool visible = true;
    bool read_only = false;
    bool sortable = true;
    //! Shown as a tick box, ticked when the cell holds "S"; a click on it is
    //! reported to OnCellClick.
    bool tick = false;
    //! With `tick`: an empty cell shows no box at all (a right the row has not).
    bool tick_blank_when_empty = false;
    //! Long texts go on over more lines instead of being cut.
    bool wrap = false;
    //! Above 0, the cell holds a picture's address (a file URL of the
    //! session) shown this many pixels high across the column.
    int picture_height = 0;
    //! The cell is a square painted in the colour its text names ("#rrggbb").
    bool swatch = false;
    //! Field of the column (hidden, as a rule) whose text is the cell's tooltip.
    std::string hint_field;
    //! Mask of the cell's editor ("99/99/9999"); empty: free text.
    std::string edit_mask;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GridColumn, field, title, width, align, visible, read_only, sortable, tick,
                                                tick_blank_when_empty, wrap, picture_height, swatch, hint_field,
                                                edit_mask)

//! Colours of one row (CSS colours); empty: the grid's own.
struct GridRowStyle {
    std::string color;       //!< text
    std::string background;
    bool operator==(const GridRowStyle&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GridRowStyle, color, background)

//! A page size the browser takes from the grid's height each time it lays
//! the grid out (shown, resized): round((height - 60) / 25) rows, one more
//! when the design's page size is 16 or more, `reduce` fewer; at least one.
struct GridPageFit {
    bool on = false;
    int reduce = 0;
    bool operator==(const GridPageFit&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GridPageFit, on, reduce)

//! The page a grid paged on the server sends: its rows are `size` rows from
//! `first` (0-based) of `total`; `exact` false: near `first` (the browser
//! then tells no range nor page number). Off: the grid sends every row and
//! the browser pages them.
struct GridPage {
    bool on = false;
    int first = 0;
    int size = 0;
    int total = 0;
    bool exact = true;
    bool operator==(const GridPage&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GridPage, on, first, size, total, exact)

class Grid : public Component {
public:
    enum Prop {
        kColumns = Component::kPropCount, kRows, kRow, kSelectedRows, kMultiSelect, kPageSize, kEditable,
        kLoadMask, kSortField, kSortAscending, kRowStyles, kLockedCells, kPageFit, kPage, kPropCount
    };

    Grid() = default;
    const char* Kind() const override { return "grid"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::vector<GridColumn>& Columns() const { return m_columns; }
    void SetColumns(std::vector<GridColumn> columns);
    GridColumn& AddColumn(std::string field, std::string title = "", int width = 0);
    //! Cell texts, row by row, in column order (a grid paged on the server:
    //! the rows of the page in view, from Page().first).
    const std::vector<std::vector<std::string>>& Rows() const { return m_rows; }
    void SetRows(std::vector<std::vector<std::string>> rows);
    //! Every row of the grid, those of other pages too.
    int RowCount() const { return m_page.on ? m_page.total : int(m_rows.size()); }
    //! The page in view of a grid paged on the server (DBGrid).
    const GridPage& Page() const { return m_page; }
    //! Rows and row numbers (current, selected, picked) count from the first
    //! row of all; row styles go with Rows().
    //! The current row (0-based), -1 for none.
    int Row() const { return m_row; }
    void SetRow(int row, Fire fire = Fire::Yes);
    //! Rows ticked in a multi-select grid.
    const std::vector<int>& SelectedRows() const { return m_selected; }
    void SetSelectedRows(std::vector<int> rows);
    //! Colours of the rows, in row order; rows past its end keep the grid's.
    const std::vector<GridRowStyle>& RowStyles() const { return m_row_styles; }
    void SetRowStyles(std::vector<GridRowStyle> styles);
    //! Fields of an editable column that a row keeps from editing, in row
    //! order as RowStyles; the browser opens no editor there and the
    //! server takes no text for them.
    const std::vector<std::vector<std::string>>& LockedCells() const { return m_locked_cells; }
    void SetLockedCells(std::vector<std::vector<std::string>> cells);
    //! Whether the cell of `row` (counted as Row()) and `field` is locked.
    bool CellLocked(int row, std::string_view field) const;
    bool MultiSelect() const { return m_multi_select; }
    void SetMultiSelect(bool v);
    //! Rows per browser page; 0: no paging.
    int PageSize() const { return m_page_size; }
    void SetPageSize(int n);
    //! The page size follows the grid's height in the browser (see GridPageFit).
    const GridPageFit& PageFit() const { return m_page_fit; }
    void SetPageFit(GridPageFit fit);
    bool Editable() const { return m_editable; }
    void SetEditable(bool v);
    //! Shown over the grid while it waits for the server (sorting, say).
    const std::string& LoadMask() const { return m_load_mask; }
    void SetLoadMask(std::string text);
    //! The column shown as sorted, and in which direction.
    const std::string& SortField() const { return m_sort_field; }
    bool SortAscending() const { return m_sort_ascending; }
    void SetSort(std::string field, bool ascending);
    void SetSortField(std::string field) { SetSort(std::move(field), m_sort_ascending); }
    void SetSortAscending(bool asc) { SetSort(m_sort_field, asc); }

    //! The current row changed (a click in the browser, or SetRow).
    Event<> OnSelect;
    Event<> OnDblClick;
    //! A key pressed in the grid: its key code (Enter, Escape, arrows, pages, function keys).
    Event<int> OnKeyDown;
    //! A character typed in the grid: its code (Enter 13 and Escape 27 too).
    Event<int> OnKeyPress;
    //! A title was clicked: field and direction.
    Event<const std::string&, bool> OnColumnSort;
    //! A cell was edited in the browser: row, field and the typed text.
    Event<int, const std::string&, const std::string&> OnCellEdited;
    //! A tick column's cell was clicked (row 0-based, column field); the row
    //! is the current one by then.
    Event<int, const std::string&> OnCellClick;

    //! Rows a page may hold, whatever the browser asks.
    static constexpr int kMaxPageSize = 500;

    bool AcceptsEvent(std::string_view event) const override;
    void HandleClientEvent(std::string_view event, const Json& params) override;
    const char* RefusesPart(std::string_view event, const Json& params) const override;
    //! Picking rows is not typing: a read-only grid still takes its selection.
    bool TakesClientValues() const override { return true; }

protected:
    void CollectListen(std::vector<std::string>& out) const override;
    //! Moves to a row the user picked (data grids move the dataset).
    virtual void RowPicked(int row);
    //! A title click with nobody listening (data grids sort the dataset).
    virtual void SortRequested(const std::string& field, bool ascending);
    virtual void CellEdited(int row, const std::string& field, const std::string& text);
    //! The browser asks for a page (0-based; -1: the one holding the current
    //! row), or `step` 1 or -1: the one after or before the rows shown, of
    //! `size` rows (0: as it is); grids paged on the server show it.
    virtual void PageRequested(int /*page*/, int /*size*/, int /*step*/) {}
    void SetRowsQuiet(std::vector<std::vector<std::string>> rows);
    void SetPage(GridPage page) { Change(m_page, page, kPage); }

private:
    //! Takes a typed text into the rows as the browser shows them.
    void NoteTyped(int row, const std::string& field, const std::string& text);

    std::vector<GridColumn> m_columns;
    std::vector<std::vector<std::string>> m_rows;
    int m_row = -1;
    std::vector<int> m_selected;
    std::vector<GridRowStyle> m_row_styles;
    std::vector<std::vector<std::string>> m_locked_cells;
    bool m_multi_select = false;
    int m_page_size = 25;
    GridPageFit m_page_fit;
    GridPage m_page;
    bool m_editable = false;
    std::string m_load_mask;
    std::string m_sort_field;
    bool m_sort_ascending = true;
};

}  // namespace fw::web
