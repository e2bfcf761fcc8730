/*
 * Requests videos through ADComponent and plays the host's answers back through OnHostMessage,
 * checking when the close callback runs and how often. A request waits in MyAndroid under its tag
 * until a message with exactly that tag arrives; the answer then reports to analytics and calls
 * back. That waiting state is static and outlives any engine or component, so tests clear it
 * themselves. While a RecordingAndroidHost exists the answer has to be delivered by hand; without
 * one, the callback runs inside PlayVideo.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/services/ADComponent.h"
#include "game/services/MyAndroid.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/RecordingAndroidHost.h"

using namespace sk;
using namespace sk::game;

namespace {
// The recording host is declared before the engine, so it is in place before the engine is built
// and is destroyed after it.
struct AdRig : ::testing::Test {
    LogCapture log;
    // Inside a host: videos wait for its answer.
    test::RecordingAndroidHost host;
    Engine engine;
    ADComponent* ad = nullptr;
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        MyAndroid::ClearPendingVideos();
        Scene& s = engine.CreateScene("s");
        ad = s.CreateGameObject("AD")->AddComponent<ADComponent>();
    }
    void TearDown() override {
        MyAndroid::ClearPendingVideos();
        Log::SetConsoleEnabled(true);
    }
    // Gives the position of the first captured line containing the text, or -1 if there is none,
    // so that tests can compare the order of events.
    int IndexOf(const std::string& text) const {
        const auto& lines = log.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};
}  // namespace

TEST_F(AdRig, TheRewardWaitsForTheHostsAnswerAndComesOnce) {
    std::vector<ADResult> results;
    // Starts at -2 because IndexOf itself can give -1: -2 means the callback never ran, -1 that it
    // ran before the report was logged.
    int reportLineAtCallback = -2;
    int callbackLine = -1;
    ADResultCallbacks callbacks([&](const ADResult& r) {
        results.push_back(r);
        reportLineAtCallback = IndexOf("Report play_video");
        // The number of lines logged so far is one more than the last index, so any line written
        // before the callback has a smaller index than this.
        callbackLine = static_cast<int>(log.Lines().size());
    });
    // The 0 is returned while the results are still empty, so it says nothing about whether the
    // reward was earned.
    EXPECT_EQ(ad->PlayVideo(callbacks), 0);
    EXPECT_TRUE(log.Contains("PlayVideo Called!"));
    EXPECT_TRUE(host.Called("showVideoAd(myVideoTag)"));
    EXPECT_TRUE(results.empty());  // nothing before the host answers
    engine.Frame(0.02f);
    EXPECT_TRUE(results.empty());

    EXPECT_TRUE(ADComponent::OnHostMessage("myVideoTag"));
    // Has to stop the test on failure, since the lines below read results[0].
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Code, 0);
    EXPECT_EQ(results[0].Tag, -1);
    EXPECT_EQ(results[0].Msg, "");
    EXPECT_EQ(results[0].Scene, "");
    // The analytics key reaches the host before the caller hears of the reward.
    EXPECT_GE(reportLineAtCallback, 0);
    EXPECT_LT(reportLineAtCallback, callbackLine);
    EXPECT_TRUE(host.Called("report(play_video)"));

    // The same answer again finds nothing pending.
    EXPECT_FALSE(ADComponent::OnHostMessage("myVideoTag"));
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdRig, ANewerRequestReplacesAnUnansweredOne) {
    int first = 0, second = 0;
    ad->PlayVideo(ADResultCallbacks([&](const ADResult&) { ++first; }));
    ad->PlayVideo(ADResultCallbacks([&](const ADResult&) { ++second; }));
    // Both requests share one tag, so a single answer could serve either; it goes to the later one
    // and the first callback is dropped for good.
    ADComponent::OnHostMessage("myVideoTag");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdRig, OtherMessagesAreIgnoredAndKeepThePendingReward) {
    int closed = 0;
    ad->PlayVideo(ADResultCallbacks([&](const ADResult&) { ++closed; }));
    // The tag is compared exactly: an empty message, different case, the analytics key and a
    // trailing space all fail to match.
    for (const char* msg : {"", "myvideotag", "play_video", "myVideoTag "}) EXPECT_FALSE(ADComponent::OnHostMessage(msg)) << msg;
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(MyAndroid::HasPendingVideo("myVideoTag"));
    EXPECT_TRUE(ADComponent::OnHostMessage("myVideoTag"));
    EXPECT_EQ(closed, 1);
}

TEST_F(AdRig, OnlyTheCloseCallbackIsCalled) {
    int shown = 0, closed = 0, clicked = 0;
    // With three callbacks the close callback is the middle one. The one-argument form used
    // elsewhere in these tests fills that same slot.
    ad->PlayVideo(ADResultCallbacks([&](const ADResult&) { ++shown; }, [&](const ADResult&) { ++closed; },
                                    [&](const ADResult&) { ++clicked; }));
    ADComponent::OnHostMessage("myVideoTag");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(shown + clicked, 0);
    // A request without a close callback still reports when answered.
    log.Clear();
    ad->PlayVideo(ADResultCallbacks(ADResultCallback{}));
    EXPECT_TRUE(ADComponent::OnHostMessage("myVideoTag"));
    EXPECT_TRUE(host.Called("report(play_video)"));
}

TEST_F(AdRig, AnActionMayAskForTheNextVideo) {
    int answers = 0;
    // A named std::function captured by reference lets the callback pass itself on, so it must
    // outlive both answers. The counter ends the chain after the second request.
    std::function<void(const ADResult&)> again = [&](const ADResult&) {
        if (++answers == 1) ad->PlayVideo(ADResultCallbacks(again));
    };
    ad->PlayVideo(ADResultCallbacks(again));
    // The answered request must leave the pending state before its callback runs. Removing it
    // afterwards, under the same tag, would delete the request the callback has just made.
    ADComponent::OnHostMessage("myVideoTag");
    EXPECT_TRUE(MyAndroid::HasPendingVideo("myVideoTag"));  // the second request survives the first's answer
    ADComponent::OnHostMessage("myVideoTag");
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(MyAndroid::HasPendingVideo("myVideoTag"));
}

TEST(AdWithoutHost, EveryRequestSucceedsBeforePlayVideoReturns) {
    Log::SetConsoleEnabled(false);
    MyAndroid::ClearPendingVideos();
    Engine engine;
    ADComponent* ad = engine.CreateScene("s").CreateGameObject("AD")->AddComponent<ADComponent>();
    // Everything below depends on this: with a host that plays adverts, the callback would wait
    // for an answer.
    ASSERT_FALSE(MyAndroid::Host().IsAndroid());
    std::vector<ADResult> results;
    bool returned = false;
    ad->PlayVideo(ADResultCallbacks([&](const ADResult& r) {
        // The flag is set only after PlayVideo returns, so finding it false proves that the
        // callback ran during the call.
        EXPECT_FALSE(returned);
        results.push_back(r);
    }));
    returned = true;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Code, 0);
    EXPECT_EQ(results[0].Tag, -1);
    EXPECT_EQ(results[0].Msg, "");
    EXPECT_EQ(results[0].Scene, "");
    // Nothing waits for a host and nothing was asked of one.
    EXPECT_FALSE(MyAndroid::HasPendingVideo("myVideoTag"));
    EXPECT_TRUE(MyAndroid::LastCalls().empty());
    // A request without a close callback is fine too.
    EXPECT_EQ(ad->PlayVideo(ADResultCallbacks(ADResultCallback{})), 0);
    Log::SetConsoleEnabled(true);
}
