/*
 * Turns a delta's records into INSERT, UPDATE and DELETE statements for one table and runs the
 * queries that fill datasets. ApplyUpdates picks the transaction, Apply walks the records inside a
 * savepoint and settles errors with the event handlers, and WriteRecord builds and runs the
 * statement of one record. Reads and applies share one rule: the given transaction is used while
 * active and left open, otherwise one is started here and ended here. Table columns are looked up
 * once per table and kept across applies.
 */
#include "framework/data/dataset_provider.h"

#include <algorithm>
#include <unordered_map>

#include "framework/util/text.h"

namespace fw::data {

namespace fbx = fw::data::fb;

//! Statements prepared once per apply, by text.
struct DataSetProvider::Statements {
    fbx::Attachment& att;
    fbx::Transaction& tr;
    std::string table;                        //!< quoted as written in the statements
    const std::set<std::string>* columns;     //!< columns of the table; empty when unknown
    std::unordered_map<std::string, fbx::Statement> prepared;

    // Values travel as parameters named by column index, so two updates that assign the same
    // columns and test the same conditions have equal text and share one prepared statement. A
    // null old value changes the text to IS NULL and so gets a statement of its own.
    int64_t Execute(const std::string& sql, const Params& params) {
        auto it = prepared.find(sql);
        if (it == prepared.end()) it = prepared.emplace(sql, fbx::Statement(att, tr, sql)).first;
        return it->second.Execute(params);
    }
};

namespace {

// True for ASCII letters, digits, underscore and dollar sign only. ORDERS_2 passes; an empty name,
// one with a space or dot, or one already in quotes does not, and such a table name is later used
// exactly as given.
bool IsPlainIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
    return true;
}

// Blob and memo columns are kept out of every row condition, whatever their provider flags say.
bool Comparable(const Field& f) { return f.DataType() != FieldType::Blob && f.DataType() != FieldType::Memo; }

// A transaction of the provider's own, committed when the work succeeds.
class OwnTransaction {
public:
    // read_only matters only for a transaction started here; an active given one is used with
    // whatever access it has.
    OwnTransaction(fbx::Attachment& att, fbx::Transaction* given, bool read_only) {
        if (given && given->Active()) {
            m_tr = given;
        } else {
            m_own = att.StartTransaction({.read_only = read_only});
            m_tr = &m_own;
        }
    }
    fbx::Transaction& Get() { return *m_tr; }
    void Done(bool commit) {
        // A given transaction is neither committed nor rolled back here: ending it stays with
        // whoever started it.
        if (m_tr != &m_own || !m_own.Active()) return;
        if (commit) m_own.Commit();
        else m_own.Rollback();
    }

private:
    fbx::Transaction m_own;
    fbx::Transaction* m_tr = nullptr;
};

}  // namespace

DataSetProvider::DataSetProvider(std::string name) : m_name(std::move(name)) {}

fbx::Attachment& DataSetProvider::RequireAttachment() {
    if (!m_attachment) throw DataSetError((m_name.empty() ? "" : m_name + ": ") + "Missing database connection");
    return *m_attachment;
}

// ---- Reading ------------------------------------------------------------------------

DataPacket DataSetProvider::Open(fbx::Attachment& att, fbx::Transaction& tr, std::string_view sql, const Params& params) {
    fbx::Statement st(att, tr, sql);
    return st.FetchAll(params);
}

void DataSetProvider::Open(fbx::Attachment& att, fbx::Transaction& tr, std::string_view sql, const Params& params,
                           ClientDataSet& target) {
    target.LoadPacket(Open(att, tr, sql, params));
}

