#include "framework/data/firebird/database.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/data/firebird/embedded_files.h"
#include "framework/data/firebird/outages.h"
#include "framework/data/firebird/reach.h"
#include "framework/data/firebird/server_address.h"
#include "framework/data/firebird/sql_text.h"
#include "framework/data/firebird/wait_limit.h"
#include "framework/data/table_changes.h"
#include "framework/util/named_lock.h"
#include "framework/util/worker_pool.h"

namespace fw::data::fb {

using namespace Firebird;

namespace {

// Day 0 of our dates (30/12/1899) on the engine's day count (17/11/1858).
constexpr int32_t kEngineDayOffset = 15018;
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUtf8 = 4;

IMaster* Master() {
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* Util() {
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

//! A status holder that turns errors into DatabaseError at each call site.
class Status {
public:
    Status() : m_status(Master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool Failed() const { return (m_wrapper.getState() & IStatus::STATE_ERRORS) != 0; }

    //! Throws when the last call failed.
    void Check() {
        if (!(m_wrapper.getState() & IStatus::STATE_ERRORS))
            return;
        Throw();
    }

    [[noreturn]] void Throw() {
        char text[2048];
        Util()->formatStatus(text, sizeof text, &m_wrapper);
        const ISC_STATUS* errors = m_wrapper.getErrors();
        int sql_code = static_cast<int>(isc_sqlcode(errors));
        char state[6] = {};
        fb_sqlstate(state, errors);
        int64_t gds = (errors[0] == isc_arg_gds) ? errors[1] : 0;
        m_wrapper.init();
        throw DatabaseError(text, sql_code, gds, state);
    }

private:
    IStatus* m_status;
    CheckStatusWrapper m_wrapper;
};

template <class T>
void ReleaseRef(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

//! Builds a parameter block; the builder is disposed with this object.
class Xpb {
public:
    explicit Xpb(unsigned kind) {
        Status st;
        m_builder = Util()->getXpbBuilder(&st, kind, nullptr, 0);
        st.Check();
    }
    ~Xpb() { m_builder->dispose(); }
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    Xpb& Tag(unsigned char tag) {
        Status st;
        m_builder->insertTag(&st, tag);
        st.Check();
        return *this;
    }
    Xpb& Int(unsigned char tag, int value) {
        Status st;
        m_builder->insertInt(&st, tag, value);
        st.Check();
        return *this;
    }
    Xpb& String(unsigned char tag, const std::string& value) {
        Status st;
        m_builder->insertString(&st, tag, value.c_str());
        st.Check();
        return *this;
    }
    unsigned Length() {
        Status st;
        unsigned n = m_builder->getBufferLength(&st);
        st.Check();
        return n;
    }
    const unsigned char* Buffer() {
        Status st;
        const unsigned char* b = m_builder->getBuffer(&st);
        st.Check();
        return b;
    }

private:
    IXpbBuilder* m_builder = nullptr;
};

FieldType MapType(unsigned type, unsigned subtype, int scale, int charset) {
    switch (type) {
    case SQL_SHORT: return scale < 0 ? FieldType::Decimal : FieldType::SmallInt;
    case SQL_LONG: return scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::Decimal : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TEXT: return charset == kCharsetOctets ? FieldType::Blob : FieldType::FixedChar;
    case SQL_VARYING: return charset == kCharsetOctets ? FieldType::Blob : FieldType::String;
    case SQL_BLOB: return subtype == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::Timestamp;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::Unknown;
    }
}

int BytesPerChar(int charset) {
    switch (charset) {
    case kCharsetUtf8: return 4;
    case 3: return 3;  // UNICODE_FSS
    default: return 1;
    }
}

//! Engine layout of one message (input or output).
//! Ends an engine object (`end` frees, closes, commits or detaches it); one
//! the engine cannot end (its connection is gone) is only released.
template <class T, class End>
void EndOrRelease(T*& object, End end) {
    if (!object)
        return;
    Status st;
    end(*object, st);
    if (st.Failed())
        object->release();
    object = nullptr;
}

struct MessageLayout {
    IMessageMetadata* meta = nullptr;
    std::vector<ColumnInfo> columns;
    std::vector<unsigned> offsets;
    std::vector<unsigned> null_offsets;
    unsigned length = 0;

    MessageLayout() = default;
    MessageLayout(const MessageLayout&) = delete;
    MessageLayout& operator=(const MessageLayout&) = delete;
    ~MessageLayout() { ReleaseRef(meta); }

    void Load(IMessageMetadata* m, bool output) {
        ReleaseRef(meta);
        meta = m;
        columns.clear();
        offsets.clear();
        null_offsets.clear();
        Status st;
        unsigned count = meta->getCount(&st);
        st.Check();
        std::unordered_map<std::string, int> seen;
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo c;
            c.engine_type = meta->getType(&st, i) & ~1u;
            c.engine_subtype = static_cast<unsigned>(meta->getSubType(&st, i));
            c.length = meta->getLength(&st, i);
            c.charset = static_cast<int>(meta->getCharSet(&st, i));
            int scale = meta->getScale(&st, i);
            st.Check();
            auto& d = c.def;
            d.type = MapType(c.engine_type, c.engine_subtype, scale, c.charset);
            d.scale = scale < 0 ? -scale : 0;
            if (d.type == FieldType::Decimal)
                d.precision = c.engine_type == SQL_SHORT ? 4 : c.engine_type == SQL_LONG ? 9 : 18;
            if (d.type == FieldType::String || d.type == FieldType::FixedChar)
                d.size = static_cast<int>(c.length) / BytesPerChar(c.charset);
            else if (d.type == FieldType::Blob && (c.engine_type == SQL_TEXT || c.engine_type == SQL_VARYING))
                d.size = static_cast<int>(c.length);
            if (output) {
                const char* alias = meta->getAlias(&st, i);
                const char* field = meta->getField(&st, i);
                const char* relation = meta->getRelation(&st, i);
                bool nullable = meta->isNullable(&st, i);
                st.Check();
                c.alias = alias ? alias : "";
                d.origin_field = field ? field : "";
                d.origin_table = relation ? relation : "";
                d.required = !nullable && !d.origin_table.empty();
                // Expression columns stay writable on the client (screens tick flags in
                // local copies); providers write only columns their table has.
                d.read_only = false;
                std::string name = c.alias.empty() ? d.origin_field : c.alias;
                // A name that comes twice (ER.*, R.*) gets a suffix, as the
                // datasets of the family always did.
                auto [it, fresh] = seen.try_emplace(name, 0);
                if (!fresh) {
                    std::string candidate;
                    do
                        candidate = name + "_" + std::to_string(++it->second);
                    while (seen.count(candidate));
                    seen.emplace(candidate, 0);
                    name = candidate;
                }
                d.name = std::move(name);
            }
            offsets.push_back(meta->getOffset(&st, i));
            null_offsets.push_back(meta->getNullOffset(&st, i));
            st.Check();
            columns.push_back(std::move(c));
        }
        length = meta->getMessageLength(&st);
        st.Check();
    }
};

//! A server's connection found silent: it did not answer within `seconds`.
DatabaseError NaoRespondeu(int seconds, const std::string& database, std::string_view what) {
    return DatabaseError("o servidor não respondeu em " + std::to_string(seconds) + " s; a conexão com " + database +
                             " " + std::string(what),
                         -902, isc_network_error);
}

//! A server's connection that the process's stop ended before it answered.
DatabaseError NaoRespondeuAntesDaParada(const std::string& database, std::string_view what) {
    return DatabaseError("o servidor não respondeu antes da parada do programa; a conexão com " + database + " " +
                             std::string(what),
                         -902, isc_network_error);
}

//! Fails at once when the user's running work already found this server
//! database lost (a later call would only wait for it again).
void FalhaSeJaPerdido(const Outages* outages, const std::string& database) {
    if (outages && OnServer(database))
        if (auto failure = outages->Failure(database)) {
            // It names the database the loss was found on: another one on
            // the same silent server, maybe, whose outage it is.
            if (failure->Database().empty())
                failure->SetDatabase(database);
            throw *failure;
        }
}

}  // namespace

void StopWaitingAt(std::chrono::steady_clock::time_point deadline) { detail::WaitLimit::StopAt(deadline); }

// ---------------------------------------------------------------- errors

bool DatabaseError::IsConnectionLost() const {
    switch (m_gds_code) {
    case isc_network_error:
    case isc_connect_reject:  // a server that gave no answer within the connect limit
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_bad_db_handle:
    case isc_io_error:
        return true;
    default:
        return false;
    }
}

bool DatabaseError::IsLoginRefused() const {
    return m_gds_code == isc_login || m_gds_code == isc_login_error || m_gds_code == isc_shutinprog;
}

bool IsErasedRecord(int64_t gds_code, std::string_view text) {
    return gds_code == isc_random && text.find(kErasedRecord) != std::string_view::npos;
}

bool DatabaseError::IsLockConflict() const {
    switch (m_gds_code) {
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_deadlock:
    case isc_lock_timeout:
        return true;
    default:
        return IsErasedRecord(m_gds_code, what());
    }
}

bool DatabaseError::IsUniqueViolation() const {
    if (m_gds_code == isc_unique_key_violation || m_gds_code == isc_no_dup)
        return true;
    return m_sql_state == "23000" && std::string_view(what()).find("violation of PRIMARY or UNIQUE") != std::string_view::npos;
}

bool DatabaseError::IsUnstorableText() const {
    if (m_gds_code == isc_malformed_string || m_gds_code == isc_transliteration_failed || m_gds_code == isc_string_truncation)
        return true;
    // 22001: string data, right truncation; 22018: invalid character value (transliteration).
    return m_sql_state == "22001" || m_sql_state == "22018";
}

// ---------------------------------------------------------------- environment

namespace {
std::mutex g_env_mutex;
std::string g_embedded_root;  // process-wide by nature: the engine reads it once
std::filesystem::path g_files_folder;  // set: the only folder whose files this engine opens

//! Writes the file whole or not at all: another process starting on the same
//! root may be reading it.
void WriteWhole(const std::filesystem::path& file, const std::string& text) {
    namespace fs = std::filesystem;
    {
        std::ifstream in(file, std::ios::binary);
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in && old == text) return;
    }
    const fs::path temp = file.string() + "." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
    }
    fs::rename(temp, file);
}

void MakeEngineRoot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path lib = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
    fs::create_directories(root / "lock");
    fs::create_directories(root / "tmp");
    for (const char* name : {"UDF", "lib", "plugins", "firebird.msg", "plugins.conf"}) {
        fs::path link = root / name;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(link, ec))) {
            fs::create_symlink(lib / name, link, ec);
            // Another process starting on the same root may have made it first.
            if (ec && !fs::exists(fs::symlink_status(link))) throw fs::filesystem_error("symlink", link, ec);
        }
    }
    // The character-set module is looked up beside its own settings file,
    // which must therefore be a real copy under the private root.
    fs::create_directories(root / "intl");
    for (const char* name : {"fbintl.conf", "libfbintl.so"}) {
        if (fs::exists(root / "intl" / name)) continue;
        const fs::path temp = (root / "intl" / name).string() + "." + std::to_string(getpid());
        fs::copy_file(lib / "intl" / name, temp, fs::copy_options::overwrite_existing);
        fs::rename(temp, root / "intl" / name);
    }
    WriteWhole(root / "firebird.conf",
               "# Private engine settings of this program's embedded databases.\n"
               "# SuperClassic lets other processes (isql, gbak, a second program)\n"
               "# open the same files at the same time, as long as all of them use\n"
               "# this folder's lock folder.\n"
               "ServerMode = SuperClassic\n"
               "UdfAccess = None\n"
               "Providers = Remote, Engine12, Loopback\n"
               "# Every attachment keeps a page cache of its own in this mode; the\n"
               "# sessions share a few pooled ones, each big enough for the pages\n"
               "# of the indexes one save keeps up (at 64 pages every statement read\n"
               "# them again from the system's file cache).\n"
               "DefaultDbCachePages = 1024\n");
    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    setenv("FIREBIRD_TMP", (root / "tmp").c_str(), 1);
    g_embedded_root = root.string();
}

