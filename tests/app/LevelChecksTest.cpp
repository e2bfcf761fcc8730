// `shopkeeper validate` on level scenes: what would only break in play is
// reported before anyone plays — exits to missing levels, families and
// references the store world reads without a check, camera views that never
// widen the view.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Validate.h"
#include "engine/core/Log.h"

using namespace sk;
using json = nlohmann::json;

namespace {

std::string Content() { return SHOPKEEPER_CONTENT_DIR; }

// A missing or malformed scene makes json::parse throw, so a wrong level number fails the test
// here instead of handing an empty document to the edits.
json ReadLevel(const std::string& dir, int level) {
    std::ifstream in(dir + "/Scenes/level_" + std::to_string(level) + ".json");
    return json::parse(in);
}
void WriteLevel(const std::string& dir, int level, const json& doc) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ValidateContent reads it back.
    std::ofstream(dir + "/Scenes/level_" + std::to_string(level) + ".json") << doc.dump(1);
}
// Returns a reference into doc, so what a case changes through it is what WriteLevel later saves;
// a copy would lose the edit. The store world is taken to be the first component of "Game", so the
// scenes must keep that order.
json& StoreWorld(json& doc) {
    for (json& o : doc["objects"])
        if (o["name"] == "Game") return o["components"][0];
    throw std::runtime_error("no Game object");
}
// Searches only the direct children of a root object with the given name, and likewise returns a
// reference into doc. A miss throws, so a renamed object cannot turn a case into a silent no-op.
json& Object(json& doc, const std::string& root, const std::string& child) {
    for (json& o : doc["objects"])
        if (o["name"] == root)
            for (json& c : o["children"])
                if (c["name"] == child) return c;
    throw std::runtime_error("no " + root + "/" + child);
}
// The view angle is stored as the name of a child of "ChangeView", so the whole child list is
// replaced by a single object carrying the new name. The value stays text, which lets a case pass
// "wide" as easily as "140".
void SetView(json& zone, const std::string& value) {
    for (json& c : zone["children"])
        if (c["name"] == "ChangeView") c["children"] = json::array({{{"name", value}}});
}

// One error per line, so an expected fragment has to come from a single error and cannot match
// across two neighbours.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& e : v) s += e + "\n";
    return s;
}

}  // namespace

