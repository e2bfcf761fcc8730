#include "engine/framework/SettingsStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"

namespace sk {

namespace fs = std::filesystem;
using ValueType = SettingsStore::ValueType;

namespace {

// Marks a database file as ours ("SHKP"), so another program's database is
// told apart from an empty one.
constexpr int32_t kApplicationId = 0x53484B50;
constexpr int32_t kSchemaVersion = 1;

const char* TypeName(ValueType t) {
    switch (t) {
        case ValueType::Bool: return "bool";
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::String: return "string";
        case ValueType::Json: return "json";
    }
    return "string";
}

std::optional<ValueType> ParseTypeName(std::string_view s) {
    if (s == "bool") return ValueType::Bool;
    if (s == "int") return ValueType::Int;
    if (s == "float") return ValueType::Float;
    if (s == "string") return ValueType::String;
    if (s == "json") return ValueType::Json;
    return std::nullopt;
}

std::string FloatText(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return fmt::format("{}", f);  // shortest text that reads back to the same float
}

bool ParseFloat(const std::string& s, float* out) {
    if (s == "nan") { *out = std::numeric_limits<float>::quiet_NaN(); return true; }
    if (s == "inf") { *out = std::numeric_limits<float>::infinity(); return true; }
    if (s == "-inf") { *out = -std::numeric_limits<float>::infinity(); return true; }
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, *out);
    return r.ec == std::errc() && r.ptr == end && !s.empty();
}

bool ParseInt(const std::string& s, int32_t* out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, *out);
    return r.ec == std::errc() && r.ptr == end && !s.empty();
}

std::string DbError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Runs a statement to its end and makes it ready to run again.
bool Run(sqlite3* db, sqlite3_stmt* s, std::string* error) {
    int rc;
    do rc = sqlite3_step(s);
    while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE && error) *error = DbError(db);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : DbError(db);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_Rc = sqlite3_prepare_v2(db, sql, -1, &m_S, nullptr); }
    ~Statement() { sqlite3_finalize(m_S); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_Rc == SQLITE_OK && m_S; }
    sqlite3_stmt* get() const { return m_S; }

private:
    sqlite3_stmt* m_S = nullptr;
    int m_Rc;
};

std::string ColumnText(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    int n = sqlite3_column_bytes(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

bool QueryInt(sqlite3* db, const char* sql, int64_t* out, std::string* error) {
    Statement st(db, sql);
    if (!st.Ok()) { *error = DbError(db); return false; }
    int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) { *error = DbError(db); return false; }
    *out = sqlite3_column_int64(st.get(), 0);
    return true;
}

// Errors that say the file itself is bad, as opposed to busy, locked, full
// or failing to read for a moment. "Cannot open" is a moment too: the file
// has passed the header check by then, and what failed is opening it or its
// log files (no file handles to spare, a full disk), not its content.
bool IsBadFile(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT: return true;
        default: return false;
    }
}

// Unavailable: the file could not be read just now, which says nothing about it.
enum class FileState { Empty, Ours, Unreadable, Unavailable };

// Reads, without writing anything, whether the database is an empty one, a
// store of ours with the expected table, or something else.
FileState Examine(sqlite3* db, std::string* reason) {
    auto failed = [&] {
        *reason = DbError(db);
        return IsBadFile(sqlite3_errcode(db)) ? FileState::Unreadable : FileState::Unavailable;
    };
    int64_t appId = 0;
    if (!QueryInt(db, "PRAGMA application_id", &appId, reason)) return failed();

    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables.Ok()) return failed();
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) names.push_back(ColumnText(tables.get(), 0));
    if (rc != SQLITE_DONE) return failed();

    if (appId == 0 && names.empty()) return FileState::Empty;
    if (appId != kApplicationId) {
        *reason = names.empty() ? fmt::format("a database of another program (application id {})", appId)
                                : fmt::format("a database with a foreign schema (table \"{}\")", names.front());
        return FileState::Unreadable;
    }

    Statement info(db, "PRAGMA table_info(settings)");
    if (!info.Ok()) return failed();
    std::vector<std::string> columns;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) columns.push_back(ColumnText(info.get(), 1));
    if (rc != SQLITE_DONE) return failed();
    if (columns != std::vector<std::string>{"key", "type", "value"}) {
        *reason = "the settings table has the wrong columns";
        return FileState::Unreadable;
    }

    Statement check(db, "PRAGMA quick_check");
    if (!check.Ok() || sqlite3_step(check.get()) != SQLITE_ROW) return failed();
    std::string verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") {
        // The first problems are enough to tell what happened.
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        *reason = "corrupt: " + verdict.substr(0, 160);
        return FileState::Unreadable;
    }
    return FileState::Ours;
}