//! The folder a database file lies in, links and dots resolved.
std::filesystem::path FolderOf(const std::string& database) {
    namespace fs = std::filesystem;
    return fs::weakly_canonical(fs::absolute(fs::path(database))).parent_path();
}

}  // namespace

void Environment::PrepareEmbedded(const std::string& folder) {
    std::lock_guard lock(g_env_mutex);
    MakeEngineRoot(std::filesystem::absolute(std::filesystem::path(folder) / "engine"));
}

void PrepareEmbeddedBeside(const std::string& files_folder) {
    namespace fs = std::filesystem;
    std::lock_guard lock(g_env_mutex);
    const fs::path files = fs::weakly_canonical(fs::absolute(fs::path(files_folder)));
    MakeEngineRoot(files / "engine");
    g_files_folder = files;
}

const std::string& Environment::EmbeddedRoot() {
    return g_embedded_root;
}

// ---------------------------------------------------------------- attachment


namespace {

void FillConnectBlock(Xpb& dpb, const ConnectParams& p) {
    dpb.String(isc_dpb_user_name, p.user);
    if (!p.password.empty())
        dpb.String(isc_dpb_password, p.password);
    if (!p.role.empty())
        dpb.String(isc_dpb_sql_role_name, p.role);
    dpb.String(isc_dpb_lc_ctype, "UTF8");
    dpb.Int(isc_dpb_sql_dialect, 3);
}

//! How long an action's next call to a server may wait: what is left of the
//! action's waits (Outages::Left), a second at least (an answering server
//! takes less; a silent one is found by then as by its limit); none unbounded.
std::optional<std::chrono::steady_clock::duration> ActionShare(const Outages* outages) {
    auto left = outages ? outages->Left() : std::nullopt;
    if (left)
        left = std::max<std::chrono::steady_clock::duration>(*left, std::chrono::seconds(1));
    return left;
}

//! Counts in its action's waits, once a call ends, the time its server
//! answered nobody meanwhile (Outages::Called). `on_return`: a call that
//! returns (not throws) was answered; else only one told Answered was.
class ActionWait {
public:
    ActionWait(Outages& outages, const std::string& database, std::chrono::steady_clock::time_point start,
               bool on_return = false)
        : m_outages(outages), m_database(database), m_start(start), m_on_return(on_return) {}
    ~ActionWait() {
        try {
            m_outages.Called(m_database, m_start,
                             m_answered || (m_on_return && std::uncaught_exceptions() == m_pending));
        } catch (...) {
        }
    }
    ActionWait(const ActionWait&) = delete;
    ActionWait& operator=(const ActionWait&) = delete;
    //! The server answered it (a result, or an error of its own).
    void Answered() { m_answered = true; }

private:
    Outages& m_outages;
    const std::string& m_database;
    std::chrono::steady_clock::time_point m_start;
    bool m_on_return;
    bool m_answered = false;
    int m_pending = std::uncaught_exceptions();
};

//! How long a new connection to a server may take: its limit, or what is
//! left of its action's waits or of a stop's time when that is shorter.
struct ConnectWait {
    int seconds = 0;       //!< 0: no limit
    bool by_stop = false;  //!< the stop's deadline is the limit
};

ConnectWait ConnectWaitOf(const ConnectParams& p) {
    ConnectWait w{p.connect_timeout_seconds, false};
    if (!OnServer(p.database))
        return w;
    if (const auto share = ActionShare(p.outages.get())) {
        const int s = int(std::chrono::ceil<std::chrono::seconds>(*share).count());
        if (w.seconds <= 0 || s < w.seconds)
            w.seconds = s;
    }
    if (const auto stop = detail::WaitLimit::StopDeadline()) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(*stop - std::chrono::steady_clock::now()).count();
        if (w.seconds <= 0 || left < w.seconds)
            w = {int(std::max<decltype(left)>(left, 0)), true};
    }
    return w;
}

enum class OpenMode { Attach, Create };

//! Attaches to or creates a database; the block carries what differs. The
//! socket of a server's attachment goes to `socket` when it was learnt.
IAttachment* OpenDatabase(const ConnectParams& params, Xpb& dpb, OpenMode mode,
                          std::shared_ptr<detail::ServerSocket>* socket = nullptr) {
    if (!OnServer(params.database) && !g_files_folder.empty() && FolderOf(params.database) != g_files_folder)
        // Its folder's engine, not this one, coordinates the processes on it:
        // two engines on one file each think they are alone and lose saves.
        throw DatabaseError("o banco embutido " + params.database + " não está na pasta " + g_files_folder.string() +
                                ", cujo motor (" + g_embedded_root +
                                ") este processo usa: bancos embutidos de outra pasta pedem outro processo",
                            0, isc_io_error);
    if (!OnServer(params.database) && !g_embedded_root.empty())
        dpb.String(isc_dpb_config, "Providers = Engine12");
    FalhaSeJaPerdido(params.outages.get(), params.database);
    const ConnectWait wait = ConnectWaitOf(params);
    if (wait.by_stop && wait.seconds == 0) {
        DatabaseError failure = NaoRespondeuAntesDaParada(params.database, "não foi aberta");
        failure.SetDatabase(params.database);
        if (params.outages)
            params.outages->Found(params.database, failure, true);
        throw failure;
    }
    Status st;
    IProvider* provider = Master()->getDispatcher();
    const auto start = std::chrono::steady_clock::now();
    IAttachment* att = nullptr;
    // A server's socket is learnt as the client library connects it, so
    // the attach itself is bounded like any call (past the accept the
    // library's own connect limit no longer holds).
    const bool remote = OnServer(params.database);
    const auto learnt = remote ? std::make_shared<detail::ServerSocket>() : nullptr;
    std::optional<fw::util::BlockingWait> waiting;  // as in BoundedCall
    std::optional<fw::util::WorkOrWait> working;
    std::optional<ActionWait> action;
    if (remote)
        waiting.emplace();
    else
        working.emplace();
    if (remote && params.outages)
        action.emplace(*params.outages, params.database, start);
    bool expired = false, by_stop = wait.by_stop;
    {
        if (remote && wait.seconds > 0)
            dpb.String(isc_dpb_config, "ConnectionTimeout = " + std::to_string(wait.seconds));
        const detail::ServerSocket::Learning learning(learnt);
        detail::WaitLimit limit(nullptr, wait.seconds, remote, learnt);
        att = mode == OpenMode::Attach ? provider->attachDatabase(&st, params.database.c_str(), dpb.Length(), dpb.Buffer())
                                       : provider->createDatabase(&st, params.database.c_str(), dpb.Length(), dpb.Buffer());
        expired = limit.Expired();
        by_stop = by_stop || limit.ByStop();
    }
    provider->release();
    if (expired && att)
        // Answered as its socket was being shut: that connection is gone.
        EndOrRelease(att, [](IAttachment& a, Status& s) { a.detach(&s); });
    if (!expired && !st.Failed()) {
        if (learnt) {
            learnt->Attached(params.database);
            if (learnt->Known() && socket)
                *socket = learnt;
        }
        if (params.reach)
            params.reach->Answered(params.database);
        if (action)
            action->Answered();
        return att;
    }
    try {
        if (!expired)
            st.Throw();
        throw DatabaseError("connection rejected", -902, isc_connect_reject);
    } catch (const DatabaseError& e) {
        if (!remote || !e.IsConnectionLost()) {
            if (action)
                action->Answered();  // the server refused it in words of its own
            throw;
        }
        // Past the connect limit the client library says the server
        // "rejected" the connection, which it did not: it never answered.
        const int limit = wait.seconds;
        const bool silent = expired || (limit > 0 && std::chrono::steady_clock::now() - start >=
                                                          std::chrono::seconds(limit) - std::chrono::milliseconds(250));
        DatabaseError failure = !silent  ? e
                                : by_stop ? NaoRespondeuAntesDaParada(params.database, "não foi aberta")
                                          : NaoRespondeu(limit, params.database, "não foi aberta");
        failure.SetDatabase(params.database);
        if (params.outages)
            params.outages->Found(params.database, failure, silent);
        if (params.reach)
            params.reach->Lost(params.database, failure, start);
        throw failure;
    }
}

