/*
 * Keeps the server side of a grid: columns, cell texts, current row, ticks, sort and page, and
 * turns what the browser reports into changes and events. Setters hand their value to Change with
 * the property's number. RefusesPart tells whether an event's parameters are acceptable;
 * HandleClientEvent acts on them through RowPicked, SortRequested, CellEdited and PageRequested,
 * which derived grids may override. On a grid paged on the server, row numbers count over the
 * whole set while m_rows and m_locked_cells start at the page in view, so m_page.first is taken
 * off before indexing.
 */
#include "framework/web/components/grid.h"

#include <algorithm>

namespace fw::web {

// The table is built on the first call, starting from Component's entries, and shared by all
// grids. The last argument of Add, where given, equals the field's first value in the class (-1
// for Row, 25 for PageSize), so the two must change together.
const PropertyTable& Grid::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kColumns, "Columns", &Grid::Columns, &Grid::SetColumns, kToClient);
        t.Add(kRows, "Rows", &Grid::Rows, &Grid::SetRows, kToClient);
        t.Add(kRow, "Row", &Grid::Row, &Grid::SetRow, kToClient, -1);
        t.Add(kSelectedRows, "SelectedRows", &Grid::SelectedRows, &Grid::SetSelectedRows, kClientValue, Json::array());
        t.Add(kMultiSelect, "MultiSelect", &Grid::MultiSelect, &Grid::SetMultiSelect, kToClient, false);
        t.Add(kPageSize, "PageSize", &Grid::PageSize, &Grid::SetPageSize, kToClient, 25);
        t.Add(kEditable, "Editable", &Grid::Editable, &Grid::SetEditable, kToClient, false);
        t.Add(kLoadMask, "LoadMask", &Grid::LoadMask, &Grid::SetLoadMask, kToClient, "");
        t.Add(kSortField, "SortField", &Grid::SortField, &Grid::SetSortField, kToClient, "");
        t.Add(kSortAscending, "SortAscending", &Grid::SortAscending, &Grid::SetSortAscending, kToClient, true);
        t.Add(kRowStyles, "RowStyles", &Grid::RowStyles, &Grid::SetRowStyles, kToClient, Json::array());
        t.Add(kLockedCells, "LockedCells", &Grid::LockedCells, &Grid::SetLockedCells, kToClient, Json::array());
        t.Add(kPageFit, "PageFit", &Grid::PageFit, &Grid::SetPageFit, kToClient, Json(GridPageFit{}));
        t.Add(kPage, "Page", &Grid::Page, &Grid::SetPage, kToClient, Json(GridPage{}));
        return t;
    }();
    return table;
}

void Grid::SetColumns(std::vector<GridColumn> columns) {
    // GridColumn has no operator==, unlike GridRowStyle or GridPage, so the list is marked dirty
    // without a comparison, even when nothing differs.
    m_columns = std::move(columns);
    MarkDirty(kColumns);
}

// The reference lets the caller set what is not given here, such as tick or read_only. It holds
// until the next AddColumn or SetColumns, which may move the columns in memory. A change made
// through it marks nothing by itself and relies on the mark set here.
GridColumn& Grid::AddColumn(std::string field, std::string title, int width) {
    m_columns.push_back({std::move(field), std::move(title), width});
    MarkDirty(kColumns);
    return m_columns.back();
}

void Grid::SetRows(std::vector<std::vector<std::string>> rows) {
    SetRowsQuiet(std::move(rows));
    // The new rows must be in place first, since RowCount() may count them. With row 7 current and
    // 5 rows left, the current row becomes 4; with none left, -1. OnSelect stays silent.
    if (m_row >= RowCount()) SetRow(RowCount() - 1, Fire::No);
}

void Grid::SetRowsQuiet(std::vector<std::vector<std::string>> rows) {
    Change(m_rows, std::move(rows), kRows);
    // RowCount() already sees the new rows here. On a grid paged on the server it is the total, so
    // ticks on other pages stay.
    std::erase_if(m_selected, [&](int r) { return r >= RowCount(); });
}

void Grid::SetRow(int row, Fire fire) {
    // A row out of range means no row: with 3 rows, both 3 and -5 become -1.
    if (row < -1 || row >= RowCount()) row = -1;
    if (Change(m_row, row, kRow) && fire == Fire::Yes) OnSelect();
}