// Creates the table in a new database, in one transaction with its marks.
bool CreateSchema(sqlite3* db, std::string* error) {
    const std::string sql = fmt::format(
        "BEGIN;"
        "CREATE TABLE IF NOT EXISTS settings("
        "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
        "PRAGMA application_id = {};"
        "PRAGMA user_version = {};"
        "COMMIT;",
        kApplicationId, kSchemaVersion);
    if (Exec(db, sql.c_str(), error)) return true;
    Exec(db, "ROLLBACK", nullptr);
    return false;
}

// Checks the file header before SQLite opens it: SQLite would otherwise
// take a -wal file beside a non-database as its log and rewrite it.
// Plain file calls, no stream: this runs when the process may be short of
// file handles, and in the checked build (make sanitize) the type checks on a
// stream's members need a spare handle of their own and report a fault that
// is not there when none is left.
// What the first bytes of a file say. A file that cannot be opened says
// nothing about its contents: short of handles or of rights for a moment,
// a good save must not be taken for a damaged one.
enum class Header { Database, NotADatabase, CannotOpen };

Header ReadDatabaseHeader(const std::string& path, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = fmt::format("the file cannot be opened: {}", std::strerror(errno));
        return Header::CannotOpen;
    }
    char header[16] = {};
    size_t got = 0;
    bool readFailed = false;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = fmt::format("the file cannot be read: {}", std::strerror(errno));
            readFailed = true;
        }
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (readFailed) return Header::CannotOpen;
    if (got == 0) return Header::Database;  // an empty file becomes a new database
    if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        *reason = "file is not a database";
        return Header::NotADatabase;
    }
    return Header::Database;
}

int64_t UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool AnyExists(const std::string& base) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(base + suffix, ec)) return true;
    return false;
}

void RemoveWithCompanions(const std::string& base) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(base + suffix, ec);
}

// A new save is made as "<path>.new-<pid>" and renamed into place when whole.
std::string MakingName(const std::string& path, long pid) { return fmt::format("{}.new-{}", path, pid); }

// What runs killed while making a save left beside it: their makers are gone.
void RemoveDeadMakings(const std::string& path) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + ".new-";
    std::error_code ec;
    fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::vector<std::string> dead;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (end == name.c_str() + prefix.size() || *end != '\0' || pid <= 0) continue;  // a companion, or not ours
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;        // its maker still runs
        dead.push_back((folder / name).string());
    }
    for (const std::string& d : dead) RemoveWithCompanions(d);
}

// Makes a new, empty store beside `path` and renames it into place, so a
// run killed while making it leaves no save, or a whole one: never a first
// page half written with a rollback journal beside it, which a read-only
// reader cannot replay.
bool MakeNewStore(const std::string& path, std::string* error) {
    RemoveDeadMakings(path);
    const std::string making = MakingName(path, static_cast<long>(getpid()));
    RemoveWithCompanions(making);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(making.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (!ok) *error = DbError(db);
    ok = ok && Exec(db, "PRAGMA journal_mode = WAL", error) && CreateSchema(db, error);
    // Closing the only connection folds the log into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        *error = DbError(db);
        ok = false;
    }
    std::error_code ec;
    if (ok) fs::rename(making, path, ec);
    if (ec) {
        *error = ec.message();
        ok = false;
    }
    if (!ok) RemoveWithCompanions(making);
    return ok;
}

// An empty file with no log beside it holds nothing: it is made anew.
bool IsBareEmptyFile(const std::string& path) {
    std::error_code ec;
    if (fs::file_size(path, ec) != 0 || ec) return false;
    for (const char* suffix : {"-wal", "-journal"})
        if (fs::exists(path + suffix, ec)) return false;
    return true;
}

