/*
 * Keeps a table in memory: rows come from a provider or a packet, are read through a filtered and
 * sorted view, and go back to the provider as a delta of what changed. m_records owns the records,
 * m_view points into them in display order and m_cursor indexes m_view, so code that drops or adds
 * records has to bring the other two back in step. Opening runs LoadRows, then OpenCursor; a
 * change runs Edit or Insert, WriteValue on a separate buffer, then Post, which moves the buffer
 * into the records. Field reads look first at m_context, then at the edit buffer, then at the
 * current record.
 */
#include "framework/data/client_dataset.h"

#include <algorithm>
#include <unordered_map>

#include "framework/data/constraint.h"
#include "framework/data/data_source.h"
#include "framework/util/text.h"

namespace fw::data {

namespace {

// Lets the readers below return a reference even when there is no record or column to point at.
const Value kNullValue;
// This and the next stand in for the parts of a record that has no Change, so reading them
// allocates nothing.
const Row kNoRow;
const std::vector<bool> kNoColumns;

}  // namespace

// A listed search holds hundreds of records that never change: what a change
// needs lives apart, made by the first change.
struct ClientDataSet::Record {
    struct Change {
        // Left empty when a loaded record is deleted without having been modified; cur then still
        // holds the loaded values. Readers test for empty before indexing.
        Row orig;                     //!< values as loaded, kept once the record changed
        std::vector<bool> assigned;   //!< columns assigned by the pending change
        uint64_t sequence = 0;        //!< order in the change log
        uint64_t source_id = 0;       //!< delta: the source record
    };

    Row cur;                          //!< current values, one per column
    Row calc;                         //!< calculated fields
    // Doubles as the bookmark and as the link from a delta record to its source. The edit buffer
    // has 0 until it is posted.
    uint64_t id = 0;
    UpdateStatus status = UpdateStatus::Unmodified;
    // Cleared when the row's data changes; the next read of a calculated field then fills calc
    // again.
    bool calc_valid = false;
    std::unique_ptr<Change> change;   //!< null while nothing was changed

    // For writers only, since it creates the Change. The const readers below must not, or merely
    // looking at a record would allocate one.
    Change& Changed() {
        if (!change) change = std::make_unique<Change>();
        return *change;
    }
    const Row& orig() const { return change ? change->orig : kNoRow; }
    const std::vector<bool>& assigned() const { return change ? change->assigned : kNoColumns; }
    uint64_t sequence() const { return change ? change->sequence : 0; }
    uint64_t source_id() const { return change ? change->source_id : 0; }
};

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Ignores case for ASCII letters only; accented letters have to match byte for byte. The length
// test also keeps b[i] within range.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// Upper case for comparisons: ASCII and the accented Latin-1 letters in UTF-8.
std::string UpperText(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        // The cast matters: where char is signed, a plain comparison with 0xC3 would never match.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') out[i] = char(c - 32);
        else if (c == 0xC3 && i + 1 < out.size()) {
            // The accented small letters lie 0x20 above their capitals in the second byte: "é" is
            // C3 A9 and becomes C3 89, "É". B7 is the division sign, not a letter, and BF ("ÿ")
            // has its capital outside this block, so both stay. The text keeps its length.
            const unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = char(n - 0x20);
            // Steps over the second byte, which has been dealt with here.
            ++i;
        }
    }
    return out;
}

// Cuts a list of field names at ";" or ",", trims spaces and drops empty parts: "A; B,,C" gives A,
// B and C.
std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs one step past the end so that the last name, which has no separator after it, is stored
    // too.
    for (size_t i = 0; i <= names.size(); ++i) {
        if (i == names.size() || names[i] == ';' || names[i] == ',') {
            std::string_view part = names.substr(start, i - start);
            while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
            if (!part.empty()) out.emplace_back(part);
            start = i + 1;
        }
    }
    return out;
}

// The kinds whose values live in Record::calc. Aggregates are left out: they belong to the whole
// view, not to a record.
bool IsCalcKind(FieldKind k) { return k == FieldKind::Calculated || k == FieldKind::InternalCalc || k == FieldKind::Lookup; }

}  // namespace

ClientDataSet::ClientDataSet(std::string name) : m_name(std::move(name)) {}

ClientDataSet::~ClientDataSet() {
    // The sources point back here with plain pointers, which would dangle after this.
    for (DataSource* s : m_sources) s->m_dataset = nullptr;
}

void ClientDataSet::Fail(const std::string& message) const {
    throw DataSetError(m_name.empty() ? message : m_name + ": " + message);
}

void ClientDataSet::CheckActive() const {
    if (!Active()) throw DataSetError("Cannot perform this operation on a closed dataset");
}

void ClientDataSet::CheckCanModify() const {
    if (m_read_only) Fail("Cannot modify a read-only dataset");
}

// ---- Definitions and fields ------------------------------------------------------

void ClientDataSet::SetFieldDefs(std::vector<FieldDef> defs) {
    // Refused while open because the loaded rows are laid out by these definitions, one value per
    // column.
    if (Active()) Fail("Cannot perform this operation on an open dataset");
    // Must come before m_defs is replaced: fields made by BindFields read their definition
    // straight from that vector.
    DetachFields();
    m_defs = std::move(defs);
}

void ClientDataSet::AddFieldDef(FieldDef def) {
    if (Active()) Fail("Cannot perform this operation on an open dataset");
    // The push_back may move the vector's storage, so borrowed definitions are given up first here
    // as well.
    DetachFields();
    m_defs.push_back(std::move(def));
}

void ClientDataSet::ClearFieldDefs() {
    if (Active()) Fail("Cannot perform this operation on an open dataset");
    DetachFields();
    m_defs.clear();
}

void ClientDataSet::UpdateFieldDefs() {
    if (Active()) return;  // the open data already describes itself
    if (DataProvider* p = Provider()) {
        // Asked before anything is touched: if the provider throws, the present definitions and
        // fields stay as they were.
        auto defs = p->GetFieldDefs(m_command_text, m_params);
        DetachFields();
        m_defs = std::move(defs);
    }
}

// Ends the fields' dependence on m_defs. Call it before any step that replaces, grows or clears
// that vector.
void ClientDataSet::DetachFields() {
    for (auto& f : m_fields)
        if (f->BorrowsDef()) f->OwnDef();
}

Field& ClientDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) Fail("List index out of bounds (" + std::to_string(index) + ")");
    return *m_fields[size_t(index)];
}

// Linear search that gives the first match, or null when there is none; FieldByName is the variant
// that throws.
Field* ClientDataSet::FindField(std::string_view name) const {
    for (const auto& f : m_fields)
        if (SameName(f->Name(), name)) return f.get();
    return nullptr;
}

Field& ClientDataSet::FieldByName(std::string_view name) const {
    Field* f = FindField(name);
    if (!f) Fail("Field '" + std::string(name) + "' not found");
    return *f;
}

// Adds a field that outlives Close. Once one data field is added this way, BindFields no longer
// makes fields from the definitions, so columns without a field of their own are not reachable by
// name.
Field& ClientDataSet::AddField(FieldDef def) {
    if (Active()) Fail("Cannot perform this operation on an open dataset");
    if (FindField(def.name)) Fail("Duplicate field name '" + def.name + "'");
    auto field = std::make_unique<Field>(*this, std::move(def));
    field->m_index = FieldCount();
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

Field& ClientDataSet::AddCalculatedField(std::string name, FieldType type, int size, FieldKind kind) {
    FieldDef def;
    def.name = std::move(name);
    def.type = type;
    def.size = size;
    def.kind = kind;
    def.provider_flags = pfNone;
    return AddField(std::move(def));
}

Field& ClientDataSet::AddAggregateField(std::string name, std::string expression) {
    // The type stays Unknown because the result depends on the expression: COUNT gives an integer,
    // AVG a float, MIN and MAX whatever the source field holds.
    Field& f = AddCalculatedField(std::move(name), FieldType::Unknown, 0, FieldKind::Aggregate);
    f.SetExpression(std::move(expression));
    return f;
}

// Destroys the field, so references to it end here.
void ClientDataSet::RemoveField(Field& field) {
    if (Active()) Fail("Cannot perform this operation on an open dataset");
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(), [&](const auto& f) { return f.get() == &field; }),
                   m_fields.end());
    // m_index has to equal the position in m_fields; SortView looks its key fields up by it.
    for (size_t i = 0; i < m_fields.size(); ++i) m_fields[i]->m_index = int(i);
}

void ClientDataSet::ClearFields() {
    if (Active()) Fail("Cannot perform this operation on an open dataset");
    m_fields.clear();
}