// The caller's statement wins over the provider's own, but raises an error when command texts are
// not allowed. GetFieldDefs and GetPlan instead fall back to the provider's statement in that
// case.
DataPacket DataSetProvider::GetData(const std::string& command_text, const Params& params) {
    std::string sql = m_command_text;
    if (!command_text.empty()) {
        if (!m_allow_command_text) throw DataSetError(m_name + ": " + "CommandText changes are not allowed");
        sql = command_text;
    }
    if (sql.empty()) throw DataSetError((m_name.empty() ? "" : m_name + ": ") + "No SQL statement available");
    fbx::Attachment& att = RequireAttachment();
    OwnTransaction tr(att, m_transaction, true);
    DataPacket packet = Open(att, tr.Get(), sql, params);
    tr.Done(true);
    return packet;
}

std::vector<FieldDef> DataSetProvider::GetFieldDefs(const std::string& command_text, const Params&) {
    const std::string& sql = command_text.empty() || !m_allow_command_text ? m_command_text : command_text;
    if (sql.empty()) return {};
    fbx::Attachment& att = RequireAttachment();
    OwnTransaction tr(att, m_transaction, true);
    std::vector<FieldDef> defs;
    {
        // The inner scope ends the statement before Done commits the transaction it was prepared
        // in.
        fbx::Statement st(att, tr.Get(), sql);
        for (const fbx::ColumnInfo& c : st.Columns()) defs.push_back(c.def);
    }
    tr.Done(true);
    return defs;
}

std::string DataSetProvider::GetPlan(const std::string& command_text) {
    const std::string& sql = command_text.empty() || !m_allow_command_text ? m_command_text : command_text;
    if (sql.empty()) return {};
    fbx::Attachment& att = RequireAttachment();
    OwnTransaction tr(att, m_transaction, true);
    std::string plan;
    {
        // Prepared here, it is kept for the run that usually follows.
        fbx::Statement st(att, tr.Get(), sql);
        plan = st.Plan();
    }
    tr.Done(true);
    return plan;
}

// ---- Writing ------------------------------------------------------------------------

