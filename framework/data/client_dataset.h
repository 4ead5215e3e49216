#pragma once
// An in-memory record set with a cursor, indexes and a change log. Rows come
// from a data packet (a query through a provider, or another dataset) and
// go back to the database through a DataProvider, which resolves the change
// log into INSERT, UPDATE and DELETE statements.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/data_packet.h"
#include "framework/data/data_provider.h"
#include "framework/data/errors.h"
#include "framework/data/field.h"
#include "framework/data/hook.h"
#include "framework/data/params.h"

namespace fw::data {

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum LocateOptions : unsigned { loNone = 0, loCaseInsensitive = 1, loPartialKey = 2 };

//! Answer of OnPostError.
enum class DataAction { Fail, Abort, Retry };
//! Answer of OnReconcileError.
enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

//! Events a data-aware link passes to its observers.
enum class DataEvent { Opened, Closed, RecordChanged, FieldChanged, StateChanged, DataSetChanged };

//! A failed record reported back to the client after an apply.
class ReconcileError : public DataSetError {
public:
    ReconcileError(std::string message, int64_t error_code = 0) : DataSetError(std::move(message)), m_error_code(error_code) {}
    int64_t ErrorCode() const { return m_error_code; }

private:
    int64_t m_error_code;
};

struct IndexDef {
    std::string name;
    std::string fields;             //!< "A;B"
    bool descending = false;        //!< every field descending
    bool case_insensitive = false;
    std::string descending_fields;  //!< "B": only these descending
};

//! Names a record across sorts and filters; 0 is no record.
using Bookmark = uint64_t;

//! A dataset holding one page of a longer result kept in the database (a
//! list paged in SQL): the page's first row among all (0-based) and how
//! many rows there are in all. Rows others added or deleted before the page
//! may leave its place unknown: `first` is then only near it.
struct DataWindow {
    int first = 0;
    int total = 0;
    bool exact = true;
};

class ClientDataSet {
public:
    explicit ClientDataSet(std::string name = {});
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // ---- Definitions and fields -------------------------------------------
    const std::vector<FieldDef>& FieldDefs() const { return m_defs; }
    //! Replaced while closed; fields made later follow them.
    void SetFieldDefs(std::vector<FieldDef> defs);
    void AddFieldDef(FieldDef def);
    void ClearFieldDefs();
    //! Refreshes the definitions from the source: the provider's statement when
    //! there is one, else they stay as they are.
    void UpdateFieldDefs();

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& Fields(int index) const;
    //! Case-insensitive; nullptr when absent.
    Field* FindField(std::string_view name) const;
    //! Throws "<dataset>: Field 'NAME' not found".
    Field& FieldByName(std::string_view name) const;
    //! A persistent field made from a definition (dataset closed).
    Field& AddField(FieldDef def);
    //! A calculated (or internal calc / lookup) field, filled by OnCalcFields.
    Field& AddCalculatedField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Calculated);
    //! An aggregate over the visible records ("SUM(VALOR)", "COUNT(*)", ...).
    Field& AddAggregateField(std::string name, std::string expression);
    void RemoveField(Field& field);
    //! Removes every field (persistent ones included); the dataset must be closed.
    void ClearFields();

    // ---- Open and close ---------------------------------------------------
    //! Opens through the provider (runs its statement) or fails with
    //! "Missing data provider or data packet".
    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    //! Opens an empty dataset with the field definitions (or the persistent fields).
    void CreateDataSet();
    DataSetState State() const { return m_state; }