void Grid::SetSelectedRows(std::vector<int> rows) {
    // Filtered before Change sees them: with 3 rows, {-1, 0, 2, 3} is kept as {0, 2}. Order and
    // repeated numbers stay as given.
    std::erase_if(rows, [&](int r) { return r < 0 || r >= RowCount(); });
    Change(m_selected, std::move(rows), kSelectedRows);
}

void Grid::SetRowStyles(std::vector<GridRowStyle> styles) { Change(m_row_styles, std::move(styles), kRowStyles); }

void Grid::SetLockedCells(std::vector<std::vector<std::string>> cells) {
    Change(m_locked_cells, std::move(cells), kLockedCells);
}

bool Grid::CellLocked(int row, std::string_view field) const {
    // The list starts at the first row sent: with m_page.first 50, row 52 reads entry 2, and row
    // 49 gives -1, which counts as not locked. Rows past the end of the list are not locked
    // either.
    const int at = row - (m_page.on ? m_page.first : 0);
    if (at < 0 || at >= int(m_locked_cells.size())) return false;
    const auto& fields = m_locked_cells[size_t(at)];
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

void Grid::SetMultiSelect(bool v) { Change(m_multi_select, v, kMultiSelect); }
void Grid::SetPageSize(int n) { Change(m_page_size, n, kPageSize); }
void Grid::SetPageFit(GridPageFit fit) { Change(m_page_fit, fit, kPageFit); }
void Grid::SetEditable(bool v) { Change(m_editable, v, kEditable); }
void Grid::SetLoadMask(std::string text) { Change(m_load_mask, std::move(text), kLoadMask); }
// Only records which column is shown as sorted and how; the rows are not reordered here.
void Grid::SetSort(std::string field, bool ascending) {
    Change(m_sort_field, std::move(field), kSortField);
    Change(m_sort_ascending, ascending, kSortAscending);
}

bool Grid::AcceptsEvent(std::string_view event) const {
    return event == "select" || event == "dblclick" || event == "sort" || event == "edit" || event == "keydown" ||
           event == "keypress" || event == "cellclick" || event == "page";
}

void Grid::HandleClientEvent(std::string_view event, const Json& params) {
    const int row = params.value("row", -1);
    if (event == "select") {
        RowPicked(row);
    } else if (event == "dblclick") {
        // Without a row the double click is still reported, and the current row is left alone.
        if (row >= 0) RowPicked(row);
        OnDblClick();
    } else if (event == "sort") {
        const std::string field = params.value("field", "");
        const bool asc = params.value("ascending", true);
        // Recorded first, whoever sorts. A connected OnColumnSort takes the place of
        // SortRequested, so the rows then keep their order unless the handler sets them.
        SetSort(field, asc);
        if (OnColumnSort.Connected())
            OnColumnSort(field, asc);
        else
            SortRequested(field, asc);
    } else if (event == "page") {
        PageRequested(params.value("page", -1), params.value("size", 0), params.value("step", 0));
    } else if (event == "keydown" || event == "keypress") {
        const auto key = params.find("key");
        if (key == params.end() || !key->is_number_integer()) return;  // not a key the browser sends
        (event == "keydown" ? OnKeyDown : OnKeyPress)(key->get<int>());
    } else if (event == "edit") {
        if (row < 0 || row >= RowCount()) return;
        const std::string field = params.value("field", "");
        const std::string text = params.value("text", "");
        // The cell shows what was typed: what the server makes of it (a code
        // refused and cleared, a text in upper case) is then a change to send.
        NoteTyped(row, field, text);
        CellEdited(row, field, text);
    } else if (event == "cellclick") {
        if (row < 0 || row >= RowCount()) return;
        const std::string field = params.value("field", "");
        // Only a tick column the page shows takes clicks.
        bool tick = false;
        for (const GridColumn& c : m_columns) tick |= c.field == field && c.tick && c.visible;
        if (!tick) return;
        RowPicked(row);
        OnCellClick(row, field);
    }
}

// Returns nullptr when the parameters are acceptable, otherwise the reason as a text.
const char* Grid::RefusesPart(std::string_view event, const Json& params) const {
    if (event == "page") {
        // A missing key passes, as HandleClientEvent has a default for it. Comparing as int64_t
        // refuses 4294967296 as a page; cut to an int it would become 0.
        auto number = [&](const char* key, int64_t min, int64_t max) {
            const auto v = params.find(key);
            return v == params.end() || (v->is_number_integer() && v->get<int64_t>() >= min && v->get<int64_t>() <= max);
        };
        return number("page", -1, 1'000'000'000) && number("size", 0, kMaxPageSize) && number("step", -1, 1)
                   ? nullptr
                   : "página inválida";
    }
    if (event == "sort") {
        // Only a title the page shows sorts, by its own field.
        const auto field = params.find("field");
        // The type is checked before the text is read, since get<std::string>() throws on anything
        // but a string.
        const bool shown = field != params.end() && field->is_string() &&
                           std::any_of(m_columns.begin(), m_columns.end(), [&](const GridColumn& c) {
                               return c.field == field->get<std::string>() && c.visible && c.sortable;
                           });
        return shown ? nullptr : "coluna sem ordenação";
    }
    if (event != "select" && event != "dblclick" && event != "edit") return nullptr;
    const auto row = params.find("row");
    // A select or dblclick may come without a row; an edit may not.
    if (row == params.end()) return event == "edit" ? "no row" : nullptr;
    if (!row->is_number_integer()) return "linha inválida";
    const int64_t r = row->get<int64_t>();
    // With 10 rows, -1 to 9 pass for a selection and 0 to 9 for an edit. This range makes the
    // int(r) below lossless.
    if (r < -1 || r >= RowCount() || (event == "edit" && r < 0)) return "linha inexistente";
    if (event == "edit") {
        if (ReadOnly() || !m_editable) return "grade não editável";
        const std::string field = params.value("field", "");
        const auto col = std::find_if(m_columns.begin(), m_columns.end(), [&](const auto& c) { return c.field == field; });
        if (col == m_columns.end() || col->read_only) return "coluna somente leitura ou desconhecida";
        if (CellLocked(int(r), field)) return "célula somente leitura";
    }
    return nullptr;
}

void Grid::RowPicked(int row) {
    // The browser already shows it; a change event still runs.
    SetRow(row);
}

void Grid::SortRequested(const std::string& field, bool ascending) {
    size_t col = 0;
    while (col < m_columns.size() && m_columns[col].field != field) ++col;
    if (col == m_columns.size()) return;
    // A copy is sorted, so the rows held stay as they were until SetRowsQuiet hands the new order
    // to Change.
    auto rows = m_rows;
    // Cells compare as plain text, so "10" comes before "9", and a row too short for the column
    // counts as empty. Equal cells keep their order in both directions, because descending swaps
    // the operands instead of negating the result.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const std::string& x = col < a.size() ? a[col] : std::string();
        const std::string& y = col < b.size() ? b[col] : std::string();
        return ascending ? x < y : y < x;
    });
    SetRowsQuiet(std::move(rows));
}

