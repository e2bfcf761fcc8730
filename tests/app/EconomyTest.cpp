#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The shipped economy: what a level designer tunes, checked as a player meets it.
namespace {
namespace fs = std::filesystem;

// The store world's component of a level scene.
nlohmann::json StoreOf(const nlohmann::json& node) {
    for (const auto& c : node.value("components", nlohmann::json::array()))
        if (c.contains("SingleMoneyPileAmount") && c.contains("UpgradeList")) return c;
    for (const auto& ch : node.value("children", nlohmann::json::array()))
        if (auto s = StoreOf(ch); !s.is_null()) return s;
    return nullptr;
}

std::string Report(const fs::path& dir, const std::string& args) {
    fs::remove_all(dir);
    std::string cmd = std::string(SHOPKEEPER_BINARY) + " report " + args + " --out " + dir.string() + " > " +
                      (dir.parent_path() / (dir.filename().string() + ".txt")).string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dir.parent_path() / (dir.filename().string() + ".txt"));
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
}  // namespace

// Every extra-money tier adds at least one bundle a good over the tier below.
TEST(Economy, EveryExtraMoneyTierPaysMoreBundlesAGood) {
    for (int level = 1; level <= 7; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/level_" + std::to_string(level) + ".json");
        ASSERT_TRUE(in.good());
        auto doc = nlohmann::json::parse(in);
        nlohmann::json store;
        for (const auto& root : doc["objects"])
            if (store = StoreOf(root); !store.is_null()) break;
        ASSERT_FALSE(store.is_null());
        int64_t price = store.value("GoodsPrice", 0), pile = store.value("SingleMoneyPileAmount", 20);
        ASSERT_GT(pile, 0);
        int64_t bundles = price / pile;
        EXPECT_GE(bundles, 1);
        for (const auto& u : store["UpgradeList"]) {
            if (u.value("UpgradeType", "") != "ExtraMoney") continue;
            for (const auto& tier : u["ExtraMoneyConfig"]) {
                int64_t withTier = (price + tier["Amount"].get<int64_t>()) / pile;
                EXPECT_GT(withTier, bundles) << "tier of " << tier["Amount"] << " pays " << withTier << " bundles";
                bundles = withTier;
            }
        }
    }
}

// The built-in player's first hour in level 1: the first unlock within the
// first minute, out through the exit after 15 to 30 minutes; the report
// writes its CSV every 10 s, its chart and its summary.
TEST(Economy, TheBotBuysWithinAMinuteAndLeavesLevelOneInFifteenToThirtyMinutes) {
    fs::path dir = fs::path(sk::test::ScratchDir()) / "economy_report";
    std::string summary = Report(dir, "--minutes 32 --seed 5");
    std::ifstream csv(dir / "report.csv");
    std::string header;
    std::getline(csv, header);
    EXPECT_EQ(header, "time_s,level,purse,desk,sales,customers_served,vips,unlocks_bought");
    int rows = 0, firstBuy = -1, exitAt = -1;
    for (std::string line; std::getline(csv, line); ++rows) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
        ASSERT_EQ(f.size(), 8u) << line;
        int t = std::stoi(f[0]);
        if (firstBuy < 0 && std::stoi(f[7]) > 0) firstBuy = t;
        if (exitAt < 0 && std::stoi(f[1]) > 1) exitAt = t;
    }
    EXPECT_EQ(rows, 32 * 6);
    EXPECT_GT(firstBuy, 0);
    EXPECT_LE(firstBuy, 60);
    EXPECT_GE(exitAt, 15 * 60) << summary;
    EXPECT_LE(exitAt, 30 * 60) << summary;
    EXPECT_NE(summary.find("arrived in level 2"), std::string::npos) << summary;
    std::ifstream svg(dir / "purse.svg");
    std::string chart((std::istreambuf_iterator<char>(svg)), {});
    EXPECT_NE(chart.find("<polyline"), std::string::npos);
    EXPECT_NE(chart.find("function 40"), std::string::npos);  // the exit's purchase is marked
}
