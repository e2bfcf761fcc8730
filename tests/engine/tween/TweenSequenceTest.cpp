// Sequences: where parts sit on the timeline, the order things happen in,
// and flights built from parallel parts.
#include <string>
#include <utility>
#include <vector>

#include "TweenWorld.h"
#include "engine/core/Log.h"

using namespace sk;
using sk::test::ExpectVec;
using sk::test::TweenWorld;

namespace {

// Adds an event log to the tween fixture. Mark makes callbacks that write to it, and ExpectLog
// compares names, order and times.
class SequenceWorld : public TweenWorld {
protected:
    // Event name and the game time of the frame it happened in.
    std::vector<std::pair<std::string, double>> log;
    // The name is copied into the callback, but the clock is read when the callback fires. The
    // logged time is therefore that of the frame, not the exact place on the timeline.
    std::function<void()> Mark(std::string name) {
        return [this, name] { log.emplace_back(name, engine.clock().Time()); };
    }
    void ExpectLog(const std::vector<std::pair<std::string, double>>& expected) {
        // Guards the indexing of `expected` below. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_EQ(log.size(), expected.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].first, expected[i].first);
            EXPECT_NEAR(log[i].second, expected[i].second, 1e-4) << log[i].first;
        }
    }
};

TEST_F(SequenceWorld, PackageFlightArcsTwoUnitsAboveTheEndAtHalfTimeAndLandsExactly) {
    GameObject* pack = Make("Package", {0, 0, 0});
    GameObject* slot = Make("Slot", {4, 1, 2});
    slot->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Transform& t = pack->transform();
    const float d = 0.3f;
    const Vector3 end = slot->transform().Position();
    int landed = 0;
    // Three parts write y, and in a frame the part inserted later has the last word, so the height
    // parts must follow the full move. The first lifts the package until 0.15 s, the second brings
    // it down from there. At frame 9 the move alone would put y at 0.5, but the height part makes
    // it 3.
    Tweens::NewSequence()
        .Insert(0, DOMove(t, end, d).SetEase(Ease::Linear))
        .Insert(0, DOMoveY(t, end.y + 2, d / 2).SetEase(Ease::OutCubic))
        .Insert(d / 2, DOMoveY(t, end.y, d / 2).SetEase(Ease::InCirc))
        .Insert(0, DORotateQuaternion(t, slot->transform().Rotation(), d).SetEase(Ease::Linear))
        .OnComplete([&] { ++landed; });
    EXPECT_EQ(tweens.ActiveCount(), 1u);  // the parts are driven by the sequence only

    float highest = -1;
    int highestFrame = 0;
    for (int f = 1; f <= 18; ++f) {
        Steps(1);
        if (t.Position().y > highest) {
            highest = t.Position().y;
            highestFrame = f;
        }
        if (f == 9) {
            ExpectVec(t.Position(), {2, end.y + 2, 1});  // halfway across, at the top
            EXPECT_EQ(landed, 0);
        }
        if (f == 17) {
            EXPECT_EQ(landed, 0);
        }
    }
    // The peak has to be where the rising part hands over to the falling one. A later frame with a
    // greater y would mean that the fall began too high.
    EXPECT_EQ(highestFrame, 9);
    EXPECT_EQ(t.Position(), end);
    EXPECT_LT(Quaternion::Angle(t.Rotation(), slot->transform().Rotation()), 0.01f);
    EXPECT_EQ(landed, 1);
    Steps(10);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(SequenceWorld, PartsStartingTogetherAllStartFromThePoseTheSequenceBeganIn) {
    GameObject* box = Make("Box");
    Transform& t = box->transform();
    Tweens::NewSequence()
        .Insert(0, DOMoveY(t, 5, 1).SetEase(Ease::Linear))
        .Insert(0, DOMove(t, {0, 10, 0}, 1).SetEase(Ease::Linear));
    // A single half-second step both begins the parts and brings them halfway. Starting from 0 the
    // move writes 5. Had it started from the 2.5 written just before, it would give 6.25.
    Steps(1, 0.5f);
    // The whole move read y = 0 before the height part wrote 2.5.
    EXPECT_NEAR(t.Position().y, 5.0f, 1e-4);
}

TEST_F(SequenceWorld, AppendIntervalAndCallbacksRunAtTheirTimesInTimelineOrder) {
    // Grow a fixture, wait two seconds, then give its colliders back.
    GameObject* fixture = Make("Fixture");
    fixture->transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    Sequence s = Tweens::NewSequence();
    s.Append(DOScale(fixture->transform(), 1.0f, 0.3f).OnComplete(Mark("grown")))
        .AppendInterval(2.0f)
        .AppendCallback(Mark("colliders back"))
        .InsertCallback(1.0f, Mark("one second"))
        .InsertCallback(0.0f, Mark("began"))
        .OnComplete(Mark("done"));
    // 0.3 s of growing plus 2 s of waiting; callbacks take up no time.
    EXPECT_NEAR(s.Duration(), 2.3f, 1e-5);
    Steps(40, 0.1f);
    // The callbacks were added out of order but fire by their time. "began" sits at 0 and is
    // logged at 0.1, the first frame that steps the sequence. At 2.3 the appended callback still
    // comes before the sequence's own completion.
    ExpectLog({{"began", 0.1}, {"grown", 0.3}, {"one second", 1.0}, {"colliders back", 2.3}, {"done", 2.3}});
    EXPECT_EQ(fixture->transform().LocalScale(), Vector3::One());
}

TEST_F(SequenceWorld, AppendJoinAndInsertPlaceParts) {
    float a = 0, b = 0, c = 0, late = 0;
    // Capturing the parameter `v` by reference refers to the caller's variable itself, so the
    // lambdas stay valid after this helper returns.
    auto value = [](float& v, float d) { return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1, d); };
    // b starts together with a, and c waits for the longer of the two, so it runs from 1.0 to 1.5.
    // The inserted part adds its delay to its place: 1.7 + 0.2 + 0.3 = 2.2, which also sets the
    // end of the sequence.
    Tweens::NewSequence()
        .Append(value(a, 1.0f).OnComplete(Mark("a")))
        .Join(value(b, 0.5f).OnComplete(Mark("b joins a")))
        .Append(value(c, 0.5f).OnComplete(Mark("c after both")))
        .Insert(1.7f, value(late, 0.3f).SetDelay(0.2f).OnComplete(Mark("inserted, delayed")))
        .OnComplete(Mark("sequence"));
    Steps(30, 0.1f);
    ExpectLog({{"b joins a", 0.5}, {"a", 1.0}, {"c after both", 1.5}, {"inserted, delayed", 2.2}, {"sequence", 2.2}});
}