//! `cache_pages` > 0 sizes the page cache of an embedded attachment (each
//! has its own in this mode); a server keeps its own setting.
IAttachment* Attach(const ConnectParams& params, int cache_pages, std::shared_ptr<detail::ServerSocket>* socket) {
    Xpb dpb(IXpbBuilder::DPB);
    FillConnectBlock(dpb, params);
    if (cache_pages > 0 && !OnServer(params.database))
        dpb.Int(isc_dpb_num_buffers, cache_pages);
    return OpenDatabase(params, dpb, OpenMode::Attach, socket);
}

//! A statement as the engine prepared it, with what was read of it once.
struct Prepared {
    std::string sql;                        //!< the text as the caller gave it
    IStatement* stmt = nullptr;
    std::vector<std::string> param_names;   //!< one per "?"
    std::vector<std::string> unique_names;  //!< first appearance order
    MessageLayout in;
    MessageLayout out;
    bool has_cursor = false;
    bool reusable = false;  //!< a data statement, not a definition or transaction control
    std::string writes;     //!< the table it writes (kAnyTable: unknown); empty: none
    std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
    uint64_t definitions = 0;  //!< the pool's count of definition statements when prepared

    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        EndOrRelease(stmt, [](IStatement& s, Status& st) { s.free(&st); });
    }
};

//! The statements an attachment keeps prepared for their next use: preparing
//! is a good part of a short statement's cost, and the screens ask the same
//! texts over and over. A statement is taken out while in use, so two users
//! of one text at once each get their own.
class StatementCache {
public:
    static constexpr size_t kLimit = 64;
    //! Another process's change of a table reaches a kept statement only when
    //! it is prepared again: none is used longer than this.
    static constexpr auto kLifetime = std::chrono::seconds(60);

    //! One prepared earlier from `sql`, or none. One prepared before the
    //! last definition statement (`definitions` moved since) is not used.
    std::unique_ptr<Prepared> Take(std::string_view sql, uint64_t definitions) {
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it)
            if ((*it)->sql == sql) {
                std::unique_ptr<Prepared> p = std::move(*it);
                m_kept.erase(std::next(it).base());
                if (p->definitions != definitions || p->made < std::chrono::steady_clock::now() - kLifetime)
                    return nullptr;
                return p;
            }
        return nullptr;
    }

    //! Keeps `p`, the one used longest ago going when too many are kept.
    void Give(std::unique_ptr<Prepared> p) {
        m_kept.push_back(std::move(p));
        if (m_kept.size() > kLimit)
            m_kept.erase(m_kept.begin());
    }

    void Clear() { m_kept.clear(); }

private:
    std::vector<std::unique_ptr<Prepared>> m_kept;  //!< least recently used first
};

//! An engine attachment and, once a reader asked for it, its read-only
//! read-committed transaction. Such a transaction is committed from its start
//! for the engine's bookkeeping and holds back no garbage collection, so it
//! stays open with the attachment and lends itself to every read: starting a
//! transaction writes the database header, at disk speed.
struct Physical {
    IAttachment* att = nullptr;
    ITransaction* reader = nullptr;
    std::shared_ptr<StatementCache> statements;  //!< made on first use
    std::string database;
    int wait_limit = 0;  //!< seconds a call on a server may take; 0: no limit
    bool aborted = false;  //!< closed from this side: never lent again
    std::shared_ptr<detail::ServerSocket> socket;  //!< a server's, when learnt

    //! The watch of one call on it: its limit (or `within`, when shorter),
    //! and the stop's deadline.
    detail::WaitLimit Watch(std::optional<std::chrono::steady_clock::duration> within = {}) const {
        return detail::WaitLimit(att, wait_limit, OnServer(database), socket, within);
    }

    //! Closes a server's connection from this side without a word to the
    //! server (its socket shut down, else the engine's "abort" cancel), so
    //! that the calls still due on it (a rollback, the detach) fail at once
    //! instead of waiting for a server that does not answer.
    void Abort() {
        if (!att || aborted || !OnServer(database))
            return;
        aborted = true;
        if (socket)
            return socket->Shut();
        Status st;
        att->cancelOperation(&st, fb_cancel_abort);
    }

    //! Ends both; a dead connection can't, so then only our references go.
    //! Watched as a call when its socket is known. Else not as a rule: a
    //! successful detach frees the attachment a cancel would name; once
    //! the process is stopping it is watched up to the stop's deadline
    //! (held by a reference of ours meanwhile): a server that went silent
    //! with no call under way would hold the process's end.
    void Detach() {
        // With its socket known the watch ends the wait by that alone, and
        // never touches the attachment.
        const bool watched = att && OnServer(database) && (socket || detail::WaitLimit::StopDeadline());
        IAttachment* held = watched && !socket ? att : nullptr;
        if (held)
            held->addRef();
        {
            detail::WaitLimit limit(watched ? att : nullptr, wait_limit, watched, socket);
            if (statements) {
                statements->Clear();  // while the attachment is there to free them
                statements.reset();
            }
            EndOrRelease(reader, [](ITransaction& t, Status& st) { t.commit(&st); });
            EndOrRelease(att, [](IAttachment& a, Status& st) { a.detach(&st); });
        }
        if (held)
            held->release();
    }
};

//! What a call cut off at its wait limit fails with.
DatabaseError Silent(const Physical& p, const detail::WaitLimit& limit) {
    DatabaseError e = limit.ByStop() ? NaoRespondeuAntesDaParada(p.database, "foi encerrada")
                                     : NaoRespondeu(limit.Seconds(), p.database, "foi encerrada");
    e.SetDatabase(p.database);
    return e;
}

//! Tells `reach` that the server answered, when the call it guards returns
//! (not when it throws).
class AnsweredOnReturn {
public:
    AnsweredOnReturn(ReachWatch* reach, const std::string& database) : m_reach(reach), m_database(database) {}
    ~AnsweredOnReturn() {
        if (!m_reach || std::uncaught_exceptions() != m_pending)
            return;
        try {
            m_reach->Answered(m_database);
        } catch (...) {
        }
    }
    AnsweredOnReturn(const AnsweredOnReturn&) = delete;
    AnsweredOnReturn& operator=(const AnsweredOnReturn&) = delete;

private:
    ReachWatch* m_reach;
    const std::string& m_database;
    int m_pending = std::uncaught_exceptions();
};

//! Around one call to a database. On a server the call waits no longer than
//! what is left of its action's waits (and `within`), its server's silence
//! meanwhile counts in them, and meanwhile the worker's turn goes to other users' work; an
//! embedded one gives its turn only once it sleeps (on a lock).
class CallScope {
public:
    //! `on_return`: as ActionWait's.
    CallScope(const Physical& p, Outages* outages, std::optional<std::chrono::steady_clock::duration> within,
              bool on_return = false)
        : CallScope(p, OnServer(p.database), outages, within, on_return) {}

    const std::chrono::steady_clock::time_point start;
    detail::WaitLimit limit;