// Ties each field to the place of its value: m_column indexes Record::cur, m_calc_slot indexes
// Record::calc, and -1 means neither. With two definitions and one calculated field, the data
// fields get columns 0 and 1 and the calculated one gets index 2 and slot 0. Runs on each load,
// since the columns may have moved.
void ClientDataSet::BindFields() {
    // On a refresh the fields made at the first load are still here, so this is true and they are
    // bound again rather than doubled.
    const bool has_data_field =
        std::any_of(m_fields.begin(), m_fields.end(), [](const auto& f) { return f->IsDataField(); });
    if (!has_data_field) {
        // Fields made from the definitions, ahead of any calculated field.
        std::vector<std::unique_ptr<Field>> fields;
        fields.reserve(m_defs.size() + m_fields.size());
        for (const FieldDef& def : m_defs) {
            auto f = std::make_unique<Field>(*this, def, Field::Borrowed{});
            // Marks the field for DropDynamicFields, which Close calls.
            f->m_persistent = false;
            fields.push_back(std::move(f));
        }
        for (auto& f : m_fields) fields.push_back(std::move(f));
        m_fields = std::move(fields);
    }
    m_calc_count = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Field& f = *m_fields[i];
        f.m_index = int(i);
        f.m_column = -1;
        f.m_calc_slot = -1;
        if (f.IsDataField()) {
            // Matched by name, so the data may bring its columns in another order than the fields.
            // With a repeated name the first column wins.
            for (size_t c = 0; c < m_defs.size(); ++c) {
                if (SameName(m_defs[c].name, f.Name())) {
                    f.m_column = int(c);
                    break;
                }
            }
            // A data field whose column did not come with the data stops the load instead of
            // reading as null.
            if (f.m_column < 0) Fail("Field '" + f.Name() + "' not found");
        } else if (IsCalcKind(f.Kind())) {
            // Slots follow field order without gaps, so m_calc_count is also the length calc
            // needs.
            f.m_calc_slot = m_calc_count++;
        }
    }
}

// Removes the fields made from the definitions and keeps those added by hand, so the next open can
// make them anew from other columns.
void ClientDataSet::DropDynamicFields() {
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(), [](const auto& f) { return !f->m_persistent; }),
                   m_fields.end());
    for (size_t i = 0; i < m_fields.size(); ++i) m_fields[i]->m_index = int(i);
}

// ---- Open and close ----------------------------------------------------------------

DataProvider* ClientDataSet::Provider() const {
    // The name is resolved at first use and the result kept. If the resolver finds nothing,
    // m_provider stays null and the next call asks again.
    if (!m_provider && !m_provider_name.empty() && ProviderResolver) {
        auto* self = const_cast<ClientDataSet*>(this);
        self->m_provider = ProviderResolver(m_provider_name);
    }
    return m_provider;
}

DataProvider* ClientDataSet::RequireProvider() {
    DataProvider* p = Provider();
    if (!p) Fail("Missing data provider or data packet");
    return p;
}

void ClientDataSet::SetProviderName(std::string name) {
    // A provider already held survives only if it bears the new name; otherwise it is let go and
    // resolved again when needed.
    if (m_provider && m_provider->Name() != name) m_provider = nullptr;
    m_provider_name = std::move(name);
}

void ClientDataSet::SetProvider(DataProvider* provider) {
    m_provider = provider;
    // Passing null keeps the old name, so Provider() can still resolve that name later.
    if (provider) m_provider_name = provider->Name();
}

void ClientDataSet::Open() {
    if (Active()) return;
    // Called ahead of the fetch, so a handler can still change the command text or the parameters.
    if (BeforeOpen) BeforeOpen(*this);
    DataPacket packet = RequireProvider()->GetData(m_command_text, m_params);
    LoadRows(std::move(packet.fields), std::move(packet.rows), {});
    OpenCursor();
}

void ClientDataSet::CreateDataSet() {
    // Closes first, since this also serves to start over on an open dataset.
    Close();
    // Without definitions the columns are taken from the data fields added by hand, in their
    // order; calculated and aggregate fields get no column.
    if (m_defs.empty()) {
        DetachFields();
        for (const auto& f : m_fields)
            if (f->IsDataField()) m_defs.push_back(f->Def());
    }
    if (BeforeOpen) BeforeOpen(*this);
    // Goes in by value: LoadRows assigns to m_defs and could not read from it at the same time.
    LoadRows(m_defs, {}, {});
    OpenCursor();
}

void ClientDataSet::Close() {
    if (!Active()) return;
    // Runs while the rows can still be read; AfterClose finds them gone.
    if (BeforeClose) BeforeClose(*this);
    // An edit in progress is dropped here, neither posted nor passed through the cancel handlers.
    m_buffer.reset();
    m_editing = nullptr;
    // Without their room: a runner closed after a long result stays in the session.
    std::vector<std::unique_ptr<Record>>().swap(m_records);
    std::vector<Record*>().swap(m_view);
    m_cursor = 0;
    m_bof = m_eof = true;
    m_window.reset();
    DropDynamicFields();
    m_state = DataSetState::Inactive;
    if (AfterClose) AfterClose(*this);
    NotifyDataEvent(DataEvent::Closed);
}

// Replaces definitions, bindings and records but leaves m_view alone. Its old pointers are
// dangling on return, so the caller has to rebuild the view before anything reads through it.
void ClientDataSet::LoadRows(std::vector<FieldDef> defs, std::vector<Row> rows, std::vector<RowChange> changes) {
    DetachFields();  // a refresh keeps the open fields as they were
    m_defs = std::move(defs);
    BindFields();
    const size_t columns = m_defs.size();
    m_records.clear();
    m_records.reserve(rows.size());
    for (Row& row : rows) {
        auto r = std::make_unique<Record>();
        // A short row is filled up with nulls and a long one cut, so any bound column can index
        // cur without a check.
        if (row.size() != columns) row.resize(columns);
        r->cur = std::move(row);
        // Numbering goes on across loads, so a bookmark taken before a refresh finds no record
        // rather than a wrong one.
        r->id = m_next_id++;
        m_records.push_back(std::move(r));
    }
    for (RowChange& c : changes) {
        // A change that points past the last row is ignored.
        if (c.row >= m_records.size()) continue;
        Record& r = *m_records[c.row];
        r.status = c.status;
        Record::Change& ch = r.Changed();
        ch.orig = std::move(c.original);
        // Empty must stay empty: it means the loaded values are the ones in cur, and resizing
        // would turn them into nulls.
        if (!ch.orig.empty()) ch.orig.resize(columns);
        ch.assigned = std::move(c.assigned);
        if (!ch.assigned.empty()) ch.assigned.resize(columns);
        ch.sequence = c.sequence;
        // Keeps later changes behind the loaded ones: after a change numbered 7 the next is at
        // least 8.
        m_next_sequence = std::max(m_next_sequence, c.sequence + 1);
    }
}

void ClientDataSet::OpenCursor() {
    // Set directly, without a StateChanged event; observers get Opened once the cursor stands on a
    // record.
    m_state = DataSetState::Browse;
    m_modified = false;
    RebuildView();
    m_cursor = 0;
    m_bof = true;
    // An empty view is at its beginning and its end at once, which stops loops in either
    // direction.
    m_eof = m_view.empty();
    CalculateCurrent();
    if (AfterOpen) AfterOpen(*this);
    NotifyDataEvent(DataEvent::Opened);
    if (AfterScroll) AfterScroll(*this);
}

// ---- View: filter and index ------------------------------------------------------------

bool ClientDataSet::Accepts(Record& record) {
    // Deleted records stay in m_records for the log but are hidden; a delta shows them, as they
    // are part of what it reports.
    if (record.status == UpdateStatus::Deleted && !m_is_delta) return false;
    if (!m_filtered || !m_filter) return true;
    // The filter reads fields as if the candidate were current. The former context is put back on
    // both exits, because a filter may run inside another evaluation.
    Record* saved = m_context;
    m_context = &record;
    bool ok = false;
    try {
        ok = m_filter(*this);
    } catch (...) {
        m_context = saved;
        throw;
    }
    m_context = saved;
    return ok;
}

