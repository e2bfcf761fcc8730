#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// The built-in player serving at the till of level 1 while customers wait
// inside the serving zone, around its operating point.
namespace {
namespace fs = std::filesystem;

fs::path Folder(const std::string& name) {
    fs::path dir = fs::path(sk::test::ScratchDir()) / ("bot_till_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int RunGame(const fs::path& dir, const std::string& args) {
    std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY + " " + args + " >> run.log 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A level-1 store early on (shelves 1 and 3 stocked, the till and the first
// shelves bought, 20 in the purse), the save a restarted bot run began from.
// With seed 8, at 164 s, the second customer to queue reaches the till just
// as the player comes along the front of the desk from its west end: the
// two customers stand between the desk's end and the operating point, the
// floor's path to that point runs through them, and the player stayed
// wedged between the desk and a customer's back, a step outside the serving
// zone, for good. No money moved for 300 s and the money-flow check ended
// the run.
constexpr const char* kEarlyStore = R"({
  "Setting.CurrentLevel": {"type": "int", "value": 1},
  "Setting.GuideProgress": {"type": "int", "value": 1},
  "Setting.ShelfData1": {"type": "json", "value": [{"Capacity": 6, "Id": 1}, {"Capacity": 0, "Id": 2},
    {"Capacity": 1, "Id": 3}, {"Capacity": 0, "Id": 4}, {"Capacity": 0, "Id": 5}, {"Capacity": 0, "Id": 6},
    {"Capacity": 0, "Id": -1}]},
  "Setting.UnlockedFunctions1": {"type": "json", "value": [1, 3, 4, 30]},
  "Setting.UserMoney": {"type": "string", "value": "20"}
})";
}  // namespace

TEST(BotAtTheTill, WalksRoundTheWaitingCustomersIntoTheServingZone) {
    fs::path dir = Folder("early_store");
    std::ofstream(dir / "save.json") << kEarlyStore;
    ASSERT_EQ(RunGame(dir, "save import save.json --save save.db"), 0) << Read(dir / "run.log");
    // 40,000 frames: 11 minutes of play, far past the moment it stalled.
    int rc = RunGame(dir, "--headless --bot --check --seed 8 --frames 40000 --save save.db --dump dump.json");
    std::string log = Read(dir / "run.log");
    size_t breach = log.rfind("check ");
    ASSERT_EQ(rc, 0) << (breach == std::string::npos ? log.substr(log.size() > 2000 ? log.size() - 2000 : 0)
                                                      : log.substr(breach));
    auto dump = nlohmann::json::parse(Read(dir / "dump.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    // Nobody waits at the till for long: the player comes and serves.
    if (!dump["checkstand"]["cashier_takeon"].get<bool>()) {
        for (auto& c : dump["customers"])
            EXPECT_FALSE(c["state"] == "CustomerWaitCheckoutState" && c["state_time"].get<double>() > 60) << c.dump();
    }
}