    //! The server answered the call (ActionWait::Answered).
    void Answered() {
        if (m_action)
            m_action->Answered();
    }

private:
    CallScope(const Physical& p, bool remote, Outages* outages, std::optional<std::chrono::steady_clock::duration> within,
              bool on_return)
        : start(std::chrono::steady_clock::now()),
          limit(p.Watch(Nearer(within, remote ? ActionShare(outages) : std::nullopt))) {
        if (!remote) {
            m_working.emplace();  // an embedded engine's call may wait on a lock
            return;
        }
        if (outages)
            m_action.emplace(*outages, p.database, start, on_return);
        m_waiting.emplace();
    }

    static std::optional<std::chrono::steady_clock::duration> Nearer(
        std::optional<std::chrono::steady_clock::duration> a, std::optional<std::chrono::steady_clock::duration> b) {
        if (a && b)
            return std::min(*a, *b);
        return a ? a : b;
    }

    std::optional<ActionWait> m_action;
    std::optional<fw::util::BlockingWait> m_waiting;
    std::optional<fw::util::WorkOrWait> m_working;
};

//! Runs one call on the attachment within its wait limit; a call cut off
//! there fails as the lost connection it now is, saying why. With
//! `outages`, a database the running work found lost is not called again,
//! and a loss found here is told to it. `reach` is told of the loss, and of
//! the answer when `answer` (a call the server itself answers). `within`:
//! what is left of its transaction's waits, when it has a bound.
template <class F>
decltype(auto) BoundedCall(const Physical& p, Outages* outages, ReachWatch* reach, F&& call, bool answer = true,
                           std::optional<std::chrono::steady_clock::duration> within = {}) {
    FalhaSeJaPerdido(outages, p.database);
    const bool closed_before = p.aborted;  // its loss was told when it was found
    CallScope scope(p, outages, within, answer);
    try {
        AnsweredOnReturn answered(answer ? reach : nullptr, p.database);
        return call();
    } catch (const DatabaseError& e) {
        const bool silent = scope.limit.Expired();
        if (!silent && !e.IsConnectionLost()) {
            if (answer)
                scope.Answered();  // an error of the server's own
            throw;
        }
        DatabaseError failure = silent ? Silent(p, scope.limit) : e;
        failure.SetDatabase(p.database);
        if (outages && OnServer(p.database))
            outages->Found(p.database, failure, silent);
        if (reach && !closed_before)
            reach->Lost(p.database, failure, scope.start);
        throw failure;
    }
}

//! A new engine attachment with what its calls need to know.
Physical Open(const ConnectParams& params, int cache_pages = 0) {
    Physical p;
    p.att = Attach(params, cache_pages, &p.socket);
    p.database = params.database;
    p.wait_limit = OnServer(params.database) ? params.statement_timeout_seconds : 0;
    return p;
}

}  // namespace

struct AttachmentPool::Impl {
    struct Idle {
        Physical physical;
        std::chrono::steady_clock::time_point since;
    };
    Limits limits;
    mutable std::mutex mutex;
    std::unordered_map<std::string, std::vector<Idle>> idle;  // by login key
    size_t made = 0;
    bool closed = false;
    //! Moves when a definition statement is prepared on one of the pool's
    //! attachments: the others' kept statements may describe old tables.
    std::atomic<uint64_t> definitions{0};

    static std::string Key(const ConnectParams& p) {
        return p.database + '\0' + p.user + '\0' + p.password + '\0' + p.role;
    }

    //! An idle attachment that still answers, or a new one. One that does
    //! not answer within its limit ends the search: the server is silent.
    Physical Take(const ConnectParams& params) {
        FalhaSeJaPerdido(params.outages.get(), params.database);
        const std::string key = Key(params);
        for (;;) {
            Physical p;
            {
                std::lock_guard lock(mutex);
                auto it = idle.find(key);
                if (it == idle.end() || it->second.empty())
                    break;
                p = it->second.back().physical;  // the warmest one
                it->second.pop_back();
            }
            Status st;
            {
                // A call of the action like any other: a frozen server holds
                // it no longer than what is left of the action's waits.
                CallScope scope(p, params.outages.get(), std::nullopt);
                p.att->ping(&st);
                if (!st.Failed())
                    scope.Answered();
                if (scope.limit.Expired()) {
                    p.Detach();
                    const DatabaseError failure = Silent(p, scope.limit);
                    if (params.outages)
                        params.outages->Found(params.database, failure, true);
                    if (params.reach)
                        params.reach->Lost(params.database, failure, scope.start);
                    throw failure;
                }
            }
            if (!st.Failed()) {
                if (params.reach)
                    params.reach->Answered(params.database);
                return p;
            }
            p.Detach();
        }
        Physical p = Open(params, limits.cache_pages);
        std::lock_guard lock(mutex);
        ++made;
        return p;
    }

    void Give(const ConnectParams& params, Physical p) {
        const auto now = std::chrono::steady_clock::now();
        std::vector<Idle> stale;
        {
            std::lock_guard lock(mutex);
            auto& list = idle[Key(params)];
            // Taken from the back, so the front ones are those unused longest.
            auto fresh = std::find_if(list.begin(), list.end(), [&](const Idle& i) { return i.since >= now - limits.idle_time; });
            stale.assign(list.begin(), fresh);
            list.erase(list.begin(), fresh);
            if (!closed && !p.aborted && list.size() < limits.idle_per_database) {
                list.push_back({p, now});
                p = {};
            }
        }
        for (Idle& i : stale)
            i.physical.Detach();
        p.Detach();
    }

    //! Detaches the idle attachments `pick` chooses; `abort`: closed from
    //! this side first (found lost: their server may not answer a detach).
    template <class Pick>
    void Remove(Pick pick, bool abort = false) {
        std::vector<Idle> out;
        {
            std::lock_guard lock(mutex);
            for (auto& [key, list] : idle) {
                auto keep = std::partition(list.begin(), list.end(), [&](const Idle& i) { return !pick(key, i); });
                out.insert(out.end(), keep, list.end());
                list.erase(keep, list.end());
            }
        }
        for (Idle& i : out) {
            if (abort)
                i.physical.Abort();
            i.physical.Detach();
        }
    }
};

AttachmentPool::AttachmentPool() : AttachmentPool(Limits{}) {}

AttachmentPool::AttachmentPool(Limits limits) : m(std::make_shared<Impl>()) { m->limits = limits; }

AttachmentPool::~AttachmentPool() {
    {
        std::lock_guard lock(m->mutex);
        m->closed = true;
    }
    m->Remove([](const std::string&, const Impl::Idle&) { return true; });
}

size_t AttachmentPool::Idle() const {
    std::lock_guard lock(m->mutex);
    size_t n = 0;
    for (const auto& [key, list] : m->idle)
        n += list.size();
    return n;
}

size_t AttachmentPool::Made() const {
    std::lock_guard lock(m->mutex);
    return m->made;
}

void AttachmentPool::Prune() {
    const auto limit = std::chrono::steady_clock::now() - m->limits.idle_time;
    m->Remove([&](const std::string&, const Impl::Idle& i) { return i.since < limit; });
}

void AttachmentPool::Discard(const std::string& database) {
    const std::string prefix = database + '\0';
    m->Remove([&](const std::string& key, const Impl::Idle&) { return key.starts_with(prefix); }, true);
}

//! A connection as its users see it. Pooled, the physical attachment is
//! borrowed while leases (live transactions and statements) exist.
struct Attachment::Impl {
    Physical physical;  //!< held engine attachment, or none
    std::string database;
    bool open = false;
    std::shared_ptr<AttachmentPool::Impl> pool;  //!< null: the attachment is our own
    ConnectParams params;                        //!< its login
    int leases = 0;                              //!< one user at a time: no lock
    uint64_t definitions = 0;                    //!< an own attachment's count of definition statements
    std::shared_ptr<Outages> outages;            //!< what the user's running work found lost
    ReachWatch* reach = nullptr;                 //!< told of each call's outcome

    ~Impl() { Close(); }

    //! True when the running work found this database lost; a held engine
    //! attachment is then closed from this side, so that what is still due
    //! on it (a rollback, the detach) does not wait for a silent server.
    bool Lost() {
        if (!outages || !outages->Failure(database))
            return false;
        physical.Abort();
        return true;
    }

    //! The engine attachment for a new transaction or statement.
    Physical& Lease() {
        if (!open)
            throw DatabaseError("connection is closed", 0, isc_bad_db_handle);
        if (!physical.att)
            physical = pool->Take(params);
        ++leases;
        return physical;
    }

    void Unlease() {
        if (--leases == 0 && pool && physical.att) {
            Lost();  // not kept for others when the server went silent
            pool->Give(params, physical);
            physical = {};
        }
    }

    //! Ends the connection; a held attachment is detached (its transactions
    //! rolled back by the engine), never given back.
    void Close() {
        open = false;
        Lost();
        physical.Detach();
    }
};

