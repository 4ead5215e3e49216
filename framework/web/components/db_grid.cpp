#include "framework/web/components/db_grid.h"

#include <algorithm>
#include <utility>

#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
#include "framework/data/value.h"

namespace fw::web {

namespace {
std::string CellText(const fw::data::Field& f, const fw::data::Value& v) {
    if (v.IsNull()) return {};
    const std::string& fmt = f.DisplayFormat();
    if (!fmt.empty()) {
        if (fw::data::IsNumericType(f.DataType())) return fw::data::FormatNumber(v.AsFloat(), fmt);
        if (f.DataType() == fw::data::FieldType::Date || f.DataType() == fw::data::FieldType::Timestamp)
            return fw::data::FormatDateTimeMask(v.AsTimestamp(), fmt);
    }
    return v.AsString();
}


//! Rows the grid shows: the records, and one being inserted.
int RowsShown(const fw::data::ClientDataSet& ds) {
    return ds.RecordCount() + (ds.State() == fw::data::DataSetState::Insert ? 1 : 0);
}

//! The current record's row, 1-based; a record inserted into an empty
//! dataset is the first (its RecNo is 0).
int CurrentRow(const fw::data::ClientDataSet& ds) {
    const int recno = ds.RecNo();
    return recno == 0 && ds.State() == fw::data::DataSetState::Insert ? 1 : recno;
}
}  // namespace

DBGrid::DBGrid() : m_link([this] { DataChanged(); }) {}

fw::data::Value DBGrid::RecordValue(const fw::data::ClientDataSet& ds, int record, std::string_view field) {
    const fw::data::Field* f = ds.FindField(field);
    if (!f) return {};
    return record == 0 ? f->GetValue() : ds.ValueAt(record, f->Index());
}

void DBGrid::DataChanged() {
    // Rebuilt once before rendering, however many records a handler walks.
    m_stale = true;
    m_follow = true;
    MarkDirty(kRows);
    MarkDirty(kRow);
}

std::vector<GridColumn> DBGrid::EffectiveColumns() const {
    auto* ds = m_link.DataSet();
    std::vector<GridColumn> cols = Columns();
    if (cols.empty() && ds && ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const auto& f = ds->Fields(i);
            if (f.Visible()) cols.push_back({f.Name(), "", f.DisplayWidth() > 0 ? f.DisplayWidth() * 7 : 0});
        }
    if (ds && ds->Active())
        for (auto& c : cols)
            if (auto* f = ds->FindField(c.field)) {
                if (c.title.empty()) c.title = f->DisplayLabel();
                if (c.align.empty() && fw::data::IsNumericType(f->DataType())) c.align = "right";
            }
    return cols;
}

void DBGrid::SetPagesOnServer(bool on) {
    m_server_paging = on;
    m_stale = true;
    MarkDirty(kRows);
}

int DBGrid::PageRows() const { return m_page_rows > 0 ? m_page_rows : PageSize(); }

void DBGrid::PageRequested(int page, int size, int step) {
    if (!PagesOnServer()) return;
    if (size > 0) m_page_rows = std::min(size, kMaxPageSize);
    const int rows = PageRows();
    if (auto* ds = m_link.DataSet(); ds && ds->Active() && ds->Window()) {
        // A page of a longer result: its owner fetches the page asked for,
        // the neighbours of the rows shown, or, when only the size changed,
        // the one holding the current row.
        const fw::data::DataWindow w = *ds->Window();
        const int current = w.first + std::max(ds->RecNo(), 1) - 1;
        const int first = step > 0   ? w.first + ds->RecordCount()
                          : step < 0 ? std::max(w.first - rows, 0)
                          : page >= 0 ? int(std::min<int64_t>(int64_t(page) * rows, w.total))
                                      : current / rows * rows;
        const bool same = first == w.first && ds->RecordCount() == std::min(rows, w.total - w.first);
        if (step != 0 && ds->OnWindowStep)
            ds->OnWindowStep(step, rows);
        else if (!same && ds->OnWindowWanted)
            ds->OnWindowWanted(first, rows);
        m_stale = true;
        MarkDirty(kRows);
        return;
    }
    if (step != 0) page = std::max(m_first / rows + step, 0);
    if (page < 0)
        m_follow = true;
    else
        m_first = int(std::min<int64_t>(int64_t(page) * rows, RowCount()));
    m_stale = true;
    MarkDirty(kRows);  // rendered again
}

void DBGrid::BeforeRender() {
    const bool paged = PagesOnServer();
    const int size = paged ? PageRows() : 0;
    if (!m_stale && paged == Page().on && size == Page().size) return;
    m_stale = false;
    auto* ds = m_link.DataSet();
    const bool had_columns = !Columns().empty();
    std::vector<GridColumn> cols = EffectiveColumns();
    std::vector<std::vector<std::string>> rows;
    std::vector<GridRowStyle> styles;
    std::vector<std::vector<std::string>> locked;
    int row = -1;
    GridPage page{.on = paged, .size = size};
    const bool follow = std::exchange(m_follow, false);
    if (ds && ds->Active()) {
        std::vector<const fw::data::Field*> fields;
        for (const auto& c : cols) fields.push_back(ds->FindField(c.field));
        // The record being edited or inserted shows what was typed into it;
        // one being inserted takes its place among the others.
        const auto state = ds->State();
        const int current = CurrentRow(*ds);
        const int total = RowsShown(*ds);
        int from = 0;
        int to = total;
        // Rows of a page of a longer result are numbered among all.
        const int offset = ds->Window() ? ds->Window()->first : 0;
        if (ds->Window()) {
            page = {true, offset, size > 0 ? size : std::max(total, 1), ds->Window()->total, ds->Window()->exact};
        } else if (paged) {
            // The page holds the current record after the data moved; the one
            // the user paged to otherwise.
            if (follow && current > 0) m_first = current - 1;
            const int last = total > 0 ? (total - 1) / size * size : 0;
            m_first = std::clamp(m_first / size * size, 0, last);
            from = m_first;
            to = std::min(total, from + size);
            page = {true, from, size, total};
        }
        const bool inserting = state == fw::data::DataSetState::Insert;
        const bool editing = state == fw::data::DataSetState::Edit;
        // A form's own text for a cell, when it gives one.
        auto own = [&](int record, size_t col) -> std::optional<std::string> {
            return OnCellText ? OnCellText(*ds, record, cols[col].field) : std::nullopt;
        };
        auto pending = [&](int record) {
            std::vector<std::string> cells;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (auto t = own(record, i)) cells.push_back(std::move(*t));
                else cells.push_back(fields[i] ? CellText(*fields[i], fields[i]->GetValue()) : std::string());
            }
            return cells;
        };
        // The editable columns a record keeps from editing.
        auto lock = [&](int record) {
            if (!OnCellLocked || !Editable()) return;
            std::vector<std::string> fields_locked;
            for (const GridColumn& c : cols)
                if (!c.read_only && !c.tick && OnCellLocked(*ds, record, c.field)) fields_locked.push_back(c.field);
            locked.resize(rows.size());
            locked.back() = std::move(fields_locked);
        };
        rows.reserve(size_t(to - from));
        for (int r = from + 1; r <= to; ++r) {
            if ((inserting || editing) && r == current) {
                rows.push_back(pending(0));
                if (OnRowStyle) styles.push_back(editing ? OnRowStyle(*ds, r) : GridRowStyle{});
                lock(0);
                continue;
            }
            const int record = inserting && r > current ? r - 1 : r;
            std::vector<std::string> cells;
            cells.reserve(fields.size());
            for (size_t i = 0; i < fields.size(); ++i) {
                const auto* f = fields[i];
                if (auto t = own(record, i)) cells.push_back(std::move(*t));
                else cells.push_back(f ? CellText(*f, ds->ValueAt(record, f->Index())) : std::string());
            }
            rows.push_back(std::move(cells));
            if (OnRowStyle) styles.push_back(OnRowStyle(*ds, record));
            lock(record);
        }
        row = current > 0 ? offset + current - 1 : -1;
    }
    // Titles and alignment come from the fields; send them when they differ.
    const bool columns_changed = Json(cols) != Json(Columns());
    if (columns_changed || !had_columns) {
        const bool dirty_before = IsDirty(kColumns);
        SetColumns(cols);
        if (!columns_changed && !dirty_before) ClearDirty(kColumns);
    }
    const bool rows_dirty = rows != Rows();
    const bool row_dirty = row != Row();
    SetPage(page);  // first: it sets which rows there are
    SetRowsQuiet(std::move(rows));
    SetRowStyles(std::move(styles));
    SetLockedCells(std::move(locked));
    SetRow(row, Fire::No);
    if (!rows_dirty) ClearDirty(kRows);
    if (!row_dirty) ClearDirty(kRow);
}


