// The squash of stacks and shelves as goods come and go, and the bob of a
// carried stack.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW
#include <cmath>

#include "render/Bounce.h"

using namespace sk;
using namespace sk::render;

TEST(Squash, FlattensThenStretchesAndSettlesExactlyAtRest) {
    const SquashSettings s;
    EXPECT_EQ(SquashScale(-0.01f, s), Vector3::One());
    EXPECT_EQ(SquashScale(0, s), Vector3::One()) << "no jump at the change";
    EXPECT_EQ(SquashScale(s.Seconds, s), Vector3::One());
    EXPECT_EQ(SquashScale(10, s), Vector3::One());
    float lowest = 1, highest = 1;
    float previous = 1, biggestStep = 0;
    for (int i = 1; i < 100; ++i) {
        const Vector3 v = SquashScale(s.Seconds * static_cast<float>(i) / 100, s);
        lowest = std::min(lowest, v.y);
        highest = std::max(highest, v.y);
        // Flattened means wider: the width moves against the height.
        if (v.y < 1) {
            EXPECT_GT(v.x, 1);
        }
        if (v.y > 1) {
            EXPECT_LT(v.x, 1);
        }
        EXPECT_FLOAT_EQ(v.x, v.z);
        biggestStep = std::max(biggestStep, std::fabs(v.y - previous));
        previous = v.y;
        if (i < 20) {
            EXPECT_LE(v.y, 1.0f) << "it squashes first";
        }
    }
    EXPECT_LT(lowest, 1 - 0.6f * s.Depth);
    EXPECT_GT(highest, 1.0f) << "and stretches back";
    EXPECT_LT(highest, 1 + s.Depth);
    EXPECT_LT(biggestStep, 0.02f) << "smooth from frame to frame";
}

TEST(Squash, ATrackerSquashesWhenTheCountChangesAndForgetsWhatItNoLongerSees) {
    SquashTracker t;
    int stack = 0, shelf = 0;
    double now = 0;
    auto frame = [&](int stackCount, int shelfCount) {
        t.BeginFrame(now);
        Vector3 a = t.ScaleFor(&stack, stackCount);
        Vector3 b = t.ScaleFor(&shelf, shelfCount);
        now += 1.0 / 60;
        return std::pair{a, b};
    };
    // First seen with goods on: no squash for what was already there.
    EXPECT_EQ(frame(3, 6).first, Vector3::One());
    EXPECT_EQ(frame(3, 6).first, Vector3::One());
    frame(4, 6);  // a good picked up
    auto [squashed, still] = frame(4, 6);
    EXPECT_LT(squashed.y, 1.0f);
    EXPECT_EQ(still, Vector3::One()) << "only what changed moves";
    for (int i = 0; i < 30; ++i) frame(4, 6);
    EXPECT_EQ(frame(4, 6).first, Vector3::One()) << "settled";
    frame(4, 5);  // a good taken from the shelf
    EXPECT_LT(frame(4, 5).second.y, 1.0f);
    // A thing not drawn for a frame is forgotten.
    t.BeginFrame(now);
    t.ScaleFor(&stack, 4);
    t.BeginFrame(now);
    EXPECT_EQ(t.Tracked(), 1u);
}

TEST(StackBob, LiftsAfterTheBodyAndLeansBothWays) {
    float lowLift = 1, highLift = 0, lowLean = 0, highLean = 0;
    for (int i = 0; i < 60; ++i) {
        StackBob b = StackBobAt(static_cast<float>(i) / 60);
        lowLift = std::min(lowLift, b.Lift);
        highLift = std::max(highLift, b.Lift);
        lowLean = std::min(lowLean, b.Lean);
        highLean = std::max(highLean, b.Lean);
    }
    EXPECT_GE(lowLift, 0.0f) << "never sinks into the carrier";
    EXPECT_GT(highLift, 0.02f);
    EXPECT_LT(highLift, 0.06f) << "a little, not a jump";
    EXPECT_LT(lowLean, -2.0f);
    EXPECT_GT(highLean, 2.0f);
    // The load lags the body: it is still rising when the body touches down.
    EXPECT_GT(StackBobAt(0.5f).Lift, 0.0f);
}
#else
TEST(Squash, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