std::string DataSetProvider::Quote(const std::string& name) const {
    // Without quoting the name goes into the SQL as it stands. With it, a quote inside the name is
    // doubled, so a"b becomes "a""b".
    if (!m_quote) return name;
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// The handler sees the configured name and may replace it; only if the result is empty does the
// first updatable column with an origin table decide. Plain names are upper-cased, since Firebird
// stores unquoted names that way and both the quoted name and the column lookup match by exact
// case: orders becomes ORDERS.
std::string DataSetProvider::ResolveTableName(ClientDataSet& delta) {
    std::string table = m_table_name;
    if (OnGetTableName) OnGetTableName(*this, delta, table);
    if (table.empty()) {
        for (int i = 0; i < delta.FieldCount() && table.empty(); ++i) {
            const Field& f = delta.Fields(i);
            if (f.HasProviderFlag(pfInUpdate) && !f.OriginTable().empty()) table = f.OriginTable();
        }
    }
    if (table.empty()) throw DataSetError("Unable to resolve records. Table name not found.");
    return IsPlainIdentifier(table) ? fw::util::AsciiUpper(table) : table;
}

// The answer is cached even when no columns were found; WriteRecord then takes the empty set as
// unknown and lets each data field through. A column added to the table later is noticed only
// after ClearColumnCache.
const std::set<std::string>& DataSetProvider::TableColumns(fbx::Attachment& att, fbx::Transaction& tr, const std::string& table) {
    auto it = m_columns.find(table);
    if (it != m_columns.end()) return it->second;
    std::set<std::string> columns;
    // The catalog pads its names with blanks, so they are trimmed to compare equal to field names.
    const DataPacket p = fbx::Query(att, tr, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T",
                                    Params{{"T", Value(table)}});
    for (const Row& r : p.rows)
        if (!r.empty()) columns.insert(r[0].AsString());
    return m_columns.emplace(table, std::move(columns)).first->second;
}

// Writes the delta's current record. Parameters are named by column index, N for new values and O
// for old ones, so an UPDATE can set and test the same column: SET "QTY" = :N3 WHERE "QTY" = :O3.
void DataSetProvider::WriteRecord(Statements& s, ClientDataSet& delta, UpdateKind kind) {
    // Only columns of the target table are written: joined-in and repeated
    // (NAME_1) columns of the dataset are left out.
    auto in_table = [&](const Field& f) {
        return f.IsDataField() && (s.columns->empty() || s.columns->count(f.Name()) > 0);
    };
    const int n = delta.FieldCount();
    std::string sql;
    Params params;
    auto add_where = [&](std::string& text) {
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const Field& f = delta.Fields(i);
            if (!in_table(f) || !Comparable(f)) continue;
            bool use = false;
            switch (m_update_mode) {
            case UpdateMode::WhereAll: use = f.HasProviderFlag(pfInWhere); break;
            case UpdateMode::WhereKeyOnly: use = f.HasProviderFlag(pfInKey); break;
            // The key finds the row, and the old values of the changed columns make the update
            // miss if another user changed those same columns. Changes to other columns go
            // unnoticed in this mode.
            case UpdateMode::WhereChanged: use = f.HasProviderFlag(pfInKey) || (f.HasProviderFlag(pfInWhere) && f.IsAssigned()); break;
            }
            if (!use) continue;
            text += count++ ? " AND " : " WHERE ";
            const Value& old = f.OldValue();
            // In SQL a comparison with NULL is never true, so a null old value needs IS NULL or
            // the row would not be found.
            if (old.IsNull()) {
                text += Quote(f.Name()) + " IS NULL";
            } else {
                const std::string p = "O" + std::to_string(i);
                text += Quote(f.Name()) + " = :" + p;
                params.Set(p, old);
            }
        }
        // Guarantees that no UPDATE or DELETE is sent without a WHERE clause, which would hit the
        // whole table.
        if (count == 0) throw DataSetError("Unable to find record. No key specified.");
    };

    // "SELECT 1 FROM table WHERE k = :K1 AND ..." by the key columns in name
    // order, with the key's old or new values; empty without a key.
    auto row_by_key = [&](bool old) {
        std::vector<const Field*> keys;
        for (int i = 0; i < n; ++i) {
            const Field& f = delta.Fields(i);
            if (in_table(f) && Comparable(f) && f.HasProviderFlag(pfInKey)) keys.push_back(&f);
        }
        // A fixed order makes the text independent of the dataset's column order, so the same key
        // gives the same query for an inserted row and for a vacated one.
        std::sort(keys.begin(), keys.end(), [](const Field* a, const Field* b) { return a->Name() < b->Name(); });
        std::pair<std::string, Params> row;
        std::string where;
        for (const Field* f : keys) {
            const Value& v = old ? f->OldValue() : f->Value();
            if (v.IsNull()) continue;
            // Numbered by the parameters set so far, so a skipped null key leaves no gap.
            const std::string p = "K" + std::to_string(row.second.Items().size() + 1);
            where += (where.empty() ? " WHERE " : " AND ") + Quote(f->Name()) + " = :" + p;
            row.second.Set(p, v);
        }
        if (!where.empty()) row.first = "SELECT 1 FROM " + s.table + where;
        return row;
    };

    switch (kind) {
    case UpdateKind::Insert: {
        std::string names, values;
        for (int i = 0; i < n; ++i) {
            const Field& f = delta.Fields(i);
            // Unassigned columns are left out rather than sent as null, which lets the table's own
            // defaults fill them.
            if (!in_table(f) || !f.HasProviderFlag(pfInUpdate) || !f.IsAssigned()) continue;
            const std::string p = "N" + std::to_string(i);
            names += (names.empty() ? "" : ", ") + Quote(f.Name());
            values += (values.empty() ? ":" : ", :") + p;
            params.Set(p, f.Value());
        }
        sql = names.empty() ? "INSERT INTO " + s.table + " DEFAULT VALUES"
                            : "INSERT INTO " + s.table + " (" + names + ") VALUES (" + values + ")";
        s.Execute(sql, params);
        // The new row's key, drawn for it, tells whether a commit whose
        // answer was lost went through (unless a row by that key was there
        // before, deleted in this transaction).
        if (auto row = row_by_key(false); !row.first.empty()) s.tr.Witness(std::move(row.first), std::move(row.second));
        return;
    }
    case UpdateKind::Modify: {
        std::string sets;
        for (int i = 0; i < n; ++i) {
            const Field& f = delta.Fields(i);
            if (!in_table(f) || !f.HasProviderFlag(pfInUpdate) || !f.IsAssigned()) continue;
            const std::string p = "N" + std::to_string(i);
            sets += (sets.empty() ? "" : ", ") + Quote(f.Name()) + " = :" + p;
            params.Set(p, f.Value());
        }
        if (sets.empty()) return;  // nothing of this table changed
        sql = "UPDATE " + s.table + " SET " + sets;
        add_where(sql);
        break;
    }
    case UpdateKind::Delete:
        sql = "DELETE FROM " + s.table;
        add_where(sql);
        break;
    }
    // No row matched the old values. Apply catches this like a refusal by the database, but with
    // error code 0.
    if (s.Execute(sql, params) == 0) throw UpdateError(std::string(kRowChanged), kind);
    // The row's key is free again in this transaction: a row inserted by it
    // later found after a lost commit may be this one, as it was.
    bool key_moved = kind == UpdateKind::Delete;
    for (int i = 0; i < n && !key_moved; ++i) {
        const Field& f = delta.Fields(i);
        // Assigning a key column counts as moving the key: an update from 5 to 7 frees 5, which is
        // why the old values are reported below.
        key_moved = in_table(f) && f.HasProviderFlag(pfInKey) && f.IsAssigned();
    }
    if (!key_moved) return;
    if (auto row = row_by_key(true); !row.first.empty()) s.tr.Vacated(row.first, row.second);
}

