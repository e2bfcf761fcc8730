// The desktop's stand-in for the host activity: what it shows, when it
// answers a rewarded video, and what closing or the back key does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneMessages.h"
#include "game/services/MyAndroid.h"
#include "game/services/SimulatedAndroidHost.h"

using namespace sk;
using namespace sk::game;

namespace {
// Joins the whole answer path: MyAndroid asks the host, the host plays its video on engine frames,
// and the answer returns through SceneMessages to the receiver, which appends it to the answers.
struct SimRig : ::testing::Test {
    LogCapture log;
    Engine engine;
    SimulatedAndroidHost host;
    GameObject* receiver = nullptr;
    std::vector<std::string> answers;

    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // Pending videos and message listeners are static state that outlives a test, so they are
        // cleared both here and in TearDown.
        MyAndroid::ClearPendingVideos();
        SceneMessages::Get().Clear();
        SceneMessages::Get().AttachTo(engine);
        host.AttachTo(engine);
        MyAndroid::SetHost(&host);
        receiver = engine.PersistentScene().CreateGameObject("Game Entry");
        SceneMessages::Get().Listen(*receiver, "OnAndroidMsg", [this](const std::string& t) { answers.push_back(t); });
        // The object name and message name must match the receiver created above, or no answer
        // would reach the list.
        MyAndroid::RegistAndroid("Game Entry", "OnAndroidMsg");
    }
    void TearDown() override {
        // The host is a member of this fixture, so MyAndroid must drop its pointer before the
        // fixture is destroyed.
        MyAndroid::SetHost(nullptr);
        MyAndroid::ClearPendingVideos();
        SceneMessages::Get().Detach();
        SceneMessages::Get().Clear();
        Log::SetConsoleEnabled(true);
    }
    // Runs frames of 0.1 s. The added 0.5 rounds to the nearest count, so 0.4 s gives 4 frames
    // even if the product falls just under 4.
    void Play(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) engine.Frame(0.1f);
    }
};
}  // namespace

TEST_F(SimRig, AVideoIsAnsweredWithItsReasonOnlyWhenItHasPlayedToItsEnd) {
    EXPECT_TRUE(host.IsAndroid());
    MyAndroid::PlayVideoAd("myVideoTag", [] {});
    EXPECT_TRUE(host.VideoPlaying());
    // Stops 0.2 s before the end; the next 0.4 s goes 0.2 s past it, so small rounding errors in
    // the summed frame times cannot change the result.
    Play(SimulatedAndroidHost::VideoSeconds - 0.2f);
    EXPECT_TRUE(answers.empty());
    Play(0.4f);
    EXPECT_EQ(answers, std::vector<std::string>{"myVideoTag"});
    EXPECT_FALSE(host.VideoPlaying());
    EXPECT_EQ(host.VideosWatched(), 1);
}

TEST_F(SimRig, ClosingEarlyOrPressingBackEarnsNothing) {
    MyAndroid::PlayVideoAd("myVideoTag", [] {});
    Play(2);
    host.CloseVideo();
    // Runs for a full video length after the close, so an answer that was merely late would still
    // be caught.
    Play(SimulatedAndroidHost::VideoSeconds);
    EXPECT_TRUE(answers.empty());
    MyAndroid::PlayVideoAd("myVideoTag", [] {});
    MyAndroid::BackPressed();
    Play(SimulatedAndroidHost::VideoSeconds + 1);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(host.VideosClosedEarly(), 2);
}

TEST_F(SimRig, ShowsWhatItIsAskedForAndTheBackKeyClosesTheTopmostFirst) {
    int gameBack = 0;
    host.BackWithNothingOpen = [&] { ++gameBack; };
    // With AutoClose on, the dialog and pages would go away after AutoCloseSeconds, and the back
    // key would no longer be what closes them.
    host.AutoClose = false;
    MyAndroid::ShowBanner();
    MyAndroid::ShowDialogAd(0, false);
    MyAndroid::ShowYinSi();
    EXPECT_TRUE(host.BannerShown());
    EXPECT_TRUE(host.DialogShown());
    EXPECT_EQ(host.OpenPage(), SimulatedAndroidHost::Page::PrivacyPolicy);
    MyAndroid::BackPressed();  // the page goes first
    EXPECT_EQ(host.OpenPage(), SimulatedAndroidHost::Page::None);
    EXPECT_TRUE(host.DialogShown());
    MyAndroid::BackPressed();
    EXPECT_FALSE(host.DialogShown());
    EXPECT_EQ(gameBack, 0);
    MyAndroid::BackPressed();  // nothing of the host open: the game's own back
    EXPECT_EQ(gameBack, 1);
    EXPECT_TRUE(host.BannerShown());  // the banner stays

    MyAndroid::MoreGame();
    EXPECT_EQ(host.OpenPage(), SimulatedAndroidHost::Page::MoreGames);
    MyAndroid::ShowFuWuXieYi();
    // Only one page is open at a time: the agreement replaces the page that was showing.
    EXPECT_EQ(host.OpenPage(), SimulatedAndroidHost::Page::UserAgreement);
    Play(10);
    EXPECT_EQ(host.OpenPage(), SimulatedAndroidHost::Page::UserAgreement);  // a window waits for the player
}

// Leaves AutoClose at its default, in which the host closes what it opened once AutoCloseSeconds
// have passed. The extra 0.2 s is two frames of margin.
TEST_F(SimRig, WithoutAWindowDialogsAndPagesCloseByThemselves) {
    MyAndroid::ShowDialogAd(0, false);
    MyAndroid::MoreGame();
    Play(SimulatedAndroidHost::AutoCloseSeconds + 0.2f);
    EXPECT_FALSE(host.DialogShown());
    EXPECT_EQ(host.OpenPage(), SimulatedAndroidHost::Page::None);
}