// Renames the file and its companions to "<path>.corrupt-<unix time>",
// adding "-2", "-3", ... when that name is taken, so nothing is overwritten.
bool MoveAside(const std::string& path, std::string* moved, std::string* error) {
    const std::string base = fmt::format("{}.corrupt-{}", path, UnixSeconds());
    std::string target = base;
    for (int n = 2; AnyExists(target); ++n) target = fmt::format("{}-{}", base, n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    // A journal left beside the fresh file would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string from = path + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, target + suffix, ec);
        if (ec) Log::Warning("Could not move {} to {}: {}", from, target + suffix, ec.message());
    }
    *moved = target;
    return true;
}

}  // namespace

// Tries at start-up for a save that cannot be read just now, and the pause between.
constexpr int kOpenAttempts = 5;
constexpr std::chrono::milliseconds kOpenRetryPause{100};

// Opening a file, with the outcome Open() needs to choose what comes next.
struct SettingsStoreOpener {
    std::unique_ptr<SettingsStore> store;
    bool unreadable = false;  // the file is there but is not a readable store
    bool readOnly = false;    // a good store that cannot be written
    std::string reason;

    void OpenFile(const std::string& path) {
        std::error_code ec;
        bool existed = fs::exists(path, ec);
        if (existed) {
            const Header header = ReadDatabaseHeader(path, &reason);
            if (header != Header::Database) {
                unreadable = header == Header::NotADatabase;
                return;
            }
        }
        if (!existed || IsBareEmptyFile(path)) {
            if (!MakeNewStore(path, &reason)) {
                Fail(false, reason);
                return;
            }
            existed = true;
        }
        store.reset(new SettingsStore());
        store->m_Path = path;
        int rc = sqlite3_open_v2(path.c_str(), &store->m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3* db = store->m_Db;
        if (rc != SQLITE_OK) {
            Fail(existed && IsBadFile(rc), DbError(db));
            return;
        }
        // Short: a frame must not stall on a lock; a failed commit retries next frame.
        sqlite3_busy_timeout(db, 10);
        FileState state = Examine(db, &reason);
        if (state == FileState::Unreadable || state == FileState::Unavailable) {
            Fail(state == FileState::Unreadable, reason);
            return;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            readOnly = true;
            LoadOrFail();
            return;
        }
        // WAL: a commit is one append to the log, and a crash mid-commit
        // leaves the last complete transaction.
        std::string mode;
        {
            Statement wal(db, "PRAGMA journal_mode = WAL");
            if (!wal.Ok() || sqlite3_step(wal.get()) != SQLITE_ROW) {
                Fail(IsBadFile(sqlite3_errcode(db)), DbError(db));
                return;
            }
            mode = ColumnText(wal.get(), 0);
        }
        if (mode != "wal") Log::Warning("Settings file {} runs in journal mode \"{}\", not WAL", path, mode);
        if (!Exec(db, "PRAGMA synchronous = NORMAL", &reason)) {
            Fail(IsBadFile(sqlite3_errcode(db)), reason);
            return;
        }
        if (state == FileState::Empty && !CreateSchema(db, &reason)) {
            Fail(false, reason);
            return;
        }
        if (!store->Prepare()) {
            Fail(false, DbError(db));
            return;
        }
        LoadOrFail();
    }

    void LoadOrFail() {
        if (!store->Load(&reason)) Fail(IsBadFile(sqlite3_errcode(store->m_Db)), reason);
    }

    void Fail(bool fileIsBad, std::string why) {
        unreadable = fileIsBad;
        reason = std::move(why);
        store.reset();  // closes the file before anyone moves it
    }
};

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path) {
    if (path.empty()) {
        Log::Error("No settings file path; progress is kept in memory only this run");
        return InMemory();
    }
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        Log::Error("Cannot create the folder {} for the settings file: {}; progress is kept in memory until it can be",
                   parent.string(), ec.message());
        auto mem = InMemory();
        mem->m_RetryPath = path;
        return mem;
    }
    if (fs::is_directory(path, ec)) {
        Log::Error("Settings path {} is a folder; progress is kept in memory only this run", path);
        return InMemory();
    }

    SettingsStoreOpener o;
    o.OpenFile(path);
    // A save that is there but cannot be read just now (locked by another
    // run, no file handles to spare) gets a few more tries before the run
    // goes on without it.
    for (int attempt = 1; attempt < kOpenAttempts && !o.store && !o.unreadable && fs::exists(path, ec); ++attempt) {
        std::this_thread::sleep_for(kOpenRetryPause);
        o = SettingsStoreOpener();
        o.OpenFile(path);
    }
    if (o.store && !o.readOnly) return std::move(o.store);
    if (o.store && o.readOnly) {
        Log::Error("Settings file {} is read-only; changes are kept in memory until it can be written", path);
        auto mem = InMemory();
        mem->m_Values = std::move(o.store->m_Values);  // the starting point, not a change
        mem->m_RetryPath = path;
        return mem;
    }
    if (o.unreadable) {
        std::string moved, error;
        if (MoveAside(path, &moved, &error)) {
            Log::Warning("Settings file {} could not be read: {}. Moved it to {} and started a fresh store", path,
                         o.reason, moved);
            o = SettingsStoreOpener();
            o.OpenFile(path);
            if (o.store && !o.readOnly) return std::move(o.store);
        } else {
            o.reason = fmt::format("{}; it could not be moved aside: {}", o.reason, error);
        }
    }
    auto mem = InMemory();
    if (o.unreadable) {
        Log::Error("Settings file {} could not be opened: {}. Progress is kept in memory only this run", path,
                   o.reason);
    } else if (fs::exists(path, ec)) {
        // This run starts without what the file holds, so it must never
        // write its own start over it: the file stays as it is.
        Log::Error("Settings file {} could not be opened: {}. It is left as it is; progress is kept in memory only "
                   "this run",
                   path, o.reason);
    } else {
        // Nothing wrong with the file itself (a full disk, a lock): try again later.
        Log::Error("Settings file {} could not be opened: {}. Progress is kept in memory until it can be", path,
                   o.reason);
        mem->m_RetryPath = path;
    }
    return mem;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenReadOnly(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<SettingsStore> {
        if (error) *error = path + ": " + std::move(why);
        return nullptr;
    };
    std::error_code ec;
    if (fs::is_directory(path, ec)) return fail("is a folder, not a save");
    std::unique_ptr<SettingsStore> s(new SettingsStore());
    if (!fs::exists(path, ec)) return s;  // no save yet: nothing in it
    std::string reason;
    if (ReadDatabaseHeader(path, &reason) != Header::Database) return fail(reason);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = DbError(db);
        sqlite3_close_v2(db);
        return fail(why);
    }
    sqlite3_busy_timeout(db, 1000);
    FileState state = Examine(db, &reason);
    if (state == FileState::Unreadable || state == FileState::Unavailable) {
        sqlite3_close_v2(db);
        return fail(reason);
    }
    if (state == FileState::Ours) {
        s->m_Db = db;
        bool loaded = s->Load(&reason);
        s->m_Db = nullptr;
        if (!loaded) {
            sqlite3_close_v2(db);
            return fail(reason);
        }
    }
    sqlite3_close_v2(db);
    return s;
}