void DBGrid::RowPicked(int row) {
    auto* ds = m_link.DataSet();
    if (ds && ds->Active() && ds->Window()) row -= ds->Window()->first;
    if (!ds || !ds->Active() || row < 0 || row >= RowsShown(*ds)) return;
    if (CurrentRow(*ds) != row + 1) {
        ds->CheckBrowseMode();
        if (row >= ds->RecordCount()) return;
        ds->SetRecNo(row + 1);
    }
    BeforeRender();
    OnSelect();
}

void DBGrid::SortRequested(const std::string& field, bool ascending) {
    auto* ds = m_link.DataSet();
    if (!ds || !ds->Active() || !ds->FindField(field)) return;
    if (ds->Window()) {
        // The database sorts the whole result, not the page held.
        if (ds->OnWindowSort) ds->OnWindowSort(field, ascending);
        return;
    }
    const std::string name = field + (ascending ? "_index_asc" : "_index_des");
    bool known = false;
    for (const auto& def : ds->IndexDefs()) known |= def.name == name;
    if (!known) ds->AddIndex({name, field, !ascending});
    ds->SetIndexName(name);
}

void DBGrid::CellEdited(int row, const std::string& field, const std::string& text) {
    // The rows are built again and compared with what the browser shows now,
    // even when the field refuses the text or comes back to its old value.
    DataChanged();
    auto* ds = m_link.DataSet();
    if (!ds || !ds->Active() || row < 0 || row >= RowsShown(*ds)) return;
    auto* f = ds->FindField(field);
    if (!f || f->ReadOnly() || ds->ReadOnly()) return;
    // A column shown read-only takes no text, whatever the browser sends.
    for (const GridColumn& c : Columns())
        if (c.field == field && (c.read_only || !c.visible)) return;
    if (CurrentRow(*ds) != row + 1) {
        // Another row: the one being edited or inserted is posted first.
        ds->CheckBrowseMode();
        if (row >= ds->RecordCount()) return;
        ds->SetRecNo(row + 1);
    }
    // A cell its row keeps locked takes no text either, as the row stands now.
    const bool pending = ds->State() != fw::data::DataSetState::Browse;
    if (OnCellLocked && OnCellLocked(*ds, pending ? 0 : ds->RecNo(), field)) return;
    if (ds->State() == fw::data::DataSetState::Browse) ds->Edit();
    try {
        f->SetText(text);
    } catch (const fw::data::ConversionError& e) {
        // Named by the column's title, as the user sees it.
        std::string titulo = f->DisplayLabel() == f->Name() ? std::string() : f->DisplayLabel();
        for (const GridColumn& c : Columns())
            if (c.field == field && !c.title.empty()) titulo = c.title;
        MarkDirty(kRows);  // the cell shows the field's value again
        m_stale = true;
        if (titulo.empty()) throw;
        throw fw::data::ConversionError(titulo + ": " + e.what());
    }
    OnCellEdited(row, field, text);
}

}  // namespace fw::web
