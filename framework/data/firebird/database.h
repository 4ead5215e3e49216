#pragma once
// RAII layer over the database's object interface: attachments, transactions,
// prepared statements with named parameters, cursors and blobs.
//
// A plain path is opened embedded; "host:path" or "host/port:path" goes to a
// server. Connections speak UTF-8; every text in and out is UTF-8.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/data_packet.h"
#include "framework/data/params.h"

namespace fw::data::fb {

//! A failure reported by the database, with its codes and full message.
//! The engine's words for a write that waited for another transaction's
//! deletion of its row, which then committed; they come with no code of
//! their own (isc_random).
inline constexpr std::string_view kErasedRecord = "cannot update erased record";
//! Whether an error of the engine (its first code and its text) is that one.
bool IsErasedRecord(int64_t gds_code, std::string_view text);

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(std::string message, int sql_code = 0, int64_t gds_code = 0, std::string sql_state = {})
        : std::runtime_error(std::move(message)), m_sql_code(sql_code), m_gds_code(gds_code), m_sql_state(std::move(sql_state)) {}
    int SqlCode() const { return m_sql_code; }
    //! First engine error code of the status vector (isc_... numbers).
    int64_t GdsCode() const { return m_gds_code; }
    const std::string& SqlState() const { return m_sql_state; }
    //! True when the connection itself is gone (server down, file lost, shut down).
    bool IsConnectionLost() const;
    //! True when the server refused the login: a wrong user or password, or
    //! a server shutting down (its security database already closed).
    bool IsLoginRefused() const;
    //! Either of the two: the database cannot be worked with now, whatever
    //! the statement was.
    bool IsUnreachable() const { return IsConnectionLost() || IsLoginRefused(); }
    //! True when a write met another transaction's write of the same row:
    //! an update conflict, a deadlock, a lock conflict or time-out, or a
    //! wait for the row's deletion, which committed (kErasedRecord).
    bool IsLockConflict() const;
    //! True for unique and primary key violations.
    bool IsUniqueViolation() const;
    //! True when a text could not be taken as it is: longer than its column or
    //! parameter, with characters the column's character set lacks, or not UTF-8.
    bool IsUnstorableText() const;
    //! The database (as connected) whose call found its connection lost or
    //! its server silent; empty when not known.
    const std::string& Database() const { return m_database; }
    void SetDatabase(std::string database) { m_database = std::move(database); }
    //! True when a commit's connection was lost after the commit was sent
    //! and the row it wrote could not be found: it may have been stored.
    bool CommitUnknown() const { return m_commit_unknown; }
    void SetCommitUnknown() { m_commit_unknown = true; }

private:
    std::string m_database;
    bool m_commit_unknown = false;
    int m_sql_code;
    int64_t m_gds_code;
    std::string m_sql_state;
};

//! Process-wide set-up of the client library. Embedded mode needs a private
//! engine root (its own firebird.conf with ServerMode = SuperClassic and a
//! lock folder) so that other processes and administration tools can open the
//! same files; Prepare makes that root under `folder` and must run before the
//! first connection.
class Environment {
public:
    static void PrepareEmbedded(const std::string& folder);
    //! The folder PrepareEmbedded made, or "" when the system's settings are used.
    static const std::string& EmbeddedRoot();
};

//! The process is stopping: no wait for a database server goes past
//! `deadline`. A call under way with a limit (below) is cut off there as at
//! its limit, a later one, a new connection or a detach waits what is left
//! and fails at once past it, saying the server did not answer before the
//! stop.
void StopWaitingAt(std::chrono::steady_clock::time_point deadline);

class Outages;
class ReachWatch;

struct ConnectParams {
    std::string database;        //!< path, or host[/port]:path
    std::string user = "SYSDBA";
    std::string password;        //!< none: embedded databases need none
    std::string role;
    //! A server's longest wait, in seconds (0: no limit; embedded files have
    //! none): to connect, and for each call on the attachment after (a
    //! statement, a fetch, a commit). Past it the connection is closed from
    //! this side and the call fails as a lost connection.
    int connect_timeout_seconds = 0;
    int statement_timeout_seconds = 0;
    //! Shared by the connections of one user's work (outages.h): a server
    //! found not answering fails their later calls within the same action
    //! at once. None: each call waits out its own limit.
    std::shared_ptr<Outages> outages;
    //! Told of each call's outcome on the attachments made with these
    //! (reach.h); it outlives them. None: nobody.
    ReachWatch* reach = nullptr;
};

