#pragma once
// Resolves a client dataset's change log against one table: a parameterised
// INSERT, UPDATE or DELETE per changed record, run in the caller's
// transaction, with events around each record. Also runs the statements that
// fill client datasets.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "framework/data/client_dataset.h"
#include "framework/data/firebird/database.h"

namespace fw::data {

//! What OnUpdateError decides for a failed record.
enum class ResolverResponse {
    Skip,    //!< count the error, leave the record pending, go on
    Abort,   //!< count the error and stop the apply
    Merge,   //!< take the record as written (no error)
    Apply,   //!< try the record once more with the values the handler set
    Ignore,  //!< drop the error silently (no error)
};

//! How UPDATE and DELETE find their row.
enum class UpdateMode {
    WhereAll,      //!< every column flagged pfInWhere
    WhereChanged,  //!< the key columns and the changed ones
    WhereKeyOnly,  //!< the columns flagged pfInKey
};

//! A record the database (or an event) refused.
class UpdateError : public DataSetError {
public:
    UpdateError(std::string message, UpdateKind kind, int64_t error_code = 0)
        : DataSetError(std::move(message)), m_kind(kind), m_error_code(error_code) {}
    UpdateKind Kind() const { return m_kind; }
    //! Engine code when the database refused the statement, else 0.
    int64_t ErrorCode() const { return m_error_code; }

private:
    UpdateKind m_kind;
    int64_t m_error_code;
};

class DataSetProvider : public DataProvider {
public:
    explicit DataSetProvider(std::string name = {});

    const std::string& Name() const override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // ---- Where it runs ------------------------------------------------------
    fw::data::fb::Attachment* Attachment() const { return m_attachment; }
    void SetAttachment(fw::data::fb::Attachment* attachment) { m_attachment = attachment; }
    //! The transaction to work in while it is active; otherwise each read or
    //! apply runs in a transaction of its own, committed at its end.
    fw::data::fb::Transaction* Transaction() const { return m_transaction; }
    void SetTransaction(fw::data::fb::Transaction* transaction) { m_transaction = transaction; }

    // ---- Reading ------------------------------------------------------------
    //! The provider's own statement.
    const std::string& CommandText() const { return m_command_text; }
    void SetCommandText(std::string sql) { m_command_text = std::move(sql); }
    //! Lets a client dataset's command text replace the provider's statement.
    bool AllowCommandText() const { return m_allow_command_text; }
    void SetAllowCommandText(bool allow) { m_allow_command_text = allow; }
    //! Runs a query and gives its rows.
    DataPacket Open(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::string_view sql, const fw::data::Params& params);
    //! Runs a query straight into a client dataset (its rows become unmodified originals).
    void Open(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::string_view sql, const fw::data::Params& params,
              ClientDataSet& target);

    // ---- Writing ------------------------------------------------------------
    //! The table written; when empty, the one the updatable columns come from.
    const std::string& TableName() const { return m_table_name; }
    void SetTableName(std::string table) { m_table_name = std::move(table); }
    UpdateMode GetUpdateMode() const { return m_update_mode; }
    void SetUpdateMode(UpdateMode mode) { m_update_mode = mode; }
    //! Table and column names in double quotes (names kept as the engine spells them).
    bool QuoteIdentifiers() const { return m_quote; }
    void SetQuoteIdentifiers(bool quote) { m_quote = quote; }

    //! Writes every record of `delta` (ClientDataSet::Delta) in `tr`; counts
    //! errors against `max_errors` (-1 unlimited, 0 stops at the first). When
    //! the count goes beyond it, whatever this apply wrote is undone. A
    //! database found unreachable (DatabaseError::IsUnreachable) ends the
    //! apply with that error, never counted as a record's.
    ApplyResult Apply(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, ClientDataSet& delta, int max_errors);
    //! Applies a client dataset's pending changes here and merges the result
    //! into it; returns the number of errors.
    int ApplyUpdates(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, ClientDataSet& source, int max_errors);

    //! Forgets the table columns read from the database.
    void ClearColumnCache() { m_columns.clear(); }

    // ---- DataProvider -------------------------------------------------------
    DataPacket GetData(const std::string& command_text, const fw::data::Params& params) override;
    std::vector<FieldDef> GetFieldDefs(const std::string& command_text, const fw::data::Params& params) override;
    std::string GetPlan(const std::string& command_text) override;
    //! Reads run in a read-only transaction of their own (committed rows)
    //! unless the given transaction is active.
    bool ReadsOnlyCommitted() const override { return !m_transaction || !m_transaction->Active(); }
    ApplyResult ApplyUpdates(ClientDataSet& delta, int max_errors) override;

    // ---- Events -------------------------------------------------------------
    std::function<void(DataSetProvider&, ClientDataSet& delta, std::string& table_name)> OnGetTableName;
    //! Once per apply, before the first record: the place to set provider flags.
    std::function<void(DataSetProvider&, ClientDataSet& delta)> OnPrepareDelta;
    //! Values set on the delta here are written and go back to the client row.
    //! Setting `applied` skips the generated statement.
    std::function<void(DataSetProvider&, ClientDataSet& delta, UpdateKind kind, bool& applied)> BeforeUpdateRecord;
    std::function<void(DataSetProvider&, ClientDataSet& delta, UpdateKind kind)> AfterUpdateRecord;
    std::function<void(DataSetProvider&, ClientDataSet& delta, const UpdateError& error, UpdateKind kind, ResolverResponse& response)>
        OnUpdateError;
    std::function<void(DataSetProvider&)> BeforeApplyUpdates;
    std::function<void(DataSetProvider&)> AfterApplyUpdates;

private:
    struct Statements;

    fw::data::fb::Attachment& RequireAttachment();
    std::string ResolveTableName(ClientDataSet& delta);
    const std::set<std::string>& TableColumns(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, const std::string& table);
    std::string Quote(const std::string& name) const;
    void WriteRecord(Statements& statements, ClientDataSet& delta, UpdateKind kind);

    std::string m_name;
    int m_tag = 0;
    fw::data::fb::Attachment* m_attachment = nullptr;              //!< not owned
    fw::data::fb::Transaction* m_transaction = nullptr;            //!< not owned
    std::string m_command_text;
    bool m_allow_command_text = true;
    std::string m_table_name;
    UpdateMode m_update_mode = UpdateMode::WhereAll;
    bool m_quote = true;
    std::map<std::string, std::set<std::string>> m_columns;        //!< table -> its columns, read once
};

}  // namespace fw::data