void SettingsStore::TryReopen() {
    std::error_code ec;
    fs::path parent = fs::path(m_RetryPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) return;
    SettingsStoreOpener o;
    o.OpenFile(m_RetryPath);
    if (!o.store || o.readOnly) return;
    SettingsStore& file = *o.store;
    Finalize();
    if (m_Db) sqlite3_close_v2(m_Db);
    m_Db = file.m_Db;
    m_Upsert = file.m_Upsert;
    m_Delete = file.m_Delete;
    m_DeleteAll = file.m_DeleteAll;
    m_Begin = file.m_Begin;
    m_End = file.m_End;
    m_Rollback = file.m_Rollback;
    file.m_Db = nullptr;
    file.m_Upsert = file.m_Delete = file.m_DeleteAll = file.m_Begin = file.m_End = file.m_Rollback = nullptr;
    file.m_Values.clear();
    file.m_DirtyKeys.clear();
    m_Path = m_RetryPath;
    m_RetryPath.clear();
    // This run's content is the truth: the file gets all of it.
    m_ClearAll = true;
    m_HasUnknownRows = false;
    for (auto& [key, v] : m_Values) m_DirtyKeys.insert(key);
    Log::Info("Settings file {} can be written now; the progress of this run is saved to it", m_Path);
}

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    std::unique_ptr<SettingsStore> s(new SettingsStore());
    std::string error;
    if (sqlite3_open_v2(":memory:", &s->m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !CreateSchema(s->m_Db, &error) || !s->Prepare()) {
        // Still a working store: values simply live in the map.
        Log::Error("In-memory settings database failed: {}", error.empty() ? DbError(s->m_Db) : error);
        s->Finalize();
        sqlite3_close_v2(s->m_Db);
        s->m_Db = nullptr;
    }
    return s;
}