enum class Isolation { ReadCommitted, Snapshot };

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    bool wait = true;
    int lock_timeout_seconds = 0;  //!< 0: wait as long as it takes (with wait)
    //! How long, in seconds, it may wait in all for other transactions'
    //! locks and for a server that does not answer (0: no bound of its own).
    //! Each wait on a lock ends within a second less (the engine's lock
    //! time-out, fixed at its start; a WaitsBound ends a wait by the bound
    //! itself); the time its statements spent before a lock conflict is
    //! taken from what a call on a server may wait, all of it once a wait
    //! ran into that time-out; and such a call is ended, as one past its
    //! limit, once it waited what is left (a second at least).
    int wait_limit_seconds = 0;
    //! Read-only and read-committed: the attachment's own reader transaction,
    //! kept open and lent to every reader (starting one costs nothing, ending
    //! it only gives it back).
    bool read_only = false;
};

class Attachment;
class AttachmentPool;
namespace detail {
class Lease;
}
class Transaction;

//! Column description as the engine reports it (sizes already in characters).
struct ColumnInfo {
    FieldDef def;
    unsigned engine_type = 0;
    unsigned engine_subtype = 0;
    unsigned length = 0;          //!< bytes in the message buffer
    int charset = 0;
    std::string alias;
};

class Statement {
public:
    Statement(Attachment& att, Transaction& tr, std::string_view sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;

    //! Parameter names in order of first appearance (upper case).
    const std::vector<std::string>& ParamNames() const;
    //! Result columns; names made unique (a second NAME becomes NAME_1).
    const std::vector<ColumnInfo>& Columns() const;
    //! True when the statement returns rows (SELECT or EXECUTE PROCEDURE with outputs).
    bool HasCursor() const;
    //! The engine's access plan ("PLAN (T ORDER IX_T_NOME)"), one line per
    //! query of the statement, the main one last; empty for statements without one.
    std::string Plan();

    //! Runs a statement without a cursor; returns the rows it changed.
    //! Outputs of EXECUTE PROCEDURE / RETURNING land in `returning` if given.
    int64_t Execute(const Params& params = {}, Row* returning = nullptr);
    //! Opens the cursor; Fetch then gives rows one by one.
    void Open(const Params& params = {});
    bool Fetch(Row& row);
    void CloseCursor();

    //! Open + fetch all into a packet.
    DataPacket FetchAll(const Params& params = {});

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

class Transaction {
public:
    Transaction();
    ~Transaction();  // rolls back when still active
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) noexcept;

    bool Active() const;
    //! How long it may still wait for another's lock or turn: what is left
    //! of its wait_limit_seconds since it began, its statements' work
    //! counted (maybe nothing, or less); a second at least from a WaitsBound.
    //! None when it has no such bound.
    std::optional<std::chrono::steady_clock::duration> WaitLeft() const;
    //! While one lives, its statements end by WaitLeft (a second at
    //! least from now): one still running then is cancelled by the engine
    //! and fails as a lock time-out, the transaction going on. For
    //! statements that are slow only by waiting (a key counter's row); does
    //! nothing without a bound.
    //! The transaction is not moved while it lives.
    class WaitsBound {
    public:
        explicit WaitsBound(Transaction& tr);
        ~WaitsBound();
        WaitsBound(const WaitsBound&) = delete;
        WaitsBound& operator=(const WaitsBound&) = delete;

    private:
        Transaction& m_tr;
    };
    //! Takes, until it ends, this program's lock `name` on its database:
    //! another transaction of the program holding it, this one waits its
    //! turn, no longer than `within` (the time taken from its waits). False
    //! when its time ran out.
    bool Hold(const std::string& name, std::chrono::steady_clock::duration within);
    //! True while it holds a lock taken by Hold.
    bool Holding() const;
    //! The engine's number for it (CURRENT_TRANSACTION), asked once.
    int64_t Serial();
    //! First phase of a commit over several databases: after it, the
    //! engine holds the changes ready, so the commit can hardly fail; a
    //! failure here (commit triggers included) leaves the transaction to
    //! be rolled back.
    void Prepare();
    //! Commits. When the connection is lost once the commit was sent, the
    //! server may have carried it out: the row named by Witness is looked
    //! for on a new connection within what is left of the commit's limit.
    //! Found, the commit returns as done; otherwise it fails with
    //! CommitUnknown set.
    void Commit();
    //! A query that finds a row only this transaction wrote (a new row by
    //! the key the program drew for it): how a lost commit is checked. A
    //! row Vacated named before is not taken: one by its key was there
    //! before this transaction, and stays there if the commit was lost.
    void Witness(std::string query, Params params);
    //! A row this transaction deleted or moved to another key, named as
    //! Witness names rows: one written again by that key witnesses nothing.
    void Vacated(const std::string& query, const Params& params);
    void CommitRetaining();
    //! Rolls back; does nothing when no longer active.
    void Rollback();

private:
    friend class Attachment;
    friend class Statement;
    struct Impl;
    std::unique_ptr<Impl> m;
};

class Attachment {
public:
    Attachment();
    ~Attachment();  // detaches (a pooled one gives back what it holds)
    Attachment(Attachment&&) noexcept;
    Attachment& operator=(Attachment&&) noexcept;

