/*
 * Pins down the frame-by-frame timing of the task scheduler. A new task waits in a separate list
 * and joins the running list at a pass; a pass first drops stopped tasks, then advances the rest
 * by the scaled frame time in the order they were added. Clean only stops tasks that have already
 * joined, which is why several tests add and clean at precise moments. Each test builds its own
 * engine and drives it with fixed deltas, so the firing frames can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/services/DelayTask.h"
#include "game/services/LoopTask.h"
#include "game/services/TaskManager.h"

using namespace sk;
using namespace sk::game;

namespace {

// Runs a callback from its Update, on one chosen frame.
struct UpdateHook : Component {
    // The default of -1 matches no frame, so the hook stays idle until a test sets both fields.
    int64_t onFrame = -1;
    std::function<void()> fn;
    void Update() override {
        if (Time::frameCount() == onFrame && fn) fn();
    }
};

// Members are initialised from top to bottom, and each uses the one before it. The manager sits on
// a child of the entry object, so deactivating the entry also stops the scheduler.
struct SchedulerWorld {
    Engine engine;
    Scene& scene = engine.CreateScene("s");
    GameObject* entry = scene.CreateGameObject("Entry");
    GameObject* holder = scene.CreateGameObject("TaskManager", entry);
    TaskManager* tasks = holder->AddComponent<TaskManager>();

    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    int64_t Frame() const { return engine.clock().FrameCount(); }
};

}  // namespace

// However a 1 s delay is added during frame N, it is first advanced in frame
// N+1 and fires once the deltas summed from there on exceed 1 s (strictly):
// with 0.25 s frames that is frame N+5, not N+4.
TEST(TaskManager, DelayAddedDuringAFrameStartsCountingNextFrame) {
    // A task can be added from a component's Update, from another task's callback in the middle of
    // a pass, or between two frames. All three must lead to the same firing frame.
    enum class Source { ComponentUpdate, TaskCallback, BetweenFrames };
    for (Source source : {Source::ComponentUpdate, Source::TaskCallback, Source::BetweenFrames}) {
        SCOPED_TRACE(static_cast<int>(source));
        SchedulerWorld w;
        std::vector<int64_t> fired;
        auto addDelay = [&] { w.tasks->AddDelayTask([&] { fired.push_back(w.Frame()); }, nullptr, 1.0f); };
        const int64_t addFrame = 2;
        switch (source) {
            case Source::ComponentUpdate: {
                auto* hook = w.scene.CreateGameObject("Hook")->AddComponent<UpdateHook>();
                hook->onFrame = addFrame;
                hook->fn = addDelay;
                w.Frames(2, 0.25f);
                break;
            }
            case Source::TaskCallback:
                // A 0.3 s delay added before frame 1 fires in frame 2 and adds the next one.
                w.tasks->AddDelayTask(addDelay, nullptr, 0.3f);
                // Frame 1 brings that delay to 0.25 s, not past 0.3; frame 2 brings it to 0.5 s,
                // so it fires there and adds the delay under test.
                w.Frames(2, 0.25f);
                break;
            case Source::BetweenFrames:
                w.Frames(2, 0.25f);
                addDelay();
                break;
        }
        ASSERT_EQ(w.Frame(), addFrame);
        // Frames 3 to 6 add up to exactly 1.0 s, since 0.25 has no rounding error in binary. That
        // is not more than the delay, so nothing may fire yet.
        w.Frames(4, 0.25f);
        EXPECT_TRUE(fired.empty()) << "fired after exactly 1 s instead of after more";
        // Frame 7 reaches 1.25 s and fires. The two frames after it show that a delay fires only
        // once.
        w.Frames(3, 0.25f);
        EXPECT_EQ(fired, std::vector<int64_t>{addFrame + 5});
    }
}

TEST(TaskManager, ZeroDelayWaitsForAPositiveDelta) {
    SchedulerWorld w;
    int calls = 0;
    w.tasks->AddDelayTask([&] { ++calls; }, nullptr, 0.0f);
    // A time scale of 0 makes the delta 0, and 0 is not greater than a delay of 0, so the task
    // keeps waiting.
    w.engine.clock().SetTimeScale(0);
    w.Frames(2, 0.1f);
    EXPECT_EQ(calls, 0);
    w.engine.clock().SetTimeScale(1);
    w.Frames(1, 0.1f);
    EXPECT_EQ(calls, 1);
    // A finished task stays in the list until the start of the next pass.
    ASSERT_EQ(w.tasks->Tasks.size(), 1u);
    EXPECT_FALSE(w.tasks->Tasks[0]->IsRunning);
    w.Frames(3, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(w.tasks->Tasks.empty());
}

TEST(TaskManager, LoopFiresAtMostOncePerFrameAndKeepsTheSurplus) {
    SchedulerWorld w;
    int calls = 0;
    w.tasks->AddLoopTask([&] { ++calls; }, nullptr, 1.0f);
    // 2.5 s holds two whole intervals, but a pass fires once and takes off one interval, leaving
    // 1.5 s.
    w.Frames(1, 2.5f);
    EXPECT_EQ(calls, 1);
    auto* loop = dynamic_cast<LoopTask*>(w.tasks->Tasks.at(0).get());
    ASSERT_NE(loop, nullptr);
    EXPECT_FLOAT_EQ(loop->_tick, 1.5f);
    w.Frames(1, 0.25f);  // 1.75 > 1: fires again, 0.75 left
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(loop->_tick, 0.75f);
    w.Frames(1, 0.25f);  // exactly 1.0 is not past the interval
    EXPECT_EQ(calls, 2);
    w.Frames(1, 0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(loop->IsRunning);
}

TEST(TaskManager, TasksDueInTheSameFrameFireInTheOrderAdded) {
    SchedulerWorld w;
    std::vector<std::string> order;
    w.tasks->AddDelayTask([&] { order.push_back("delay 0.9"); }, nullptr, 0.9f);
    w.tasks->AddLoopTask([&] { order.push_back("loop 0.5"); }, nullptr, 0.5f);
    w.tasks->AddDelayTask([&] { order.push_back("delay 0.1"); }, nullptr, 0.1f);
    // One delta puts all three past their times at once. The shortest delay still fires last,
    // because the list order decides and not the due time.
    w.Frames(1, 1.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"delay 0.9", "loop 0.5", "delay 0.1"}));
}

TEST(TaskManager, AddTaskDispatchesOnTheLoopType) {
    struct Case {
        LoopType type;
        int delayTasks;
        int loopTasks;
    };
    const Case cases[] = {
        {LoopType::Delay, 1, 0},
        {LoopType::Loop, 0, 1},
        {static_cast<LoopType>(0), 0, 0},
        {static_cast<LoopType>(3), 0, 0},
    };
    // Values outside the two known loop types must add no task at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SchedulerWorld w;
        int owner = 0;
        w.tasks->AddTask([] {}, &owner, c.type, 2.0f);
        int delays = 0, loops = 0;
        // No frame has run yet, so the task is still in the waiting list and not in Tasks.
        for (auto& t : w.tasks->_newTasks) {
            EXPECT_TRUE(t->IsRunning);
            EXPECT_EQ(t->Sender, &owner);
            if (auto* d = dynamic_cast<DelayTask*>(t.get())) { ++delays; EXPECT_FLOAT_EQ(d->_delay, 2.0f); }
            if (auto* l = dynamic_cast<LoopTask*>(t.get())) { ++loops; EXPECT_FLOAT_EQ(l->_interval, 2.0f); }
        }
        EXPECT_EQ(delays, c.delayTasks);
        EXPECT_EQ(loops, c.loopTasks);
    }
}

TEST(TaskManager, CleanSparesTasksAddedSinceTheLastPass) {
    SchedulerWorld w;
    int owner = 0;
    int oldCalls = 0, newCalls = 0;
    w.tasks->AddLoopTask([&] { ++oldCalls; }, &owner, 0.1f);
    w.Frames(1, 0.25f);
    ASSERT_EQ(oldCalls, 1);
    // In the same frame: add for the owner, then clean the owner.
    auto* hook = w.scene.CreateGameObject("Hook")->AddComponent<UpdateHook>();
    hook->onFrame = 2;
    hook->fn = [&] {
        // The new task has the same owner but has not joined the running list, so the Clean on the
        // next line passes over it.
        w.tasks->AddDelayTask([&] { ++newCalls; }, &owner, 0.1f);
        w.tasks->Clean(&owner);
    };
    // After frame 1 the loop still holds 0.15 s. With another 0.25 s it would fire again, so an
    // unchanged count shows it was no longer advanced in frame 2.
    w.Frames(1, 0.25f);
    EXPECT_EQ(oldCalls, 1) << "the cleaned loop must be gone by the pass after the Clean";
    w.Frames(1, 0.25f);
    EXPECT_EQ(newCalls, 1);
    EXPECT_EQ(oldCalls, 1);
}

// A task stopped during a pass is still advanced later in that same pass,
// and is gone from the next one.
TEST(TaskManager, StoppedDuringAPassStillAdvancesLaterInIt) {
    SchedulerWorld w;
    int owner = 0;
    int later = 0;
    // Both times are 0, so any positive delta makes both tasks due. This one is first in the list
    // and stops the loop before the pass reaches it.
    w.tasks->AddDelayTask([&] { w.tasks->Clean(&owner); }, nullptr, 0.0f);
    w.tasks->AddLoopTask([&] { ++later; }, &owner, 0.0f);
    w.Frames(1, 0.25f);
    EXPECT_EQ(later, 1);
    // One has finished and the other has been stopped, yet both stay listed, as removal waits for
    // the start of the next pass.
    ASSERT_EQ(w.tasks->Tasks.size(), 2u);
    w.Frames(1, 0.25f);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(w.tasks->Tasks.empty());
}

TEST(TaskManager, CleanByOwnerComparesIdentityAndNoOwnerStopsAll) {
    SchedulerWorld w;
    // Same characters, different objects: different owners.
    std::string barA = "TimingBar";
    // Owners are compared by address, so equal text must not make these two strings the same
    // owner.
    std::string barB = "TimingBar";
    int a = 0, b = 0, none = 0;
    w.tasks->AddLoopTask([&] { ++a; }, &barA, 0.1f);
    w.tasks->AddLoopTask([&] { ++b; }, &barB, 0.1f);
    w.tasks->AddLoopTask([&] { ++none; }, nullptr, 0.1f);
    w.Frames(1, 0.25f);
    w.tasks->Clean(&barA);
    // Each loop fires at most once a frame: after frame 1 all counts are 1, and in frame 2 only
    // the loop of barA stays at 1.
    w.Frames(1, 0.25f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(none, 2);

    int pending = 0;
    w.tasks->AddLoopTask([&] { ++pending; }, nullptr, 0.1f);
    // A null owner stops every task that has joined. The one added just above has not, so it fires
    // in both of the next two frames.
    w.tasks->Clean(nullptr);
    w.Frames(2, 0.25f);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(none, 2);
    EXPECT_EQ(pending, 2) << "a task still waiting to join is not stopped by Clean";
}

TEST(TaskManager, RunsOnScaledTimeOnlyWhileItsObjectIsActive) {
    SchedulerWorld w;
    // The interval is far longer than the test, so the tick only adds up and shows directly how
    // much time the task was given.
    w.tasks->AddLoopTask([] {}, nullptr, 100.0f);
    w.engine.clock().SetTimeScale(0.5f);
    w.Frames(1, 1.0f);
    auto* loop = dynamic_cast<LoopTask*>(w.tasks->Tasks.at(0).get());
    ASSERT_NE(loop, nullptr);
    EXPECT_FLOAT_EQ(loop->_tick, 0.5f);
    // Switches off the parent of the scheduler's object. The three frames that follow must add
    // nothing, and afterwards the tick goes on from 0.5 instead of catching up.
    w.entry->SetActive(false);
    w.Frames(3, 1.0f);
    EXPECT_FLOAT_EQ(loop->_tick, 0.5f);
    w.entry->SetActive(true);
    w.Frames(1, 1.0f);
    EXPECT_FLOAT_EQ(loop->_tick, 1.0f);
}
