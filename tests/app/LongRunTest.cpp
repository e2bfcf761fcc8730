#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// Runs of many minutes of game time: the store has to keep going.
namespace {
namespace fs = std::filesystem;

fs::path Folder(const std::string& name) { return sk::test::FreshScratchFolder("long_" + name); }

int RunGame(const fs::path& dir, const std::string& args) {
    std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY + " --headless --save save.db " + args +
                      " > run.log 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

nlohmann::json Load(const fs::path& p) {
    std::ifstream in(p);
    EXPECT_TRUE(in.good()) << p;
    return nlohmann::json::parse(in, nullptr, false);
}

std::string PlayScript(const std::string& name) {
    return std::string(SHOPKEEPER_CONTENT_DIR) + "/../scripts/play/" + name + ".json";
}
}  // namespace

// All six shelves, the cashier and three assistants bought, the player idle:
// customers crowd the till, yet each is served, and the desk money keeps
// growing from one dump to the next.
TEST(LongRun, AFullStoreWithAnIdlePlayerKeepsSelling) {
    fs::path dir = Folder("full_store");
    ASSERT_EQ(RunGame(dir, "--frames 20001 --script " + PlayScript("full_store_idle")), 0);
    auto early = Load(dir / "full_store_12000.json");
    auto late = Load(dir / "full_store_20000.json");
    ASSERT_TRUE(late["checkstand"]["cashier_takeon"].get<bool>());
    // About 130 s apart: many customers' worth of money.
    EXPECT_GE(late["checkstand"]["money"].get<int>() - early["checkstand"]["money"].get<int>(), 600);
    int atTill = 0;
    for (auto& c : late["customers"]) atTill += c["state"] == "CustomerGotoCheckstandState";
    EXPECT_LT(atTill, static_cast<int>(late["customers"].size())) << late["customers"].dump();
    for (auto* d : {&early, &late})
        for (auto& group : {(*d)["customers"], (*d)["assistants"]})
            for (auto& f : group) EXPECT_NEAR(f["position"][1].get<double>(), 0.0, 0.01) << f.dump();
}

// The same seed plays the same game: every shelf choice and tip lands alike.
TEST(LongRun, TheSameSeedGivesTheSameRunAndAnotherSeedAnother) {
    auto play = [](const std::string& name, const std::string& seed) {
        fs::path dir = Folder(name);
        EXPECT_EQ(RunGame(dir, "--frames 6000 --dump dump.json " + seed + " --script " + PlayScript("full_store_idle")), 0);
        auto d = Load(dir / "dump.json");
        return d.dump();
    };
    std::string a = play("seed_a", "--seed 11"), b = play("seed_b", "--seed 11"), c = play("seed_c", "--seed 12");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// Soaks: the built-in player plays for an hour of game time with every
// invariant checked after every frame (a breach ends the run with status 3
// and its line in run.log).
TEST(Soak, TheBotPlaysAnHourFromAFreshSaveWithoutABreach) {
    fs::path dir = Folder("soak_fresh");
    int rc = RunGame(dir, "--bot --check --seed 3 --frames 216000 --dump dump.json");
    std::ifstream log(dir / "run.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    ASSERT_EQ(rc, 0) << text.substr(text.rfind("check ") == std::string::npos ? 0 : text.rfind("check "));
    auto d = Load(dir / "dump.json");
    EXPECT_NEAR(d["game_time"].get<double>(), 3600.0, 0.1);
    // It played: bought shelves and staff, and the store sold.
    EXPECT_GE(d["unlocked_functions"].size(), 5u) << d["unlocked_functions"].dump();
    EXPECT_GT(d["customer_manager"]["tick"].get<int>(), 0);
}

TEST(Soak, TheBotPlaysAnHourInTheFullyBoughtStoreWithoutABreach) {
    fs::path dir = Folder("soak_full");
    int rc = RunGame(dir, "--bot --check --seed 4 --frames 216000 --dump dump.json --script " + PlayScript("full_store_bought"));
    std::ifstream log(dir / "run.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    ASSERT_EQ(rc, 0) << text.substr(text.rfind("check ") == std::string::npos ? 0 : text.rfind("check "));
    auto d = Load(dir / "dump.json");
    EXPECT_NEAR(d["game_time"].get<double>(), 3600.0, 0.1);
    // Everything but the exit was bought; the bot earns its price, leaves and plays on in the next level.
    EXPECT_TRUE(d["checkstand"]["cashier_takeon"].get<bool>());
}
