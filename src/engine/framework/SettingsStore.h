#pragma once
// The persistent key-value store that holds all saved progress.
//
// Every value has a type (bool, int, float, string or a JSON object) and is
// read back only with that type: a getter of another type returns its
// default. Writes land in memory at once, so reads see them immediately;
// Commit() writes every pending change (sets and removals) to one SQLite file
// in one transaction. Attached to an engine, the store commits at the end of
// every frame that changed something, and the destructor commits the rest, so
// a crash loses at most the current frame and the file is never half-written.
//
// On disk: one SQLite database in WAL mode with the table
//   settings(key TEXT PRIMARY KEY, type TEXT, value TEXT)
// where type is one of "bool", "int", "float", "string", "json" and value is
// the text form: "1"/"0", decimal integer, shortest round-trip decimal float
// ("nan", "inf", "-inf" for the non-finite ones), the string itself, or the
// compact JSON text.
//
// A file that cannot be read as this store is renamed aside to
// "<path>.corrupt-<unix seconds>" (with its -wal/-shm files) and a fresh store
// starts; the old file is never overwritten or deleted. A file that is a
// store but cannot be opened just now (locked, no file handles to spare) is
// neither: it is tried again for half a second, then left as it is. A new
// file is made whole as "<path>.new-<pid>" and renamed into place, so a run
// killed at its very start leaves no save or a whole one.
//
// Export form (ToJson / ImportJson): one JSON object whose member names are
// the keys and whose values keep the type:
//   { "Setting.CurrentLevel": { "type": "int",    "value": 2 },
//     "Setting.MusicMuted":   { "type": "bool",   "value": false },
//     "Setting.MusicVolume":  { "type": "float",  "value": 0.5 },
//     "Setting.UserMoney":    { "type": "string", "value": "120" },
//     "Setting.User":         { "type": "json",   "value": {"IsSoundOn": true} } }
// A non-finite float is exported as the string "nan", "inf" or "-inf".
//
// Main thread only.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

class Engine;

class SettingsStore {
public:
    enum class ValueType { Bool, Int, Float, String, Json };

    // Opens or creates the store file at `path` (parent folders are created).
    // Never fails: an unreadable file is moved aside and a fresh one created;
    // when no file can be created at all the store lives in memory only (and
    // tries the file again, see Commit); a store file that cannot be opened
    // for now is left untouched and this run lives in memory only.
    static std::unique_ptr<SettingsStore> Open(const std::string& path);
    // A store that is never written to a file.
    static std::unique_ptr<SettingsStore> InMemory();
    // The content of the file at `path` for reading only: nothing is ever
    // written, created or moved, whatever state the file is in. A missing
    // file reads as an empty store; an unreadable one gives null and the reason.
    static std::unique_ptr<SettingsStore> OpenReadOnly(const std::string& path, std::string* error);
    // "$XDG_DATA_HOME/<product>/settings.db", or under
    // "$HOME/.local/share" when XDG_DATA_HOME is unset or empty.
    static std::string DefaultPath(const std::string& product);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool GetBool(const std::string& key, bool def = false) const;
    void SetBool(const std::string& key, bool value);
    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    void SetInt(const std::string& key, int32_t value);
    float GetFloat(const std::string& key, float def = 0) const;
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, std::string def = "") const;
    void SetString(const std::string& key, const std::string& value);
    // Objects are stored as JSON text; a stored text that does not parse, or
    // a key of another type, reads as nullopt.
    std::optional<nlohmann::json> GetJson(const std::string& key) const;
    void SetJson(const std::string& key, const nlohmann::json& value);

    // Any type with nlohmann to_json/from_json. A missing key, a key of
    // another type, or a stored object that does not convert yields `def`.
    template <class T>
    T GetObject(const std::string& key, T def) const {
        std::optional<nlohmann::json> j = GetJson(key);
        if (!j) return def;
        try {
            return j->get<T>();
        } catch (const nlohmann::json::exception&) {
            return def;
        }
    }
    template <class T>
    void SetObject(const std::string& key, const T& value) {
        nlohmann::json j;
        try {
            j = value;
        } catch (const nlohmann::json::exception&) {
            return;
        }
        SetJson(key, j);
    }

    bool HasSetting(const std::string& key) const;
    // The type of a stored key, or nullopt when it is missing.
    std::optional<ValueType> TypeOf(const std::string& key) const;
    // True when the key existed.
    bool RemoveSetting(const std::string& key);
    void RemoveAllSettings();
    // Sorted by byte order.
    std::vector<std::string> GetAllSettingNames() const;
    size_t Count() const { return m_Values.size(); }

    // The whole content in the export form described at the top of this file.
    nlohmann::json ToJson() const;
    // Replaces the whole content with `doc` (export form). Anything else is
    // rejected with a message naming the offending key, and the content stays
    // as it was. The replacement is pending until the next commit.
    bool ImportJson(const nlohmann::json& doc, std::string* error = nullptr);

    // Writes every pending change in one transaction; does nothing and
    // returns true when nothing changed. On failure the changes stay pending
    // (the next commit retries) and false is returned.
    //
    // A store that fell back to memory because its file could not be created
    // or written (a full disk, a missing folder, a read-only file) tries the
    // file again every ReopenEveryCommits commits; once it opens, the whole
    // content of this run is written to it and the store is file-backed again.
    // An unreadable file is never retried, so it is never overwritten.
    bool Commit();
    static constexpr uint64_t ReopenEveryCommits = 300;
    // The file this in-memory store is waiting to be able to write, or empty.
    const std::string& WaitingForFile() const { return m_RetryPath; }
    bool Dirty() const { return m_ClearAll || !m_DirtyKeys.empty(); }
    // Transactions written so far.
    uint64_t CommitCount() const { return m_CommitCount; }

    // Called at the start of every Commit(), before anything is written, so a
    // diagnostic can note what the game holds as the commit saves it.
    void SetBeforeCommit(std::function<void()> fn) { m_BeforeCommit = std::move(fn); }

    // Commits at the end of every frame of `engine`. Returns the system token.
    int AttachTo(Engine& engine);
    void Detach();

    // The file path, empty for a store in memory.
    const std::string& Path() const { return m_Path; }
    bool IsInMemory() const { return m_Path.empty(); }

private:
    struct Value {
        ValueType type;
        std::string text;
    };

    SettingsStore() = default;
    bool Prepare();
    bool Load(std::string* error);
    void Put(const std::string& key, ValueType type, std::string text);
    const Value* Find(const std::string& key, ValueType type) const;
    void Finalize();
    void TryReopen();

    friend struct SettingsStoreOpener;

    std::string m_Path;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Upsert = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    sqlite3_stmt* m_DeleteAll = nullptr;
    sqlite3_stmt* m_Begin = nullptr;
    sqlite3_stmt* m_End = nullptr;
    sqlite3_stmt* m_Rollback = nullptr;

    std::map<std::string, Value> m_Values;
    std::set<std::string> m_DirtyKeys;
    bool m_ClearAll = false;
    bool m_CommitFailing = false;
    // Rows on disk this build does not know; only RemoveAllSettings clears them.
    bool m_HasUnknownRows = false;
    uint64_t m_CommitCount = 0;
    std::string m_RetryPath;
    uint64_t m_CommitCalls = 0;

    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
    std::function<void()> m_BeforeCommit;
};

}  // namespace sk