// Field names take precedence over the named index; with neither the list is empty, which callers
// read as natural order. Unknown fields throw.
std::vector<ClientDataSet::SortKey> ClientDataSet::CurrentSortKeys() const {
    std::vector<SortKey> keys;
    if (!m_index_field_names.empty()) {
        for (const std::string& name : SplitNames(m_index_field_names)) keys.push_back({FieldByName(name).Index(), false, false});
    } else if (!m_index_name.empty()) {
        for (const IndexDef& def : m_index_defs) {
            if (!SameName(def.name, m_index_name)) continue;
            const std::vector<std::string> desc = SplitNames(def.descending_fields);
            for (const std::string& name : SplitNames(def.fields)) {
                // A key runs downwards when the whole index does or when its name is also in
                // descending_fields: fields "A;B" with descending "B" sorts A up and B down.
                const bool d = def.descending ||
                               std::any_of(desc.begin(), desc.end(), [&](const std::string& n) { return SameName(n, name); });
                keys.push_back({FieldByName(name).Index(), d, def.case_insensitive});
            }
        }
    }
    return keys;
}

void ClientDataSet::SortView() {
    const std::vector<SortKey> keys = CurrentSortKeys();
    if (keys.empty()) return;
    // The keys with their fields already looked up, so the comparison does not repeat that for
    // each pair.
    struct Key {
        const Field* field;
        bool descending;
        bool ci;
    };
    std::vector<Key> ks;
    for (const SortKey& k : keys) ks.push_back({m_fields[size_t(k.field)].get(), k.descending, k.case_insensitive});
    // Calculated keys need every record calculated first.
    for (const Key& k : ks)
        if (!k.field->IsDataField())
            for (Record* r : m_view)
                if (!r->calc_valid) CalculateFields(r);
    // Reads the stored values directly, not through the field, so comparing leaves m_context
    // alone. A key with neither column nor slot counts as null and puts no record before another.
    auto value = [](const Key& k, const Record* r) -> const Value& {
        if (k.field->m_column >= 0) return r->cur[size_t(k.field->m_column)];
        if (k.field->m_calc_slot >= 0 && size_t(k.field->m_calc_slot) < r->calc.size()) return r->calc[size_t(k.field->m_calc_slot)];
        return kNullValue;
    };
    // Stable, so records equal in all keys keep the order they have in m_records.
    std::stable_sort(m_view.begin(), m_view.end(), [&](const Record* a, const Record* b) {
        for (const Key& k : ks) {
            const Value& va = value(k, a);
            const Value& vb = value(k, b);
            std::weak_ordering o = std::weak_ordering::equivalent;
            if (va.Type() == ValueType::Text && vb.Type() == ValueType::Text) {
                // In the alphabet's order ("AÇOUGUE" before "ARMAZÉM"); texts
                // alike but for accents or case follow their bytes, unless the
                // index ignores case.
                const std::string& ta = va.Get<std::string>();
                const std::string& tb = vb.Get<std::string>();
                o = fw::util::PortugueseSortKey(ta).compare(fw::util::PortugueseSortKey(tb)) <=> 0;
                if (o == 0)
                    o = k.ci ? UpperText(ta).compare(UpperText(tb)) <=> 0 : ta.compare(tb) <=> 0;
            } else {
                // Covers numbers, dates and nulls, and pairs of which only one side is text.
                o = va.Compare(vb);
            }
            // The first key that differs decides, and only that key's direction is applied.
            if (o != 0) return k.descending ? o > 0 : o < 0;
        }
        // Equal records must answer false, as the sort requires a strict ordering.
        return false;
    });
}

// Leaves m_cursor where it was, so each caller has to place it again afterwards.
void ClientDataSet::RebuildView() {
    m_view.clear();
    m_view.reserve(m_records.size());
    for (auto& r : m_records)
        if (Accepts(*r)) m_view.push_back(r.get());
    SortView();
}

// Rebuilds the view and puts the cursor back on keep. The pointer is only compared, never
// followed, so a record that has left the view simply sends the cursor to the first row.
void ClientDataSet::ResyncCursor(Record* keep) {
    RebuildView();
    m_cursor = 0;
    if (keep) {
        auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end()) m_cursor = int(it - m_view.begin());
    }
    // The beginning flag is raised only when no record was asked for; returning to a kept first
    // row does not count as being before it.
    m_bof = m_view.empty() || (m_cursor == 0 && !keep);
    m_eof = m_view.empty();
    CalculateCurrent();
}

void ClientDataSet::SetIndexFieldNames(std::string names) {
    m_index_field_names = std::move(names);
    m_index_name.clear();
    if (!Active()) return;
    // Posts or drops a pending edit, because its position would mean nothing in the new order.
    CheckBrowseMode();
    if (!m_index_field_names.empty()) CurrentSortKeys();  // unknown fields throw here
    // CurrentRecord() is evaluated before the view is rebuilt, so the cursor follows the same
    // record into the new order.
    ResyncCursor(CurrentRecord());
    NotifyDataEvent(DataEvent::DataSetChanged);
}

// An index of the same name is replaced. The view is not sorted again, even if that index is in
// use.
void ClientDataSet::AddIndex(IndexDef def) {
    for (IndexDef& d : m_index_defs) {
        if (SameName(d.name, def.name)) {
            d = std::move(def);
            return;
        }
    }
    m_index_defs.push_back(std::move(def));
}

void ClientDataSet::ClearIndexDefs() {
    m_index_defs.clear();
    // The active index has lost its definition, so the view goes back to natural order.
    if (!m_index_name.empty()) SetIndexName("");
}

void ClientDataSet::SetIndexName(std::string name) {
    // Checked even while closed: AddIndex has to come before the index is chosen. An empty name
    // means none.
    if (!name.empty() &&
        std::none_of(m_index_defs.begin(), m_index_defs.end(), [&](const IndexDef& d) { return SameName(d.name, name); }))
        Fail("Index '" + name + "' not found");
    m_index_name = std::move(name);
    m_index_field_names.clear();
    if (!Active()) return;
    CheckBrowseMode();
    ResyncCursor(CurrentRecord());
    NotifyDataEvent(DataEvent::DataSetChanged);
}

void ClientDataSet::SetFilter(FilterFn filter) {
    m_filter = std::move(filter);
    // While filtering is off the filter is only stored; SetFiltered(true) applies it later.
    if (Active() && m_filtered) {
        CheckBrowseMode();
        ResyncCursor(CurrentRecord());
        NotifyDataEvent(DataEvent::DataSetChanged);
    }
}

void ClientDataSet::SetFiltered(bool filtered) {
    if (m_filtered == filtered) return;
    m_filtered = filtered;
    if (!Active()) return;
    CheckBrowseMode();
    ResyncCursor(CurrentRecord());
    NotifyDataEvent(DataEvent::DataSetChanged);
}

// ---- Cursor -------------------------------------------------------------------------

ClientDataSet::Record* ClientDataSet::CurrentRecord() const {
    // Gives null on an empty view or a cursor outside it; callers rely on that instead of checking
    // bounds themselves.
    if (m_view.empty() || m_cursor < 0 || size_t(m_cursor) >= m_view.size()) return nullptr;
    return m_view[size_t(m_cursor)];
}

void ClientDataSet::First() {
    // May throw when the pending edit cannot be posted; the cursor then stays put. The other moves
    // share this.
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    DoFirst();
    NotifyDataEvent(DataEvent::RecordChanged);
    if (AfterScroll) AfterScroll(*this);
}

// The move without handlers or events, which lets Delta() place its cursor before anybody is
// watching.
void ClientDataSet::DoFirst() {
    m_cursor = 0;
    m_bof = true;
    m_eof = m_view.empty();
    CalculateCurrent();
}

void ClientDataSet::Last() {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    m_cursor = m_view.empty() ? 0 : int(m_view.size()) - 1;
    // Raised at once, so a Next() after this does nothing.
    m_eof = true;
    m_bof = m_view.empty();
    CalculateCurrent();
    NotifyDataEvent(DataEvent::RecordChanged);
    if (AfterScroll) AfterScroll(*this);
}

void ClientDataSet::Next() { MoveBy(1); }
void ClientDataSet::Prior() { MoveBy(-1); }

// Moves as far as it can and returns the distance covered, negative going back. With 5 rows and
// m_cursor 3, a distance of 4 aims at 7, stops at 4, returns 1 and raises m_eof.
int ClientDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    const int n = int(m_view.size());
    int moved = 0;
    if (n == 0) {
        m_bof = m_eof = true;
    } else if (distance > 0 && !m_eof) {
        // From the last row the target is already outside: nothing moves, but m_eof goes up, and
        // that is what ends a loop of Next() calls.
        const int target = m_cursor + distance;
        if (target > n - 1) {
            moved = n - 1 - m_cursor;
            m_cursor = n - 1;
            m_eof = true;
        } else {
            moved = distance;
            m_cursor = target;
        }
        // Cleared even when the move was cut short or came to nothing, since the step went
        // forward.
        m_bof = false;
    } else if (distance < 0 && !m_bof) {
        const int target = m_cursor + distance;
        if (target < 0) {
            moved = -m_cursor;
            m_cursor = 0;
            m_bof = true;
        } else {
            moved = distance;
            m_cursor = target;
        }
        m_eof = false;
    }
    // Observers hear nothing when the cursor did not move, while the scroll handlers around it run
    // in either case.
    if (moved != 0) {
        CalculateCurrent();
        NotifyDataEvent(DataEvent::RecordChanged);
    }
    if (AfterScroll) AfterScroll(*this);
    return moved;
}

