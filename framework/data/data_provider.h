#pragma once
// What a client dataset asks of its provider: rows for a statement, and the
// resolution of its change log. DataSetProvider is the database one; tests
// and in-memory sources may bring their own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/data_packet.h"
#include "framework/data/params.h"

namespace fw::data {

class ClientDataSet;

//! Outcome of one record of a delta.
struct AppliedRecord {
    uint64_t record_id = 0;                        //!< the client record the delta record stands for
    UpdateKind kind = UpdateKind::Modify;
    bool applied = false;                          //!< written (or skipped on purpose without error)
    bool failed = false;                           //!< counted as an error
    std::string error;                             //!< message of a failed record
    int64_t error_code = 0;                        //!< engine code when the database refused it
    std::vector<std::pair<int, Value>> changed;    //!< values set during the update (column, value)
};

struct ApplyResult {
    int error_count = 0;
    //! Too many errors: nothing of this apply stays written, and nothing is merged.
    bool rolled_back = false;
    std::vector<AppliedRecord> records;
};

class DataProvider {
public:
    virtual ~DataProvider() = default;
    virtual const std::string& Name() const = 0;
    //! Runs the statement (the dataset's command text, or the provider's own when empty).
    virtual DataPacket GetData(const std::string& command_text, const Params& params) = 0;
    //! Column descriptions of the statement without fetching rows.
    virtual std::vector<FieldDef> GetFieldDefs(const std::string& command_text, const Params& params) = 0;
    //! The access plan the database would follow for the statement, without
    //! running it; empty when the source has none to tell.
    virtual std::string GetPlan(const std::string&) { return {}; }
    //! The database it reads, for what its readers keep of it in common;
    //! empty when it has none to name.
    virtual std::string Database() const { return {}; }
    //! Its reads see only committed rows, as any other session's would (no
    //! transaction of its own that writes is open): what they find may be
    //! shared.
    virtual bool ReadsOnlyCommitted() const { return false; }
    //! Writes the delta's records; counts errors against `max_errors` (-1 unlimited).
    virtual ApplyResult ApplyUpdates(ClientDataSet& delta, int max_errors) = 0;
};

}  // namespace fw::data
