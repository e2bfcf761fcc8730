// The save tools and the command line against bad data: read-only commands
// never change or move the save, writes that fail say so with a status, and
// numbers out of range or not finite are refused with one line.
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/framework/SettingsStore.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// What one run of the game left behind. The two streams are kept apart so that a test can look for
// the reason on the error stream and parse the output as JSON.
struct Outcome {
    int status;
    std::string out, err;
};

// Emptied on each call, so files from an earlier run cannot show up in a Listing.
fs::path Dir(const std::string& name) {
    fs::path d = fs::path(sk::test::ScratchDir()) / ("hostile_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Read as binary, to compare bytes exactly. A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the game to its end, then reads both streams back from files in the test's folder. A status
// of -1 means the command did not end by a normal exit, which lets a test tell a refusal from a
// crash.
Outcome Game(const fs::path& dir, const std::string& args) {
    std::string cmd = std::string(SHOPKEEPER_BINARY) + " " + args + " > " + (dir / "out.txt").string() + " 2> " +
                      (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Read(dir / "out.txt"), Read(dir / "err.txt")};
}

// Leaves out the two files Game itself writes, since they would make the folder look changed after
// a run. The names are sorted because a directory is walked in no fixed order. Only names are
// compared, so contents need a check of their own with Read.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "out.txt" && e.path().filename() != "err.txt")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(HostileInput, ReadOnlySaveCommandsNeverChangeOrMoveTheSave) {
    fs::path dir = Dir("readonly");
    const fs::path save = dir / "save.db", backup = dir / "backup.json";
    // 3000 bytes of plain text: the file exists and can be opened, but has no database header.
    std::ofstream(save, std::ios::binary) << std::string(3000, 'x');  // not a save at all
    std::ofstream(backup) << "earlier export";
    const auto before = Listing(dir);
    // The export is aimed at a file that already exists, to show that a failing export does not
    // cut it short before the save has been read.
    for (const std::string& action : {std::string("show"), "export " + backup.string()}) {
        SCOPED_TRACE(action);
        Outcome r = Game(dir, "save " + action + " --save " + save.string());
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("save.db"), std::string::npos) << r.err;
        // A damaged save renamed out of the way, or a side file created next to it, would change
        // this list.
        EXPECT_EQ(Listing(dir), before) << "nothing moved aside, nothing created";
        EXPECT_EQ(Read(save), std::string(3000, 'x'));
        EXPECT_EQ(Read(backup), "earlier export") << "a failed export leaves the earlier one whole";
    }
    // No save yet: shown as empty, and still none afterwards.
    fs::path fresh = dir / "fresh.db";
    Outcome r = Game(dir, "save show --save " + fresh.string());
    // A missing save is not an error, unlike an unreadable one: the status is 0 and the output an
    // empty object.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(json::parse(r.out), json::object());
    EXPECT_FALSE(fs::exists(fresh));
}

TEST(HostileInput, InvalidTextInTheSaveIsEscapedEverywhereItIsShown) {
    fs::path dir = Dir("utf8");
    const fs::path save = dir / "save.db";
    {
        // Closed at the end of this scope, before the game opens the same file.
        auto store = sk::SettingsStore::Open(save.string());
        store->SetString("Setting.UserMoney", "100");
        // Four bytes: E, n, 0xFF and 0xFE. The last two cannot occur in UTF-8, and the JSON
        // library refuses such text by default both when writing and when parsing.
        store->SetString("Setting.Language", std::string("En\xff\xfe", 4));
    }
    Outcome show = Game(dir, "save show --save " + save.string());
    ASSERT_EQ(show.status, 0) << show.err;
    // Parsing is itself a check: raw invalid bytes in the output would make it throw. The purse
    // shows that one bad value does not cost the others.
    EXPECT_EQ(json::parse(show.out)["Setting.UserMoney"]["value"], "100");
    ASSERT_EQ(Game(dir, "save export " + (dir / "e.json").string() + " --save " + save.string()).status, 0);
    // Export and show have to agree on the whole document, the escaped value included.
    EXPECT_EQ(json::parse(Read(dir / "e.json")), json::parse(show.out));
    Outcome dump = Game(dir, "--headless --frames 5 --save " + save.string() + " --dump " + (dir / "d.json").string());
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(json::parse(Read(dir / "d.json"))["settings"].contains("Setting.Language"));
}

TEST(HostileInput, WritesThatFailEndWithAStatusAndTheReason) {
    fs::path dir = Dir("full");
    const fs::path save = dir / "save.db";
    // Creates a good save first, so that the failures below come from the output and not from the
    // input.
    ASSERT_EQ(Game(dir, "--headless --frames 3 --save " + save.string()).status, 0);
    // On Linux /dev/full opens normally and fails on writing with "no space left". Buffered output
    // may meet that error only when it is flushed or closed, so checking that the file opened is
    // not enough. The third case fails earlier, because the parent folders do not exist.
    for (const std::string& args : {"save export /dev/full --save " + save.string(),
                                    "--headless --frames 3 --save " + save.string() + " --dump /dev/full",
                                    "save export " + (dir / "no/such/folder/x.json").string() + " --save " + save.string()}) {
        SCOPED_TRACE(args);
        Outcome r = Game(dir, args);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.err.empty());
    }
    // Shown to an output that cannot take it.
    std::string cmd = std::string(SHOPKEEPER_BINARY) + " save show --save " + save.string() + " > /dev/full 2>/dev/null";
    // Run directly, because Game would send the output to out.txt. The error stream is dropped, so
    // only the status is checked here.
    int rc = std::system(cmd.c_str());
    EXPECT_NE(WEXITSTATUS(rc), 0);
}