int ClientDataSet::RecNo() const {
    if (!Active() || m_view.empty()) return 0;
    // A row being appended counts as one past the last, so with 3 rows it is 4; one being inserted
    // takes the number of the row it pushes down.
    if (m_state == DataSetState::Insert) return m_insert_append ? int(m_view.size()) + 1 : m_cursor + 1;
    return m_cursor + 1;
}

void ClientDataSet::SetRecNo(int recno) {
    CheckBrowseMode();
    // Numbers out of range are ignored without an error, as is the current row, so no scroll
    // handlers run for them.
    if (recno < 1 || recno > int(m_view.size()) || recno == m_cursor + 1) return;
    ScrollTo(recno - 1);
}

// Takes a position counted from 0 and does not check it; callers pass only positions found in the
// view.
void ClientDataSet::ScrollTo(int position) {
    if (BeforeScroll) BeforeScroll(*this);
    m_cursor = position;
    m_bof = false;
    m_eof = false;
    CalculateCurrent();
    NotifyDataEvent(DataEvent::RecordChanged);
    if (AfterScroll) AfterScroll(*this);
}

int ClientDataSet::RecordCount() const { return Active() ? int(m_view.size()) : 0; }

std::vector<Field*> ClientDataSet::FieldList(std::string_view names) const {
    std::vector<Field*> out;
    for (const std::string& n : SplitNames(names)) out.push_back(&FieldByName(n));
    return out;
}

// Compares the record the fields currently read from, so the caller has to point m_context at it
// first. values must hold at least one entry per field, which ConvertKeys ensures.
bool ClientDataSet::MatchRecord(const std::vector<Field*>& fields, const std::vector<Value>& values, unsigned options) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        const Value& v = fields[i]->GetValue();
        const Value& want = values[i];
        // A null key matches only a null field, and a null field matches nothing else.
        if (want.IsNull()) {
            if (!v.IsNull()) return false;
            continue;
        }
        if (v.IsNull()) return false;
        if ((options & (loCaseInsensitive | loPartialKey)) && (v.Type() == ValueType::Text)) {
            std::string a = v.Get<std::string>();
            std::string b = want.AsString();
            if (options & loCaseInsensitive) {
                a = UpperText(a);
                b = UpperText(b);
            }
            if (options & loPartialKey) {
                // Compares just the start: "MAR" finds "MARIA", and an empty key finds any text
                // that is not null.
                if (a.compare(0, b.size(), b) != 0) return false;
            } else if (a != b) {
                return false;
            }
        } else if (v.Compare(want) != 0) {
            return false;
        }
    }
    return true;
}

namespace {

// Search values converted to the fields' types; false when one cannot be.
bool ConvertKeys(const std::vector<Field*>& fields, const std::vector<Value>& values, unsigned options, std::vector<Value>& out) {
    // Too few values is treated as no match; surplus values are ignored.
    if (values.size() < fields.size()) return false;
    out.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Kept as given: nulls need no type, and for the loose text searches MatchRecord makes the
        // text itself.
        if (values[i].IsNull() || (IsTextType(fields[i]->DataType()) && (options & (loCaseInsensitive | loPartialKey)))) {
            out.push_back(values[i]);
            continue;
        }
        try {
            FieldDef def = fields[i]->Def();
            def.size = 0;  // a key longer than the field finds nothing rather than a cut match
            if (IsTextType(def.type)) out.push_back(Value(values[i].AsString()));
            else out.push_back(fields[i]->Convert(values[i]));
        } catch (const std::exception&) {
            // A key that cannot be converted, such as letters for a number, cannot be in the
            // column, so it is no match instead of an error.
            return false;
        }
    }
    return true;
}

}  // namespace

// Goes through the view from the top and stops at the first match. Only then does the cursor move
// and the scroll handlers run; on a miss the cursor stays where it was.
bool ClientDataSet::Locate(std::string_view fields, const std::vector<Value>& values, unsigned options) {
    CheckBrowseMode();
    const std::vector<Field*> list = FieldList(fields);
    std::vector<Value> keys;
    if (!ConvertKeys(list, values, options, keys)) return false;
    for (size_t i = 0; i < m_view.size(); ++i) {
        // Makes the fields read row i without moving the cursor, so observers see nothing of the
        // search.
        m_context = m_view[i];
        const bool match = MatchRecord(list, keys, options);
        m_context = nullptr;
        if (match) {
            ScrollTo(int(i));
            return true;
        }
    }
    return false;
}

// Like Locate but without moving: gives the result field of the first match. Null means either no
// match or a null in the matching row.
Value ClientDataSet::Lookup(std::string_view key_fields, const std::vector<Value>& key_values, std::string_view result_field) const {
    CheckActive();
    const std::vector<Field*> list = FieldList(key_fields);
    Field& result = FieldByName(result_field);
    std::vector<Value> keys;
    if (!ConvertKeys(list, key_values, loNone, keys)) return Value();
    // Kept and restored because a lookup may run while another record is being calculated or
    // filtered.
    Record* saved = m_context;
    for (Record* r : m_view) {
        m_context = r;
        if (MatchRecord(list, keys, loNone)) {
            // Copied while the context still points at the match; afterwards the field would read
            // another record.
            Value v = result.GetValue();
            m_context = saved;
            return v;
        }
    }
    m_context = saved;
    return Value();
}

Bookmark ClientDataSet::GetBookmark() const {
    const Record* r = CurrentRecord();
    return r ? r->id : 0;
}

bool ClientDataSet::BookmarkValid(Bookmark bookmark) const {
    // Looks only in the view, so the bookmark of a record now filtered out or deleted counts as
    // invalid, and 0 stands for no record.
    return bookmark != 0 && std::any_of(m_view.begin(), m_view.end(), [&](const Record* r) { return r->id == bookmark; });
}

void ClientDataSet::GotoBookmark(Bookmark bookmark) {
    CheckBrowseMode();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->id == bookmark) {
            ScrollTo(int(i));
            return;
        }
    }
    Fail("Record not found");
}

// Row numbers start at 1. Reads the stored record, so values still in the edit buffer do not show.
// The reference points at storage that a later change may replace; copy the value to keep it.
const Value& ClientDataSet::ValueAt(int recno, int field_index) const {
    if (recno < 1 || recno > int(m_view.size())) return kNullValue;
    Record* saved = m_context;
    m_context = m_view[size_t(recno - 1)];
    const Value& v = Fields(field_index).GetValue();
    m_context = saved;
    return v;
}

// ---- Values ------------------------------------------------------------------------

const Value& ClientDataSet::ReadValue(const Field& field) const {
    if (field.Kind() == FieldKind::Aggregate) {
        // An aggregate has no record to live in, so the field holds the result for the returned
        // reference to point at. The next read computes it again and overwrites it.
        if (!field.m_extra) field.m_extra = std::make_unique<Field::Extra>();
        field.m_extra->aggregate = Active() ? Aggregate(field) : Value();
        return field.m_extra->aggregate;
    }
    Record* r = m_context;
    // During an edit or insert the buffer is what the user sees; the stored record still has the
    // values from before.
    if (!r) r = (m_state == DataSetState::Edit || m_state == DataSetState::Insert) ? m_buffer.get() : CurrentRecord();
    if (!r) return kNullValue;
    if (field.m_column >= 0) return r->cur[size_t(field.m_column)];
    if (field.m_calc_slot >= 0) {
        // Calculated on demand: a row that is never read or sorted by such a field costs nothing.
        if (!r->calc_valid) CalculateFields(r);
        if (size_t(field.m_calc_slot) < r->calc.size()) return r->calc[size_t(field.m_calc_slot)];
    }
    return kNullValue;
}

const Value& ClientDataSet::ReadOldValue(const Field& field) const {
    Record* r = m_context;
    // The buffer carries no original row, so during an edit the stored record is asked. A record
    // being inserted has no old values.
    if (!r) r = m_state == DataSetState::Edit ? m_editing : m_state == DataSetState::Insert ? nullptr : CurrentRecord();
    if (!r || field.m_column < 0 || r->status == UpdateStatus::Inserted) return kNullValue;
    // An empty original row means the record was not modified, so its current value is also the
    // old one.
    return r->orig().empty() ? r->cur[size_t(field.m_column)] : r->orig()[size_t(field.m_column)];
}