ApplyResult DataSetProvider::Apply(fbx::Attachment& att, fbx::Transaction& tr, ClientDataSet& delta, int max_errors) {
    ApplyResult result;
    if (BeforeApplyUpdates) BeforeApplyUpdates(*this);
    if (OnPrepareDelta) OnPrepareDelta(*this, delta);
    const std::string table = ResolveTableName(delta);
    Statements statements{att, tr, IsPlainIdentifier(table) ? Quote(table) : table, &TableColumns(att, tr, table), {}};
    // A savepoint lets a failed apply undo its own writes without ending the
    // caller's transaction.
    fbx::Execute(att, tr, "SAVEPOINT TOLV_APPLY");
    bool stop = false;
    const int n = delta.FieldCount();
    // Holds the record's values from before any handler runs, so that whatever the handlers set
    // can be told apart afterwards.
    std::vector<Value> before(static_cast<size_t>(n));
    for (delta.First(); !delta.Eof() && !stop; delta.Next()) {
        AppliedRecord rec;
        rec.record_id = delta.SourceRecordId();
        rec.kind = delta.CurrentUpdateKind();
        for (int i = 0; i < n; ++i) before[size_t(i)] = delta.Fields(i).Value();
        bool retried = false;
        for (;;) {
            try {
                bool applied = false;
                // The event fires only on the first try. A retry goes straight to WriteRecord with
                // the values OnUpdateError left on the delta.
                if (!retried && BeforeUpdateRecord) BeforeUpdateRecord(*this, delta, rec.kind, applied);
                if (!applied) WriteRecord(statements, delta, rec.kind);
                if (AfterUpdateRecord) AfterUpdateRecord(*this, delta, rec.kind);
                rec.applied = true;
                break;
            } catch (const AbortError&) {
                // Must stand before the std::exception handler, which would otherwise catch it and
                // count it as a failed record.
                throw;
            } catch (const std::exception& e) {
                int64_t code = 0;
                if (auto* db = dynamic_cast<const fbx::DatabaseError*>(&e)) {
                    // No record is at fault and none after it can be written:
                    // the apply ends with the error itself.
                    if (db->IsUnreachable()) throw;
                    code = db->GdsCode();
                }
                else if (auto* ue = dynamic_cast<const UpdateError*>(&e)) code = ue->ErrorCode();
                const UpdateError error(e.what(), rec.kind, code);
                ResolverResponse response = ResolverResponse::Skip;
                if (OnUpdateError) OnUpdateError(*this, delta, error, rec.kind, response);
                // One retry per record: a second Apply answer falls through and counts as a
                // failure, so a handler that keeps asking cannot loop forever.
                if (response == ResolverResponse::Apply && !retried) {
                    retried = true;
                    continue;
                }
                if (response == ResolverResponse::Merge || response == ResolverResponse::Ignore) {
                    rec.applied = true;
                    break;
                }
                rec.failed = true;
                rec.error = error.what();
                rec.error_code = code;
                ++result.error_count;
                if (response == ResolverResponse::Abort) stop = true;
                break;
            }
        }
        if (rec.applied && rec.kind != UpdateKind::Delete) {
            for (int i = 0; i < n; ++i) {
                const Value& now = delta.Fields(i).Value();
                // A changed type counts too, even where the two values compare equal.
                if (!(now == before[size_t(i)]) || now.Type() != before[size_t(i)].Type()) rec.changed.emplace_back(i, now);
            }
        }
        result.records.push_back(std::move(rec));
        // With max_errors 0 the first failure stops the apply, with 2 the third does, and with -1
        // no count does. An Abort answer stops it whatever the limit.
        if (max_errors >= 0 && result.error_count > max_errors) stop = true;
    }
    if (stop) {
        fbx::Execute(att, tr, "ROLLBACK TO SAVEPOINT TOLV_APPLY");
        // The records may still read as applied although their writes were undone, so callers must
        // look at this flag first.
        result.rolled_back = true;
    }
    try {
        // ONLY releases this savepoint alone and keeps any set after it.
        fbx::Execute(att, tr, "RELEASE SAVEPOINT TOLV_APPLY ONLY");
    } catch (const fbx::DatabaseError&) {
        // Already gone with the rollback to it.
    }
    if (AfterApplyUpdates) AfterApplyUpdates(*this);
    return result;
}