void Grid::NoteTyped(int row, const std::string& field, const std::string& text) {
    size_t col = 0;
    while (col < m_columns.size() && m_columns[col].field != field) ++col;
    if (col == m_columns.size() || m_columns[col].read_only) return;
    // Row 52 with m_page.first 50 is m_rows[2]; a row outside the page in view is left alone.
    const int at = row - (m_page.on ? m_page.first : 0);
    if (at < 0 || at >= int(m_rows.size())) return;
    auto& cells = m_rows[size_t(at)];
    // A row may hold fewer cells than there are columns; the gap is filled with empty texts.
    if (cells.size() <= col) cells.resize(col + 1);
    // Written without Change, so this step marks nothing dirty.
    cells[col] = text;
}

void Grid::CellEdited(int row, const std::string& field, const std::string& text) {
    size_t col = 0;
    while (col < m_columns.size() && m_columns[col].field != field) ++col;
    if (col == m_columns.size() || m_columns[col].read_only) return;
    OnCellEdited(row, field, text);
}

// Names the events that matter only while a handler is connected. The select, sort, edit and page
// events are not listed, as the grid acts on them without any handler.
void Grid::CollectListen(std::vector<std::string>& out) const {
    if (OnDblClick.Connected()) out.push_back("dblclick");
    if (OnCellClick.Connected()) out.push_back("cellclick");
    if (OnKeyDown.Connected()) out.push_back("keydown");
    if (OnKeyPress.Connected()) out.push_back("keypress");
}

}  // namespace fw::web