// During an edit this tells only what the present edit has written, as Edit() starts with the
// flags cleared; the stored record collects them over several posts.
bool ClientDataSet::ReadAssigned(const Field& field) const {
    Record* r = m_context;
    if (!r) r = (m_state == DataSetState::Edit || m_state == DataSetState::Insert) ? m_buffer.get() : CurrentRecord();
    if (!r || field.m_column < 0) return false;
    return size_t(field.m_column) < r->assigned().size() && r->assigned()[size_t(field.m_column)];
}

// Picks the record to write by state: the one being calculated, the edit buffer or, with any_state
// on a delta, the current record itself. Otherwise it throws.
void ClientDataSet::WriteValue(Field& field, Value value, bool any_state) {
    CheckActive();
    Record* r = nullptr;
    if (m_state == DataSetState::CalcFields) {
        r = m_context;
        if (!IsCalcKind(field.Kind())) Fail("Dataset not in edit or insert mode");
    } else if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        r = m_buffer.get();
    } else if (any_state && m_is_delta) {
        r = CurrentRecord();
    }
    if (!r) Fail("Dataset not in edit or insert mode");
    if (field.Kind() == FieldKind::Aggregate) Fail("Field '" + field.DisplayName() + "' cannot be modified");
    // Calculated values skip validation, the assigned flags, change handlers and events, since
    // they are derived and not part of the pending change.
    if (field.m_calc_slot >= 0) {
        if (r->calc.size() < size_t(m_calc_count)) r->calc.resize(size_t(m_calc_count));
        r->calc[size_t(field.m_calc_slot)] = std::move(value);
        return;
    }
    // A delta accepts writes to read-only fields, so whoever handles the update can still fill
    // them in.
    if (field.ReadOnly() && !m_is_delta) throw DataSetError("Field '" + field.DisplayName() + "' cannot be modified");
    const size_t col = size_t(field.m_column);
    std::vector<bool>& assigned = r->Changed().assigned;
    if (assigned.size() < r->cur.size()) assigned.resize(r->cur.size());
    // The new value goes in before OnValidate so that the handler reads it through the field; if
    // it throws, value and flag are put back.
    Value old = std::exchange(r->cur[col], std::move(value));
    const bool was_assigned = assigned[col];
    assigned[col] = true;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            r->cur[col] = std::move(old);
            assigned[col] = was_assigned;
            throw;
        }
    }
    // CheckBrowseMode posts the buffer when this is set and cancels it when not.
    if (r == m_buffer.get()) m_modified = true;
    if (field.OnChange) field.OnChange(field);
    // Comes after OnChange, which may have written further fields that the calculations depend on.
    if (r == m_buffer.get() && HasCalcFields()) CalculateFields(r);
    NotifyDataEvent(DataEvent::FieldChanged, &field);
}

// Fills calc anew from nulls, lookups first and then the OnCalcFields handler, with the given
// record as context.
void ClientDataSet::CalculateFields(Record* record) const {
    auto* self = const_cast<ClientDataSet*>(this);
    record->calc.assign(size_t(m_calc_count), Value());
    // Set before the handler runs: if it reads a calculated field, ReadValue must take the value
    // at hand rather than start this calculation again.
    record->calc_valid = true;
    if (m_calc_count == 0) return;
    Record* saved_context = m_context;
    const DataSetState saved_state = m_state;
    m_context = record;
    // Assigned directly, so no StateChanged event goes out. In this state WriteValue takes only
    // calculated kinds, which keeps the handler from altering data.
    self->m_state = DataSetState::CalcFields;
    try {
        // Lookup fields come first, so the handler can use their results.
        for (const auto& f : m_fields)
            if (f->Kind() == FieldKind::Lookup && f->m_calc_slot >= 0) record->calc[size_t(f->m_calc_slot)] = LookupFieldValue(*f);
        if (OnCalcFields) OnCalcFields(*self);
    } catch (...) {
        m_context = saved_context;
        self->m_state = saved_state;
        throw;
    }
    m_context = saved_context;
    self->m_state = saved_state;
}

void ClientDataSet::CalculateCurrent() {
    if (!HasCalcFields()) return;
    if (Record* r = CurrentRecord()) CalculateFields(r);
}

Value ClientDataSet::LookupFieldValue(const Field& field) const {
    const Field::Extra* x = field.m_extra.get();
    if (!x || !x->lookup_dataset || !x->lookup_dataset->Active()) return Value();
    std::vector<Value> keys;
    // Read under the context set by CalculateFields, so the keys are those of the record being
    // calculated, not of the cursor.
    for (Field* f : FieldList(x->key_fields)) keys.push_back(f->GetValue());
    return x->lookup_dataset->Lookup(x->lookup_key_fields, keys, x->lookup_result_field);
}

// Works out COUNT, SUM, AVG, MIN or MAX over the rows in the view, so filtered and deleted rows do
// not count. An expression it cannot read, or an unknown field, gives null.
Value ClientDataSet::Aggregate(const Field& field) const {
    // "Sum( Valor )" becomes "SUM(VALOR)", which splits into SUM and VALOR; FindField ignores
    // ASCII case, so the capitals do no harm.
    std::string expr = UpperText(field.Expression());
    expr.erase(std::remove(expr.begin(), expr.end(), ' '), expr.end());
    const size_t open = expr.find('(');
    const size_t close = expr.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return Value();
    const std::string func = expr.substr(0, open);
    const std::string arg = expr.substr(open + 1, close - open - 1);
    // Counts rows, while COUNT of a field counts only those where it is not null.
    if (func == "COUNT" && arg == "*") return Value(int64_t(m_view.size()));
    const Field* source = FindField(arg);
    if (!source) return Value();
    Record* saved = m_context;
    int64_t count = 0;
    bool exact = true;
    Decimal dsum{0, 0};
    double fsum = 0;
    Value best;
    for (Record* r : m_view) {
        m_context = r;
        const Value& v = source->GetValue();
        // Nulls take no part: the average of 10, null and 20 is 15, not 10.
        if (v.IsNull()) continue;
        ++count;
        if (func == "MIN" || func == "MAX") {
            if (best.IsNull() || (func == "MIN" ? v.Compare(best) < 0 : v.Compare(best) > 0)) best = v;
            continue;
        }
        if (v.Type() == ValueType::Integer || v.Type() == ValueType::Decimal) {
            const Decimal d = v.AsDecimal(v.Type() == ValueType::Decimal ? v.Get<Decimal>().scale : 0);
            const int scale = std::max(d.scale, dsum.scale);
            // Both sides are brought to the larger scale and added as integers: 1.5 (15, scale 1)
            // plus 2.25 (225, scale 2) gives 150 + 225 = 375 at scale 2, or 3.75.
            dsum = Decimal{dsum.Rescaled(scale).units + d.Rescaled(scale).units, scale};
        } else {
            // A single value that is neither integer nor decimal makes the whole sum a float,
            // taken from fsum.
            exact = false;
        }
        fsum += v.AsFloat();
    }
    m_context = saved;
    if (func == "COUNT") return Value(count);
    if (func == "MIN" || func == "MAX") return best;
    if (func == "SUM") {
        if (count == 0) return Value();
        // A sum of integers alone stays an integer; with decimals it keeps the largest scale met.
        return exact ? (dsum.scale == 0 ? Value(dsum.units) : Value(dsum)) : Value(fsum);
    }
    if (func == "AVG") return count == 0 ? Value() : Value(fsum / double(count));
    return Value();
}

// ---- Editing -----------------------------------------------------------------------

void ClientDataSet::SetState(DataSetState state) {
    if (m_state == state) return;
    m_state = state;
    NotifyDataEvent(DataEvent::StateChanged);
}

// Leaves m_state alone; the caller has to leave Edit or Insert right after, as the buffer is gone.
void ClientDataSet::ClearBuffer() {
    m_buffer.reset();
    m_editing = nullptr;
    m_modified = false;
}

void ClientDataSet::Append() { BeginInsert(true); }

void ClientDataSet::Insert() { BeginInsert(false); }

