// When tweens start, how they advance and where they land.
#include <cmath>
#include <vector>

#include "TweenWorld.h"
#include "engine/tween/TweenEase.h"

using namespace sk;
using sk::test::TweenWorld;

namespace {

// One pairing of tween length and frame step, with the number of frames the tween should take.
struct FinishCase {
    float duration;
    float dt;
    int frames;  // the frame whose update lands on the end
};

class TweenFinish : public TweenWorld, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(TweenFinish, MoveLandsExactlyOnItsEndAtItsDurationAndCompletesOnce) {
    const FinishCase c = GetParam();
    GameObject* box = Make("Box", {1, 2, 3});
    // These coordinates have no exact float form, so start plus difference could miss them by a
    // rounding error. The exact comparison below demands the end value itself.
    const Vector3 end{0.1f, -7.3f, 5.7f};
    int completions = 0;
    Tween t = DOMove(box->transform(), end, c.duration).OnComplete([&] { ++completions; });

    // Stops one frame short, so that finishing early is caught as well as finishing late.
    Steps(c.frames - 1, c.dt);
    EXPECT_TRUE(t.IsActive());
    EXPECT_NE(box->transform().Position(), end);
    EXPECT_EQ(completions, 0);

    Steps(1, c.dt);
    EXPECT_EQ(box->transform().Position(), end);  // exact, not near
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    // Further frames must neither complete the tween again nor move the box.
    Steps(5, c.dt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(box->transform().Position(), end);
}

// Frame counts follow the nominal division, such as 2.3 / 0.1 = 23, although summed float steps
// can fall a little short of the duration; the tween may not need an extra frame for that. With
// steps of 0.3 s, three reach 0.9 and the fourth passes 1.0, where the move must stop at its end.
INSTANTIATE_TEST_SUITE_P(FrameSteps, TweenFinish,
                         ::testing::Values(FinishCase{1.0f, 1.0f / 60.0f, 60},  // 60 steps of 1/60 s
                                           FinishCase{0.3f, 1.0f / 60.0f, 18},  // a package flight
                                           FinishCase{1.2f, 1.0f / 60.0f, 72},  // a money flight
                                           FinishCase{0.3f, 0.02f, 15},         // short of 0.3 in floats
                                           FinishCase{2.3f, 0.1f, 23},
                                           FinishCase{1.0f, 0.3f, 4}));  // overshooting step

TEST_F(TweenWorld, DefaultEaseIsOutQuadAndSetEaseChangesIt) {
    float plain = 0, linear = 0;
    Tweens::To([&] { return plain; }, [&](float v) { plain = v; }, 1.0f, 1.0f);
    Tweens::To([&] { return linear; }, [&](float v) { linear = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Steps(30);
    // 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_NEAR(plain, 0.75f, 1e-4);  // OutQuad at half time
    EXPECT_NEAR(linear, 0.5f, 1e-4);
}

TEST_F(TweenWorld, Int64TweenWritesTheNearestWholeNumberEachUpdate) {
    int64_t v = 0;
    // Collects each write, repeats included, so it also shows that the setter is called once per
    // update even when the rounded number stays the same.
    std::vector<int64_t> seen;
    Tweens::ToInt64([&] { return v; }, [&](int64_t x) { v = x; seen.push_back(x); }, 4, 1.0f)
        .SetEase(Ease::Linear);
    Steps(10, 0.1f);
    // 0.4, 0.8, 1.2, 1.6, 2.0, ... rounded; truncation would give 0, 0, 1, 1, ...
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 1, 2, 2, 2, 3, 3, 4, 4}));
}

TEST_F(TweenWorld, OverlappingCountUpsEndOnTheLastTargetOneSecondAfterTheLastStart) {
    // A purse shown by count-ups: each new one reads the shown value when it
    // starts, and the newest one has the last word in every frame.
    int64_t money = 1000;
    auto countUp = [&](int64_t to) {
        return Tweens::ToInt64([&] { return money; }, [&](int64_t x) { money = x; }, to, 1.0f);
    };
    Tween first = countUp(1100);
    Steps(30);
    EXPECT_GT(money, 1000);
    EXPECT_LT(money, 1100);
    // With the default ease the first count-up has reached about 1075 by now, and the second sets
    // out from there towards 1200.
    Tween second = countUp(1200);
    Steps(30);
    // The first one ended on 1100 in this frame; the second wrote after it.
    EXPECT_FALSE(first.IsActive());
    // Halfway in time the second count-up has covered three quarters of its way, about 1075 + 0.75
    // * 125 = 1169. If the first had written last, money would be exactly 1100.
    EXPECT_GT(money, 1100);
    EXPECT_LT(money, 1200);
    // Brings the second count-up to 59 of its 60 steps, still one short of a second after its own
    // start.
    Steps(29);
    EXPECT_TRUE(second.IsActive());
    Steps(1);
    EXPECT_EQ(money, 1200);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenWorld, DelayWaitsInGameTimeAndTheStartValueIsReadWhenItStarts) {
    float v = 0;
    int updates = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .OnUpdate([&] { ++updates; });
    Steps(4, 0.1f);
    EXPECT_EQ(updates, 0);
    v = 4;  // changed during the delay: the tween starts from here
    // The first of these steps uses up the rest of the delay, and five more give half of the
    // tween: 4 + (10 - 4) * 0.5 = 7. A start value read at creation would give 5. Elapsed leaves
    // the delay out.
    Steps(6, 0.1f);
    EXPECT_NEAR(v, 7.0f, 1e-4);
    EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-4);
    Steps(5, 0.1f);
    EXPECT_EQ(v, 10.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenWorld, TweensAdvanceInScaledGameTime) {
    float v = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    engine.clock().SetTimeScale(0);
    Steps(30);
    EXPECT_EQ(v, 0.0f);
    engine.clock().SetTimeScale(0.5f);
    // 60 steps of 1/60 s at half scale are 0.5 s of game time. The 30 steps at scale 0 added
    // nothing.
    Steps(60);
    EXPECT_NEAR(v, 0.5f, 1e-4);
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenWorld, ZeroDurationCompletesOnItsFirstUpdate) {
    GameObject* box = Make("Box");
    int completions = 0;
    DOScale(box->transform(), 0.1f, 0.0f).OnComplete([&] { ++completions; });
    EXPECT_EQ(box->transform().LocalScale(), Vector3::One());  // nothing before the update
    Steps(1);
    EXPECT_EQ(box->transform().LocalScale(), (Vector3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenWorld, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        int loops;
        // Restart gives 0.7 again, while Yoyo runs its second cycle backwards and gives 1 - 0.7 =
        // 0.3.
        float at1_7s;  // 0.7 s into the second cycle
        // An even number of Yoyo cycles ends back at the start value, an odd number at the target.
        float atEnd;
    };
    for (Case c : {Case{LoopType::Restart, 3, 0.7f, 1.0f}, Case{LoopType::Yoyo, 2, 0.3f, 0.0f},
                   Case{LoopType::Yoyo, 3, 0.3f, 1.0f}}) {
        SCOPED_TRACE(c.loops);
        float v = 0;
        Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type);
        // The duration covers all the cycles, one second each here.
        EXPECT_NEAR(t.Duration(), static_cast<float>(c.loops), 1e-6);
        Steps(17, 0.1f);
        EXPECT_NEAR(v, c.at1_7s, 1e-4);
        // The remaining steps of ten per cycle: 13 for three loops, 3 for two.
        Steps(c.loops * 10 - 17, 0.1f);
        EXPECT_EQ(v, c.atEnd);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenWorld, EndlessLoopsKeepGoingUntilKilled) {
    float v = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f).SetLoops(-1);
    // 600 steps are ten seconds, or twenty cycles of 0.5 s.
    Steps(600);
    EXPECT_TRUE(t.IsPlaying());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

// ------------------------------------------------------------------ curves

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    // Walks the enum by number, so it relies on the values running from 0 without gaps and on
    // OutBounce being the last. A curve added after it would not be covered until this bound
    // moves.
    for (int i = 0; i <= static_cast<int>(Ease::OutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(EaseEvaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseEvaluate(e, 1.0f), 1.0f);
        // Input outside 0 to 1 is held to the nearer end, so a step past the duration cannot
        // overshoot.
        EXPECT_EQ(EaseEvaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(EaseEvaluate(e, 1.5f), 1.0f);
        // Continuous near the ends: no jump right after the start or before the end.
        EXPECT_NEAR(EaseEvaluate(e, 1e-5f), 0.0f, 0.01f);
        // The tolerance has to leave room for steep curves. OutCirc, for example, is already at
        // about 0.0045 for an input of 1e-5.
        EXPECT_NEAR(EaseEvaluate(e, 1.0f - 1e-5f), 1.0f, 0.01f);
    }
}

TEST(TweenEase, CurvesMatchTheirFormulas) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The InOut curves are sampled at quarter points, because at 0.5 they would all give 0.5 and
    // show nothing. Out curves mirror their In partners as 1 - In(1 - t): InBounce at 0.5 is 1 -
    // 0.765625 = 0.234375. The Back curves leave the range 0 to 1 on purpose, so results must not
    // be clamped. The two OutBounce samples fall into different arcs of the bounce.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InCirc, 0.5f, 0.1339746f},  {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.25f, 0.0669873f}, {Ease::InOutCirc, 0.75f, 0.9330127f},
        {Ease::InExpo, 0.5f, 0.03125f},    {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EaseEvaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

}  // namespace
