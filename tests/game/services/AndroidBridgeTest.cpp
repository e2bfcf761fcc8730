/*
 * Drives the calls between the game and its Android host in both directions. Outgoing operations
 * in MyAndroid write a log line and call the host, which a RecordingAndroidHost notes as text.
 * Answers come back through SceneMessages, addressed by object and method name, and reach
 * ForAndroid on the next engine frame, which releases the pending video. The pending videos, the
 * ignore switch, the message queue and GameEntry are global, so the fixture resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneMessages.h"
#include "engine/framework/SettingsStore.h"
#include "game/services/ForAndroid.h"
#include "game/services/GameEntry.h"
#include "game/services/InterstitialAdAutoPopComponent.h"
#include "game/services/MyAndroid.h"
#include "game/services/MyUtils.h"
#include "support/RecordingAndroidHost.h"

using namespace sk;
using namespace sk::game;

namespace {
// Setup clears the shared state as well as teardown, so a test does not depend on what ran before
// it in the same process.
struct BridgeRig : ::testing::Test {
    LogCapture log;
    test::RecordingAndroidHost host;
    Engine engine;
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        MyAndroid::ClearPendingVideos();
        MyAndroid::bIgnoreAndroid = false;
        SceneMessages::Get().Clear();
        // Posted messages are delivered by the frames of the attached engine, so without this they
        // would stay queued.
        SceneMessages::Get().AttachTo(engine);
    }
    void TearDown() override {
        MyAndroid::ClearPendingVideos();
        MyAndroid::bIgnoreAndroid = false;
        // The engine is a fixture member and is destroyed after TearDown, so the queue lets go of
        // it while it still exists.
        SceneMessages::Get().Detach();
        SceneMessages::Get().Clear();
        // The debug test points GameEntry::Setting at a store local to its body, which no longer
        // exists here. The pointer must not reach the next test.
        GameEntry::Reset();
        Log::SetConsoleEnabled(true);
    }
};
}  // namespace

TEST_F(BridgeRig, EveryOperationLogsItsLineThenCallsItsHostMethod) {
    struct Case {
        std::function<void()> op;
        const char* line;  // empty: no line of its own
        const char* call;
    };
    const std::vector<Case> cases = {
        {[] { MyAndroid::RegistAndroid("Game Entry", "OnAndroidMsg"); }, "RegistAndroid called!", "setHostInfo(Game Entry, OnAndroidMsg)"},
        {[] { MyAndroid::InitAds(); }, "InitAds...", "initAds()"},
        {[] { MyAndroid::ShowBanner(); }, "ShowBanner...", "showBanner()"},
        {[] { MyAndroid::ShowDialogAd(0, false); }, "ShowDialogAd... y:0", "showDialogAd(0, false)"},
        {[] { MyAndroid::ShowDialogAd(7, true); }, "ShowDialogAd... y:7", "showDialogAd(7, true)"},
        {[] { MyAndroid::PlayVideoAd("myVideoTag", [] {}); }, "PlayVideoAd", "showVideoAd(myVideoTag)"},
        {[] { MyAndroid::Report("play_video"); }, "Report play_video", "report(play_video)"},
        {[] { MyAndroid::CheckResumeAd(); }, "CheckResumeAd", "checkResumeAd()"},
        {[] { MyAndroid::BackPressed(); }, "", "xxBackPressed()"},
        {[] { MyAndroid::MoreGame(); }, "MoreGame called!", "moreGames()"},
        {[] { MyAndroid::ShowYinSi(); }, "ShowYinSi called!", "gotoYinsiActivity()"},
        {[] { MyAndroid::ShowFuWuXieYi(); }, "ShowFuWuXieYi", "gotoFuwuxieyiActivity()"},
    };
    for (const Case& c : cases) {
        // Each case must produce exactly one host call, so the records of the previous case have
        // to go first.
        host.Calls.clear();
        log.Clear();
        c.op();
        ASSERT_EQ(host.Calls.size(), 1u) << c.call;
        EXPECT_EQ(host.Calls[0], c.call);
        // An empty text demands that nothing at all is logged, as for BackPressed. Otherwise only
        // the first line is compared, and the operation may log more after it.
        if (*c.line) {
            ASSERT_FALSE(log.Lines().empty()) << c.call;
            EXPECT_EQ(log.Lines().front().text, c.line);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.call;
        }
    }
}

TEST_F(BridgeRig, IgnoringTheHostSkipsEveryCallButStillKeepsTheVideo) {
    // The switch stops calls to the host, but PlayVideoAd still stores its action, although no
    // host was asked for the video. The log line is written too.
    MyAndroid::bIgnoreAndroid = true;
    EXPECT_FALSE(MyAndroid::CanExecAndroid());
    MyAndroid::ShowBanner();
    MyAndroid::ShowDialogAd(0, false);
    MyAndroid::PlayVideoAd("myVideoTag", [] {});
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_TRUE(log.Contains("ShowBanner..."));
    EXPECT_TRUE(MyAndroid::HasPendingVideo("myVideoTag"));
}

TEST_F(BridgeRig, TheHostsAnswerReachesForAndroidByItsObjectNameOnTheNextFrame) {
    // The object's name is its address: it is what the component registers with the host and what
    // Post must name for a message to arrive.
    GameObject* go = engine.PersistentScene().CreateGameObject("Game Entry");
    go->AddComponent<ForAndroid>();
    engine.Frame(0.02f);
    // At start it names itself to the host and asks for adverts, in that order.
    ASSERT_GE(host.Calls.size(), 2u);
    EXPECT_EQ(host.Calls[0], "setHostInfo(Game Entry, OnAndroidMsg)");
    EXPECT_EQ(host.Calls[1], "initAds()");

    int rewards = 0;
    MyAndroid::PlayVideoAd("myVideoTag", [&] { ++rewards; });
    SceneMessages::Get().Post("Game Entry", "OnAndroidMsg", "myVideoTag");
    EXPECT_EQ(rewards, 0);  // delivered on the main thread's next frame, not at posting
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(log.Contains("OnAndroidMsg: myVideoTag"));
    // A second answer finds nothing pending; a wrong object or method reaches no one.
    SceneMessages::Get().Post("Game Entry", "OnAndroidMsg", "myVideoTag");
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 1);
    MyAndroid::PlayVideoAd("myVideoTag", [&] { ++rewards; });
    SceneMessages::Get().Post("Player", "OnAndroidMsg", "myVideoTag");
    SceneMessages::Get().Post("Game Entry", "OnMsg", "myVideoTag");
    engine.Frame(0.02f);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(MyAndroid::HasPendingVideo("myVideoTag"));
    // Two warnings in the whole test match the two misaddressed messages. The repeated answer was
    // delivered properly and simply found nothing to release.
    EXPECT_EQ(log.Warnings().size(), 2u);
}

TEST_F(BridgeRig, BackKeyOncePerPressAndTheReturnFromTheBackground) {
    GameObject* go = engine.PersistentScene().CreateGameObject("Game Entry");
    auto* fa = go->AddComponent<ForAndroid>();
    engine.Frame(0.02f);
    // Drops the calls made at start, so that only those caused by the key are counted.
    host.Calls.clear();
    // One press followed by two frames counts once, so a press is used up by the frame that
    // handles it. Two presses before a single frame both count, giving 1 + 2 = 3.
    ForAndroid::PressBackKey();
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    ForAndroid::PressBackKey();
    ForAndroid::PressBackKey();
    engine.Frame(0.02f);
    EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "xxBackPressed()"), 3);
    EXPECT_EQ(fa->BackPresses(), 3);

    host.Calls.clear();
    ForAndroid::OnApplicationPause(true);
    EXPECT_TRUE(host.Calls.empty());  // going away asks nothing of the host
    EXPECT_TRUE(log.Contains("====================游戏进入到后台!"));
    ForAndroid::OnApplicationPause(false);
    EXPECT_TRUE(log.Contains("====================游戏回到前台!"));
    // Comparing the whole list shows that returning asks for the resume advert once and makes no
    // other call.
    EXPECT_EQ(host.Calls, std::vector<std::string>{"checkResumeAd()"});
}

TEST_F(BridgeRig, DebugFieldsSetThePurseAndWipeTheSave) {
    auto store = SettingsStore::InMemory();
    store->AttachTo(engine);
    GameEntry::Setting = store.get();
    store->SetString("Setting.CurrentLevel", "3");
    GameObject* go = engine.PersistentScene().CreateGameObject("Debug");
    // The object stays inactive while the debug fields are filled in, so the component first runs
    // with them already set.
    go->SetActive(false);
    auto* fa = go->AddComponent<ForAndroid>();
    fa->m_Debug = true;
    fa->m_InitMoney = 5000;
    fa->m_ResetGameData = true;
    go->SetActive(true);
    engine.Frame(0.02f);
    // The old level is gone but the money is present, so the wipe has to happen before the purse
    // is written; the other way round would erase the 5000. The amount is stored as text.
    EXPECT_FALSE(store->HasSetting("Setting.CurrentLevel"));
    EXPECT_EQ(store->GetString("Setting.UserMoney", ""), "5000");
}

TEST(InterstitialAutoPop, AsksEveryIntervalNotEarlier) {
    Log::SetConsoleEnabled(false);
    MyAndroid::ClearPendingVideos();
    test::RecordingAndroidHost host;
    Engine engine;
    auto* pop = engine.CreateScene("s").CreateGameObject("Pop")->AddComponent<InterstitialAdAutoPopComponent>();
    EXPECT_EQ(pop->Interval, 60.0f);
    auto dialogs = [&] { return std::count(host.Calls.begin(), host.Calls.end(), "showDialogAd(0, false)"); };
    engine.Frame(0.5f);  // start
    // The starting frame counts as well: 0.5 + 118 * 0.5 = 59.5 seconds. Half seconds are exact in
    // binary, so the sum reaches 60 without rounding error.
    for (int i = 0; i < 118; ++i) engine.Frame(0.5f);
    EXPECT_EQ(dialogs(), 0);  // 59.5 s counted
    engine.Frame(0.5f);
    EXPECT_EQ(dialogs(), 1);
    // Counting starts again from zero after a request: 119 * 0.5 = 59.5 seconds stay silent and
    // the next frame completes the second minute.
    for (int i = 0; i < 119; ++i) engine.Frame(0.5f);
    EXPECT_EQ(dialogs(), 1);
    engine.Frame(0.5f);
    EXPECT_EQ(dialogs(), 2);
    Log::SetConsoleEnabled(true);
}

TEST(HostKinds, OnlyAHostThatPlaysAdvertsTakesTheAndroidBranch) {
    EXPECT_FALSE(MyUtils::IsAndroid());
    EXPECT_TRUE(MyUtils::IsPC());
    {
        // The recording host is the current one only within this block; when it is destroyed, the
        // desktop answer returns.
        test::RecordingAndroidHost host;
        EXPECT_TRUE(MyUtils::IsAndroid());
        EXPECT_FALSE(MyUtils::IsPC());
    }
    EXPECT_FALSE(MyUtils::IsAndroid());
}