void ClientDataSet::BeginInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert) BeforeInsert(*this);
    if (BeforeScroll) BeforeScroll(*this);
    // The new row stays out of m_records and m_view until Post, and the cursor does not move, so
    // cancelling only has to drop the buffer.
    m_buffer = std::make_unique<Record>();
    m_buffer->cur.resize(m_defs.size());
    m_buffer->Changed().assigned.assign(m_defs.size(), false);
    m_buffer->status = UpdateStatus::Inserted;
    m_insert_append = append;
    SetState(DataSetState::Insert);
    try {
        if (HasCalcFields()) CalculateFields(m_buffer.get());
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        // When OnNewRecord throws, the insert is undone and the dataset is back in browse.
        ClearBuffer();
        SetState(DataSetState::Browse);
        throw;
    }
    // Defaults written by OnNewRecord do not count as input: moving away from an untouched new row
    // cancels it instead of posting it.
    m_modified = false;
    NotifyDataEvent(DataEvent::DataSetChanged);
    if (AfterInsert) AfterInsert(*this);
    if (AfterScroll) AfterScroll(*this);
}

void ClientDataSet::Edit() {
    CheckActive();
    // A second call during an edit or insert keeps the buffer and what was typed.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
    if (m_view.empty()) {
        Insert();
        return;
    }
    CheckCanModify();
    if (BeforeEdit) BeforeEdit(*this);
    m_editing = CurrentRecord();
    m_buffer = std::make_unique<Record>();
    // Works on a copy, so the stored record is untouched until Post and can still be compared with
    // it there.
    m_buffer->cur = m_editing->cur;
    m_buffer->calc = m_editing->calc;
    m_buffer->calc_valid = m_editing->calc_valid;
    m_buffer->Changed().assigned.assign(m_defs.size(), false);
    m_buffer->status = m_editing->status;
    m_modified = false;
    SetState(DataSetState::Edit);
    if (AfterEdit) AfterEdit(*this);
}

void ClientDataSet::Post() {
    CheckActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) Fail("Dataset not in edit or insert mode");
    // Runs once, before the loop; a retry repeats DoPost but not this handler.
    if (BeforePost) BeforePost(*this);
    for (;;) {
        try {
            DoPost();
            break;
        } catch (const DataSetError& e) {
            if (!OnPostError) throw;
            // Without another choice by the handler the error goes on to the caller. An action
            // other than Fail or Abort tries again, which works because DoPost makes its checks
            // before it takes anything from the buffer.
            DataAction action = DataAction::Fail;
            OnPostError(*this, e, action);
            if (action == DataAction::Fail) throw;
            if (action == DataAction::Abort) Abort();
        }
    }
    if (AfterPost) AfterPost(*this);
}

// Checks required fields, then constraints, then moves the buffer into the records. The checks
// must stay first: after a failure the buffer has to be whole for another try.
void ClientDataSet::DoPost() {
    for (const auto& f : m_fields) {
        // Read-only fields are exempt, as the user could not fill them in.
        if (f->IsDataField() && f->Required() && !f->ReadOnly() && m_buffer->cur[size_t(f->m_column)].IsNull())
            throw DataSetError("Field '" + f->DisplayName() + "' must have a value");
    }
    for (const auto& f : m_fields) {
        if (f->CustomConstraint().empty()) continue;
        const bool ok = SatisfiesConstraint(f->CustomConstraint(), [this, &f](std::string_view nome) {
            // The constraint may name its own value or another field; both are read from the
            // buffer, as the dataset is still in edit or insert.
            const Field* campo = nome == kConstraintOwnValue ? f.get() : FindField(nome);
            if (!campo) throw std::invalid_argument("restrição cita um campo que não existe: " + std::string(nome));
            return campo->Value();
        });
        if (!ok)
            throw ConstraintError(f->ConstraintErrorMessage().empty() ? "Valor inválido no campo " + f->DisplayName() + "!"
                                                                      : f->ConstraintErrorMessage());
    }
    Record* placed = nullptr;
    if (m_state == DataSetState::Insert) {
        auto rec = std::move(m_buffer);
        rec->id = m_next_id++;
        rec->status = m_log_changes ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
        const uint64_t sequence = m_next_sequence++;
        // Without a change log the row counts as loaded, so it will not appear in a delta.
        if (m_log_changes)
            rec->Changed().sequence = sequence;
        else
            rec->change.reset();
        rec->calc_valid = false;
        placed = rec.get();
        Record* before = (!m_insert_append) ? CurrentRecord() : nullptr;
        auto pos = m_records.end();
        // Found by pointer because positions differ: m_records also holds deleted and filtered
        // rows. Inserting moves only the owning pointers, so those in m_view stay valid.
        if (before) pos = std::find_if(m_records.begin(), m_records.end(), [&](const auto& p) { return p.get() == before; });
        m_records.insert(pos, std::move(rec));
        if (CurrentSortKeys().empty() && !(m_filtered && m_filter)) {
            // Natural order: place without rebuilding the view.
            const auto vpos = before ? m_view.begin() + m_cursor : m_view.end();
            // Inserting X with the cursor on B in A, B, C gives A, X, B, C, and the cursor index 1
            // now means X.
            m_cursor = int(m_view.insert(vpos, placed) - m_view.begin());
        } else {
            RebuildView();
        }
    } else {
        Record* rec = m_editing;
        placed = rec;
        bool changed = false;
        // Types are compared as well, so an equal value of another type still counts as a change.
        // When nothing differs, the post leaves status and log as they were.
        for (size_t i = 0; i < rec->cur.size() && !changed; ++i) changed = !(rec->cur[i] == m_buffer->cur[i]) || rec->cur[i].Type() != m_buffer->cur[i].Type();
        if (changed && m_log_changes) {
            Record::Change& ch = rec->Changed();
            // Only the first change keeps the loaded row and takes a place in the log; later posts
            // keep both. An inserted record stays Inserted, with no original row.
            if (rec->status == UpdateStatus::Unmodified) {
                // Moved out, as cur is replaced by the buffer's row below.
                ch.orig = std::move(rec->cur);
                rec->status = UpdateStatus::Modified;
                ch.sequence = m_next_sequence++;
            }
            if (ch.assigned.size() < m_defs.size()) ch.assigned.resize(m_defs.size());
            // Flags are added to those of earlier posts, so the record knows the columns written
            // since it was loaded.
            const std::vector<bool>& typed = m_buffer->assigned();
            for (size_t i = 0; i < typed.size(); ++i)
                if (typed[i]) ch.assigned[i] = true;
        }
        if (changed) rec->cur = std::move(m_buffer->cur);
        rec->calc_valid = false;
        m_buffer.reset();
        // A changed value may alter the row's place or whether the filter takes it; in natural
        // order without a filter the view is still right.
        if (changed && (!CurrentSortKeys().empty() || (m_filtered && m_filter))) RebuildView();
    }
    m_editing = nullptr;
    m_modified = false;
    // A rebuilt view may have put the record elsewhere, or left it out when the filter rejects it;
    // then the cursor is only brought back within range.
    auto it = std::find(m_view.begin(), m_view.end(), placed);
    if (it != m_view.end()) m_cursor = int(it - m_view.begin());
    else m_cursor = std::min(m_cursor, std::max(0, int(m_view.size()) - 1));
    m_bof = false;
    m_eof = m_view.empty();
    // Announced after the cursor is placed, so observers that read fields find the posted record.
    SetState(DataSetState::Browse);
    CalculateCurrent();
    NotifyDataEvent(DataEvent::DataSetChanged);
}

void ClientDataSet::Cancel() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    if (BeforeCancel) BeforeCancel(*this);
    ClearBuffer();
    SetState(DataSetState::Browse);
    CalculateCurrent();
    NotifyDataEvent(DataEvent::DataSetChanged);
    if (AfterCancel) AfterCancel(*this);
}

// Settles a pending edit before the cursor, order or data change: posts it when something was
// typed, else cancels. Post may throw, which also stops the caller's operation.
void ClientDataSet::CheckBrowseMode() {
    CheckActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_modified) Post();
        else Cancel();
    }
}