std::string SettingsStore::DefaultPath(const std::string& product) {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const std::string tail = "/" + product + "/settings.db";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + tail;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share" + tail;
    return product + "/settings.db";
}

SettingsStore::~SettingsStore() {
    Detach();
    // The last chance to save: worth waiting a little for a lock.
    if (m_Db && Dirty()) sqlite3_busy_timeout(m_Db, 1000);
    Commit();
    Finalize();
    if (m_Db) sqlite3_close_v2(m_Db);
}

bool SettingsStore::Prepare() {
    auto prep = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(m_Db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    return prep("INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                &m_Upsert) &&
           prep("DELETE FROM settings WHERE key = ?1", &m_Delete) && prep("DELETE FROM settings", &m_DeleteAll) &&
           prep("BEGIN IMMEDIATE", &m_Begin) && prep("COMMIT", &m_End) && prep("ROLLBACK", &m_Rollback);
}

void SettingsStore::Finalize() {
    for (sqlite3_stmt** s : {&m_Upsert, &m_Delete, &m_DeleteAll, &m_Begin, &m_End, &m_Rollback}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

bool SettingsStore::Load(std::string* error) {
    Statement st(m_Db, "SELECT key, type, value FROM settings");
    if (!st.Ok()) {
        *error = DbError(m_Db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::string key = ColumnText(st.get(), 0);
        std::string type = ColumnText(st.get(), 1);
        std::optional<ValueType> t = ParseTypeName(type);
        if (!t) {
            Log::Warning("Setting \"{}\" in {} has the unknown type \"{}\" and is ignored", key, m_Path, type);
            m_HasUnknownRows = true;
            continue;
        }
        m_Values[std::move(key)] = Value{*t, ColumnText(st.get(), 2)};
    }
    if (rc != SQLITE_DONE) {
        *error = DbError(m_Db);
        return false;
    }
    return true;
}

void SettingsStore::Put(const std::string& key, ValueType type, std::string text) {
    auto it = m_Values.find(key);
    if (it != m_Values.end()) {
        if (it->second.type == type && it->second.text == text) return;  // unchanged: nothing to write
        it->second = Value{type, std::move(text)};
    } else {
        m_Values.emplace(key, Value{type, std::move(text)});
    }
    m_DirtyKeys.insert(key);
}

const SettingsStore::Value* SettingsStore::Find(const std::string& key, ValueType type) const {
    auto it = m_Values.find(key);
    return it != m_Values.end() && it->second.type == type ? &it->second : nullptr;
}

bool SettingsStore::GetBool(const std::string& key, bool def) const {
    const Value* v = Find(key, ValueType::Bool);
    if (!v) return def;
    if (v->text == "1") return true;
    if (v->text == "0") return false;
    return def;
}
void SettingsStore::SetBool(const std::string& key, bool value) { Put(key, ValueType::Bool, value ? "1" : "0"); }

int32_t SettingsStore::GetInt(const std::string& key, int32_t def) const {
    const Value* v = Find(key, ValueType::Int);
    int32_t out;
    return v && ParseInt(v->text, &out) ? out : def;
}
void SettingsStore::SetInt(const std::string& key, int32_t value) { Put(key, ValueType::Int, std::to_string(value)); }

float SettingsStore::GetFloat(const std::string& key, float def) const {
    const Value* v = Find(key, ValueType::Float);
    float out;
    return v && ParseFloat(v->text, &out) ? out : def;
}
void SettingsStore::SetFloat(const std::string& key, float value) { Put(key, ValueType::Float, FloatText(value)); }

std::string SettingsStore::GetString(const std::string& key, std::string def) const {
    const Value* v = Find(key, ValueType::String);
    return v ? v->text : def;
}
void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Put(key, ValueType::String, value);
}

std::optional<nlohmann::json> SettingsStore::GetJson(const std::string& key) const {
    const Value* v = Find(key, ValueType::Json);
    if (!v) return std::nullopt;
    if (JsonNestingDepth(v->text) > kMaxJsonDepth) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(v->text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}
void SettingsStore::SetJson(const std::string& key, const nlohmann::json& value) {
    // Bad UTF-8 in a string is replaced rather than thrown.
    Put(key, ValueType::Json, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool SettingsStore::HasSetting(const std::string& key) const { return m_Values.count(key) > 0; }

std::optional<ValueType> SettingsStore::TypeOf(const std::string& key) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return std::nullopt;
    return it->second.type;
}

bool SettingsStore::RemoveSetting(const std::string& key) {
    if (m_Values.erase(key) == 0) return false;
    m_DirtyKeys.insert(key);
    return true;
}

void SettingsStore::RemoveAllSettings() {
    if (m_Values.empty() && m_DirtyKeys.empty() && !m_HasUnknownRows) return;
    m_Values.clear();
    m_DirtyKeys.clear();
    m_ClearAll = true;
    m_HasUnknownRows = false;
}

std::vector<std::string> SettingsStore::GetAllSettingNames() const {
    std::vector<std::string> names;
    names.reserve(m_Values.size());
    for (auto& [k, v] : m_Values) names.push_back(k);
    return names;
}

nlohmann::json SettingsStore::ToJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, v] : m_Values) {
        nlohmann::json value;
        bool readable = true;
        switch (v.type) {
            case ValueType::Bool:
                readable = v.text == "1" || v.text == "0";
                value = v.text == "1";
                break;
            case ValueType::Int: {
                int32_t i = 0;
                readable = ParseInt(v.text, &i);
                value = i;
                break;
            }
            case ValueType::Float: {
                float f = 0;
                readable = ParseFloat(v.text, &f);
                // Through the shortest text, so 0.1f exports as 0.1.
                if (std::isfinite(f)) value = std::strtod(FloatText(f).c_str(), nullptr);
                else value = FloatText(f);
                break;
            }
            case ValueType::String: value = v.text; break;
            case ValueType::Json: {
                if (JsonNestingDepth(v.text) > kMaxJsonDepth) {
                    readable = false;
                    break;
                }
                value = nlohmann::json::parse(v.text, nullptr, false);
                readable = !value.is_discarded();
                break;
            }
        }
        if (!readable) {
            Log::Warning("Setting \"{}\" holds a {} that does not read back; left out of the export", key,
                         TypeName(v.type));
            continue;
        }
        out[key] = {{"type", TypeName(v.type)}, {"value", std::move(value)}};
    }
    return out;
}

bool SettingsStore::ImportJson(const nlohmann::json& doc, std::string* error) {
    auto reject = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!doc.is_object()) return reject(fmt::format("expected a JSON object of settings, got {}", doc.type_name()));

    std::map<std::string, Value> next;
    for (auto& [key, entry] : doc.items()) {
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || entry.size() != 2)
            return reject(fmt::format("setting \"{}\": expected an object with exactly \"type\" and \"value\"", key));
        const nlohmann::json& typeJ = entry["type"];
        const nlohmann::json& value = entry["value"];
        std::optional<ValueType> type = typeJ.is_string() ? ParseTypeName(typeJ.get<std::string>()) : std::nullopt;
        if (!type) return reject(fmt::format("setting \"{}\": unknown type {}", key, typeJ.dump()));

        std::string text;
        switch (*type) {
            case ValueType::Bool:
                if (!value.is_boolean()) return reject(fmt::format("setting \"{}\": expected true or false", key));
                text = value.get<bool>() ? "1" : "0";
                break;
            case ValueType::Int: {
                bool fits = value.is_number_unsigned()
                                ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                : value.is_number_integer() &&
                                      value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                      value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
                if (!fits) return reject(fmt::format("setting \"{}\": expected a 32-bit integer", key));
                text = std::to_string(value.get<int64_t>());
                break;
            }
            case ValueType::Float: {
                float f;
                if (value.is_number()) {
                    double d = value.get<double>();
                    // Past halfway to the next power of two a double no longer rounds to a finite float.
                    if (std::fabs(d) >= 0x1.ffffffp127)
                        return reject(fmt::format("setting \"{}\": number out of float range", key));
                    f = static_cast<float>(d);
                } else if (!value.is_string() || !ParseFloat(value.get<std::string>(), &f) ||
                           std::isfinite(f)) {
                    return reject(fmt::format("setting \"{}\": expected a number, \"nan\", \"inf\" or \"-inf\"", key));
                }
                text = FloatText(f);
                break;
            }
            case ValueType::String:
                if (!value.is_string()) return reject(fmt::format("setting \"{}\": expected a string", key));
                text = value.get<std::string>();
                break;
            case ValueType::Json:
                text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                break;
        }
        next[key] = Value{*type, std::move(text)};
    }

    if (m_HasUnknownRows) {
        // Rows this build cannot read go too: wipe and write everything.
        m_Values = std::move(next);
        m_DirtyKeys.clear();
        for (auto& [key, v] : m_Values) m_DirtyKeys.insert(key);
        m_ClearAll = true;
        m_HasUnknownRows = false;
        return true;
    }
    // Only what differs becomes pending.
    for (auto& [key, v] : m_Values)
        if (!next.count(key)) m_DirtyKeys.insert(key);
    for (auto& [key, v] : next) {
        auto it = m_Values.find(key);
        if (it == m_Values.end() || it->second.type != v.type || it->second.text != v.text) m_DirtyKeys.insert(key);
    }
    m_Values = std::move(next);
    return true;
}

bool SettingsStore::Commit() {
    if (m_BeforeCommit) m_BeforeCommit();
    if (!m_RetryPath.empty() && ++m_CommitCalls % ReopenEveryCommits == 0) TryReopen();
    if (!Dirty()) return true;
    if (!m_Db) {
        m_DirtyKeys.clear();
        m_ClearAll = false;
        return true;
    }
    std::string error;
    bool ok = Run(m_Db, m_Begin, &error);
    if (ok && m_ClearAll) ok = Run(m_Db, m_DeleteAll, &error);
    for (auto it = m_DirtyKeys.begin(); ok && it != m_DirtyKeys.end(); ++it) {
        const std::string& key = *it;
        auto v = m_Values.find(key);
        if (v != m_Values.end()) {
            const char* type = TypeName(v->second.type);
            sqlite3_bind_text(m_Upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_Upsert, 2, type, -1, SQLITE_STATIC);
            sqlite3_bind_text(m_Upsert, 3, v->second.text.data(), int(v->second.text.size()), SQLITE_STATIC);
            ok = Run(m_Db, m_Upsert, &error);
        } else if (!m_ClearAll) {
            sqlite3_bind_text(m_Delete, 1, key.data(), int(key.size()), SQLITE_STATIC);
            ok = Run(m_Db, m_Delete, &error);
        }
    }
    if (ok) ok = Run(m_Db, m_End, &error);
    if (!ok) {
        if (!sqlite3_get_autocommit(m_Db)) Run(m_Db, m_Rollback, nullptr);
        // Once per failing streak: the next frames retry quietly.
        if (!m_CommitFailing) Log::Warning("Settings could not be saved to {}: {}", m_Path, error);
        m_CommitFailing = true;
        return false;
    }
    if (m_CommitFailing) Log::Info("Settings are saved to {} again", m_Path);
    m_CommitFailing = false;
    m_DirtyKeys.clear();
    m_ClearAll = false;
    ++m_CommitCount;
    return true;
}

int SettingsStore::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::EndOfFrame, [this] { Commit(); }, "settings commit");
    return m_SystemToken;
}

void SettingsStore::Detach() {
    // An engine that is already gone took its systems with it.
    if (m_Engine && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_Engine = nullptr;
    m_SystemToken = 0;
}

}  // namespace sk
