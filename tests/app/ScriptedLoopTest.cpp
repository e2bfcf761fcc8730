#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

// The goods-and-money loop played through the headless runner the way a
// person plays it: the joystick walks the figure from fixture to fixture.
namespace {
namespace fs = std::filesystem;

fs::path RunScript(const std::string& name, int frames) {
    fs::path dir = sk::test::FreshScratchFolder("loop_" + name);
    std::string script = std::string(SHOPKEEPER_CONTENT_DIR) + "/../scripts/play/" + name + ".json";
    std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY + " --headless --frames " +
                      std::to_string(frames) + " --save save.db --script " + script + " > run.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir;
}

nlohmann::json Load(const fs::path& p) {
    std::ifstream in(p);
    EXPECT_TRUE(in.good()) << p;
    return nlohmann::json::parse(in, nullptr, false);
}
}  // namespace

TEST(ScriptedLoop, StockServeCollect) {
    fs::path dir = RunScript("first_loop", 2200);
    auto storage = Load(dir / "after_storage.json");
    auto desk = Load(dir / "at_desk.json");
    auto shelf = Load(dir / "after_shelf.json");
    auto collect = Load(dir / "after_collect.json");
    // The storage filled the stack.
    EXPECT_EQ(storage["player"]["capacity"], storage["player"]["max_capacity"]);
    // A customer bought from the first shelf and paid at the desk while the player stood there.
    EXPECT_LT(desk["shelves"][0]["goods"].get<int>(), 6);
    int deskMoney = desk["checkstand"]["money"];
    EXPECT_GT(deskMoney, 0);
    // The player restocked the shelf from the stack.
    EXPECT_GT(shelf["shelves"][0]["goods"].get<int>(), desk["shelves"][0]["goods"].get<int>());
    EXPECT_LT(shelf["player"]["capacity"].get<int>(), desk["player"]["capacity"].get<int>());
    // Stepping onto the desk pile moved the desk money into the purse, counted up and saved.
    int collected = shelf["checkstand"]["money"];
    EXPECT_EQ(collect["player"]["temp_money"], collected);
    EXPECT_EQ(collect["player"]["money"], collected);
    EXPECT_EQ(collect["checkstand"]["money"], 0);
    EXPECT_EQ(collect["settings"]["Setting.UserMoney"], std::to_string(collected));
}

TEST(ScriptedLoop, HiredCashierServesWhileThePlayerIsAway) {
    fs::path dir = RunScript("cashier_hired", 1700);
    auto d = Load(dir / "cashier_hired.json");
    EXPECT_EQ(d["checkstand"]["cashier_takeon"], true);
    EXPECT_EQ(d["checkstand"]["player_takeon"], false);
    EXPECT_GT(d["checkstand"]["money"].get<int>(), 0);
    EXPECT_EQ(d["player"]["money"], 0);
}

TEST(ScriptedLoop, WalkingThroughTheBoughtExitArrivesInLevelTwo) {
    fs::path dir = RunScript("exit_to_level2", 800);
    auto d = Load(dir / "level2.json");
    EXPECT_EQ(d["level"], 2);
    EXPECT_EQ(d["scenes"], nlohmann::json::array({"Assets/GameMain/Scenes/level_2"}));
    EXPECT_EQ(d["settings"]["Setting.CurrentLevel"], 2);
    // Coming from a lower level, the player starts where level 2's scene put it.
    auto scene = Load(fs::path(SHOPKEEPER_CONTENT_DIR) / "Scenes" / "level_2.json");
    nlohmann::json start;
    for (const auto& o : scene["objects"])
        if (o["name"] == "Player") start = o["position"];
    ASSERT_TRUE(start.is_array());
    EXPECT_NEAR(d["player"]["position"][0].get<float>(), start[0].get<float>(), 0.01f);
    EXPECT_NEAR(d["player"]["position"][2].get<float>(), start[2].get<float>(), 0.01f);
    EXPECT_TRUE(d["warnings"].empty()) << d["warnings"];
}

TEST(ScriptedLoop, StandingInTheUpgradeZoneOpensThePanelAndLeavingClosesIt) {
    fs::path dir = RunScript("upgrade_zone", 1200);
    auto in = Load(dir / "in_zone.json");
    auto out = Load(dir / "left_zone.json");
    auto has = [](const nlohmann::json& forms, const char* name) {
        for (auto& f : forms)
            if (f == name) return true;
        return false;
    };
    EXPECT_TRUE(has(in["forms"], "UIMoneyForm"));
    EXPECT_TRUE(has(in["forms"], "UpgradeForm")) << in["forms"];
    EXPECT_FALSE(has(out["forms"], "UpgradeForm")) << out["forms"];
    EXPECT_EQ(in["player"]["money"], 450);
    EXPECT_TRUE(in["warnings"].empty()) << in["warnings"];
}
