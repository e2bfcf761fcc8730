// Pausing, killing and completing tweens, stale handles, destroyed targets
// and callbacks that change the set of tweens while it is being stepped.
#include <string>
#include <vector>

#include "TweenWorld.h"
#include "engine/core/Log.h"

using namespace sk;
using sk::test::TweenWorld;

namespace {

// A float driven through a getter and setter that capture `this`, so a Value has to stay in place
// and outlive its tweens. With linear ease and a target of 1 over one second, v equals the elapsed
// time: 30 default steps of 1/60 s give 0.5.
struct Value {
    float v = 0;
    Tween Run(float to, float d) {
        return Tweens::To([this] { return v; }, [this](float x) { v = x; }, to, d).SetEase(Ease::Linear);
    }
};

// Starts a single tween from its first Update. `value` has to be set before the first frame,
// because Update dereferences it without checking.
struct Spawner : Component {
    Value* value = nullptr;
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        value->Run(1, 1.0f);
    }
};

TEST_F(TweenWorld, PauseAndPlayById) {
    Value a, b, other;
    a.Run(1, 1).SetId("unlock1");
    b.Run(1, 1).SetId("unlock1");
    Tween o = other.Run(1, 1).SetId("unlock2");
    Steps(30);
    // Pause and Play return how many tweens carried the id. The two that share "unlock1" are
    // handled together and "unlock2" runs on to its end.
    EXPECT_EQ(tweens.Pause("unlock1"), 2);
    Steps(30);
    EXPECT_NEAR(a.v, 0.5f, 1e-4);
    EXPECT_NEAR(b.v, 0.5f, 1e-4);
    EXPECT_EQ(other.v, 1.0f);
    EXPECT_FALSE(o.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 2u);  // paused tweens stay alive
    EXPECT_EQ(tweens.Play("unlock1"), 2);
    Steps(30);
    EXPECT_EQ(a.v, 1.0f);
    EXPECT_EQ(b.v, 1.0f);
}

