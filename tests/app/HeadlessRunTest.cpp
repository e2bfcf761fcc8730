/*
 * Runs the game binary as a separate process and judges it by its exit status, its JSON dump and
 * its printed text. RunGame starts it, Dump reads what it wrote, and Fresh clears a save so that a
 * run counts as a first one. State passes between two runs only through the save file, which a
 * test may edit in between with SettingsStore.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/framework/SettingsStore.h"

namespace {
// Plain concatenation, so the scratch path has to end in a separator for the file to land inside
// it.
std::string Tmp(const std::string& name) { return sk::test::ScratchDir() + name; }

// Gives back the exit status, or -1 when the command did not end by a normal exit. The game's
// output is thrown away.
int RunGame(const std::string& args) {
    std::string cmd = std::string(SHOPKEEPER_BINARY) + " " + args + " > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

nlohmann::json Dump(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The empty suffix is the database itself; -wal and -shm are the side files SQLite keeps next to
// it. Removing a file that does not exist is not an error, so this also works before the first
// run.
void Fresh(const std::string& save) {
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(save + ext);
}
}  // namespace

TEST(HeadlessRun, FirstRunReachesTheMainProcedureAndLevelOne) {
    std::string save = Tmp("run1.db"), dump = Tmp("run1.json");
    Fresh(save);
    ASSERT_EQ(RunGame("--headless --frames 120 --save " + save + " --dump " + dump), 0);
    auto d = Dump(dump);
    EXPECT_EQ(d["frame"], 120);
    // 120 frames at the default 60 a second make 2.0 s; the tolerance allows for rounding in the
    // summed frame times.
    EXPECT_NEAR(d["game_time"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(d["procedure"], "ProcedureMain");
    EXPECT_EQ(d["scenes"], nlohmann::json::array({"Assets/GameMain/Scenes/level_1"}));
    EXPECT_EQ(d["settings"]["Setting.CurrentLevel"], 1);
    EXPECT_EQ(d["level"], 1);
    EXPECT_EQ(d["player"]["money"], 0);
    EXPECT_EQ(d["player"]["max_capacity"], 6);       // the smallest capacity tier
    EXPECT_FLOAT_EQ(d["player"]["charge_speed"].get<float>(), 0.5f);  // the largest interval
    EXPECT_EQ(d["shelves"][0]["goods"], d["shelves"][0]["slots"]);     // the free first shelf is full
    EXPECT_EQ(d["unlocked_functions"], nlohmann::json::array({1}));
    // A first-time player is met by the guide at the checkstand step.
    EXPECT_EQ(d["guide"]["state"], "GuideCheckstandState");
    EXPECT_EQ(d["guide"]["progress"], 1);
    EXPECT_EQ(d["guide"]["running"], true);
    EXPECT_EQ(d["settings"]["Setting.GuideProgress"], 1);
    EXPECT_TRUE(d["guide"]["arrow_target"].is_array()) << d["guide"];
}

TEST(HeadlessRun, SecondRunRestoresSavedShelvesAndDesk) {
    std::string save = Tmp("run2.db"), dump = Tmp("run2.json");
    Fresh(save);
    // A short run creates the save that is edited below.
    ASSERT_EQ(RunGame("--headless --frames 10 --save " + save), 0);
    {
        // The inner scope closes the store before the next game process opens the same file.
        auto store = sk::SettingsStore::Open(save);
        store->SetJson("Setting.UnlockedFunctions1", {1, 2});
        // The entry with Id -1 holds the desk's money, not a shelf: its 45 comes back as the
        // checkstand's money, while shelf 2's Capacity of 4 comes back as its goods.
        store->SetJson("Setting.ShelfData1", nlohmann::json::parse(R"([{"Id":1,"Capacity":6},{"Id":2,"Capacity":4},{"Id":-1,"Capacity":45}])"));
        store->SetString("Setting.UserMoney", "75");
    }
    // 400 frames, so that the run goes past the autosave at frame 300 and the dump shows settings
    // written by the game itself.
    ASSERT_EQ(RunGame("--headless --frames 400 --save " + save + " --dump " + dump), 0);
    auto d = Dump(dump);
    EXPECT_EQ(d["shelves"][1]["goods"], 4);
    EXPECT_EQ(d["shelves"][1]["active"], true);
    EXPECT_EQ(d["checkstand"]["money"], 45);
    EXPECT_EQ(d["player"]["money"], 75);
    // The autosave at frame 300 of the level wrote the same picture back.
    auto saved = d["settings"]["Setting.ShelfData1"];
    EXPECT_EQ(saved[1]["Capacity"], 4);
    EXPECT_EQ(saved.back()["Id"], -1);
    EXPECT_EQ(saved.back()["Capacity"], 45);
}

TEST(HeadlessRun, BadArgumentsAndContentFailWithAStatus) {
    EXPECT_NE(RunGame("--headless --frames -3"), 0);
    EXPECT_NE(RunGame("--headless --fps 0"), 0);
    EXPECT_NE(RunGame("--headless --frames 5 --content /nonexistent-folder"), 0);
    // A folder that exists but holds nothing is a different failure from the missing folder above.
    std::string empty = Tmp("empty_content");
    std::filesystem::create_directories(empty);
    EXPECT_NE(RunGame("--headless --frames 5 --save " + Tmp("bad.db") + " --content " + empty), 0);
}

TEST(HeadlessRun, ValidateAcceptsTheContentAndRejectsABrokenCopy) {
    EXPECT_EQ(RunGame("validate " SHOPKEEPER_CONTENT_DIR), 0);
    std::string copy = Tmp("broken_content");
    // Copying without an overwrite option fails on files that already exist, so a copy left by an
    // earlier run has to go first.
    std::filesystem::remove_all(copy);
    std::filesystem::copy(SHOPKEEPER_CONTENT_DIR, copy, std::filesystem::copy_options::recursive);
    {
        std::ifstream in(copy + "/Scenes/level_1.json");
        auto doc = nlohmann::json::parse(in);
        // The nested braces build an array with one object in it, which is why the message below
        // points at components[0].type.
        doc["objects"][0]["components"] = {{{"type", "NoSuchComponent"}}};
        std::ofstream(copy + "/Scenes/level_1.json") << doc.dump();
    }
    // A second fault in another file: both messages are expected from one run, so validation has
    // to carry on after the first problem.
    std::ofstream(copy + "/DataTables/Scene.json") << "{ not json";
    std::string out = Tmp("validate.txt");
    std::string cmd = std::string(SHOPKEEPER_BINARY) + " validate " + copy + " > " + out + " 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_NE(WEXITSTATUS(rc), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("level_1.json: $.objects[0].components[0].type: unknown component type 'NoSuchComponent'"), std::string::npos) << text;
    EXPECT_NE(text.find("Scene.json: not valid JSON"), std::string::npos) << text;
}
