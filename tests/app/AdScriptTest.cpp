/*
 * Starts the real game binary with a play script and compares the JSON dumps it leaves behind.
 * RunAds gives a run its own scratch folder and returns it, Load parses a dump from there, and
 * MoneyFixture picks out the fixture the player walks into. The script writes dumps at set
 * moments, so a test can compare the purse before, during and after a video, while end.json comes
 * from the command line.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

// Rewarded videos played through the headless runner: the player stands in
// the money fixture of level 1, with no host, with the simulated host, and
// with the host's answer given by the script.
namespace {
namespace fs = std::filesystem;

// The command changes into the scratch folder first, so the save, the log and the dumps named
// without a path land there. Script, host and frame count are part of the folder's name, which
// keeps runs with different settings apart.
fs::path RunAds(const std::string& script, const std::string& host, int frames) {
    fs::path dir = sk::test::FreshScratchFolder("ads_" + script + "_" + host + "_" + std::to_string(frames));
    std::string path = std::string(SHOPKEEPER_CONTENT_DIR) + "/../scripts/play/" + script + ".json";
    std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY + " --headless --frames " +
                      std::to_string(frames) + " --ad-host " + host + " --save save.db --script " + path +
                      " --dump end.json > run.log 2>&1";
    // An EXPECT rather than an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir;
}

nlohmann::json Load(const fs::path& p) {
    std::ifstream in(p);
    EXPECT_TRUE(in.good()) << p;
    // With exceptions turned off, text that is not JSON comes back as a discarded value instead of
    // throwing here.
    return nlohmann::json::parse(in, nullptr, false);
}

// Relies on the money fixture being first in "ads", the order LevelOneOffersAllFourFixtures
// checks. The reference points into the caller's document, which has to outlive it.
const nlohmann::json& MoneyFixture(const nlohmann::json& d) { return d["ads"][0]; }
}  // namespace

TEST(AdScript, LevelOneOffersAllFourFixtures) {
    auto d = Load(RunAds("ad_money", "none", 200) / "end.json");
    ASSERT_EQ(d["ads"].size(), 4u);
    std::vector<std::string> kinds;
    for (auto& a : d["ads"]) {
        kinds.push_back(a["kind"]);
        EXPECT_TRUE(a["shown"].get<bool>());
        EXPECT_FALSE(a["resting"].get<bool>());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"money", "assistant", "balance_car", "storage"}));
    EXPECT_EQ(d["host"]["kind"], "none");
}

TEST(AdScript, WithoutAHostStandingInTheMoneyFixturePaysAtOnce) {
    fs::path dir = RunAds("ad_money", "none", 1500);
    auto before = Load(dir / "before_ad.json");
    auto at = Load(dir / "at_ad.json");
    // The reward is measured as a difference, so the test does not depend on what the player held
    // before.
    EXPECT_EQ(at["player"]["temp_money"].get<int64_t>(), before["player"]["temp_money"].get<int64_t>() + 500);
    EXPECT_TRUE(MoneyFixture(at)["resting"].get<bool>());
    EXPECT_FALSE(MoneyFixture(at)["shown"].get<bool>());
    EXPECT_TRUE(at["host"]["pending_videos"].empty());
    // Back after its rest.
    auto later = Load(dir / "later.json");
    EXPECT_TRUE(MoneyFixture(later)["shown"].get<bool>());
}

TEST(AdScript, TheSimulatedHostPaysOnlyWhenItsVideoHasPlayed) {
    fs::path dir = RunAds("ad_money", "simulated", 1500);
    auto before = Load(dir / "before_ad.json");
    auto at = Load(dir / "at_ad.json");
    // Asked, playing, nothing granted yet.
    EXPECT_EQ(at["player"]["temp_money"], before["player"]["temp_money"]);
    // The tag waiting here is the one passed to showVideoAd in the host's call log below.
    EXPECT_EQ(at["host"]["pending_videos"], nlohmann::json::array({"myVideoTag"}));
    EXPECT_TRUE(at["host"]["simulated"]["video_playing"].get<bool>());
    const auto& calls = at["host"]["last_calls"];
    EXPECT_NE(std::find(calls.begin(), calls.end(), "showVideoAd(myVideoTag)"), calls.end());
    auto later = Load(dir / "later.json");
    EXPECT_EQ(later["player"]["temp_money"].get<int64_t>(), before["player"]["temp_money"].get<int64_t>() + 500);
    EXPECT_EQ(later["host"]["simulated"]["videos_watched"], 1);
    EXPECT_TRUE(later["host"]["pending_videos"].empty());
    const auto& laterCalls = later["host"]["last_calls"];
    EXPECT_NE(std::find(laterCalls.begin(), laterCalls.end(), "report(play_video)"), laterCalls.end());
}

TEST(AdScript, AHostMessageFromTheScriptAnswersOnceAndTheBackKeyReachesTheHost) {
    fs::path dir = RunAds("ad_host_message", "simulated", 1500);
    auto asked = Load(dir / "asked.json");
    auto answered = Load(dir / "answered.json");
    auto again = Load(dir / "again.json");
    // The grant follows the script's message, not the end of playback: the purse is already 500
    // higher while the video still plays.
    EXPECT_EQ(answered["player"]["temp_money"].get<int64_t>(), asked["player"]["temp_money"].get<int64_t>() + 500);
    EXPECT_EQ(again["player"]["temp_money"], answered["player"]["temp_money"]);  // a second answer grants nothing
    // The video was still playing when the script answered; the back key then closed it.
    EXPECT_TRUE(answered["host"]["simulated"]["video_playing"].get<bool>());
    EXPECT_FALSE(again["host"]["simulated"]["video_playing"].get<bool>());
    EXPECT_EQ(again["host"]["last_calls"].back(), "xxBackPressed()");
}