namespace detail {

//! What a transaction or statement holds of its attachment.
class Lease {
public:
    Lease() = default;
    explicit Lease(std::shared_ptr<Attachment::Impl> owner) : m_owner(std::move(owner)) { m_physical = &m_owner->Lease(); }
    ~Lease() { Reset(); }
    Lease(Lease&& o) noexcept : m_owner(std::move(o.m_owner)), m_physical(std::exchange(o.m_physical, nullptr)) {}
    Lease& operator=(Lease&& o) noexcept {
        if (this != &o) {
            Reset();
            m_owner = std::move(o.m_owner);
            m_physical = std::exchange(o.m_physical, nullptr);
        }
        return *this;
    }
    //! What the attachment's calls need to know (its wait limit).
    const Physical& Phys() const { return *m_physical; }
    //! What the user's running work found lost, when it is told.
    Outages* Reach() const { return m_owner->outages.get(); }
    //! Who is told of each call's outcome.
    ReachWatch* Told() const { return m_owner->reach; }
    //! The watch of one call on the attachment (Physical::Watch).
    detail::WaitLimit Watch() const { return m_physical ? m_physical->Watch() : detail::WaitLimit(nullptr, 0); }
    //! The login of the attachment, for a new connection to the same database.
    const ConnectParams& Login() const { return m_owner->params; }
    //! See Attachment::Impl::Lost.
    bool Lost() const { return m_owner && m_owner->Lost(); }
    //! The engine attachment; gone when its connection was closed meanwhile.
    IAttachment* Att() const {
        if (!m_physical->att)
            throw DatabaseError("connection is closed", 0, isc_bad_db_handle);
        return m_physical->att;
    }
    //! The attachment's lent reader transaction, started on first use.
    ITransaction* Reader() const {
        if (!m_physical->reader) {
            Xpb tpb(IXpbBuilder::TPB);
            tpb.Tag(isc_tpb_read_committed);
            tpb.Tag(isc_tpb_rec_version);
            tpb.Tag(isc_tpb_read);
            Status st;
            m_physical->reader = BoundedCall(*m_physical, Reach(), Told(), [&] {
                ITransaction* t = Att()->startTransaction(&st, tpb.Length(), tpb.Buffer());
                st.Check();
                return t;
            });
        }
        return m_physical->reader;
    }
    //! A statement kept prepared from `sql` on this attachment, or none.
    std::unique_ptr<Prepared> TakePrepared(std::string_view sql) const {
        auto& cache = m_physical->statements;
        if (!cache)
            return nullptr;
        const auto limit = Watch();  // a stale one is freed on the server
        return cache->Take(sql, Definitions());
    }
    //! How many definition statements the pool (or an own attachment) has seen.
    uint64_t Definitions() const { return m_owner->pool ? m_owner->pool->definitions.load() : m_owner->definitions; }
    //! Keeps a statement for its next use (freed when the attachment is gone).
    void GivePrepared(std::unique_ptr<Prepared> p) const {
        if (!m_physical || !m_physical->att)
            return;
        auto& cache = m_physical->statements;
        if (!cache)
            cache = std::make_shared<StatementCache>();
        const auto limit = Watch();  // the one used longest ago may be freed on the server
        cache->Give(std::move(p));
    }
    //! A definition statement was prepared: no kept statement is trusted again.
    void DefinitionsChanged() const {
        if (m_physical->statements)
            m_physical->statements->Clear();
        if (m_owner->pool)
            ++m_owner->pool->definitions;
        else
            ++m_owner->definitions;
    }
    void Reset() {
        if (m_owner)
            m_owner->Unlease();
        m_owner.reset();
        m_physical = nullptr;
    }

private:
    std::shared_ptr<Attachment::Impl> m_owner;
    Physical* m_physical = nullptr;  //!< inside the owner, which the lease keeps alive
};

//! A call on a leased attachment within its wait limit (BoundedCall).
template <class F>
decltype(auto) Bounded(const Lease& lease, F&& call, bool answer = true,
                       std::optional<std::chrono::steady_clock::duration> within = {}) {
    return BoundedCall(lease.Phys(), lease.Reach(), lease.Told(), std::forward<F>(call), answer, within);
}

}  // namespace detail

using detail::Lease;
using detail::Bounded;

struct Transaction::Impl {
    ITransaction* tra = nullptr;
    bool lent = false;  //!< the attachment's reader: ending it only gives it back
    Lease lease;        //!< held while active
    int wait_limit = 0;    //!< TransactionOptions::wait_limit_seconds
    int lock_timeout = 0;  //!< the engine's, in seconds; 0: none
    bool spent = false;    //!< a lock wait ran into the engine's time-out
    std::chrono::steady_clock::time_point began;   //!< when it was started
    std::chrono::steady_clock::duration queued{};  //!< spent by its statements before a lock conflict
    //! While a WaitsBound lives: its statements end by then, and WaitLeft
    //! counts to it when later than the bound.
    std::optional<std::chrono::steady_clock::time_point> waits_until;
    std::string witness;  //!< see Transaction::Witness
    Params witness_params;
    std::unordered_set<std::string> vacated;  //!< see Transaction::Vacated, by RowName
    std::vector<std::string> written;  //!< tables its statements wrote, told to TableChanges at the commit
    int64_t serial = 0;                //!< see Transaction::Serial; 0 until asked
    std::vector<fw::util::NamedLock::Held> held;  //!< see Transaction::Hold

    void Wrote(const std::string& table) {
        if (std::find(written.begin(), written.end(), table) == written.end()) written.push_back(table);
    }

    void Ended() {
        tra = nullptr;
        lease.Reset();
        held.clear();  // once the engine let go of its rows too
    }

    //! When its waits must end; none without a bound.
    std::optional<std::chrono::steady_clock::time_point> WaitsEnd() const {
        if (wait_limit <= 0)
            return std::nullopt;
        const auto end = began + std::chrono::seconds(wait_limit);
        return waits_until ? std::max(end, *waits_until) : end;
    }
    //! Transaction::WaitLeft.
    std::optional<std::chrono::steady_clock::duration> Left() const {
        const auto end = WaitsEnd();
        if (!end)
            return std::nullopt;
        if (spent)  // its holder holds on: another wait would pass the bound
            return std::chrono::steady_clock::duration::zero();
        return *end - std::chrono::steady_clock::now();
    }
    //! How long a call on a server made in it may wait: what is left of its
    //! waits (its work not counted: a working server is not cut), a second
    //! at least (an answering server takes less; a silent one is found by
    //! then as by its limit); none without a bound.
    std::optional<std::chrono::steady_clock::duration> CallBound() const {
        if (wait_limit <= 0)
            return std::nullopt;
        return std::max<std::chrono::steady_clock::duration>(std::chrono::seconds(wait_limit) - queued,
                                                             std::chrono::seconds(1));
    }

    //! Runs a statement's call within what is left of its waits; the time
    //! of one that ended in a lock conflict is taken from them. Under a
    //! WaitsBound one still running at its end is cancelled, and fails as
    //! the lock time-out it is.
    template <class F>
    decltype(auto) Waiting(const Lease& on, F&& call, bool answer = true) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<detail::WaitLimit> bound;
        if (waits_until)
            bound.emplace(on.Phys().att, *WaitsEnd());
        try {
            return Bounded(on, std::forward<F>(call), answer, CallBound());
        } catch (const DatabaseError& e) {
            if (bound && bound->Expired() && !e.IsConnectionLost()) {
                queued += std::chrono::steady_clock::now() - start;
                throw DatabaseError("lock time-out on wait transaction (the wait reached its bound)", -901,
                                    isc_lock_timeout);
            }
            if (e.IsLockConflict()) {
                const auto waited = std::chrono::steady_clock::now() - start;
                queued += waited;
                // The engine ends a wait within the last second of its
                // time-out: one that lasted into it met a holder that holds
                // on, and waiting for it again would go past the bound.
                if (wait_limit > 0 && lock_timeout >= 2 && waited > std::chrono::seconds(lock_timeout - 1)) {
                    queued = std::max<std::chrono::steady_clock::duration>(queued, std::chrono::seconds(wait_limit));
                    spent = true;
                }
            }
            throw;
        }
    }

    ~Impl() {
        if (!lent && tra)
            lease.Lost();
        if (!lent && tra) {
            const auto limit = lease.Watch();
            EndOrRelease(tra, [](ITransaction& t, Status& st) { t.rollback(&st); });
        }
        Ended();
    }
};

namespace {

//! Tells TableChanges what a transaction wrote once its commit ends, gone
//! through or not: a failed one only makes a reader read again.
class TellWhenCommitEnds {
public:
    explicit TellWhenCommitEnds(std::vector<std::string>& written) : m_written(std::move(written)) { written.clear(); }
    ~TellWhenCommitEnds() { TableChanges::Committed(m_written); }
    TellWhenCommitEnds(const TellWhenCommitEnds&) = delete;
    TellWhenCommitEnds& operator=(const TellWhenCommitEnds&) = delete;

private:
    std::vector<std::string> m_written;
};

}  // namespace

Attachment Attachment::Connect(const ConnectParams& params) {
    Attachment a;
    a.m = std::make_shared<Impl>();
    a.m->physical = Open(params);
    a.m->params = params;
    a.m->database = params.database;
    a.m->outages = params.outages;
    a.m->reach = params.reach;
    a.m->open = true;
    return a;
}

Attachment Attachment::Connect(const ConnectParams& params, AttachmentPool& pool) {
    Attachment a;
    a.m = std::make_shared<Impl>();
    a.m->pool = pool.m;
    a.m->params = params;
    a.m->database = params.database;
    a.m->outages = params.outages;
    a.m->reach = params.reach;
    a.m->open = true;
    Lease check(a.m);  // a wrong login or path fails here, not at first use
    return a;
}