void ClientDataSet::Delete() {
    CheckActive();
    if (m_state == DataSetState::Insert) {
        // A row not yet posted has nothing to delete, so the insert is cancelled.
        Cancel();
        return;
    }
    if (m_view.empty()) Fail("Cannot perform this operation on an empty dataset");
    CheckCanModify();
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    if (m_state == DataSetState::Edit) {
        // The edit is dropped without the cancel handlers, as its record is about to go.
        ClearBuffer();
        SetState(DataSetState::Browse);
    }
    Record* rec = CurrentRecord();
    // Has to come first: DiscardRecord frees the record, and the view would be left with a dead
    // pointer.
    RemoveFromView(rec);
    // The provider has not seen an inserted record, so it vanishes without a trace in the log.
    // Others are kept, marked Deleted, for the delta.
    if (rec->status == UpdateStatus::Inserted || !m_log_changes) {
        DiscardRecord(rec);
    } else {
        rec->status = UpdateStatus::Deleted;
        // A record modified before is given a new number, so its deletion is sent in the order it
        // happened.
        rec->Changed().sequence = m_next_sequence++;
    }
    // The following row moves up under the cursor; only after deleting the last one does the
    // cursor step back.
    if (m_cursor >= int(m_view.size())) m_cursor = std::max(0, int(m_view.size()) - 1);
    m_bof = m_view.empty();
    m_eof = m_view.empty();
    CalculateCurrent();
    NotifyDataEvent(DataEvent::DataSetChanged);
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

void ClientDataSet::RemoveFromView(Record* record) {
    auto it = std::find(m_view.begin(), m_view.end(), record);
    if (it != m_view.end()) m_view.erase(it);
}

// Frees the record. It must be one of m_records and must be out of the view, or the view must be
// rebuilt before use.
void ClientDataSet::DiscardRecord(Record* record) {
    m_records.erase(std::find_if(m_records.begin(), m_records.end(), [&](const auto& p) { return p.get() == record; }));
}

// Values go to the data fields in field order. Surplus values are ignored, and fields without one
// keep what OnNewRecord gave them.
void ClientDataSet::AppendRecord(const std::vector<Value>& values) {
    Append();
    int i = 0;
    for (const auto& f : m_fields) {
        if (!f->IsDataField()) continue;
        if (size_t(i) >= values.size()) break;
        f->SetValue(values[size_t(i++)]);
    }
    Post();
}

// ---- Observers -------------------------------------------------------------------------

void ClientDataSet::DisableControls() { ++m_disable_count; }

// Calls nest: only the one that brings the count to zero fires, with a single DataSetChanged for
// whatever was missed. Calls without a matching disable are ignored.
void ClientDataSet::EnableControls() {
    if (m_disable_count == 0) return;
    if (--m_disable_count == 0) NotifyDataEvent(DataEvent::DataSetChanged);
}

void ClientDataSet::NotifyDataEvent(DataEvent event, Field* field) {
    // Events raised while controls are disabled are dropped, not queued.
    if (m_disable_count > 0 || m_sources.empty()) return;
    // A handler may unlink a source; walk a copy.
    const std::vector<DataSource*> sources = m_sources;
    // The copy may name a source that an earlier handler has unlinked, so each is looked up again
    // before it is called.
    for (DataSource* s : sources)
        if (std::find(m_sources.begin(), m_sources.end(), s) != m_sources.end()) s->Dispatch(event, field);
}

// ---- Change log ------------------------------------------------------------------------

int ClientDataSet::ChangeCount() const {
    return int(std::count_if(m_records.begin(), m_records.end(),
                             [](const auto& r) { return r->status != UpdateStatus::Unmodified; }));
}

UpdateStatus ClientDataSet::GetUpdateStatus() const {
    if (m_state == DataSetState::Insert) return UpdateStatus::Inserted;
    // Follows m_context like the value readers, so a filter can ask for the status of the row
    // being tested.
    const Record* r = m_context ? m_context : CurrentRecord();
    return r ? r->status : UpdateStatus::Unmodified;
}

UpdateKind ClientDataSet::CurrentUpdateKind() const {
    switch (GetUpdateStatus()) {
    case UpdateStatus::Inserted: return UpdateKind::Insert;
    case UpdateStatus::Deleted: return UpdateKind::Delete;
    // An unmodified record also reports Modify.
    default: return UpdateKind::Modify;
    }
}

uint64_t ClientDataSet::SourceRecordId() const {
    const Record* r = CurrentRecord();
    return r ? r->source_id() : 0;
}

void ClientDataSet::RevertRecordData(Record* r) {
    // The loaded row is put back only where one was kept; a record deleted without prior changes
    // already has it in cur. Inserted records have no loaded row, so callers discard them instead.
    if (r->change && (r->status == UpdateStatus::Modified || (r->status == UpdateStatus::Deleted && !r->orig().empty())))
        r->cur = std::move(r->change->orig);
    r->change.reset();
    r->status = UpdateStatus::Unmodified;
    r->calc_valid = false;
}

// Undoes the whole log: inserted records go, modified and deleted ones return to their loaded
// values. The view is stale until ResyncCursor rebuilds it.
void ClientDataSet::CancelUpdates() {
    CheckActive();
    ClearBuffer();
    m_state = DataSetState::Browse;
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const auto& r) { return r->status == UpdateStatus::Inserted; }),
                    m_records.end());
    for (auto& r : m_records)
        if (r->status != UpdateStatus::Unmodified) RevertRecordData(r.get());
    ResyncCursor(nullptr);
    NotifyDataEvent(DataEvent::DataSetChanged);
}

// Takes the current values as the new starting point, without asking a provider: deleted records
// go for good and the others lose their original rows.
void ClientDataSet::MergeChangeLog() {
    CheckActive();
    Record* keep = CurrentRecord();
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [](const auto& r) { return r->status == UpdateStatus::Deleted; }),
                    m_records.end());
    for (auto& r : m_records) {
        r->status = UpdateStatus::Unmodified;
        r->change.reset();
    }
    ResyncCursor(keep);
}

void ClientDataSet::RevertRecord() {
    CheckActive();
    // An open edit is dropped first, so that only the posted changes remain to be undone.
    Cancel();
    Record* r = CurrentRecord();
    if (!r || r->status == UpdateStatus::Unmodified) return;
    if (r->status == UpdateStatus::Inserted) {
        RemoveFromView(r);
        DiscardRecord(r);
        // Chooses the neighbour that took the removed row's place, so the rebuilt view can return
        // to it.
        if (m_cursor >= int(m_view.size())) m_cursor = std::max(0, int(m_view.size()) - 1);
        ResyncCursor(CurrentRecord());
    } else {
        RevertRecordData(r);
        ResyncCursor(r);
    }
    NotifyDataEvent(DataEvent::DataSetChanged);
}

// Builds a separate dataset with one record per changed record, in the order of the changes. It
// shares nothing with this one; source_id is the link back.
std::unique_ptr<ClientDataSet> ClientDataSet::Delta() const {
    auto delta = std::make_unique<ClientDataSet>(m_name);
    delta->m_is_delta = true;
    std::vector<FieldDef> defs = m_defs;
    for (const auto& f : m_fields)
        if (f->m_column >= 0) {
            FieldDef& d = defs[size_t(f->m_column)];
            const std::string name = d.name;
            // The field's definition replaces the column's, so settings made on the field reach
            // the provider; the column keeps its own name.
            d = f->Def();
            d.name = name;
        }
    for (FieldDef& d : defs) d.read_only = false;
    delta->m_defs = std::move(defs);
    // The new fields borrow from delta->m_defs, so the definitions must be in place before this
    // and stay unchanged after.
    delta->BindFields();
    std::vector<const Record*> changed;
    for (const auto& r : m_records)
        if (r->status != UpdateStatus::Unmodified) changed.push_back(r.get());
    std::stable_sort(changed.begin(), changed.end(), [](const Record* a, const Record* b) { return a->sequence() < b->sequence(); });
    const size_t n = m_defs.size();
    for (const Record* r : changed) {
        auto d = std::make_unique<Record>();
        d->id = delta->m_next_id++;
        d->status = r->status;
        Record::Change& ch = d->Changed();
        // ApplyResults finds the record again by this id.
        ch.source_id = r->id;
        ch.sequence = r->sequence();
        switch (r->status) {
        case UpdateStatus::Inserted:
            d->cur = r->cur;
            ch.assigned = r->assigned();
            ch.assigned.resize(n);
            break;
        case UpdateStatus::Modified:
            ch.orig = r->orig();
            d->cur.resize(n);
            ch.assigned.assign(n, false);
            // Only columns that differ carry a value. If a price goes from 10 to 12 and the name
            // stays, the price is 12 and assigned, while the name is null and unassigned, with its
            // text in orig. A column changed and changed back counts as unchanged.
            for (size_t i = 0; i < n; ++i) {
                const Value& now = r->cur[i];
                const Value& was = ch.orig[i];
                if (!(now == was) || now.Type() != was.Type()) {
                    d->cur[i] = now;
                    ch.assigned[i] = true;
                }
            }
            break;
        case UpdateStatus::Deleted:
            // A deletion carries its loaded values as old values, even if the record was modified
            // before being deleted; there are no new ones.
            ch.orig = r->orig().empty() ? r->cur : r->orig();
            d->cur.resize(n);
            ch.assigned.assign(n, false);
            break;
        case UpdateStatus::Unmodified: break;
        }
        delta->m_records.push_back(std::move(d));
    }
    delta->m_state = DataSetState::Browse;
    delta->RebuildView();
    delta->DoFirst();
    return delta;
}

