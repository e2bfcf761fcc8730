/*
 * Tests a typed key-value store that answers from memory and writes its changes to an SQLite file
 * on commit. Results are checked through the same store, through a second store opened on the
 * file, or through a separate SQLite connection that sees just what was committed. The tests go
 * from values and persistence through JSON export and engine frames to damaged, locked or
 * unopenable files. A store commits in its destructor, so ending a scope or calling reset() stands
 * for a normal exit. Each TempDir is declared before the stores that use it and is therefore
 * removed after they close.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"

using namespace sk;
using nlohmann::json;
using VT = SettingsStore::ValueType;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/sk-settings-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// Binary mode and unformatted iterators keep each byte, including NULs and white space. A file
// that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const std::string& path, const std::string& bytes) {
    // The stream is closed on return, so the bytes are in place before a store opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Rows on disk, read through a connection of its own.
int RowsOnDisk(const std::string& path, const std::string& key = "") {
    // A separate read-only connection cannot see changes the store still holds in memory.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const char* sql = key.empty() ? "SELECT count(*) FROM settings" : "SELECT count(*) FROM settings WHERE key = ?1";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
    if (!key.empty()) sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // Stays -1 if the query yields no row, so a failed read cannot pass for an empty table.
    int n = -1;
    if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Finds the files that were moved aside for one database name. Companion files ending in -wal and
// -shm match the prefix as well, so a caller that wants main files has to filter.
std::vector<std::string> CorruptFiles(const TempDir& dir, const std::string& name) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path)) {
        std::string f = e.path().filename().string();
        // rfind with position 0 tests for a prefix.
        if (f.rfind(name + ".corrupt-", 0) == 0) out.push_back(e.path().string());
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// One stored value per type, chosen to catch lossy text forms and type mix-ups.
struct ValueCase {
    // The builders below leave this empty, and ValueCases() fills it in.
    std::string key;
    VT type;
    // The typed value is captured inside the two functions, which lets cases of five different
    // types share one list.
    std::function<void(SettingsStore&, const std::string&)> set;
    std::function<void(const SettingsStore&, const std::string&)> expectValue;
};

// The length is given because construction from the pointer alone would stop at the NUL and keep 1
// character instead of 3.
const std::string kNul("a\0b", 3);

std::vector<ValueCase> ValueCases() {
    auto b = [](bool v) {
        // The default passed on reading is the opposite of the stored value, so a lost value
        // cannot pass by luck.
        return ValueCase{"", VT::Bool, [v](SettingsStore& s, const std::string& k) { s.SetBool(k, v); },
                         [v](const SettingsStore& s, const std::string& k) { EXPECT_EQ(s.GetBool(k, !v), v) << k; }};
    };
    auto i = [](int32_t v) {
        // 12345 is not among the stored integers, so getting it back means that the value was not
        // found.
        return ValueCase{"", VT::Int, [v](SettingsStore& s, const std::string& k) { s.SetInt(k, v); },
                         [v](const SettingsStore& s, const std::string& k) { EXPECT_EQ(s.GetInt(k, 12345), v) << k; }};
    };
    auto f = [](float v) {
        return ValueCase{"", VT::Float, [v](SettingsStore& s, const std::string& k) { s.SetFloat(k, v); },
                         [v](const SettingsStore& s, const std::string& k) {
                             float got = s.GetFloat(k, 12345.f);
                             // NaN compares unequal to itself and needs its own check.
                             if (std::isnan(v)) EXPECT_TRUE(std::isnan(got)) << k;
                             else {
                                 EXPECT_EQ(got, v) << k;  // exact: the text form must not round
                                 // -0.0f == 0.0f holds, so a lost minus sign shows up here and not
                                 // in the comparison above.
                                 EXPECT_EQ(std::signbit(got), std::signbit(v)) << k;
                             }
                         }};
    };
    auto str = [](std::string v) {
        return ValueCase{"", VT::String, [v](SettingsStore& s, const std::string& k) { s.SetString(k, v); },
                         [v](const SettingsStore& s, const std::string& k) {
                             // Tells a stored empty string from a missing one.
                             EXPECT_EQ(s.GetString(k, "sentinel"), v) << k;
                         }};
    };
    auto j = [](json v) {
        return ValueCase{"", VT::Json, [v](SettingsStore& s, const std::string& k) { s.SetJson(k, v); },
                         [v](const SettingsStore& s, const std::string& k) {
                             auto got = s.GetJson(k);
                             // ASSERT returns from this lambda only, which is enough to avoid
                             // reading an empty optional below.
                             ASSERT_TRUE(got.has_value()) << k;
                             EXPECT_EQ(*got, v) << k;
                         }};
    };
    std::vector<std::pair<std::string, ValueCase>> named = {
        {"bool.true", b(true)},
        {"bool.false", b(false)},
        {"int.zero", i(0)},
        {"int.negative", i(-42)},
        {"int.min", i(std::numeric_limits<int32_t>::min())},
        {"int.max", i(std::numeric_limits<int32_t>::max())},
        {"float.tenth", f(0.1f)},
        {"float.negzero", f(-0.0f)},
        {"float.tiny", f(std::numeric_limits<float>::denorm_min())},
        {"float.max", f(std::numeric_limits<float>::max())},
        {"float.inf", f(-std::numeric_limits<float>::infinity())},
        {"float.nan", f(std::numeric_limits<float>::quiet_NaN())},
        {"string.empty", str("")},
        {"string.number", str("5")},  // digits in a string stay a string
        {"string.money", str("9223372036854775807")},
        {"string.chinese", str("\xe4\xb8\xad\xe6\x96\x87 \xe5\x95\x86\xe5\xba\x97")},
        {"string.nul", str(kNul)},
        {"string.quote", str("it's \"quoted\"; DROP TABLE settings;--")},
        {"json.object", j({{"IsSoundOn", true}, {"IsNewPlayer", false}})},
        {"json.list", j(json::array({{{"Id", 11}, {"Capacity", 3}}, {{"Id", -2}, {"Capacity", 45}}}))},
        {"json.emptylist", j(json::array())},
        {"json.map", j({{"Setting.vendingMachineCapacity2-2", {{"Value", 1.5}}}})},
        {"json.string", j("text")},
    };
    std::vector<ValueCase> out;
    for (auto& [k, c] : named) {
        // "int.max" becomes "Setting.int.max", the form the tests use when they name a single
        // case.
        c.key = "Setting." + k;
        out.push_back(c);
    }
    return out;
}

// Every case reads back with its own getter, and every other getter gives its default.
void ExpectAllCases(const SettingsStore& s) {
    for (const ValueCase& c : ValueCases()) {
        ASSERT_TRUE(s.HasSetting(c.key)) << c.key;
        EXPECT_EQ(s.TypeOf(c.key), c.type) << c.key;
        c.expectValue(s, c.key);
        if (c.type != VT::Bool) {
            // Both defaults are tried: a getter that ignored the type and returned a fixed answer
            // would match one of them, but not both.
            EXPECT_TRUE(s.GetBool(c.key, true)) << c.key;
            EXPECT_FALSE(s.GetBool(c.key, false)) << c.key;
        }
        if (c.type != VT::Int) {
            // A getter that parsed whatever text it found would return 5 for the string case "5"
            // and fail here.
            EXPECT_EQ(s.GetInt(c.key, -777), -777) << c.key;
        }
        if (c.type != VT::Float) {
            EXPECT_EQ(s.GetFloat(c.key, -7.5f), -7.5f) << c.key;
        }
        if (c.type != VT::String) {
            EXPECT_EQ(s.GetString(c.key, "def"), "def") << c.key;
        }
        if (c.type != VT::Json) {
            EXPECT_FALSE(s.GetJson(c.key).has_value()) << c.key;
        }
    }
}

void SetAllCases(SettingsStore& s) {
    for (const ValueCase& c : ValueCases()) c.set(s, c.key);
}

struct ItemCapacityModel {
    int Id = 0;
    int Capacity = 0;
    bool operator==(const ItemCapacityModel&) const = default;
};
// Generates the JSON conversions, which have to be in the same namespace as the type to be found.
// Reading throws if a member is missing or has the wrong type, and GetObject is expected to turn
// that into the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ItemCapacityModel, Id, Capacity)

}  // namespace

TEST(SettingsStoreValues, TypedRoundTripAndWrongTypeDefaults) {
    auto s = SettingsStore::InMemory();
    SetAllCases(*s);
    ExpectAllCases(*s);
    // Overwriting with another type replaces the type too.
    s->SetInt("Setting.string.number", 5);
    EXPECT_EQ(s->GetInt("Setting.string.number"), 5);
    EXPECT_EQ(s->GetString("Setting.string.number", "gone"), "gone");
}

TEST(SettingsStoreValues, MissingKeysGiveDefaults) {
    auto s = SettingsStore::InMemory();
    EXPECT_FALSE(s->HasSetting("Setting.CurrentLevel"));
    EXPECT_EQ(s->GetInt("Setting.CurrentLevel"), 0);
    EXPECT_EQ(s->GetInt("Setting.CurrentLevel", 3), 3);
    EXPECT_TRUE(s->GetBool("Setting.MusicMuted", true));
    EXPECT_EQ(s->GetFloat("Setting.MusicVolume", 0.5f), 0.5f);
    EXPECT_EQ(s->GetString("Setting.UserMoney", "0"), "0");
    EXPECT_FALSE(s->GetJson("Setting.User").has_value());
    EXPECT_FALSE(s->TypeOf("Setting.User").has_value());
    // Looking up missing keys must not create them or leave something to commit.
    EXPECT_FALSE(s->Dirty());
}

TEST(SettingsStoreValues, ObjectsThroughTheirJsonForm) {
    auto s = SettingsStore::InMemory();
    const std::vector<ItemCapacityModel> shelves = {{11, 3}, {12, 0}, {-2, 45}};
    s->SetObject("Setting.ShelfData2", shelves);
    // The type is spelled out because it cannot be deduced from {}.
    EXPECT_EQ(s->GetObject<std::vector<ItemCapacityModel>>("Setting.ShelfData2", {}), shelves);
    EXPECT_EQ(*s->GetJson("Setting.ShelfData2"), json::parse(R"([{"Id":11,"Capacity":3},{"Id":12,"Capacity":0},
                                                                  {"Id":-2,"Capacity":45}])"));

    const std::vector<ItemCapacityModel> fallback = {{1, 1}};
    // Stored JSON of another shape, a key of another type, and a missing key all give the default.
    s->SetJson("Setting.ShelfData3", json{{"Id", "eleven"}});
    // This text would parse as a valid list, but it was stored as a string, and the stored type
    // decides.
    s->SetString("Setting.ShelfData4", R"([{"Id":1,"Capacity":2}])");
    EXPECT_EQ(s->GetObject("Setting.ShelfData3", fallback), fallback);
    EXPECT_EQ(s->GetObject("Setting.ShelfData4", fallback), fallback);
    EXPECT_EQ(s->GetObject("Setting.ShelfData5", fallback), fallback);
    EXPECT_EQ(s->GetObject<std::vector<int>>("Setting.ShelfData3", {7}), std::vector<int>{7});
}

TEST(SettingsStoreValues, HasRemoveAndRemoveAll) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        auto s = SettingsStore::Open(path);
        s->SetInt("b", 1);
        s->SetString("a", "x");
        s->SetBool("c", true);
        // Names come back sorted, although the keys were set in the order b, a, c.
        EXPECT_EQ(s->GetAllSettingNames(), (std::vector<std::string>{"a", "b", "c"}));
        // The result tells whether the key existed, so a second removal gives false.
        EXPECT_TRUE(s->RemoveSetting("b"));
        EXPECT_FALSE(s->RemoveSetting("b"));
        EXPECT_FALSE(s->RemoveSetting("never"));
        EXPECT_FALSE(s->HasSetting("b"));
        EXPECT_EQ(s->GetInt("b", -1), -1);
        // Key b was set and removed before this first commit, so it must be absent from the file
        // when it is reopened.
        ASSERT_TRUE(s->Commit());
    }
    {
        auto s = SettingsStore::Open(path);
        EXPECT_EQ(s->GetAllSettingNames(), (std::vector<std::string>{"a", "c"}));
        // A removal of a key that is already on disk reaches the disk too.
        EXPECT_TRUE(s->RemoveSetting("a"));
        ASSERT_TRUE(s->Commit());
        EXPECT_EQ(RowsOnDisk(path, "a"), 0);
        s->SetInt("d", 4);
        // This drops c, which is on disk, together with d, which was never committed. No Commit
        // follows, so the destructor has to write the wipe and the later "e" with the same outcome
        // as in memory.
        s->RemoveAllSettings();
        s->SetInt("e", 5);  // written after the wipe: survives it
        EXPECT_EQ(s->GetAllSettingNames(), std::vector<std::string>{"e"});
    }
    auto s = SettingsStore::Open(path);
    EXPECT_EQ(s->GetAllSettingNames(), std::vector<std::string>{"e"});
}

TEST(SettingsStorePersistence, EveryTypeSurvivesReopening) {
    TempDir dir;
    const std::string path = dir.File("nested/deeper/settings.db");  // parents are created
    {
        auto s = SettingsStore::Open(path);
        EXPECT_EQ(s->Path(), path);
        EXPECT_FALSE(s->IsInMemory());
        SetAllCases(*s);
    }  // the destructor commits
    auto s = SettingsStore::Open(path);
    ExpectAllCases(*s);
    // Loading the rows does not count as a change.
    EXPECT_FALSE(s->Dirty());
    EXPECT_EQ(s->Count(), ValueCases().size());
}

TEST(SettingsStorePersistence, WritesAreVisibleAtOnceButReachTheFileOnlyOnCommit) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    auto s = SettingsStore::Open(path);
    EXPECT_FALSE(s->Dirty());
    ASSERT_TRUE(s->Commit());
    EXPECT_EQ(s->CommitCount(), 0u);  // nothing changed, nothing written

    s->SetString("Setting.UserMoney", "120");
    s->SetInt("Setting.CurrentLevel", 2);
    EXPECT_TRUE(s->Dirty());
    EXPECT_EQ(s->GetString("Setting.UserMoney"), "120");
    // The table already exists and is empty: opening the store creates it, while the two values
    // are still in memory.
    EXPECT_EQ(RowsOnDisk(path), 0);

    ASSERT_TRUE(s->Commit());
    EXPECT_FALSE(s->Dirty());
    EXPECT_EQ(s->CommitCount(), 1u);
    EXPECT_EQ(RowsOnDisk(path), 2);

    // Writing a value that is already stored changes nothing.
    s->SetString("Setting.UserMoney", "120");
    s->SetInt("Setting.CurrentLevel", 2);
    EXPECT_FALSE(s->Dirty());
    s->SetFloat("Setting.CurrentLevel", 2);  // same text, other type: a change
    EXPECT_TRUE(s->Dirty());

    s->RemoveSetting("Setting.UserMoney");
    // The removal is pending, so the row stays on disk until the next commit.
    EXPECT_EQ(RowsOnDisk(path, "Setting.UserMoney"), 1);
    ASSERT_TRUE(s->Commit());
    EXPECT_EQ(RowsOnDisk(path, "Setting.UserMoney"), 0);
    // Commit has been called three times, but the first call had nothing to write and is not
    // counted.
    EXPECT_EQ(s->CommitCount(), 2u);
}

TEST(SettingsStorePersistence, ACommitThatFailsKeepsItsChangesForTheNextOne) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    auto s = SettingsStore::Open(path);
    s->SetInt("Setting.CurrentLevel", 1);
    ASSERT_TRUE(s->Commit());

    // Another program holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // In WAL mode this keeps other writers out but lets readers in, so commits fail below while a
    // second store can still load.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    s->SetInt("Setting.CurrentLevel", 2);
    s->RemoveSetting("missing");
    {
        LogCapture log;
        EXPECT_FALSE(s->Commit());
        // The second failure belongs to the same streak, which is why one warning is expected for
        // both.
        EXPECT_FALSE(s->Commit());
        EXPECT_EQ(log.Warnings().size(), 1u);  // one warning per failing streak, not per frame
    }
    // The failed commits must neither drop the pending change nor mark it as saved.
    EXPECT_TRUE(s->Dirty());
    EXPECT_EQ(s->GetInt("Setting.CurrentLevel"), 2);
    {
        // A second store can still open the file meanwhile: a lock is not damage.
        LogCapture log;
        auto reader = SettingsStore::Open(path);
        // The last committed value; the pending 2 lives only in the memory of the first store.
        EXPECT_EQ(reader->GetInt("Setting.CurrentLevel"), 1);
        EXPECT_TRUE(log.Warnings().empty());
        EXPECT_TRUE(CorruptFiles(dir, "settings.db").empty());
    }
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The lock is gone, and the same store writes the kept change without a new Set call.
    EXPECT_TRUE(s->Commit());
    EXPECT_FALSE(s->Dirty());
    // Closes the first store so that the 2 below can have come only from the file.
    s.reset();
    EXPECT_EQ(SettingsStore::Open(path)->GetInt("Setting.CurrentLevel"), 2);
}

TEST(SettingsStorePersistence, FileIsInWalMode) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    auto s = SettingsStore::Open(path);
    s->SetInt("x", 1);
    ASSERT_TRUE(s->Commit());
    sqlite3* db = nullptr;
    // The WAL setting is recorded in the database file, so an unrelated connection reports it too.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite owns this text and releases it on finalize, so it is compared first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SettingsStoreExport, ToJsonKeepsEveryTypeThroughImport) {
    auto a = SettingsStore::InMemory();
    SetAllCases(*a);
    json doc = a->ToJson();
    // Each key exports as an object holding its type name and its value; without the type, 5 and
    // 5.0 could be confused on the way back.
    EXPECT_EQ(doc["Setting.int.max"], (json{{"type", "int"}, {"value", 2147483647}}));
    EXPECT_EQ(doc["Setting.bool.false"], (json{{"type", "bool"}, {"value", false}}));
    // The export uses the short text of the float. Plain widening of 0.1f to double would print
    // 0.10000000149011612.
    EXPECT_EQ(doc["Setting.float.tenth"]["value"].dump(), "0.1");
    EXPECT_EQ(doc["Setting.string.number"], (json{{"type", "string"}, {"value", "5"}}));
    EXPECT_EQ(doc["Setting.json.object"]["value"]["IsSoundOn"], true);

    // Through text, as an exported file would go.
    json reread = json::parse(doc.dump());
    auto b = SettingsStore::InMemory();
    b->SetInt("stale", 1);
    std::string error;
    ASSERT_TRUE(b->ImportJson(reread, &error)) << error;
    EXPECT_FALSE(b->HasSetting("stale"));  // the import replaces everything
    // This covers the NaN and infinity cases too. JSON has no number literal for them, so the
    // export has to carry them in another form.
    ExpectAllCases(*b);
    EXPECT_EQ(b->ToJson(), doc);
}

TEST(SettingsStoreExport, ImportOfTheSameContentChangesNothing) {
    TempDir dir;
    auto s = SettingsStore::Open(dir.File("settings.db"));
    SetAllCases(*s);
    ASSERT_TRUE(s->Commit());
    // An import replaces the whole content, but entries equal to the stored ones do not count as
    // changes, so the store stays clean.
    ASSERT_TRUE(s->ImportJson(s->ToJson()));
    EXPECT_FALSE(s->Dirty());
    // An empty object is a valid document and means that no keys remain.
    ASSERT_TRUE(s->ImportJson(json::object()));
    EXPECT_EQ(s->Count(), 0u);
    ASSERT_TRUE(s->Commit());
    EXPECT_EQ(RowsOnDisk(s->Path()), 0);
}

TEST(SettingsStoreExport, ImportRejectsOtherFormsAndKeepsTheContent) {
    struct Case {
        const char* what;
        json doc;
        // Text the error has to contain, so that the message points at the offending key or type.
        const char* mentions;
    };
    // Braced pairs that start with a string become JSON objects. The range cases sit just outside
    // the limits: 2147483648 is one above the largest int32 and -2147483649 one below the
    // smallest, while 1e300 fits a double but not a float.
    const Case cases[] = {
        {"not an object", json::array({1, 2}), "object"},
        {"plain value", json{{"k", 5}}, "\"k\""},
        {"missing value", json{{"k", {{"type", "int"}}}}, "\"k\""},
        {"extra member", json{{"k", {{"type", "int"}, {"value", 1}, {"note", "x"}}}}, "\"k\""},
        {"unknown type", json{{"k", {{"type", "double"}, {"value", 1.0}}}}, "double"},
        {"type not a string", json{{"k", {{"type", 3}, {"value", 1}}}}, "\"k\""},
        {"int with fraction", json{{"k", {{"type", "int"}, {"value", 1.5}}}}, "\"k\""},
        {"int too large", json{{"k", {{"type", "int"}, {"value", 2147483648LL}}}}, "\"k\""},
        {"int too small", json{{"k", {{"type", "int"}, {"value", -2147483649LL}}}}, "\"k\""},
        {"bool as number", json{{"k", {{"type", "bool"}, {"value", 1}}}}, "\"k\""},
        {"float as text", json{{"k", {{"type", "float"}, {"value", "1.5"}}}}, "\"k\""},
        {"float out of range", json{{"k", {{"type", "float"}, {"value", 1e300}}}}, "\"k\""},
        {"string as number", json{{"k", {{"type", "string"}, {"value", 5}}}}, "\"k\""},
        {"good then bad", json{{"a", {{"type", "int"}, {"value", 1}}}, {"k", {{"type", "bool"}, {"value", "no"}}}},
         "\"k\""},
    };
    for (const Case& c : cases) {
        auto s = SettingsStore::InMemory();
        s->SetString("kept", "yes");
        // Clears the dirty flag, so the check at the end sees whether the refused import set it.
        ASSERT_TRUE(s->Commit());
        std::string error;
        EXPECT_FALSE(s->ImportJson(c.doc, &error)) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
        // In "good then bad" the entry "a" is valid on its own, yet it must not be kept: an import
        // applies completely or not at all.
        EXPECT_EQ(s->GetAllSettingNames(), std::vector<std::string>{"kept"}) << c.what;
        EXPECT_FALSE(s->Dirty()) << c.what;
    }
}

TEST(SettingsStoreEngine, CommitsOnceAtTheEndOfEachFrameThatChangedSomething) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    Engine e;
    auto s = SettingsStore::Open(path);
    s->AttachTo(e);
    // A late system writes, as the autosave does; the end of the same frame commits.
    int writesPerFrame = 0;
    int frame = 0;
    // This system is added after the store was attached, yet its writes must be committed in the
    // same frame, so the commit has to come after the Late phase.
    e.AddSystem(FramePhase::Late, [&] {
        ++frame;
        // Storing the frame number gives each key a new value per frame; an unchanged value would
        // not make the store dirty. The names k0 to k2 repeat, so three writes per frame keep the
        // row count at 3.
        for (int i = 0; i < writesPerFrame; ++i) s->SetInt(fmt::format("k{}", i), frame);
    });

    e.Frame(0.016f);
    EXPECT_EQ(s->CommitCount(), 0u);
    writesPerFrame = 3;
    e.Frame(0.016f);
    // Three writes in one frame make a single commit.
    EXPECT_EQ(s->CommitCount(), 1u);
    EXPECT_FALSE(s->Dirty());
    EXPECT_EQ(RowsOnDisk(path), 3);
    e.Frame(0.016f);
    EXPECT_EQ(s->CommitCount(), 2u);
    writesPerFrame = 0;
    e.Frame(0.016f);
    e.Frame(0.016f);
    // Two frames without writes add no commits.
    EXPECT_EQ(s->CommitCount(), 2u);

    s->Detach();
    s->SetInt("late", 1);
    e.Frame(0.016f);
    EXPECT_EQ(s->CommitCount(), 2u);
    // Without the engine hook, the write waits in memory.
    EXPECT_TRUE(s->Dirty());
    s->AttachTo(e);
    e.Frame(0.016f);
    // The frame after attaching again picks up the change that was made while detached.
    EXPECT_EQ(s->CommitCount(), 3u);
}

TEST(SettingsStoreEngine, EitherMayGoFirst) {
    {
        Engine e;
        auto s = SettingsStore::InMemory();
        s->AttachTo(e);
        s.reset();  // the store detaches itself
        // If the destroyed store had left its hook behind, this frame would call into freed
        // memory.
        e.Frame(0.016f);
    }
    auto s = SettingsStore::InMemory();
    {
        // The reverse order: the engine dies while the store is still attached to it.
        Engine e;
        s->AttachTo(e);
        s->SetInt("x", 1);
        e.Frame(0.016f);
        EXPECT_EQ(s->CommitCount(), 1u);
    }
    s->SetInt("x", 2);
    s->Detach();  // the engine is gone: nothing to remove
    // Committing by hand must keep working after the engine has gone.
    EXPECT_TRUE(s->Commit());
}

TEST(SettingsStoreRecovery, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    auto garbage = [](const std::string& path) {
        std::string bytes(5000, '\0');
        // A fixed formula instead of random numbers, so each run sees the same bytes.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + 13) % 251);
        WriteBytes(path, bytes);
    };
    auto foreignSchema = [](const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // A healthy database that belongs to something else: SQLite opens it without complaint,
        // and the store has to notice the missing settings table.
        sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    auto ourMarkWrongColumns = [](const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The application id is set, but the table has columns k and v and no key column, so the
        // id alone must not be enough to accept the file.
        sqlite3_exec(db, "PRAGMA application_id = 1397246800; CREATE TABLE settings(k TEXT, v TEXT);", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    auto damagedPages = [](const std::string& path) {
        {
            auto s = SettingsStore::Open(path);
            // 400 values of 200 bytes fill about 80,000 bytes, many pages. Leaving the scope
            // commits and closes the store, so the data is in the main file when it is read back.
            for (int i = 0; i < 400; ++i) s->SetString(fmt::format("key{}", i), std::string(200, 'v'));
        }
        std::string bytes = ReadBytes(path);
        ASSERT_GT(bytes.size(), 20000u);
        // The first 4096 bytes stay intact, so the file still starts like a good database and the
        // damage lies in the pages behind.
        for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = char(0xA5 ^ (i & 0xFF));
        WriteBytes(path, bytes);
    };
    auto damagedSchemaPage = [](const std::string& path) {
        {
            auto s = SettingsStore::Open(path);
            s->SetInt("Setting.CurrentLevel", 3);
        }
        std::string bytes = ReadBytes(path);
        // The SQLite header takes up the first 100 bytes. It is kept, so the file is recognised as
        // a database while the schema after it is ruined.
        for (size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = char(0x5A ^ (i & 0x3F));
        WriteBytes(path, bytes);
    };
    // These 15 bytes are not even the full 16-byte signature, which ends in a NUL.
    auto truncatedHeader = [](const std::string& path) { WriteBytes(path, "SQLite format 3"); };
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"garbage bytes", garbage},
        {"foreign schema", foreignSchema},
        {"our mark, wrong columns", ourMarkWrongColumns},
        {"damaged pages", damagedPages},
        {"damaged schema page", damagedSchemaPage},
        {"truncated header", truncatedHeader},
    };
    for (auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string path = dir.File("settings.db");
        make(path);
        const std::string before = ReadBytes(path);
        ASSERT_FALSE(before.empty());

        LogCapture log;
        auto s = SettingsStore::Open(path);
        std::vector<std::string> moved = CorruptFiles(dir, "settings.db");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadBytes(moved[0]), before);  // moved untouched, never rewritten
        // One warning for the whole recovery, and it names both the original path and the place
        // where the old file went.
        ASSERT_EQ(log.Warnings().size(), 1u);
        EXPECT_NE(log.Warnings()[0].find(path), std::string::npos);
        EXPECT_NE(log.Warnings()[0].find(moved[0]), std::string::npos);
        EXPECT_TRUE(log.Errors().empty());

        // The replacement lives on disk under the original name and is not a fallback in memory.
        EXPECT_FALSE(s->IsInMemory());
        EXPECT_EQ(s->Count(), 0u);
        s->SetInt("Setting.CurrentLevel", 1);
        s.reset();
        auto again = SettingsStore::Open(path);
        EXPECT_EQ(again->GetInt("Setting.CurrentLevel"), 1);
        // Still the one old copy: the replacement file opens as healthy and is not moved aside in
        // its turn.
        EXPECT_EQ(CorruptFiles(dir, "settings.db").size(), 1u);
    }
}

TEST(SettingsStoreRecovery, CompanionFilesMoveTooAndNothingIsOverwritten) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    std::vector<std::string> firstBytes = {"first broken file", "first wal", "first shm"};
    WriteBytes(path, firstBytes[0]);
    WriteBytes(path + "-wal", firstBytes[1]);
    WriteBytes(path + "-shm", firstBytes[2]);
    LogCapture log;
    // Opening moves the three files aside and starts a new database; reset closes it so that the
    // path can be overwritten below.
    SettingsStore::Open(path).reset();
    // The same name again within the same second must not replace the first one.
    WriteBytes(path, "second broken file");
    // No -shm file is written this time, which is why the check below expects one for the first
    // set alone.
    WriteBytes(path + "-wal", "second wal");
    SettingsStore::Open(path).reset();

    std::vector<std::string> moved;
    // Keeps the main files; their companions are looked up from these names afterwards. The size
    // test guards substr, which throws when its start lies beyond the end of the string.
    for (const std::string& f : CorruptFiles(dir, "settings.db"))
        if (f.size() < 4 || (f.substr(f.size() - 4) != "-wal" && f.substr(f.size() - 4) != "-shm"))
            moved.push_back(f);
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents = {ReadBytes(moved[0]), ReadBytes(moved[1])};
    // The file names need not sort in the order of creation, so the contents are sorted before
    // comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken file", "second broken file"}));
    for (const std::string& m : moved) {
        // Identifies which set this is, because the companions must have moved along with their
        // own main file.
        bool first = ReadBytes(m) == firstBytes[0];
        EXPECT_EQ(ReadBytes(m + "-wal"), first ? "first wal" : "second wal");
        if (first) {
            EXPECT_EQ(ReadBytes(m + "-shm"), "first shm");
        }
    }
    // One warning per set, not one for each file moved.
    EXPECT_EQ(log.Warnings().size(), 2u);
    auto s = SettingsStore::Open(path);
    EXPECT_EQ(s->Count(), 0u);
    EXPECT_EQ(log.Warnings().size(), 2u);  // the fresh file opens cleanly
}

TEST(SettingsStoreRecovery, NoFileAtAllFallsBackToMemory) {
    TempDir dir;
    WriteBytes(dir.File("blocker"), "a file where a folder should be");
    // The first path needs a folder where a plain file stands, and the second is a folder itself,
    // so no database can be created at either.
    const std::string paths[] = {dir.File("blocker/settings.db"), dir.path.string(), ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        auto s = SettingsStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->IsInMemory());
        EXPECT_EQ(log.Errors().size(), 1u);
        s->SetInt("x", 3);
        // A store in memory still reports a successful commit, so callers need no special case.
        EXPECT_TRUE(s->Commit());
        EXPECT_EQ(s->GetInt("x"), 3);
    }
    EXPECT_EQ(ReadBytes(dir.File("blocker")), "a file where a folder should be");
}

TEST(SettingsStorePaths, DefaultPathFollowsTheDataHome) {
    struct Saved {
        std::string name;
        // Empty and unset are different states of a variable, and both have to be restored
        // exactly.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* n : {"XDG_DATA_HOME", "HOME"}) {
        const char* v = getenv(n);
        // The value is copied because the pointer from getenv may become invalid once setenv
        // changes the variable.
        saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
    struct Case {
        const char* xdg;   // nullptr: unset
        const char* home;
        const char* expected;
    };
    // The data home is used when it is an absolute path. Empty, unset and relative values fall
    // back to .local/share under HOME.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/shopkeeper/settings.db"},
        {"", "/home/p", "/home/p/.local/share/shopkeeper/settings.db"},
        {nullptr, "/home/p", "/home/p/.local/share/shopkeeper/settings.db"},
        {"relative/dir", "/home/p", "/home/p/.local/share/shopkeeper/settings.db"},
    };
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(SettingsStore::DefaultPath("shopkeeper"), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // Restores the environment for later tests. The loop above uses EXPECT, so this is reached
    // even after a mismatch.
    for (auto& s : saved) {
        if (s.value) setenv(s.name.c_str(), s.value->c_str(), 1);
        else unsetenv(s.name.c_str());
    }
}

TEST(SettingsStoreRecovery, AFileThatCouldNotBeCreatedIsTriedAgainAndGetsTheWholeRun) {
    // A folder that cannot exist yet, like a disk that is full at start-up:
    // once the way is clear, everything of this run reaches the file.
    TempDir dir;
    WriteBytes(dir.File("blocker"), "in the way");
    const std::string path = dir.File("blocker/settings.db");
    LogCapture log;
    auto s = SettingsStore::Open(path);
    ASSERT_TRUE(s->IsInMemory());
    // The store remembers which file it wanted, which is what lets it try again later.
    EXPECT_EQ(s->WaitingForFile(), path);
    s->SetString("Setting.UserMoney", "120");
    s->SetInt("Setting.CurrentLevel", 2);
    // The file is retried once per this many commits, so the loop contains an attempt. It has to
    // fail, because the blocker is still there.
    for (uint64_t i = 0; i < SettingsStore::ReopenEveryCommits; ++i) s->Commit();
    EXPECT_TRUE(s->IsInMemory()) << "still in the way";
    fs::remove(dir.File("blocker"));
    // Changed after the first attempt, so the file has to receive the current value and not the
    // one from start-up.
    s->SetString("Setting.UserMoney", "130");
    // Just the first of these calls has a new change to save; the others still count towards the
    // next attempt.
    for (uint64_t i = 0; i < SettingsStore::ReopenEveryCommits; ++i) s->Commit();
    EXPECT_FALSE(s->IsInMemory());
    EXPECT_EQ(s->Path(), path);
    // Two rows: the level was set before there was a file and must be written along with the newer
    // money value.
    EXPECT_EQ(RowsOnDisk(path), 2);
    s.reset();
    auto again = SettingsStore::Open(path);
    EXPECT_EQ(again->GetString("Setting.UserMoney"), "130");
    EXPECT_EQ(again->GetInt("Setting.CurrentLevel"), 2);
}

TEST(SettingsStoreRecovery, ASaveThatCannotBeOpenedForNowIsNeitherMovedAsideNorOverwritten) {
    // A process short of file handles (a busy system, a leak) cannot open the
    // save or its log files for a moment. That says nothing about the save:
    // it must not be taken for a damaged one and moved aside, and the run
    // that could not read it must not later write its own fresh start over it.
    TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        auto s = SettingsStore::Open(path);
        s->SetInt("Setting.CurrentLevel", 7);
        s->SetString("Setting.UserMoney", "4321");
    }
    const std::string before = ReadBytes(path);
    int inMemory = 0;
    // Exactly `spare` handles free, whatever handles the test runner left open
    // and at what numbers: the limit goes just past the highest one in use
    // and every free number under it but `spare` is taken.
    for (int spare = 0; spare < 6; ++spare) {
        SCOPED_TRACE(spare);
        // The limits are set in a child process, so the test runner keeps its own handles. The
        // child leaves through _exit and does not run the remaining tests.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetConsoleEnabled(false);
            int highest = 2;
            // The listing includes the handle used to read the directory. That may raise the
            // highest number, but the slot is free again afterwards and is filled below.
            for (auto& e : fs::directory_iterator("/proc/self/fd"))
                highest = std::max(highest, std::atoi(e.path().filename().c_str()));
            rlimit old{};
            getrlimit(RLIMIT_NOFILE, &old);
            rlimit tight = old;
            // The limit is one more than the highest number allowed: with 9 as the highest handle
            // in use, 10 permits 0 to 9.
            tight.rlim_cur = static_cast<rlim_t>(highest + 1);
            setrlimit(RLIMIT_NOFILE, &tight);
            std::vector<int> taken;
            // Opens until the limit refuses, which fills the gaps between the handles already in
            // use.
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
            // Continuing that example, spare = 2 raises the limit to 12 and leaves exactly 10 and
            // 11 free.
            tight.rlim_cur += static_cast<rlim_t>(spare);
            setrlimit(RLIMIT_NOFILE, &tight);
            auto s = SettingsStore::Open(path);
            for (int fd : taken) ::close(fd);
            setrlimit(RLIMIT_NOFILE, &old);  // handles to spare again
            const bool loaded = s->GetInt("Setting.CurrentLevel") == 7;
            if (!loaded) {
                // Played from nothing, then the way clears: this must stay off the file.
                s->SetInt("Setting.CurrentLevel", 1);
                // Twice the retry interval, so the store comes to a retry while the file can be
                // opened again and has its chance to overwrite the save.
                for (uint64_t i = 0; i < 2 * SettingsStore::ReopenEveryCommits; ++i) s->Commit();
            }
            // _exit skips destructors, so the store is destroyed by hand; its final commit is one
            // of the writes that must not reach the save.
            s.reset();
            // 10 says the save was loaded and 11 that the run started from nothing. The parent
            // accepts both, as long as the file is unharmed.
            _exit(loaded ? 10 : 11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 11) ++inMemory;
        else EXPECT_EQ(WEXITSTATUS(status), 10);
        EXPECT_TRUE(CorruptFiles(dir, "settings.db").empty()) << "a good save was moved aside";
        // Checked in each round with the normal limits, so a harmed save is reported for the spare
        // count that caused it.
        auto s = SettingsStore::Open(path);
        EXPECT_EQ(s->GetInt("Setting.CurrentLevel"), 7);
        EXPECT_EQ(s->GetString("Setting.UserMoney"), "4321");
    }
    EXPECT_GT(inMemory, 0) << "no limit was tight enough to keep the save from opening";
}

TEST(SettingsStoreRecovery, ReadingOnlyNeverChangesOrMovesTheFile) {
    TempDir dir;
    const std::string good = dir.File("good.db"), bad = dir.File("bad.db"), missing = dir.File("none.db");
    {
        auto s = SettingsStore::Open(good);
        // The byte 0xff is not valid UTF-8. The store has to keep it as it is, and the later dump
        // has to cope with it.
        s->SetString("Setting.UserMoney", std::string("12\xff", 3));
    }
    WriteBytes(bad, std::string(4096, 'x'));
    const std::string goodBytes = ReadBytes(good);
    std::string error;
    auto s = SettingsStore::OpenReadOnly(good, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->GetString("Setting.UserMoney"), std::string("12\xff", 3));
    // Invalid text is written out replaced, never fatal.
    EXPECT_NO_THROW(s->ToJson().dump(2, ' ', false, json::error_handler_t::replace));
    // The change is accepted in memory, but neither it nor the destructor may touch the file, as
    // the byte comparison shows.
    s->SetInt("x", 1);
    s.reset();
    EXPECT_EQ(ReadBytes(good), goodBytes);

    // An unreadable file gives null and an error that names it, and it stays where it is instead
    // of being moved aside.
    EXPECT_FALSE(SettingsStore::OpenReadOnly(bad, &error));
    EXPECT_NE(error.find("bad.db"), std::string::npos);
    EXPECT_EQ(ReadBytes(bad), std::string(4096, 'x'));
    EXPECT_TRUE(CorruptFiles(dir, "bad.db").empty());

    // A missing file is not an error here: it reads as an empty store, and it must not be created
    // by looking.
    auto none = SettingsStore::OpenReadOnly(missing, &error);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0u);
    none.reset();
    EXPECT_FALSE(fs::exists(missing));
}

TEST(SettingsStoreValues, DeeplyNestedObjectsReadAsUnreadableInsteadOfCrashing) {
    // A row written by another program: a value nested 100,000 deep would
    // exhaust the stack of every recursive walk over it.
    TempDir dir;
    const std::string path = dir.File("deep.db");
    {
        // Going through the store first creates the table that the raw insert below needs.
        auto s = SettingsStore::Open(path);
        s->SetString("Setting.UserMoney", "5");
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string deep = std::string(100000, '[') + std::string(100000, ']');
        sqlite3_stmt* st = nullptr;
        // The values follow the column order key, type, value, and the row claims to be ordinary
        // JSON.
        sqlite3_prepare_v2(db, "INSERT INTO settings VALUES('Setting.ShelfData1', 'json', ?1)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, deep.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    std::string error;
    auto s = SettingsStore::OpenReadOnly(path, &error);
    ASSERT_TRUE(s) << error;
    // The unreadable value looks like a missing one to the caller, although its row is in the
    // table.
    EXPECT_FALSE(s->GetJson("Setting.ShelfData1"));
    json all = s->ToJson();
    // The export leaves out the one bad entry and still delivers its neighbour.
    EXPECT_FALSE(all.contains("Setting.ShelfData1"));
    EXPECT_EQ(all["Setting.UserMoney"]["value"], "5");
}