TEST_F(SequenceWorld, ASequenceInsideASequencePlaysOnTheOuterTimeline) {
    float v = 0;
    Sequence inner = Tweens::NewSequence();
    inner.Append(Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 1.0f).SetEase(Ease::Linear));
    // The inner sequence starts at 0.5 and ends at 1.5 on the outer timeline. After ten steps of
    // 0.1 s it is halfway. Once appended it no longer counts as an active tween of its own.
    Tweens::NewSequence().AppendInterval(0.5f).Append(inner).OnComplete(Mark("outer"));
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Steps(10, 0.1f);
    EXPECT_NEAR(v, 0.5f, 1e-4);
    Steps(5, 0.1f);
    EXPECT_EQ(v, 1.0f);
    ExpectLog({{"outer", 1.5}});
}

TEST_F(SequenceWorld, PartsAreRefusedOnceTheSequencePlaysOrWhenAlreadyPlaced) {
    LogCapture logs;
    float v = 0;
    auto part = [&] { return Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 1.0f); };
    Sequence first = Tweens::NewSequence();
    Tween shared = part();
    first.Append(shared);
    Tweens::NewSequence().Append(shared);  // already placed in `first`
    EXPECT_EQ(logs.Warnings().size(), 1u);
    // One frame is enough to make the sequence count as playing, which closes it to new parts.
    Steps(1);
    first.Append(part());  // `first` is playing now
    EXPECT_EQ(logs.Warnings().size(), 2u);
    // Still the length of the first part; an accepted second part would have made it 2.
    EXPECT_NEAR(first.Duration(), 1.0f, 1e-6);
}

}  // namespace