Attachment Attachment::Create(const ConnectParams& params, const std::string& charset, int page_size) {
    Xpb dpb(IXpbBuilder::DPB);
    FillConnectBlock(dpb, params);
    dpb.String(isc_dpb_set_db_charset, charset);
    dpb.Int(isc_dpb_page_size, page_size);
    dpb.Int(isc_dpb_set_db_sql_dialect, 3);
    Attachment a;
    a.m = std::make_shared<Impl>();
    a.m->physical.att = OpenDatabase(params, dpb, OpenMode::Create, &a.m->physical.socket);
    a.m->database = params.database;
    a.m->open = true;
    return a;
}

Attachment::Attachment() = default;

Attachment::~Attachment() { Disconnect(); }

Attachment::Attachment(Attachment&&) noexcept = default;

Attachment& Attachment::operator=(Attachment&& other) noexcept {
    if (this != &other) {
        Disconnect();
        m = std::move(other.m);
    }
    return *this;
}

bool Attachment::Connected() const { return m && m->open; }

bool Attachment::Holding() const { return m && m->physical.att; }

void Attachment::Disconnect() {
    if (m)
        m->Close();
}

const std::string& Attachment::Database() const {
    static const std::string none;
    return m ? m->database : none;
}

void Attachment::ExecuteImmediate(std::string_view sql) {
    auto tr = StartTransaction();
    std::string text(sql);
    // Mostly definitions (scripts): statements kept prepared are not trusted after it.
    tr.m->lease.DefinitionsChanged();
    tr.m->Wrote(kAnyTable);
    Status st;
    Bounded(tr.m->lease, [&] {
        tr.m->lease.Att()->execute(&st, tr.m->tra, 0, text.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
        st.Check();
    });
    tr.Commit();
}

std::string Attachment::ServerVersion() {
    auto tr = StartTransaction({.read_only = true});
    auto p = Query(*this, tr, "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE");
    return p.rows.empty() ? std::string() : p.rows[0][0].AsString();
}

std::string Attachment::OdsVersion() {
    auto tr = StartTransaction({.read_only = true});
    auto p = Query(*this, tr, "SELECT MON$ODS_MAJOR, MON$ODS_MINOR FROM MON$DATABASE");
    if (p.rows.empty())
        return {};
    return std::to_string(p.rows[0][0].AsInteger()) + "." + std::to_string(p.rows[0][1].AsInteger());
}

// ---------------------------------------------------------------- transaction


Transaction Attachment::StartTransaction(const TransactionOptions& options) {
    if (!Connected())
        throw DatabaseError("connection is closed", 0, isc_bad_db_handle);
    if (options.read_only && options.isolation == Isolation::ReadCommitted) {
        Lease lease(m);
        Transaction t;
        t.m = std::make_unique<Transaction::Impl>();
        t.m->tra = lease.Reader();
        t.m->lent = true;
        t.m->lease = std::move(lease);
        return t;
    }
    const auto began = std::chrono::steady_clock::now();  // its waits end by its bound from here
    Lease lease(m);  // a new connection's wait counts in the action's, below
    // Its waits are no longer than what is left of its action's (a click
    // that waited out a frozen server before it began has less).
    int wait_limit = options.wait_limit_seconds;
    if (const auto share = wait_limit > 0 ? ActionShare(lease.Reach()) : std::nullopt)
        wait_limit = std::min<int>(wait_limit, int(std::chrono::ceil<std::chrono::seconds>(*share).count()));
    Xpb tpb(IXpbBuilder::TPB);
    if (options.isolation == Isolation::ReadCommitted) {
        tpb.Tag(isc_tpb_read_committed);
        tpb.Tag(isc_tpb_rec_version);
    } else {
        tpb.Tag(isc_tpb_concurrency);
    }
    tpb.Tag(options.wait ? isc_tpb_wait : isc_tpb_nowait);
    int lock_timeout = 0;
    if (options.wait) {
        // The engine ends a wait of N seconds within its Nth second: one
        // second short of the bound, it ends before the call's own limit.
        int timeout = options.lock_timeout_seconds;
        if (wait_limit > 0) {
            const int bound = std::max(1, wait_limit - 1);
            timeout = timeout > 0 ? std::min(timeout, bound) : bound;
        }
        if (timeout > 0)
            tpb.Int(isc_tpb_lock_timeout, timeout);
        lock_timeout = timeout;
    }
    tpb.Tag(options.read_only ? isc_tpb_read : isc_tpb_write);
    Status st;
    ITransaction* tra = Bounded(lease, [&] {
        ITransaction* t = lease.Att()->startTransaction(&st, tpb.Length(), tpb.Buffer());
        st.Check();
        return t;
    });
    Transaction t;
    t.m = std::make_unique<Transaction::Impl>();
    t.m->tra = tra;
    t.m->lease = std::move(lease);
    t.m->wait_limit = wait_limit;
    t.m->lock_timeout = lock_timeout;
    t.m->began = began;
    return t;
}

Transaction::Transaction() = default;
Transaction::~Transaction() = default;
Transaction::Transaction(Transaction&&) noexcept = default;
Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        m = std::move(other.m);  // the old one, if any, rolls back in its destructor
    }
    return *this;
}

bool Transaction::Active() const { return m && m->tra; }

std::optional<std::chrono::steady_clock::duration> Transaction::WaitLeft() const {
    return m ? m->Left() : std::nullopt;
}

Transaction::WaitsBound::WaitsBound(Transaction& tr) : m_tr(tr) {
    if (m_tr.m && m_tr.m->wait_limit > 0)
        m_tr.m->waits_until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
}

Transaction::WaitsBound::~WaitsBound() {
    if (m_tr.m)
        m_tr.m->waits_until.reset();
}

namespace {

//! Looks for the row `query` names on a new connection to `login`'s
//! database by `deadline` (none: as long as it takes); false when it is not
//! there or the server did not answer in time.
bool Stored(ConnectParams login, const std::string& query, const Params& params,
            std::optional<std::chrono::steady_clock::time_point> deadline) {
    login.outages = nullptr;  // the server was found silent: asked again here
    if (deadline) {
        const auto left = std::chrono::floor<std::chrono::seconds>(*deadline - std::chrono::steady_clock::now()).count();
        if (left < 2)
            return false;
        login.connect_timeout_seconds = int(left / 2);
        login.statement_timeout_seconds = int(left - left / 2);
    }
    try {
        auto att = Attachment::Connect(login);
        auto tr = att.StartTransaction({.read_only = true});
        return !Query(att, tr, query, params).rows.empty();
    } catch (const DatabaseError&) {
        return false;
    }
}

}  // namespace

void Transaction::Commit() {
    if (!Active())
        throw DatabaseError("transaction is not active");
    const TellWhenCommitEnds tell(m->written);
    if (m->lent)
        return m->Ended();
    Status st;
    bool sent = false;
    const auto start = std::chrono::steady_clock::now();
    const auto share = ActionShare(m->lease.Reach());  // what is left of the click's waits
    try {
        Bounded(m->lease, [&] {
            sent = true;
            m->tra->commit(&st);
            st.Check();
        }, true, m->CallBound());
    } catch (const DatabaseError& e) {
        // An embedded engine ran the commit or refused it in the call itself.
        if (!sent || !e.IsConnectionLost() || !OnServer(m->lease.Phys().database))
            throw;
        // The server may have the commit and carry it out once it answers.
        std::optional<std::chrono::steady_clock::time_point> deadline = detail::WaitLimit::StopDeadline();
        if (const int limit = m->lease.Phys().wait_limit; limit > 0) {
            auto bound = start + std::chrono::seconds(limit);
            if (const auto within = m->CallBound()) bound = std::min(bound, start + *within);
            if (share) bound = std::min(bound, start + *share);
            deadline = std::min(deadline.value_or(bound), bound);
        }
        const bool stored = !m->witness.empty() && Stored(m->lease.Login(), m->witness, m->witness_params, deadline);
        try {
            Rollback();  // ends our side of it; the connection is gone
        } catch (const DatabaseError&) {
        }
        if (stored)
            return;
        DatabaseError unknown = e;
        unknown.SetCommitUnknown();
        throw unknown;
    }
    m->Ended();
}

namespace {

//! A row as Witness and Vacated name it, in one text.
std::string RowName(const std::string& query, const Params& params) {
    std::string name = query;
    for (const auto& [param, value] : params.Items()) name += "\x1f" + param + "=" + value.AsString();
    return name;
}

}  // namespace

void Transaction::Witness(std::string query, Params params) {
    if (!Active() || m->vacated.count(RowName(query, params)))
        return;
    m->witness = std::move(query);
    m->witness_params = std::move(params);
}

void Transaction::Vacated(const std::string& query, const Params& params) {
    if (!Active())
        return;
    std::string name = RowName(query, params);
    if (!m->witness.empty() && RowName(m->witness, m->witness_params) == name) {
        m->witness.clear();
        m->witness_params = {};
    }
    m->vacated.insert(std::move(name));
}