// The baseline for the table below: each case breaks one scene of this same content and expects
// complaints about that scene alone, which only holds while the unedited content gives no errors.
TEST(LevelChecks, TheShippedLevelsPass) {
    Log::SetConsoleEnabled(false);
    auto errors = game::ValidateContent(Content());
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST(LevelChecks, WhatWouldOnlyBreakInPlayIsReported) {
    // breakIt edits the parsed scene of the given level in place; expected is a fragment that must
    // occur somewhere in the joined errors, not a complete message.
    struct Case {
        const char* name;
        int level;
        std::function<void(json&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"exit to a level that is not shipped", 3,
         [](json& d) {
             for (json& a : StoreWorld(d)["ActivityList"])
                 if (a["ActivityType"] == "ChangeLevel" && a["ChangeLevelConfig"]["TargetLevel"] == 4)
                     a["ChangeLevelConfig"]["TargetLevel"] = 9;
         },
         "the exit leads to level 9, which has no scene (Scenes/level_9.json)"},
        {"a family the loaders need is missing", 2,
         [](json& d) {
             json& list = StoreWorld(d)["UpgradeList"];
             // Erasing shifts the next entry into slot i, so i steps back to visit it. At i = 0
             // the unsigned index wraps to its maximum and ++i brings it back to 0.
             for (size_t i = 0; i < list.size(); ++i)
                 if (list[i]["UpgradeType"] == "VipTips") list.erase(i--);
         },
         "no \"VipTips\" upgrade family"},
        {"a family without tiers", 6,
         [](json& d) {
             // The family entry stays and only its tier list is emptied, which keeps this apart
             // from the missing family above.
             for (json& u : StoreWorld(d)["UpgradeList"])
                 if (u["UpgradeType"] == "CustomerSpeed") u["CustomerSpeedConfig"] = json::array();
         },
         "the \"CustomerSpeed\" family has no tiers"},
        {"a shelf no locked function guards", 4,
         [](json& d) {
             json& list = StoreWorld(d)["ActivityList"];
             for (size_t i = 0; i < list.size(); ++i)
                 if (list[i]["ActivityType"] == "LockedFunction" &&
                     list[i]["LockedFunctionConfig"]["TargetObject"] == "Store/Shelf_2")
                     list.erase(i--);
         },
         "the shelf 'Store/Shelf_2' is guarded by no locked function"},
        {"no spawn point for assistants", 5,
         [](json& d) { StoreWorld(d)["OtherConfig"]["AssistantConfig1"].erase("BornPosition"); },
         "OtherConfig.AssistantConfig1.BornPosition: not set"},
        {"a camera view that does not widen", 1, [](json& d) { SetView(Object(d, "Store", "Unlock_NextArea"), "45"); },
         "45 degrees does not widen the starting view of 45"},
        {"a camera view out of range", 7, [](json& d) { SetView(Object(d, "Store", "Unlock_NextArea"), "140"); },
         "140 degrees is outside 30 to 90"},
        {"a camera view that is no number", 2, [](json& d) { SetView(Object(d, "Store", "Unlock_NextArea"), "wide"); },
         "'wide' is not a number of degrees"},
        {"a money pickup reusing a function id", 1,
         [](json& d) {
             // The duplicate arises only while something else in level 1 already uses id 26; if
             // that id changes in the scene, change it here and in the expected text.
             for (json& c : Object(d, "Effects", "MoneyPickup_2")["components"])
                 if (c["type"] == "MoneyPileComponent") c["Id"] = 26;
         },
         "function id 26 is used twice"},
        {"a scene that names another level", 5, [](json& d) { StoreWorld(d)["Level"] = 4; },
         "the scene of level 5 says it is level 4"},
        // The panels would show these items priced 0 and give them away.
        {"the first VIP for sale at 0 (a level starts without VIPs)", 1,
         [](json& d) {
             for (json& u : StoreWorld(d)["UpgradeList"])
                 if (u["UpgradeType"] == "VipCount") u["VipCountConfig"][0]["Price"] = 0;
         },
         "VipCountConfig[0].Price: the \"VipCount\" tier of 1 is offered for sale at 0"},
        {"a shorter storage interval for sale at 0", 3,
         [](json& d) {
             // Index 2 has to remain the 0.25 tier, since the expected text names both the
             // position and the value.
             for (json& u : StoreWorld(d)["UpgradeList"])
                 if (u["UpgradeType"] == "Storage") u["StorageConfig"]["ChargeSpeedList"][2]["Price"] = 0;
         },
         "ChargeSpeedList[2].Price: the \"Storage\" tier of 0.25 is offered for sale at 0; only the starting tier (0.5)"},
        {"a vending machine interval for sale at 0", 2,
         [](json& d) {
             // UpgradeType occurs at two depths: the outer one selects the family, the inner one
             // the kind of tier. The tier is found by its value, so its position in the list does
             // not matter.
             for (json& u : StoreWorld(d)["UpgradeList"])
                 if (u["UpgradeType"] == "VendingMachineUpgrade")
                     for (json& tier : u["VendingMachineUpgradeConfig"])
                         if (tier["UpgradeType"] == "Speed" && tier["Value"] == 1) tier["Price"] = 0;
         },
         "the \"VendingMachineUpgrade Speed\" tier of 1 is offered for sale at 0"},
        {"extra money that pays the player to buy it", 6,
         [](json& d) {
             for (json& u : StoreWorld(d)["UpgradeList"])
                 if (u["UpgradeType"] == "ExtraMoney") u["ExtraMoneyConfig"][1]["Price"] = -50;
         },
         "ExtraMoneyConfig[1].Price: the \"ExtraMoney\" tier of 40 costs -50; a price is never below 0"},
    };
    Log::SetConsoleEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c must be a reference into the array for this subtraction to give its index; the first
        // case uses level_checks_0, the second level_checks_1.
        std::string dir = sk::test::ScratchDir() + "level_checks_" + std::to_string(&c - cases);
        // A run stopped midway can leave this folder behind, and the copy below fails on files
        // that already exist.
        std::filesystem::remove_all(dir);
        std::filesystem::copy(Content(), dir, std::filesystem::copy_options::recursive);
        json doc = ReadLevel(dir, c.level);
        c.breakIt(doc);
        WriteLevel(dir, c.level, doc);
        auto errors = game::ValidateContent(dir);
        std::string all = Joined(errors);
        // EXPECT rather than ASSERT lets a failed case go on to its cleanup and to the remaining
        // cases.
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        // The error names the file it is in, and no other file is blamed.
        for (const std::string& e : errors)
            EXPECT_NE(e.find("level_" + std::to_string(c.level) + ".json"), std::string::npos) << e;
        std::filesystem::remove_all(dir);
    }
    Log::SetConsoleEnabled(true);
}