    static Attachment Connect(const ConnectParams& params);
    //! A pooled attachment: it borrows a physical attachment from `pool` while
    //! one of its transactions or statements lives and gives it back after, so
    //! an idle user holds none. The login is checked here, at once.
    static Attachment Connect(const ConnectParams& params, AttachmentPool& pool);
    //! Creates a new database file (dialect 3, the given default character set).
    static Attachment Create(const ConnectParams& params, const std::string& charset = "WIN1252", int page_size = 8192);

    bool Connected() const;
    //! True while a physical attachment is held (always, when not pooled).
    bool Holding() const;
    void Disconnect();
    const std::string& Database() const;

    Transaction StartTransaction(const TransactionOptions& options = {});

    //! Runs one statement in its own transaction and commits (DDL, maintenance).
    void ExecuteImmediate(std::string_view sql);

    //! Server version text ("3.0.11.33637"), the on-disk structure as "12.0".
    std::string ServerVersion();
    std::string OdsVersion();

private:
    friend class Transaction;
    friend class Statement;
    friend class detail::Lease;
    struct Impl;
    // Shared with its live transactions and statements, which hold the
    // physical attachment they were made on until they end.
    std::shared_ptr<Impl> m;
};

//! Attachments kept open between uses, lent to pooled Attachment objects.
//! Each keeps its own engine caches, so a few shared ones serve many idle
//! users. Thread-safe; it may end before the attachments lent from it.
class AttachmentPool {
public:
    struct Limits {
        size_t idle_per_database = 16;                  //!< more given back are detached
        std::chrono::seconds idle_time{300};            //!< unused longer: detached by Prune
        //! Page cache of each embedded attachment: a pooled one serves every
        //! session in turn, so it keeps the pages they share (16 MB of 8 KB
        //! pages) instead of reading them again from the system's file cache.
        int cache_pages = 2048;
    };
    AttachmentPool();
    explicit AttachmentPool(Limits limits);
    ~AttachmentPool();  // detaches the idle ones; later give-backs detach
    AttachmentPool(const AttachmentPool&) = delete;
    AttachmentPool& operator=(const AttachmentPool&) = delete;

    //! Idle attachments, over all databases.
    size_t Idle() const;
    //! Physical attachments made by the pool so far.
    size_t Made() const;
    //! Detaches the attachments idle for longer than the idle time.
    void Prune();
    //! Detaches every idle attachment of `database` (it was found lost).
    void Discard(const std::string& database);

private:
    friend class Attachment;
    struct Impl;
    std::shared_ptr<Impl> m;
};

//! One-shot conveniences.
DataPacket Query(Attachment& att, Transaction& tr, std::string_view sql, const Params& params = {});
int64_t Execute(Attachment& att, Transaction& tr, std::string_view sql, const Params& params = {});

}  // namespace fw::data::fb