TEST_F(TweenWorld, KillByIdStopsWithoutCompletingUnlessAsked) {
    Value a, b, keep;
    int completions = 0;
    a.Run(1, 1).SetId("k").OnComplete([&] { ++completions; });
    keep.Run(1, 1).SetId("keep");
    Steps(30);
    EXPECT_EQ(tweens.Kill("k"), 1);
    // Reuses the id of the tween just killed. The next Kill must count 1, not 2, which shows that
    // the first one no longer answers to "k".
    b.Run(1, 1).SetId("k").OnComplete([&] { ++completions; });
    Steps(1);
    EXPECT_EQ(tweens.Kill("k", true), 1);  // jumps to the end and completes now
    EXPECT_EQ(b.v, 1.0f);
    EXPECT_EQ(completions, 1);
    // Long enough for the first tween to have finished had it survived. It stays at 0.5 and its
    // callback never adds to the count.
    Steps(60);
    EXPECT_NEAR(a.v, 0.5f, 1e-4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(keep.v, 1.0f);
    EXPECT_EQ(tweens.Kill("nothing"), 0);
}

TEST_F(TweenWorld, PauseAllFreezesEverythingRunningIncludingSequences) {
    Value a, inSeq;
    a.Run(1, 1);
    Tweens::NewSequence().Append(inSeq.Run(1, 1));
    Steps(30);
    tweens.PauseAll();
    Value later;
    later.Run(1, 1);  // made after the pause: runs
    Steps(30);
    EXPECT_NEAR(a.v, 0.5f, 1e-4);
    EXPECT_NEAR(inSeq.v, 0.5f, 1e-4);
    EXPECT_NEAR(later.v, 0.5f, 1e-4);
    tweens.PlayAll();
    // The paused tweens have 30 of their 60 steps behind them, so these 30 finish them exactly.
    // Time spent paused does not count.
    Steps(30);
    EXPECT_EQ(a.v, 1.0f);
    EXPECT_EQ(inSeq.v, 1.0f);
}

TEST_F(TweenWorld, KillTargetEndsEveryTweenOfThatObjectAndSequencesHoldingOne) {
    GameObject* cam = Make("Camera");
    GameObject* other = Make("Other");
    Value fov;
    int callbacks = 0;
    DOMove(cam->transform(), {0, 0, 10}, 1).OnComplete([&] { ++callbacks; });
    // This tween only knows a getter and a setter, so SetTarget is what ties it to the camera and
    // lets KillTarget find it.
    fov.Run(60, 1).SetTarget(cam).OnComplete([&] { ++callbacks; });
    Tweens::NewSequence()
        .Append(DOScale(other->transform(), 2, 1))
        .Join(DOMoveX(cam->transform(), 5, 1))
        .OnComplete([&] { ++callbacks; });
    Tween untouched = DOMove(other->transform(), {3, 0, 0}, 1);
    Steps(10);
    // The three are the move, the fov tween and the sequence. The sequence counts once, and it is
    // ended as a whole because its joined part moves the camera.
    EXPECT_EQ(tweens.KillTarget(cam), 3);
    Steps(60);
    EXPECT_EQ(callbacks, 0);
    EXPECT_LT(cam->transform().Position().z, 10.0f);
    // The scale part belongs to the other object, yet it stops short of 2 because its sequence was
    // killed around it.
    EXPECT_LT(other->transform().LocalScale().x, 2.0f);
    EXPECT_EQ(other->transform().Position(), (Vector3{3, 0, 0}));
    EXPECT_FALSE(untouched.IsActive());  // it completed normally
}

TEST_F(TweenWorld, DestroyedTargetEndsItsTweensQuietly) {
    GameObject* box = Make("Box");
    Value alpha;
    int updates = 0, completions = 0;
    DOMove(box->transform(), {0, 5, 0}, 1).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    Tweens::NewSequence()
        .Append(DOScale(box->transform(), 3, 1))
        .AppendCallback([&] { ++completions; })
        .OnComplete([&] { ++completions; });
    alpha.Run(1, 1).SetTarget(box).OnComplete([&] { ++completions; });
    Steps(20);
    const int updatesBefore = updates;
    box->Destroy();
    Steps(1);  // the tween step already skips an object on its way out
    EXPECT_EQ(updates, updatesBefore);
    Steps(60);
    EXPECT_EQ(updates, updatesBefore);
    // Four callbacks share this counter: the move's, the one appended to the sequence, the
    // sequence's own and alpha's. None may run when the target goes away, not even the ones that
    // do not touch the box.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenWorld, PausedTweensOfAnUnloadedLevelAreDropped) {
    Scene& level = engine.CreateScene("level_1");
    GameObject* pile = level.CreateGameObject("Pile");
    int completions = 0;
    DOMove(pile->transform(), {1, 1, 1}, 1).OnComplete([&] { ++completions; });
    Steps(10);
    // Pausing first means that these tweens are not advancing when their scene goes. They still
    // have to be dropped, or PlayAll below would resume a move on a transform whose object is
    // gone.
    tweens.PauseAll();
    engine.UnloadScene(level);
    Steps(2);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    tweens.PlayAll();
    Steps(60);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenWorld, TweenMadeInACallbackFirstAdvancesInTheNextFrame) {
    Value first, follow;
    Tween next;
    // `next` is captured by reference and filled in when the callback runs. That happens on step
    // 30, as 0.5 s is 30 steps of 1/60 s.
    first.Run(1, 0.5f).OnComplete([&] { next = follow.Run(1, 1); });
    Steps(30);
    ASSERT_TRUE(next.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_EQ(follow.v, 0.0f);
    // The new tween must not get a share of the frame that created it, although it was added in
    // the middle of the tween step.
    EXPECT_EQ(next.Elapsed(), 0.0f);
    Steps(1);
    EXPECT_NEAR(follow.v, 1.0f / 60.0f, 1e-5);
    Steps(59);
    EXPECT_EQ(follow.v, 1.0f);
}

TEST_F(TweenWorld, TweenMadeInAComponentUpdateAdvancesInTheSameFrame) {
    Value v;
    GameObject* go = Make("Spawner");
    go->AddComponent<Spawner>()->value = &v;
    // Component updates run before the tween step, so a tween made in Update already receives this
    // frame's 1/60 s. One made in a tween callback has to wait a frame.
    Steps(1);
    EXPECT_NEAR(v.v, 1.0f / 60.0f, 1e-5);
    Steps(59);
    EXPECT_EQ(v.v, 1.0f);
}

TEST_F(TweenWorld, KillingFromCallbacksIsSafe) {
    Value self, victim, bystander, lastWord;
    int completions = 0;
    Tween me;
    // The lambda captures `me` by reference, so the handle is declared first and is already
    // assigned when the first update comes. The kill happens at step 30, from inside the tween's
    // own callback.
    me = self.Run(1, 1).OnUpdate([&] {
        if (self.v >= 0.5f) me.Kill();
    }).OnComplete([&] { ++completions; });
    // Empty at first, so that the bystander's callback can refer to a tween that does not exist
    // yet. The bystander is created first and stepped first, so its callback kills the victim
    // before the victim is reached in that frame.
    Tween later;
    bystander.Run(1, 1).OnUpdate([&] { later.Kill(); });  // kills one stepped after it
    later = victim.Run(1, 1).OnComplete([&] { ++completions; });
    Steps(40);
    EXPECT_NEAR(self.v, 0.5f, 1e-4);
    EXPECT_EQ(victim.v, 0.0f);  // killed before its first update
    EXPECT_EQ(completions, 0);

    // A completion that clears everything, itself included.
    lastWord.Run(1, 0.1f).OnComplete([&] { tweens.KillAll(); });
    // The 0.1 s tween completes on the sixth of these steps, when the bystander is at about 46/60.
    // The bystander would still be running after ten, so the empty count comes from KillAll.
    Steps(10);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_LT(bystander.v, 1.0f);
}

TEST_F(TweenWorld, ACallbackMayReplaceItself) {
    Value v;
    std::vector<int> calls;
    Tween t = v.Run(1, 1);
    // The running callback replaces the function it is itself stored as. The replacement takes
    // over from the next update, so three steps log 1, 2, 2 and the first frame does not call
    // both.
    t.OnUpdate([&] {
        calls.push_back(1);
        t.OnUpdate([&] { calls.push_back(2); });
    });
    Steps(3);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(TweenWorld, CompleteJumpsToTheEndAndRunsTheRestOfASequence) {
    GameObject* box = Make("Box");
    std::vector<std::string> log;
    Tween move = DOMove(box->transform(), {0, 0, 4}, 1).OnComplete([&] { log.push_back("move"); });
    Steps(5);
    move.Complete();
    EXPECT_EQ(box->transform().Position(), (Vector3{0, 0, 4}));
    Sequence s = Tweens::NewSequence();
    s.AppendCallback([&] { log.push_back("first"); })
        .Append(DOScale(box->transform(), 2, 1))
        .AppendCallback([&] { log.push_back("second"); })
        .OnComplete([&] { log.push_back("sequence"); });
    // Completes a sequence that has not had a single frame. The scale and both callbacks still
    // happen in timeline order, with OnComplete last. The 100 steps that follow would reveal a
    // callback that ran twice.
    s.Complete();
    EXPECT_EQ(box->transform().LocalScale(), (Vector3{2, 2, 2}));
    Steps(100);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "first", "second", "sequence"}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenWorld, StaleHandlesDoNothingEvenWhenTheirSlotIsReused) {
    Value a, b;
    Tween old = a.Run(1, 0.1f);
    Steps(10);
    ASSERT_FALSE(old.IsActive());
    Tween fresh = b.Run(1, 1);  // likely in the old tween's slot
    old.Kill();
    old.Pause();
    // Had these calls reached the fresh tween, its ease would give about 0.234 at half time
    // instead of 0.5, Kill("x") would find it, and FAIL would be waiting at its end.
    old.SetEase(Ease::InBounce).SetId("x").OnComplete([] { FAIL(); });
    Tween never;
    never.Kill(true);
    never.Complete();
    EXPECT_FALSE(never.IsActive());
    EXPECT_EQ(old.Elapsed(), 0.0f);
    Steps(30);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_NEAR(b.v, 0.5f, 1e-4);
    EXPECT_EQ(tweens.Kill("x"), 0);
}

// A plain TEST without the TweenWorld fixture, so the engine has no tween manager. Chained calls
// and Append must accept inert handles, and a frame as long as the tween must leave the box where
// it was.
TEST(TweenWithoutManager, ShortcutsWarnAndHandOutInertHandles) {
    Engine e;
    GameObject* go = e.CreateScene("s").CreateGameObject("Box");
    LogCapture logs;
    Tween t = DOMove(go->transform(), {1, 1, 1}, 1).SetEase(Ease::Linear);
    Sequence s = Tweens::NewSequence().Append(t);
    e.Frame(1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(go->transform().Position(), Vector3::Zero());
    EXPECT_TRUE(logs.Contains("no tween manager"));
}

}  // namespace