// Takes the provider's answer in two passes: applied records leave the log, then failed ones are
// put to OnReconcileError. Ends by rebuilding the view, which is stale in between.
void ClientDataSet::ApplyResults(const ApplyResult& result, ClientDataSet& delta) {
    std::unordered_map<uint64_t, Record*> by_id;
    for (auto& r : m_records) by_id.emplace(r->id, r.get());
    Record* keep = CurrentRecord();
    // After a rollback nothing was stored, so the changes stay pending and can be sent again.
    if (!result.rolled_back) {
        std::vector<Record*> gone;
        for (const AppliedRecord& a : result.records) {
            if (!a.applied || a.failed) continue;
            auto it = by_id.find(a.record_id);
            if (it == by_id.end()) continue;
            Record* r = it->second;
            if (r->status == UpdateStatus::Deleted) {
                // Collected and removed together later, so m_records is not altered record by
                // record.
                gone.push_back(r);
                continue;
            }
            // Values the provider set while storing, given by column, are copied back so the row
            // matches what was stored.
            for (const auto& [column, value] : a.changed)
                if (column >= 0 && size_t(column) < r->cur.size()) r->cur[size_t(column)] = value;
            r->status = UpdateStatus::Unmodified;
            r->change.reset();
            r->calc_valid = false;
        }
        if (!gone.empty()) {
            m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                           [&](const auto& p) { return std::find(gone.begin(), gone.end(), p.get()) != gone.end(); }),
                            m_records.end());
        }
    }
    (void)delta;
    for (const AppliedRecord& a : result.records) {
        if (!a.failed) continue;
        // Skip keeps the change pending, and is what happens when no handler is set.
        ReconcileAction action = ReconcileAction::Skip;
        if (OnReconcileError) {
            const ReconcileError error(a.error, a.error_code);
            OnReconcileError(*this, error, a.kind, action);
        }
        // Ends the questions; the remaining failures stay pending.
        if (action == ReconcileAction::Abort) break;
        if (action == ReconcileAction::Cancel) {
            auto it = by_id.find(a.record_id);
            if (it == by_id.end()) continue;
            Record* r = it->second;
            if (r->status == UpdateStatus::Inserted) {
                // Forgotten before the record is freed, so the cursor does not go looking for it.
                if (keep == r) keep = nullptr;
                DiscardRecord(r);
                by_id.erase(it);
            } else {
                RevertRecordData(r);
            }
        }
    }
    // The current record may have been removed above; the pointer is compared, not followed.
    if (keep && std::none_of(m_records.begin(), m_records.end(), [&](const auto& p) { return p.get() == keep; })) keep = nullptr;
    const int old_cursor = m_cursor;
    ResyncCursor(keep);
    if (!keep && !m_view.empty()) {
        // With the old record gone, the cursor stays at the same position, or on the last row if
        // the view got shorter.
        m_cursor = std::min(old_cursor, int(m_view.size()) - 1);
        CalculateCurrent();
    }
    NotifyDataEvent(DataEvent::DataSetChanged);
}

int ClientDataSet::ApplyUpdates(int max_errors) {
    CheckActive();
    // What was typed but not posted is posted first, so it is in the delta too.
    CheckBrowseMode();
    if (BeforeApplyUpdates) BeforeApplyUpdates(*this);
    DataProvider* provider = RequireProvider();
    int errors = 0;
    // Counted after BeforeApplyUpdates, which may still make changes. With none the provider is
    // not called, yet both handlers run and the result is 0.
    if (ChangeCount() > 0) {
        std::unique_ptr<ClientDataSet> delta = Delta();
        const ApplyResult result = provider->ApplyUpdates(*delta, max_errors);
        ApplyResults(result, *delta);
        errors = result.error_count;
    }
    if (AfterApplyUpdates) AfterApplyUpdates(*this);
    return errors;
}

void ClientDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    // Reloading replaces the records together with their log, so pending changes would be lost.
    if (ChangeCount() > 0) Fail("Must apply updates before refreshing data");
    DataProvider* provider = RequireProvider();
    if (BeforeRefresh) BeforeRefresh(*this);
    // The position is kept, not the record: LoadRows gives the new rows new ids, so there is
    // nothing to match the old record by.
    const int recno = m_cursor;
    // Fetched before the old rows are touched; if the provider throws, they are still there.
    DataPacket packet = provider->GetData(m_command_text, m_params);
    LoadRows(std::move(packet.fields), std::move(packet.rows), {});
    // Must follow LoadRows at once, as m_view still points at the records it freed.
    RebuildView();
    m_cursor = m_view.empty() ? 0 : std::min(recno, int(m_view.size()) - 1);
    m_bof = m_view.empty();
    m_eof = m_view.empty();
    CalculateCurrent();
    NotifyDataEvent(DataEvent::DataSetChanged);
    if (AfterRefresh) AfterRefresh(*this);
    if (AfterScroll) AfterScroll(*this);
}

// ---- Packets -------------------------------------------------------------------------

// The packet of the rows as they stand, with their changes; the rows' values
// are copied, or moved when the dataset is closed right after.
template <bool kMove, class Records>
static DataPacket PacketOf(const std::vector<FieldDef>& defs, Records& records) {
    DataPacket p;
    p.fields = defs;
    p.rows.reserve(records.size());
    for (const auto& r : records) {
        if (r->status != UpdateStatus::Unmodified) {
            RowChange c;
            // The row's index is its place in the packet, so it has to be read before the row is
            // pushed. Deleted rows are included, since the receiver needs them for its own log.
            c.row = uint32_t(p.rows.size());
            c.status = r->status;
            c.original = r->orig();
            c.assigned = r->assigned();
            c.sequence = r->sequence();
            p.changes.push_back(std::move(c));
        }
        if constexpr (kMove)
            p.rows.push_back(std::move(r->cur));
        else
            p.rows.push_back(r->cur);
    }
    return p;
}

DataPacket ClientDataSet::Data() const { return PacketOf<false>(m_defs, m_records); }

DataPacket ClientDataSet::TakeData() {
    // Moves the values out and leaves the records hollow, which is why Close follows directly.
    DataPacket p = PacketOf<true>(m_defs, m_records);
    Close();
    return p;
}

void ClientDataSet::SetData(DataPacket packet) { ReplaceData(std::move(packet), std::nullopt); }

void ClientDataSet::SetData(DataPacket packet, DataWindow window) {
    ReplaceData(std::move(packet), window);
}

void ClientDataSet::ReplaceData(DataPacket&& packet, std::optional<DataWindow> window) {
    Close();
    // Set after Close, which resets it.
    m_window = window;
    DetachFields();
    m_defs = packet.fields;  // what BeforeOpen sees
    if (BeforeOpen) BeforeOpen(*this);
    LoadRows(std::move(packet.fields), std::move(packet.rows), std::move(packet.changes));
    OpenCursor();
}

void ClientDataSet::LoadPacket(const DataPacket& packet) { LoadPacket(DataPacket{packet.fields, packet.rows, {}}); }

void ClientDataSet::LoadPacket(DataPacket&& packet) {
    // The rows are taken as freshly loaded, without pending changes.
    packet.changes.clear();
    SetData(std::move(packet));
}

// The rows with their current values but without the log, in the order of m_records and regardless
// of filter and index; ViewPacket gives what the view shows instead.
DataPacket ClientDataSet::ToPacket() const {
    DataPacket p;
    p.fields = m_defs;
    p.rows.reserve(m_records.size());
    for (const auto& r : m_records)
        if (r->status != UpdateStatus::Deleted) p.rows.push_back(r->cur);
    return p;
}

DataPacket ClientDataSet::ViewPacket() const {
    DataPacket p;
    p.fields = m_defs;
    p.rows.reserve(m_view.size());
    for (const Record* r : m_view) p.rows.push_back(r->cur);
    return p;
}

void ClientDataSet::CopyDataTo(ClientDataSet& target) const {
    // Copying onto itself would close and reopen the dataset for nothing.
    if (&target == this) return;
    target.SetData(Data());
}

// Removes the rows together with their log, so no deletions will be sent. The dataset stays open
// with its fields and definitions.
void ClientDataSet::EmptyDataSet() {
    CheckActive();
    ClearBuffer();
    m_state = DataSetState::Browse;
    m_records.clear();
    m_view.clear();
    m_cursor = 0;
    m_bof = m_eof = true;
    NotifyDataEvent(DataEvent::DataSetChanged);
}

}  // namespace fw::data