bool Transaction::Hold(const std::string& name, std::chrono::steady_clock::duration within) {
    if (!Active())
        throw DatabaseError("transaction is not active");
    const std::string full = m->lease.Phys().database + "\x1f" + name;
    for (const auto& h : m->held)
        if (h.Name() == full)
            return true;
    const auto start = std::chrono::steady_clock::now();
    auto taken = fw::util::NamedLock::Take(full, within);
    if (m->wait_limit > 0)
        m->queued += std::chrono::steady_clock::now() - start;
    if (!taken)
        return false;
    m->held.push_back(std::move(*taken));
    return true;
}

bool Transaction::Holding() const { return m && !m->held.empty(); }

int64_t Transaction::Serial() {
    if (!Active())
        throw DatabaseError("transaction is not active");
    if (m->serial)
        return m->serial;
    // An information item, not a statement: no prepare nor fetch in the
    // save's span for a number the engine already holds.
    const unsigned char items[] = {isc_info_tra_id, isc_info_end};
    unsigned char answer[32] = {};
    Status st;
    Bounded(m->lease, [&] {
        m->tra->getInfo(&st, sizeof items, items, sizeof answer, answer);
        st.Check();
    }, true, m->CallBound());
    if (answer[0] != isc_info_tra_id)
        throw DatabaseError("the server did not tell the transaction's number");
    const auto length = static_cast<short>(isc_portable_integer(answer + 1, 2));
    if (length <= 0 || length > 8 || 3 + length > int(sizeof answer))
        throw DatabaseError("the server did not tell the transaction's number");
    m->serial = isc_portable_integer(answer + 3, length);
    return m->serial;
}

void Transaction::Prepare() {
    if (!Active())
        throw DatabaseError("transaction is not active");
    if (m->lent)
        return;
    Status st;
    Bounded(m->lease, [&] {
        m->tra->prepare(&st, 0, nullptr);
        st.Check();
    });
}

void Transaction::CommitRetaining() {
    if (!Active())
        throw DatabaseError("transaction is not active");
    const TellWhenCommitEnds tell(m->written);
    if (m->lent)
        return;
    Status st;
    Bounded(m->lease, [&] {
        m->tra->commitRetaining(&st);
        st.Check();
    });
    m->held.clear();  // its rows are committed: the next one may have them
}

void Transaction::Rollback() {
    if (!Active())
        return;
    m->written.clear();
    if (m->lent)
        return m->Ended();
    Status st;
    {
        m->lease.Lost();
        detail::WaitLimit limit = m->lease.Phys().Watch();
        m->tra->rollback(&st);
    }
    ITransaction* tra = m->tra;
    m->Ended();
    if (st.Failed()) {
        tra->release();
        st.Throw();
    }
}

// ---------------------------------------------------------------- statement

struct Statement::Impl {
    Lease lease;  //!< the attachment it was prepared on
    Transaction::Impl* tra = nullptr;
    std::unique_ptr<Prepared> prepared;
    IResultSet* cursor = nullptr;
    std::vector<unsigned char> in_buffer;
    std::vector<unsigned char> out_buffer;

    bool failed = false;  //!< the engine refused its last call

    ~Impl() {
        CloseCursor();
        // A statement the engine refused is not trusted again.
        if (prepared && prepared->reusable && !failed)
            lease.GivePrepared(std::move(prepared));
        if (prepared) {
            const auto limit = lease.Watch();
            prepared.reset();
        }
    }

    const MessageLayout& In() const { return prepared->in; }
    const MessageLayout& Out() const { return prepared->out; }

    //! Prepares `sql` on the leased attachment.
    std::unique_ptr<Prepared> Prepare(std::string_view sql) {
        auto p = std::make_unique<Prepared>();
        p->sql = sql;
        p->definitions = lease.Definitions();
        ParsedSql parsed = ParseNamedParams(sql);
        p->param_names = std::move(parsed.names);
        for (const auto& n : p->param_names)
            if (std::find(p->unique_names.begin(), p->unique_names.end(), n) == p->unique_names.end())
                p->unique_names.push_back(n);
        Status st;
        p->stmt = Bounded(lease, [&] {
            IStatement* s = lease.Att()->prepare(&st, Tra(), 0, parsed.text.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
            st.Check();
            return s;
        });
        const unsigned type = p->stmt->getType(&st);
        st.Check();
        if (type == isc_info_sql_stmt_ddl)
            lease.DefinitionsChanged();
        p->reusable = type != isc_info_sql_stmt_ddl && type != isc_info_sql_stmt_start_trans &&
                      type != isc_info_sql_stmt_commit && type != isc_info_sql_stmt_rollback;
        if (type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update || type == isc_info_sql_stmt_delete) {
            p->writes = WrittenTable(sql);
            if (p->writes.empty()) p->writes = kAnyTable;
        } else if (type == isc_info_sql_stmt_exec_procedure || type == isc_info_sql_stmt_ddl) {
            p->writes = kAnyTable;
        }
        unsigned flags = p->stmt->getFlags(&st);
        st.Check();
        p->has_cursor = (flags & IStatement::FLAG_HAS_CURSOR) != 0;
        IMessageMetadata* in_meta = p->stmt->getInputMetadata(&st);
        st.Check();
        p->in.Load(in_meta, false);
        IMessageMetadata* out_meta = p->stmt->getOutputMetadata(&st);
        st.Check();
        p->out.Load(out_meta, true);
        if (p->in.columns.size() != p->param_names.size())
            throw DatabaseError("parameter count mismatch: statement has " + std::to_string(p->in.columns.size()) +
                                " markers, text names " + std::to_string(p->param_names.size()));
        return p;
    }

    void CloseCursor() {
        if (!cursor)
            return;
        const auto limit = lease.Watch();
        EndOrRelease(cursor, [](IResultSet& r, Status& st) { r.close(&st); });
    }

    ITransaction* Tra() {
        if (!tra || !tra->tra)
            throw DatabaseError("transaction is not active");
        return tra->tra;
    }

    //! A call that may wait on its transaction's locks (Transaction::Impl::Waiting).
    template <class F>
    decltype(auto) Waiting(F&& call, bool answer = true) {
        if (!tra)
            return Bounded(lease, std::forward<F>(call), answer);
        return tra->Waiting(lease, std::forward<F>(call), answer);
    }

    //! Fills the input message. A text longer than its parameter is left to
    //! the engine, which refuses it (cutting it could match the wrong rows).
    IMessageMetadata* BindInput(const Params& params) {
        const MessageLayout& in = In();
        if (in.columns.empty())
            return nullptr;
        in_buffer.assign(in.length, 0);
        for (size_t i = 0; i < in.columns.size(); ++i)
            Put(in, i, params.Find(prepared->param_names[i]));
        return in.meta;
    }

    void Put(const MessageLayout& layout, size_t i, const Value* v) {
        const auto& c = layout.columns[i];
        unsigned char* p = in_buffer.data() + layout.offsets[i];
        auto* null_flag = reinterpret_cast<short*>(in_buffer.data() + layout.null_offsets[i]);
        if (!v || v->IsNull()) {
            *null_flag = -1;
            return;
        }
        *null_flag = 0;
        int scale = layout.columns[i].def.scale;
        switch (c.engine_type) {
        case SQL_SHORT: {
            int64_t n = scale ? v->AsDecimal(scale).units : v->AsInteger();
            int16_t s = static_cast<int16_t>(n);
            std::memcpy(p, &s, sizeof s);
            break;
        }
        case SQL_LONG: {
            int64_t n = scale ? v->AsDecimal(scale).units : v->AsInteger();
            int32_t s = static_cast<int32_t>(n);
            std::memcpy(p, &s, sizeof s);
            break;
        }
        case SQL_INT64: {
            int64_t n = scale ? v->AsDecimal(scale).units : v->AsInteger();
            std::memcpy(p, &n, sizeof n);
            break;
        }
        case SQL_FLOAT: {
            float f = static_cast<float>(v->AsFloat());
            std::memcpy(p, &f, sizeof f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d = v->AsFloat();
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_BOOLEAN:
            *p = v->AsBoolean() ? 1 : 0;
            break;
        case SQL_TYPE_DATE: {
            ISC_DATE d = v->AsDate().days + kEngineDayOffset;
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t = static_cast<ISC_TIME>(v->AsTime().ticks);
            std::memcpy(p, &t, sizeof t);
            break;
        }
        case SQL_TIMESTAMP: {
            auto ts = v->AsTimestamp();
            ISC_TIMESTAMP t{ts.date.days + kEngineDayOffset, static_cast<ISC_TIME>(ts.time.ticks)};
            std::memcpy(p, &t, sizeof t);
            break;
        }
        case SQL_VARYING: {
            std::string s = v->Type() == ValueType::Bytes
                                ? std::string(v->Get<Bytes>().begin(), v->Get<Bytes>().end())
                                : v->AsString();
            uint16_t n = static_cast<uint16_t>(std::min<size_t>(s.size(), c.length));
            std::memcpy(p, &n, sizeof n);
            if (s.size() > c.length)
                throw DatabaseError("arithmetic exception, numeric overflow, or string truncation\n-string right truncation", -802, isc_arith_except, "22001");
            std::memcpy(p + 2, s.data(), n);
            break;
        }
        case SQL_TEXT: {
            std::string s = v->Type() == ValueType::Bytes
                                ? std::string(v->Get<Bytes>().begin(), v->Get<Bytes>().end())
                                : v->AsString();
            if (s.size() > c.length)
                throw DatabaseError("arithmetic exception, numeric overflow, or string truncation\n-string right truncation", -802, isc_arith_except, "22001");
            size_t n = s.size();
            std::memcpy(p, s.data(), n);
            std::memset(p + n, c.charset == kCharsetOctets ? 0 : ' ', c.length - n);
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id = WriteBlob(*v);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_NULL:
            // "? IS NULL" tests: only the flag matters, and the value is not null.
            break;
        default:
            throw DatabaseError("unsupported parameter type " + std::to_string(c.engine_type));
        }
    }

    ISC_QUAD WriteBlob(const Value& v) {
        return Bounded(lease, [&] { return WriteBlobData(v); });
    }

    std::string ReadBlob(const ISC_QUAD& id) {
        return Bounded(lease, [&] { return ReadBlobData(id); });
    }

    ISC_QUAD WriteBlobData(const Value& v) {
        std::string data = v.Type() == ValueType::Bytes ? std::string(v.Get<Bytes>().begin(), v.Get<Bytes>().end())
                                                        : v.AsString();
        ISC_QUAD id{};
        Status st;
        IBlob* blob = lease.Att()->createBlob(&st, Tra(), &id, 0, nullptr);
        st.Check();
        for (size_t pos = 0; pos < data.size();) {
            unsigned n = static_cast<unsigned>(std::min<size_t>(data.size() - pos, 32768));
            blob->putSegment(&st, n, data.data() + pos);
            if (st.Failed()) {
                blob->cancel(&st);
                st.Throw();
            }
            pos += n;
        }
        blob->close(&st);
        st.Check();
        return id;
    }

    std::string ReadBlobData(const ISC_QUAD& id) {
        Status st;
        IBlob* blob = lease.Att()->openBlob(&st, Tra(), const_cast<ISC_QUAD*>(&id), 0, nullptr);
        st.Check();
        std::string data;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
                data.append(chunk, got);
                continue;
            }
            if (r == IStatus::RESULT_NO_DATA)
                break;
            blob->close(&st);
            st.Throw();
        }
        blob->close(&st);
        st.Check();
        return data;
    }

    Value Get(size_t i) {
        const MessageLayout& out = Out();
        const auto& c = out.columns[i];
        const unsigned char* p = out_buffer.data() + out.offsets[i];
        short null_flag;
        std::memcpy(&null_flag, out_buffer.data() + out.null_offsets[i], sizeof null_flag);
        if (null_flag)
            return Value();
        const int scale = c.def.scale;
        switch (c.engine_type) {
        case SQL_SHORT: {
            int16_t n;
            std::memcpy(&n, p, sizeof n);
            return scale ? Value(Decimal{n, scale}) : Value(int64_t{n});
        }
        case SQL_LONG: {
            int32_t n;
            std::memcpy(&n, p, sizeof n);
            return scale ? Value(Decimal{n, scale}) : Value(int64_t{n});
        }
        case SQL_INT64: {
            int64_t n;
            std::memcpy(&n, p, sizeof n);
            return scale ? Value(Decimal{n, scale}) : Value(n);
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            return Value(double{f});
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, sizeof d);
            return Value(d);
        }
        case SQL_BOOLEAN:
            return Value(*p != 0);
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            return Value(Date{d - kEngineDayOffset});
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            return Value(Time{t});
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP t;
            std::memcpy(&t, p, sizeof t);
            return Value(Timestamp{Date{t.timestamp_date - kEngineDayOffset}, Time{t.timestamp_time}});
        }
        case SQL_VARYING: {
            uint16_t n;
            std::memcpy(&n, p, sizeof n);
            if (c.charset == kCharsetOctets)
                return Value(Bytes(p + 2, p + 2 + n));
            return Value(std::string(reinterpret_cast<const char*>(p + 2), n));
        }
        case SQL_TEXT: {
            if (c.charset == kCharsetOctets)
                return Value(Bytes(p, p + c.length));
            // CHAR comes padded to its byte width; the padding is not data.
            size_t n = c.length;
            while (n > 0 && p[n - 1] == ' ')
                --n;
            return Value(std::string(reinterpret_cast<const char*>(p), n));
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            std::string data = ReadBlob(id);
            if (c.engine_subtype == 1)
                return Value(std::move(data));
            return Value(Bytes(data.begin(), data.end()));
        }
        default:
            throw DatabaseError("unsupported column type " + std::to_string(c.engine_type));
        }
    }
};

