/*
 * Tests the state machine template, the manager that owns and updates the machines, the procedure
 * manager built on both, and the FsmRef handle. States write their hooks to a log kept outside the
 * machine, in the owner or in a static list, so it can still be read after the machine is
 * destroyed. The Walker owner also carries a script: a test sets it before an update, and
 * WalkState acts on it from inside OnUpdate, while the manager is walking its machines. Comparing
 * the logs then shows which hooks ran and in what order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/framework/Fsm.h"
#include "engine/core/Log.h"
#include "engine/framework/ProcedureManager.h"

using namespace sk;

namespace {

struct Walker {
    std::vector<std::string> log;
    // Has to be set before an update in which WalkState destroys a machine, since the state calls
    // through it unchecked.
    FsmManager* manager = nullptr;
    // What the walking state does in its next update.
    enum class Then { Stay, ChangeToIdle, DestroyOwnFsm, DestroyOwnFsmThenChange } then = Then::Stay;
    // Empty means none. Nothing resets it, so a later update asks again and is turned down because
    // the name is gone.
    std::string fsmToDestroy;  // another machine to destroy from inside an update
};

// Logs the four lifecycle hooks and leaves OnUpdate to the derived states. Each name makes a
// separate base class.
template <const char* kName>
struct Logged : FsmState<Walker> {
    void OnInit(Fsm<Walker>& f) override { f.Owner()->log.push_back(std::string(kName) + ".Init"); }
    void OnEnter(Fsm<Walker>& f) override { f.Owner()->log.push_back(std::string(kName) + ".Enter"); }
    void OnLeave(Fsm<Walker>& f, bool shutdown) override {
        f.Owner()->log.push_back(std::string(kName) + (shutdown ? ".Leave(shutdown)" : ".Leave"));
    }
    void OnDestroy(Fsm<Walker>& f) override { f.Owner()->log.push_back(std::string(kName) + ".Destroy"); }
};

// Named arrays at namespace scope, because a string literal cannot be a template argument.
constexpr char kIdle[] = "Idle";
constexpr char kWalk[] = "Walk";

struct IdleState : Logged<kIdle> {
    void OnUpdate(Fsm<Walker>& f, float, float) override { f.Owner()->log.push_back("Idle.Update"); }
};

struct WalkState : Logged<kWalk> {
    void OnUpdate(Fsm<Walker>& f, float elapse, float real) override {
        Walker* w = f.Owner();
        // std::to_string prints six decimals, so 0.5f appears as "0.500000" in the expected logs.
        w->log.push_back("Walk.Update " + std::to_string(elapse) + "/" + std::to_string(real));
        // Runs before the switch, so the other machine is destroyed while this one is still in the
        // middle of its update.
        if (!w->fsmToDestroy.empty()) w->manager->DestroyFsm<Walker>(w->fsmToDestroy);
        switch (w->then) {
            case Walker::Then::Stay: break;
            case Walker::Then::ChangeToIdle: ChangeState<IdleState>(f); break;
            case Walker::Then::DestroyOwnFsm: w->manager->DestroyFsm(&f); break;
            case Walker::Then::DestroyOwnFsmThenChange:
                // Destruction shuts the machine down at once but frees it later, so f can still be
                // used on the next line.
                w->manager->DestroyFsm(&f);
                ChangeState<IdleState>(f);  // refused: the machine is gone
                break;
        }
    }
};

// Left out of WalkerStates(), so requests for it must be refused.
struct UnusedState : FsmState<Walker> {};

// Builds new state objects on each call, because a machine takes ownership of its list. The order,
// Idle then Walk, is the order in which Init and Destroy are expected. The list is filled by
// push_back since an initializer list cannot hand over unique_ptrs.
std::vector<std::unique_ptr<FsmState<Walker>>> WalkerStates() {
    std::vector<std::unique_ptr<FsmState<Walker>>> s;
    s.push_back(std::make_unique<IdleState>());
    s.push_back(std::make_unique<WalkState>());
    return s;
}

using Log_ = std::vector<std::string>;

}  // namespace

TEST(Fsm, HooksRunInLifecycleOrder) {
    FsmManager m;
    Walker w;
    w.manager = &m;
    Fsm<Walker>* fsm = m.CreateFsm<Walker>("w", &w, WalkerStates());
    ASSERT_NE(fsm, nullptr);
    // Creation initialises both states in list order, before one of them is started.
    EXPECT_EQ(w.log, (Log_{"Idle.Init", "Walk.Init"}));
    EXPECT_FALSE(fsm->IsRunning());

    ASSERT_TRUE(fsm->Start<IdleState>());
    m.Update(0.5f, 1.0f);
    m.Update(0.25f, 0.5f);
    // State time sums the first argument of Update, 0.5 + 0.25 = 0.75. Summing the real time would
    // give 1.5.
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.75f);
    ASSERT_TRUE(fsm->ChangeState<WalkState>());
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.0f);
    EXPECT_EQ(fsm->CurrentStateName().find("WalkState") != std::string::npos, true) << fsm->CurrentStateName();
    // Common C++ ABIs put the length of a name before it, so a raw type name would contain
    // "9WalkState".
    EXPECT_EQ(fsm->CurrentStateName().find("9WalkState"), std::string::npos) << "not a mangled name";
    w.log.clear();
    EXPECT_TRUE(m.DestroyFsm<Walker>("w"));
    // The current state alone is left, with the shutdown flag set; after that both states are
    // destroyed in list order.
    EXPECT_EQ(w.log, (Log_{"Walk.Leave(shutdown)", "Idle.Destroy", "Walk.Destroy"}));
    EXPECT_FALSE(m.HasFsm<Walker>("w"));
    EXPECT_EQ(m.Count(), 0u);
    EXPECT_FALSE(m.DestroyFsm<Walker>("w"));
}

TEST(Fsm, ChangeDuringUpdateEntersNowAndUpdatesTheNewStateNextPass) {
    FsmManager m;
    Walker w;
    w.manager = &m;
    w.then = Walker::Then::ChangeToIdle;
    Fsm<Walker>* fsm = m.CreateFsm<Walker>("w", &w, WalkerStates());
    fsm->Start<WalkState>();
    w.log.clear();
    m.Update(0.5f, 0.5f);
    EXPECT_EQ(w.log, (Log_{"Walk.Update 0.500000/0.500000", "Walk.Leave", "Idle.Enter"}));
    EXPECT_TRUE(fsm->GetState<IdleState>() == fsm->CurrentState());
    // The 0.5 of this pass was spent in Walk and is not carried over to Idle.
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.0f);
    m.Update(0.5f, 0.5f);
    EXPECT_EQ(w.log.back(), "Idle.Update");
}

TEST(Fsm, DestroyDuringUpdateIsSafeAndFinal) {
    enum class Case { Own, OwnThenChange, LaterMachine, EarlierMachine };
    for (Case c : {Case::Own, Case::OwnThenChange, Case::LaterMachine, Case::EarlierMachine}) {
        SCOPED_TRACE(static_cast<int>(c));
        FsmManager m;
        Walker first, actor, last;
        for (Walker* w : {&first, &actor, &last}) w->manager = &m;
        // Creation order is also update order. The actor sits in the middle, so "first" has
        // already been updated when the actor destroys it, and "last" has not.
        m.CreateFsm<Walker>("first", &first, WalkerStates())->Start<IdleState>();
        m.CreateFsm<Walker>("actor", &actor, WalkerStates())->Start<WalkState>();
        m.CreateFsm<Walker>("last", &last, WalkerStates())->Start<IdleState>();
        Walker* victim = &actor;
        switch (c) {
            case Case::Own: actor.then = Walker::Then::DestroyOwnFsm; break;
            case Case::OwnThenChange: actor.then = Walker::Then::DestroyOwnFsmThenChange; break;
            case Case::LaterMachine: actor.fsmToDestroy = "last"; victim = &last; break;
            case Case::EarlierMachine: actor.fsmToDestroy = "first"; victim = &first; break;
        }
        for (Walker* w : {&first, &actor, &last}) w->log.clear();
        LogCapture capture;
        m.Update(0.1f, 0.1f);
        // Three machines less the victim: a destroyed machine stops counting even if its memory is
        // released later.
        EXPECT_EQ(m.Count(), 2u);
        // The victim left its state and destroyed each state once; it heard
        // nothing else in that pass, whatever its position in the list.
        Log_ tail(victim->log.end() - 3, victim->log.end());
        // The end of the log is taken because a victim may have logged its own update before it
        // was destroyed.
        EXPECT_EQ(tail[0].find(".Leave(shutdown)") != std::string::npos, true) << tail[0];
        EXPECT_EQ(tail[1], "Idle.Destroy");
        EXPECT_EQ(tail[2], "Walk.Destroy");
        if (c == Case::LaterMachine) {
            EXPECT_EQ(last.log.size(), 3u) << "a destroyed machine is not updated";
        }
        if (c == Case::EarlierMachine) {
            // This victim ran ahead of the actor in the same pass, so its update precedes the
            // three shutdown entries.
            EXPECT_EQ(first.log.front(), "Idle.Update");
        }
        if (c == Case::OwnThenChange) {
            // The one error comes from the refused ChangeState; destroying the machine from its
            // own update logs none.
            EXPECT_EQ(capture.Errors().size(), 1u);
        }

        for (Walker* w : {&first, &actor, &last}) w->log.clear();
        m.Update(0.1f, 0.1f);
        EXPECT_TRUE(victim->log.empty());
        // A name freed by destruction can be used again.
        EXPECT_NE(m.CreateFsm<Walker>(victim == &actor ? "actor" : victim == &last ? "last" : "first", victim,
                                      WalkerStates()),
                  nullptr);
    }
}

// Machines are told apart by owner type and name together. A second Walker "Fsm1" gives null and
// one error, while Other may use the same name, which makes the final count 2.
TEST(Fsm, NamesAreUniquePerOwnerType) {
    FsmManager m;
    Walker w;
    struct Other {} other;
    struct OtherState : FsmState<Other> {};
    ASSERT_NE(m.CreateFsm<Walker>("Fsm1", &w, WalkerStates()), nullptr);
    {
        LogCapture capture;
        EXPECT_EQ(m.CreateFsm<Walker>("Fsm1", &w, WalkerStates()), nullptr);
        EXPECT_EQ(capture.Errors().size(), 1u);
    }
    std::vector<std::unique_ptr<FsmState<Other>>> otherStates;
    otherStates.push_back(std::make_unique<OtherState>());
    EXPECT_NE(m.CreateFsm<Other>("Fsm1", &other, std::move(otherStates)), nullptr);
    EXPECT_TRUE(m.HasFsm<Walker>("Fsm1"));
    EXPECT_TRUE(m.HasFsm<Other>("Fsm1"));
    EXPECT_FALSE(m.HasFsm<Walker>("Fsm2"));
    EXPECT_EQ(m.Count(), 2u);
}

TEST(Fsm, InvalidRequestsAreRefusedWithAnError) {
    FsmManager m;
    Walker w;
    w.manager = &m;
    struct Bad {
        const char* what;
        // Returns true if the request was accepted, which for each case in the table is a failure.
        std::function<bool()> attempt;
    };
    Fsm<Walker>* fsm = m.CreateFsm<Walker>("w", &w, WalkerStates());
    // The cases share one machine and depend on their order. The first needs it not yet started,
    // "start twice" leaves it running in Idle, and the change to a missing state then tests a
    // running machine.
    const Bad cases[] = {
        {"change before start", [&] { return fsm->ChangeState<WalkState>(); }},
        {"start a missing state", [&] { return fsm->Start<UnusedState>(); }},
        {"start twice", [&] { fsm->Start<IdleState>(); return fsm->Start<WalkState>(); }},
        {"change to a missing state", [&] { return fsm->ChangeState<UnusedState>(); }},
        {"no owner", [&] { return m.CreateFsm<Walker>("x", nullptr, WalkerStates()) != nullptr; }},
        {"no states", [&] { return m.CreateFsm<Walker>("x", &w, {}) != nullptr; }},
        {"one state class twice",
         [&] {
             auto states = WalkerStates();
             states.push_back(std::make_unique<IdleState>());
             return m.CreateFsm<Walker>("x", &w, std::move(states)) != nullptr;
         }},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.what);
        LogCapture capture;
        EXPECT_FALSE(b.attempt());
        // Exactly one error per case also means that the valid first Start inside "start twice"
        // logs none.
        EXPECT_EQ(capture.Errors().size(), 1u);
    }
    // The refused Start and ChangeState calls left the machine where the one valid Start had put
    // it.
    EXPECT_EQ(fsm->CurrentState(), fsm->GetState<IdleState>());
    EXPECT_FALSE(m.HasFsm<Walker>("x"));
}

TEST(Fsm, DataIsNamedAndTyped) {
    FsmManager m;
    Walker w;
    Fsm<Walker>* fsm = m.CreateFsm<Walker>("w", &w, WalkerStates());
    // The literal makes this an int, and reads must ask for that exact type: GetData<float> does
    // not convert the 3.
    fsm->SetData("Target", 3);
    EXPECT_TRUE(fsm->HasData("Target"));
    ASSERT_NE(fsm->GetData<int>("Target"), nullptr);
    EXPECT_EQ(*fsm->GetData<int>("Target"), 3);
    EXPECT_EQ(fsm->GetData<float>("Target"), nullptr) << "a different type reads as missing";
    EXPECT_FALSE(fsm->GetData("Nothing").has_value());
    EXPECT_TRUE(fsm->RemoveData("Target"));
    EXPECT_FALSE(fsm->RemoveData("Target"));
    EXPECT_FALSE(fsm->HasData("Target"));
}

TEST(Fsm, AttachedManagerUsesScaledAndUnscaledFrameTime) {
    Engine e;
    FsmManager m;
    m.AttachTo(e);
    Walker w;
    w.manager = &m;
    m.CreateFsm<Walker>("w", &w, WalkerStates())->Start<WalkState>();
    e.clock().SetTimeScale(0.5f);
    w.log.clear();
    e.Frame(0.25f);
    // A 0.25 s frame at time scale 0.5 gives 0.125 scaled and 0.25 real. Both are exact in binary,
    // so comparing text is reliable.
    EXPECT_EQ(w.log, (Log_{"Walk.Update 0.125000/0.250000"}));
    m.Detach();
    e.Frame(0.25f);
    EXPECT_EQ(w.log.size(), 1u);
}

namespace {
// The owner of a procedure is the ProcedureManager, which has no log to write to, so the entries
// go to a static list that the test clears first.
struct Trace {
    static std::vector<std::string>& Log() {
        static std::vector<std::string> l;
        return l;
    }
};
// Declared ahead because the splash state names the menu as its successor.
struct ProcedureMenu;
struct ProcedureSplash : FsmState<ProcedureManager> {
    bool animEnd = false;
    void OnEnter(Fsm<ProcedureManager>&) override { Trace::Log().push_back("Splash.Enter"); }
    void OnUpdate(Fsm<ProcedureManager>& fsm, float, float) override {
        // The time of the running frame is already included. With 0.25 s frames the third reads
        // 0.75 and stays, and the fourth reads 1.0 and changes.
        if (fsm.CurrentStateTime() >= 1.0f) ChangeState<ProcedureMenu>(fsm);
    }
    void OnLeave(Fsm<ProcedureManager>&, bool) override { Trace::Log().push_back("Splash.Leave"); }
};
struct ProcedureMenu : FsmState<ProcedureManager> {
    void OnEnter(Fsm<ProcedureManager>&) override { Trace::Log().push_back("Menu.Enter"); }
    void OnLeave(Fsm<ProcedureManager>&, bool shutdown) override {
        Trace::Log().push_back(shutdown ? "Menu.Leave(shutdown)" : "Menu.Leave");
    }
};
struct ProcedureUnused : FsmState<ProcedureManager> {};
}  // namespace

TEST(ProcedureManager, ProceduresChangeOnTheFsmManagersUpdate) {
    Trace::Log().clear();
    Engine e;
    FsmManager fsms;
    fsms.AttachTo(e);
    {
        // The inner scope ends the procedure manager before fsms, which has to be alive to take
        // back the machine.
        ProcedureManager procedures;
        EXPECT_EQ(procedures.CurrentProcedure(), nullptr);
        std::vector<std::unique_ptr<FsmState<ProcedureManager>>> list;
        list.push_back(std::make_unique<ProcedureSplash>());
        list.push_back(std::make_unique<ProcedureMenu>());
        ASSERT_TRUE(procedures.Initialize(fsms, std::move(list)));
        EXPECT_TRUE(procedures.HasProcedure<ProcedureMenu>());
        EXPECT_FALSE(procedures.HasProcedure<ProcedureUnused>());
        ASSERT_TRUE(procedures.StartProcedure<ProcedureSplash>());
        EXPECT_EQ(procedures.CurrentProcedure(), procedures.GetProcedure<ProcedureSplash>());

        for (int i = 0; i < 3; ++i) e.Frame(0.25f);
        EXPECT_FLOAT_EQ(procedures.CurrentProcedureTime(), 0.75f);
        EXPECT_NE(procedures.CurrentProcedureName().find("ProcedureSplash"), std::string::npos);
        e.Frame(0.25f);
        EXPECT_EQ(procedures.CurrentProcedure(), procedures.GetProcedure<ProcedureMenu>());
        EXPECT_FLOAT_EQ(procedures.CurrentProcedureTime(), 0.0f);
        e.Frame(0.5f);
        EXPECT_FLOAT_EQ(procedures.CurrentProcedureTime(), 0.5f);
    }
    // Going away, the manager leaves its procedure and frees the machine.
    EXPECT_EQ(Trace::Log(), (std::vector<std::string>{"Splash.Enter", "Splash.Leave", "Menu.Enter",
                                                      "Menu.Leave(shutdown)"}));
    EXPECT_EQ(fsms.Count(), 0u);
}

namespace {
struct HandleOwner {};
struct HandleIdle : FsmState<HandleOwner> {};
}  // namespace

TEST(FsmRef, ReadsAsNullOnceTheMachineIsFreed) {
    FsmManager fsms;
    HandleOwner owner;
    std::vector<std::unique_ptr<FsmState<HandleOwner>>> states;
    states.push_back(std::make_unique<HandleIdle>());
    // The raw pointer is stored as an FsmRef, which turns null when the machine is freed, where a
    // plain pointer would dangle.
    FsmRef<HandleOwner> ref = fsms.CreateFsm<HandleOwner>("m", &owner, std::move(states));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->Name(), "m");
    EXPECT_TRUE(fsms.DestroyFsm<HandleOwner>("m"));
    // Shut down at once, freed after the manager's next pass.
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->IsDestroyed());
    // This pass releases the destroyed machine, and with that the handle goes null.
    fsms.Update(0.016f, 0.016f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref, nullptr);
    // A new machine of the same name is another machine.
    std::vector<std::unique_ptr<FsmState<HandleOwner>>> again;
    again.push_back(std::make_unique<HandleIdle>());
    FsmRef<HandleOwner> fresh = fsms.CreateFsm<HandleOwner>("m", &owner, std::move(again));
    EXPECT_TRUE(fresh);
    // The handle follows the machine and not its name, so the new "m" does not revive it.
    EXPECT_FALSE(ref);
}