    // ---- Cursor -----------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    //! Moves by `distance` records; returns how many it moved.
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    //! 1-based position among the visible records; 0 when empty.
    int RecNo() const;
    void SetRecNo(int recno);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Locate(std::string_view fields, const std::vector<Value>& values, unsigned options = loNone);
    bool Locate(std::string_view field, const Value& value, unsigned options = loNone) {
        return Locate(field, std::vector<Value>{value}, options);
    }
    //! Value of `result_field` of the first record matching; null when none. The cursor stays.
    Value Lookup(std::string_view key_fields, const std::vector<Value>& key_values, std::string_view result_field) const;
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark bookmark) const;
    //! Throws "Record not found" for a bookmark whose record is gone.
    void GotoBookmark(Bookmark bookmark);
    //! Reads a value of any visible record without moving the cursor (recno 1-based).
    const Value& ValueAt(int recno, int field_index) const;

    // ---- Editing ----------------------------------------------------------
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    //! Posts a pending edit or insert.
    void CheckBrowseMode();
    //! Appends a record with the values in field order, posted.
    void AppendRecord(const std::vector<Value>& values);
    //! True while an edit or insert assigned a field.
    bool Modified() const { return m_modified; }
    bool ReadOnly() const { return m_read_only; }
    void SetReadOnly(bool read_only) { m_read_only = read_only; }

    // ---- Observers --------------------------------------------------------
    void DisableControls();
    //! Sends one "data set changed" when the last disable ends.
    void EnableControls();
    bool ControlsDisabled() const { return m_disable_count > 0; }

    // ---- Indexes and filter -------------------------------------------------
    const std::string& IndexFieldNames() const { return m_index_field_names; }
    //! "A;B" ascending; "" back to the natural order. Clears IndexName.
    void SetIndexFieldNames(std::string names);
    const std::vector<IndexDef>& IndexDefs() const { return m_index_defs; }
    void AddIndex(IndexDef def);
    void ClearIndexDefs();
    const std::string& IndexName() const { return m_index_name; }
    //! Selects an index by name ("" for none); unknown names throw "Index 'X' not found".
    void SetIndexName(std::string name);
    using FilterFn = std::function<bool(ClientDataSet&)>;
    //! The predicate reads the tested record through the fields.
    void SetFilter(FilterFn filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);

    // ---- Change log ---------------------------------------------------------
    //! Records with a pending change (inserted, modified, deleted).
    int ChangeCount() const;
    UpdateStatus GetUpdateStatus() const;
    void CancelUpdates();
    void MergeChangeLog();
    //! Undoes the pending change of the current record.
    void RevertRecord();
    bool LogChanges() const { return m_log_changes; }
    //! With the log off, posts and deletes change the records as loaded.
    void SetLogChanges(bool log) { m_log_changes = log; }
    //! The pending changes as a dataset of their own: one record per changed
    //! record, in change order, carrying its status, old and new values.
    std::unique_ptr<ClientDataSet> Delta() const;
    //! For a delta: the source record the current delta record stands for.
    uint64_t SourceRecordId() const;
    //! Updates a record of a delta in place (the update kind of the current record).
    UpdateKind CurrentUpdateKind() const;

    // ---- Packets ------------------------------------------------------------
    //! Everything, pending change log included (for a snapshot).
    DataPacket Data() const;
    //! The same, its values moved out instead of copied; the dataset is closed after.
    DataPacket TakeData();
    //! Replaces the data with a packet (pending changes included) and opens.
    void SetData(DataPacket packet);
    //! The same for one page of a longer result; the window is known to the
    //! open events already, and goes when the dataset closes.
    void SetData(DataPacket packet, DataWindow window);
    //! Set while the dataset holds one page of a longer result.
    const std::optional<DataWindow>& Window() const { return m_window; }
    //! A data-aware control asks for another page of the result (its first
    //! row among all, rows) or another order; the dataset's owner fetches it.
    std::function<void(int first, int rows)> OnWindowWanted;
    //! The page after (1) or before (-1) the rows held, of `rows` rows:
    //! their neighbours, wherever others' writes have moved them.
    std::function<void(int step, int rows)> OnWindowStep;
    std::function<void(const std::string& field, bool ascending)> OnWindowSort;
    //! Rows become unmodified originals; opens.
    void LoadPacket(const DataPacket& packet);
    void LoadPacket(DataPacket&& packet);
    //! Current visible rows in record order, no change log.
    DataPacket ToPacket() const;
    //! Current visible rows in the order the cursor walks them (index and
    //! filter applied), no change log.
    DataPacket ViewPacket() const;
    //! Gives `target` a copy of this dataset's data (pending changes included).
    void CopyDataTo(ClientDataSet& target) const;
    //! Removes every record without logging (the dataset stays open).
    void EmptyDataSet();

    // ---- Provider -----------------------------------------------------------
    const std::string& ProviderName() const { return m_provider_name; }
    //! A name that no longer matches the linked provider unlinks it.
    void SetProviderName(std::string name);
    DataProvider* Provider() const;
    void SetProvider(DataProvider* provider);
    //! Finds a provider by name when the dataset needs one and is not linked.
    std::function<DataProvider*(const std::string& name)> ProviderResolver;
    const std::string& CommandText() const { return m_command_text; }
    void SetCommandText(std::string sql) { m_command_text = std::move(sql); }
    fw::data::Params& Params() { return m_params; }
    const fw::data::Params& Params() const { return m_params; }
    //! Sends the change log to the provider; applied records are merged, failed
    //! ones reported through OnReconcileError. Returns the number of errors.
    int ApplyUpdates(int max_errors);
    //! Reruns the provider's statement, keeping the position when it can.
    void Refresh();

    //! Sends an event to the linked data sources (suppressed while controls are disabled).
    void NotifyDataEvent(DataEvent event, Field* field = nullptr);

    // ---- Events -------------------------------------------------------------
    using Handler = Hook<void(ClientDataSet&)>;
    Handler BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Handler BeforeScroll, AfterScroll;
    Handler OnNewRecord, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Handler BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Handler OnCalcFields;
    Handler BeforeApplyUpdates, AfterApplyUpdates;
    Handler BeforeRefresh, AfterRefresh;
    Hook<void(ClientDataSet&, const std::exception& error, DataAction& action)> OnPostError;
    Hook<void(ClientDataSet&, const ReconcileError& error, UpdateKind kind, ReconcileAction& action)> OnReconcileError;