Statement::Statement(Attachment& att, Transaction& tr, std::string_view sql) : m(std::make_unique<Impl>()) {
    if (!att.Connected())
        throw DatabaseError("connection is closed", 0, isc_bad_db_handle);
    m->tra = tr.m.get();
    m->lease = Lease(att.m);
    m->prepared = m->lease.TakePrepared(sql);
    if (!m->prepared)
        m->prepared = m->Prepare(sql);
    m->out_buffer.assign(m->Out().length, 0);
}


Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

const std::vector<std::string>& Statement::ParamNames() const { return m->prepared->unique_names; }
const std::vector<ColumnInfo>& Statement::Columns() const { return m->Out().columns; }
bool Statement::HasCursor() const { return m->prepared->has_cursor; }

std::string Statement::Plan() {
    Status st;
    const char* plan = Bounded(m->lease, [&] {
        const char* p = m->prepared->stmt->getPlan(&st, false);
        st.Check();
        return p;
    });
    std::string r = plan ? plan : "";
    const size_t ini = r.find_first_not_of(" \r\n");
    return ini == std::string::npos ? std::string() : r.substr(ini);
}

int64_t Statement::Execute(const Params& params, Row* returning) {
    m->CloseCursor();
    m->failed = true;  // until it went through
    IMessageMetadata* in_meta = m->BindInput(params);
    Status st;
    IMessageMetadata* out_meta = m->Out().columns.empty() ? nullptr : m->Out().meta;
    // The count of rows is asked of the server: a call of its own.
    const ISC_UINT64 affected = m->Waiting([&] {
        m->prepared->stmt->execute(&st, m->Tra(), in_meta, in_meta ? m->in_buffer.data() : nullptr, out_meta,
                                   out_meta ? m->out_buffer.data() : nullptr);
        st.Check();
        const ISC_UINT64 n = m->prepared->stmt->getAffectedRecords(&st);
        st.Check();
        return n;
    });
    if (!m->prepared->writes.empty() && (affected > 0 || m->prepared->writes == kAnyTable))
        m->tra->Wrote(m->prepared->writes);
    if (returning && out_meta) {
        returning->clear();
        for (size_t i = 0; i < m->Out().columns.size(); ++i)
            returning->push_back(m->Get(i));
    }
    m->failed = false;
    return static_cast<int64_t>(affected);
}

void Statement::Open(const Params& params) {
    m->CloseCursor();
    m->failed = true;  // until it went through
    IMessageMetadata* in_meta = m->BindInput(params);
    Status st;
    m->cursor = m->Waiting([&] {
        IResultSet* c =
            m->prepared->stmt->openCursor(&st, m->Tra(), in_meta, in_meta ? m->in_buffer.data() : nullptr, m->Out().meta, 0);
        st.Check();
        return c;
    });
    m->failed = false;
}

bool Statement::Fetch(Row& row) {
    if (!m->cursor)
        throw DatabaseError("cursor is not open");
    Status st;
    m->failed = true;  // until it went through
    const int r = m->Waiting([&] {
        const int got = m->cursor->fetchNext(&st, m->out_buffer.data());
        if (got != IStatus::RESULT_NO_DATA && got != IStatus::RESULT_OK)
            st.Throw();
        return got;
    }, false);  // the rows may have come before: no sign the server answers now
    if (r == IStatus::RESULT_NO_DATA) {
        m->CloseCursor();
        m->failed = false;
        return false;
    }
    const size_t n = m->Out().columns.size();
    row.clear();
    row.reserve(n);
    for (size_t i = 0; i < n; ++i)
        row.push_back(m->Get(i));
    m->failed = false;
    return true;
}

void Statement::CloseCursor() { m->CloseCursor(); }

DataPacket Statement::FetchAll(const Params& params) {
    DataPacket packet;
    packet.fields.reserve(m->Out().columns.size());
    for (const auto& c : m->Out().columns)
        packet.fields.push_back(c.def);
    if (!m->prepared->has_cursor) {
        Row row;
        Execute(params, &row);
        if (!row.empty())
            packet.rows.push_back(std::move(row));
        return packet;
    }
    Open(params);
    Row row;
    while (Fetch(row))
        packet.rows.push_back(std::move(row));
    return packet;
}

DataPacket Query(Attachment& att, Transaction& tr, std::string_view sql, const Params& params) {
    Statement s(att, tr, sql);
    return s.FetchAll(params);
}

int64_t Execute(Attachment& att, Transaction& tr, std::string_view sql, const Params& params) {
    Statement s(att, tr, sql);
    return s.Execute(params);
}

}  // namespace fw::data::fb
