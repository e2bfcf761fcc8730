/*
 * Shows and hides entities through the manager of a test world, following them from request to
 * pool. ShowEntity only files a request, and the next Step turns it into a live entity with its
 * logic attached. Hiding puts the object into a pool kept by template, from which a later show
 * takes it back.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace sk;
using sk::test::TestWorld;

namespace {
// The counters are static because the manager, not the test, creates the instances. They outlast a
// test, so each test calls Reset first.
struct Probe : EntityLogic {
    static inline int inits = 0, shows = 0, hides = 0, updates = 0;
    void OnInit(const UserData&) override { ++inits; }
    void OnShow(const UserData&) override { ++shows; }
    void OnHide(bool, const UserData&) override { ++hides; }
    void OnUpdate(float, float) override { ++updates; }
    static void Reset() { inits = shows = hides = updates = 0; }
};
const char* kMoney = "Assets/GameMain/Entities/Money";
}  // namespace

TEST(EntityManager, ShowsNextFrameAndReusesPooledObjects) {
    TestWorld w;
    Probe::Reset();
    int success = 0, failure = 0;
    w.events.Subscribe(ShowEntitySuccessEventArgs::EventId(), [&](const void*, const EventArgs&) { ++success; });
    w.events.Subscribe(ShowEntityFailureEventArgs::EventId(), [&](const void*, const EventArgs&) { ++failure; });

    w.entities->ShowEntity<Probe>(-1, "Probe", kMoney, "Default", 0, {});
    EXPECT_TRUE(w.entities->IsLoadingEntity(-1));
    EXPECT_FALSE(w.entities->HasEntity(-1));
    w.Step(1);
    EXPECT_TRUE(w.entities->HasEntity(-1));
    EXPECT_EQ(success, 1);
    EXPECT_EQ(Probe::inits, 1);
    GameObject* first = &w.entities->GetEntity(-1)->gameObject();

    w.entities->HideEntity(-1);
    // Hiding switches the object off and counts it as pooled at once, without waiting for a step.
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(w.entities->PooledCount(kMoney), 1u);
    w.entities->ShowEntity<Probe>(-2, "Probe", kMoney, "Default", 0, {});
    w.Step(1);
    // The hidden object comes back for the next show of its template, not initialised again.
    EXPECT_EQ(&w.entities->GetEntity(-2)->gameObject(), first);
    EXPECT_EQ(Probe::inits, 1);
    EXPECT_EQ(Probe::shows, 2);
    EXPECT_GT(Probe::updates, 0);

    // An id that is shown already, a missing group and a missing template.
    w.entities->ShowEntity<Probe>(-2, "Probe", kMoney, "Default", 0, {});
    w.entities->ShowEntity<Probe>(-3, "Probe", kMoney, "NoGroup", 0, {});
    w.entities->ShowEntity<Probe>(-4, "Probe", "Assets/GameMain/Entities/Nothing", "Default", 0, {});
    w.Step(1);
    // Three requests could not be met, but just one failure event has arrived by the end of this
    // step, so not every refusal can be counted on to raise one.
    EXPECT_EQ(failure, 1);
    EXPECT_FALSE(w.entities->HasEntity(-3));
    EXPECT_FALSE(w.entities->HasEntity(-4));
}

TEST(EntityManager, HideAllLoadingAndLoaded) {
    TestWorld w;
    Probe::Reset();
    for (int id = -1; id >= -3; --id) w.entities->ShowEntity<Probe>(id, "Probe", kMoney, "Customer", 0, {});
    w.Step(1);
    w.entities->ShowEntity<Probe>(-4, "Probe", kMoney, "Customer", 0, {});
    // Id -4 has had no step since its request, so it is still loading and is called off here; the
    // next call hides the three that are shown.
    w.entities->HideAllLoadingEntities();
    w.entities->HideAllLoadedEntities();
    w.Step(2);
    EXPECT_EQ(w.entities->GetAllLoadedEntities().size(), 0u);
    EXPECT_FALSE(w.entities->HasEntity(-4));
    // Three hides and three pooled objects for four requests: the one called off while loading
    // never reached OnHide or the pool.
    EXPECT_EQ(Probe::hides, 3);
    EXPECT_EQ(w.entities->PooledCount(kMoney), 3u);
}