// An import is all or nothing: one bad entry has to leave the stored values as they were. The
// purse of 250 is the witness, read back after each refused import.
TEST(HostileInput, ImportChecksEveryKnownKeyBeforeReplacingAnything) {
    fs::path dir = Dir("import");
    const fs::path save = dir / "save.db";
    {
        auto store = sk::SettingsStore::Open(save.string());
        store->SetString("Setting.UserMoney", "250");
    }
    struct Case {
        const char* key;
        json entry;
    };
    // The cases cover a level out of range, a wrong type for a known key, text that is not a
    // number, a negative value, a list of mixed types, a misspelt inner key and a shelf entry
    // without its Capacity.
    for (const Case& c : {Case{"Setting.CurrentLevel", {{"type", "int"}, {"value", 999}}},
                          Case{"Setting.CurrentLevel", {{"type", "string"}, {"value", "1"}}},
                          Case{"Setting.UserMoney", {{"type", "string"}, {"value", "abc"}}},
                          Case{"Setting.UserMoney", {{"type", "int"}, {"value", 5}}},
                          Case{"Setting.ChargeSpeed", {{"type", "float"}, {"value", -1}}},
                          Case{"Setting.UnlockedFunctions1", {{"type", "json"}, {"value", {1, "2"}}}},
                          Case{"Setting.UpgradeItem1", {{"type", "json"}, {"value", {{"Setting.VipTips1", {{"Valu", 1}}}}}}},
                          Case{"Setting.ShelfData1", {{"type", "json"}, {"value", {{{"Id", 1}}}}}}}) {
        SCOPED_TRACE(fmt::format("{} {}", c.key, c.entry.dump()));
        // A valid purse of 10 goes along with the bad entry, so a partial import would show as 10
        // instead of 250. In the two purse cases the bad entry takes its place.
        json doc = {{"Setting.UserMoney", {{"type", "string"}, {"value", "10"}}}};
        doc[c.key] = c.entry;
        std::ofstream(dir / "in.json") << doc.dump();
        Outcome r = Game(dir, "save import " + (dir / "in.json").string() + " --save " + save.string());
        EXPECT_NE(r.status, 0);
        // The message has to name the offending key and say what was expected, so that a user can
        // correct the file.
        EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("expected"), std::string::npos) << r.err;
        // Reopened from disk for each case and closed at the end of the pass, before the next
        // import runs.
        auto store = sk::SettingsStore::Open(save.string());
        EXPECT_EQ(store->GetString("Setting.UserMoney"), "250") << "nothing was replaced";
    }
    // The counterpart: the same keys with acceptable values go through, and the purse changes from
    // 250 to 10.
    json good = {{"Setting.CurrentLevel", {{"type", "int"}, {"value", 2}}},
                 {"Setting.UserMoney", {{"type", "string"}, {"value", "10"}}}};
    std::ofstream(dir / "in.json") << good.dump();
    EXPECT_EQ(Game(dir, "save import " + (dir / "in.json").string() + " --save " + save.string()).status, 0);
    EXPECT_EQ(sk::SettingsStore::Open(save.string())->GetString("Setting.UserMoney"), "10");
}

TEST(HostileInput, NumbersOutOfRangeOrNotFiniteAreRefusedInOneLine) {
    fs::path dir = Dir("numbers");
    auto script = [&](const std::string& text) {
        std::ofstream(dir / "s.json") << text;
        return "--headless --frames 5 --save " + (dir / "save.db").string() + " --script " + (dir / "s.json").string();
    };
    // On the command line, 99999999999999999999 is beyond 64 bits and 1e400 is beyond the largest
    // double, about 1.8e308; nan and inf parse as floating-point values but are no usable frame
    // rate.
    for (const std::string& args :
         {std::string("--headless --frames 99999999999999999999"), std::string("--headless --fps nan"),
          std::string("--headless --fps inf"), std::string("--headless --frames 1e400"),
          script(R"({"steps": [{"joystick": [1e300, 1e300], "frames": 5}]})"),
          script(R"({"steps": [{"joystick": [1, 0], "deflection": 0.5, "frames": 99999999999999}]})"),
          script(R"({"settings": {"Setting.CurrentLevel": 10000000000}, "steps": []})"),
          script(R"({"steps": [{"walk_to": "storage", "within": -1}]})"),
          script(R"({"steps": [{"press": "Tab2Button"}]})"),
          script(R"({"steps": [{"press": "UpgradeForm/Panel/Tab2Button", "timeout": -1}]})"),
          script(std::string(100000, '[') + std::string(100000, ']'))}) {
        SCOPED_TRACE(args.substr(0, 200));
        Outcome r = Game(dir, args);
        EXPECT_NE(r.status, 0);
        // Game reports -1 when the command did not exit normally, so a nonzero status alone would
        // not rule that out.
        EXPECT_NE(r.status, -1) << "refused, not crashed";
        // One to three lines and under 2000 bytes: enough for a reason, too little to echo a huge
        // input back.
        EXPECT_GE(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err.substr(0, 500);
        EXPECT_LT(r.err.size(), 2000u);
    }
}
