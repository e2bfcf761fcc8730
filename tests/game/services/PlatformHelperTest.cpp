/*
 * Checks the platform helper's video calls: the template base, which refuses and does nothing by
 * default, and the editor version, which completes a video inside the call. Video ids come from a
 * static count held separately for each answer type.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/services/EditorPlatform.h"

using namespace sk;
using namespace sk::game;

namespace {
// An answer type of its own gives the template a fresh counter that starts at 1 whatever other
// code has drawn from its own.
struct OtherResponse : EditorPlatformResponse {};
}  // namespace

TEST(PlatformHelper, VideoSerialIdsCountFromOnePerAnswerType) {
    EXPECT_EQ(PlatformHelperBase<OtherResponse>::GetVideoSeralId(), 1);
    EXPECT_EQ(PlatformHelperBase<OtherResponse>::GetVideoSeralId(), 2);
    EXPECT_EQ(EditorPlatform::GetVideoSeralId(), 1);  // its own count
    EXPECT_EQ(PlatformHelperBase<OtherResponse>::GetVideoSeralId(), 3);
}

TEST(PlatformHelper, TheEditorHelperPlaysEveryVideoAtOnce) {
    LogCapture log;
    Log::SetConsoleEnabled(false);
    EditorPlatform p;
    EXPECT_FALSE(p.VideoIsReady());  // until Init
    p.Init();
    EXPECT_TRUE(p.VideoIsReady());
    EXPECT_TRUE(p.IsVideoReady());

    int completed = 0;
    EXPECT_EQ(p.ShowVideo([&] { ++completed; }), 0);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Contains("play video."));
    log.Clear();
    EXPECT_EQ(p.ShowVideo(std::function<void()>{}), 0);
    EXPECT_EQ(log.Lines().size(), 1u);

    int success = 0, failed = 0;
    // Starts as a non-null marker that is never dereferenced, so finding nullptr later proves that
    // the third callback ran and was passed null.
    IPlatformResponse* seen = reinterpret_cast<IPlatformResponse*>(1);
    EXPECT_EQ(p.ShowVideo([&](IPlatformResponse*) { ++success; }, [&](IPlatformResponse*) { ++failed; },
                          [&](IPlatformResponse* r) { seen = r; }),
              0);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(success + failed, 0);
    Log::SetConsoleEnabled(true);
}

TEST(PlatformHelper, TheBaseDoesNothing) {
    struct Bare : PlatformHelperBase<EditorPlatformResponse> {};
    Bare b;
    EXPECT_FALSE(b.VideoIsReady());
    EXPECT_FALSE(b.IsVideoReady());
    int called = 0;
    EXPECT_EQ(b.ShowVideo([&] { ++called; }), 0);
    EXPECT_EQ(called, 0);
    b.VideoIsReady(true);
    EXPECT_TRUE(b.VideoIsReady());
}