private:
    friend class Field;
    friend class DataSource;
    friend class DataProvider;

    struct Record;
    struct SortKey {
        int field;
        bool descending;
        bool case_insensitive;
    };

    [[noreturn]] void Fail(const std::string& message) const;
    void CheckActive() const;
    void CheckCanModify() const;
    void LoadRows(std::vector<FieldDef> defs, std::vector<Row> rows, std::vector<RowChange> changes);
    void BindFields();
    //! Fields reading a definition of m_defs take their own copy: m_defs is about to change.
    void DetachFields();
    void DropDynamicFields();
    void OpenCursor();
    void RebuildView();
    void SortView();
    bool Accepts(Record& record);
    std::vector<SortKey> CurrentSortKeys() const;
    void SetState(DataSetState state);
    void BeginInsert(bool append);
    void ClearBuffer();
    void DoPost();
    Record* CurrentRecord() const;
    Record* FindRecord(uint64_t id) const;
    void RemoveFromView(Record* record);
    void DiscardRecord(Record* record);
    void RevertRecordData(Record* record);
    void CalculateFields(Record* record) const;
    void CalculateCurrent();
    bool HasCalcFields() const { return m_calc_count > 0; }
    const Value& ReadValue(const Field& field) const;
    const Value& ReadOldValue(const Field& field) const;
    bool ReadAssigned(const Field& field) const;
    void WriteValue(Field& field, Value value, bool any_state);
    Value Aggregate(const Field& field) const;
    Value LookupFieldValue(const Field& field) const;
    std::vector<Field*> FieldList(std::string_view names) const;
    bool MatchRecord(const std::vector<Field*>& fields, const std::vector<Value>& values, unsigned options) const;
    void ApplyResults(const ApplyResult& result, ClientDataSet& delta);
    void ScrollTo(int position);
    void DoFirst();
    void ResyncCursor(Record* keep);
    DataProvider* RequireProvider();

    std::string m_name;                                 //!< component name, used in messages
    int m_tag = 0;
    std::vector<FieldDef> m_defs;                        //!< columns of the records
    std::vector<std::unique_ptr<Field>> m_fields;        //!< persistent and dynamic fields
    int m_calc_count = 0;                                //!< calculated slots per record
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Record>> m_records;      //!< live records in natural order
    std::vector<std::unique_ptr<Record>> m_deleted;      //!< deleted records kept for the log
    std::vector<Record*> m_view;                         //!< visible records in index order
    int m_cursor = 0;                                    //!< position in m_view
    bool m_bof = true;
    bool m_eof = true;
    uint64_t m_next_id = 1;                              //!< record ids (bookmarks)
    uint64_t m_next_sequence = 1;                        //!< change log order
    std::unique_ptr<Record> m_buffer;                    //!< record being edited or inserted
    Record* m_editing = nullptr;                         //!< record under edit (Edit state)
    bool m_insert_append = false;                        //!< Append rather than Insert
    bool m_modified = false;
    bool m_read_only = false;
    bool m_log_changes = true;
    bool m_is_delta = false;                             //!< fields writable in any state
    mutable Record* m_context = nullptr;                 //!< record read while calculating or filtering
    int m_disable_count = 0;
    std::vector<DataSource*> m_sources;                  //!< linked data sources
    std::string m_index_field_names;
    std::string m_index_name;
    std::vector<IndexDef> m_index_defs;
    FilterFn m_filter;
    bool m_filtered = false;
    std::string m_provider_name;
    DataProvider* m_provider = nullptr;
    std::string m_command_text;
    fw::data::Params m_params;
    std::optional<DataWindow> m_window;  //!< the page of a longer result held

    void ReplaceData(DataPacket&& packet, std::optional<DataWindow> window);
};

}  // namespace fw::data