ApplyResult DataSetProvider::ApplyUpdates(ClientDataSet& delta, int max_errors) {
    fbx::Attachment& att = RequireAttachment();
    OwnTransaction tr(att, m_transaction, false);
    ApplyResult result;
    try {
        result = Apply(att, tr.Get(), delta, max_errors);
    } catch (...) {
        tr.Done(false);
        throw;
    }
    // Too many errors roll back a transaction started here. In a given one, the savepoint in Apply
    // has already undone the writes and the transaction stays open.
    tr.Done(!result.rolled_back);
    return result;
}

// Lends this provider and the given connection to the source for one apply, then restores all
// three links on return and on error alike. While tr is active nothing is committed here; that is
// left to the caller.
int DataSetProvider::ApplyUpdates(fbx::Attachment& att, fbx::Transaction& tr, ClientDataSet& source, int max_errors) {
    fbx::Attachment* saved_att = m_attachment;
    fbx::Transaction* saved_tr = m_transaction;
    DataProvider* saved_provider = source.Provider();
    m_attachment = &att;
    m_transaction = &tr;
    source.SetProvider(this);
    int errors = 0;
    try {
        errors = source.ApplyUpdates(max_errors);
    } catch (...) {
        m_attachment = saved_att;
        m_transaction = saved_tr;
        source.SetProvider(saved_provider);
        throw;
    }
    m_attachment = saved_att;
    m_transaction = saved_tr;
    source.SetProvider(saved_provider);
    return errors;
}

}  // namespace fw::data
