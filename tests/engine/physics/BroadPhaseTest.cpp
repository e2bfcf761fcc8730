#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace sk;

namespace {

using PairSet = std::set<std::pair<Collider*, Collider*>>;

// Every trigger against every solid of another object, shape by shape.
PairSet BruteForce(const std::vector<Collider*>& all) {
    PairSet out;
    for (Collider* t : all) {
        if (!t->ActsAsTrigger() || !t->Participates()) continue;
        for (Collider* o : all) {
            if (o->ActsAsTrigger() || !o->Participates() || &o->gameObject() == &t->gameObject()) continue;
            if (ShapesOverlap(t->GetWorldShape(), o->GetWorldShape())) out.insert({t, o});
        }
    }
    return out;
}

PairSet Contacts(const PhysicsWorld& w) {
    auto v = w.Contacts();
    return PairSet(v.begin(), v.end());
}

struct Scatter {
    Engine e;
    PhysicsWorld physics;
    Scene& s = e.CreateScene("level");
    std::vector<Collider*> all;
    std::mt19937 rng;

    explicit Scatter(unsigned seed) : rng(seed) { physics.AttachTo(e); }

    float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // A collider of a random kind, size, pose and trigger flag over a
    // 60 x 60 m level that straddles the origin (negative cells too).
    Collider* Add(int i) {
        GameObject* go = s.CreateGameObject(fmt::format("c{}", i));
        go->transform().SetPosition({U(-30, 30), U(-1, 3), U(-30, 30)});
        go->transform().SetEulerAngles({U(0, 360), U(0, 360), U(0, 360)});
        go->transform().SetLocalScale({U(0.5f, 2), U(0.5f, 2), U(0.5f, 2)});
        Collider* c = nullptr;
        switch (i % 4) {
            case 0: {
                auto* b = go->AddComponent<BoxCollider>();
                b->Size = {U(0.2f, 5), U(0.2f, 3), U(0.2f, 5)};
                c = b;
                break;
            }
            case 1: c = go->AddComponent<SphereCollider>(); static_cast<SphereCollider*>(c)->Radius = U(0.2f, 2); break;
            case 2: {
                auto* k = go->AddComponent<CapsuleCollider>();
                k->Radius = U(0.2f, 1);
                k->Height = U(0.5f, 4);
                k->Direction = int(U(0, 2.99f));
                c = k;
                break;
            }
            case 3: c = go->AddComponent<CharacterController>(); break;
        }
        c->IsTrigger = U(0, 1) < 0.3f;
        c->Center = {U(-1, 1), U(-1, 1), U(-1, 1)};
        all.push_back(c);
        return c;
    }
};

}  // namespace

TEST(BroadPhase, GridFindsExactlyTheBruteForcePairs) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Scatter w(seed);
        for (int i = 0; i < 400; ++i) w.Add(i);
        // Two play-area-sized volumes span far more cells than the grid keeps
        // per collider; a nested collider tests children's world poses.
        for (int i = 0; i < 2; ++i) {
            auto* big = w.s.CreateGameObject("Boundary")->AddComponent<BoxCollider>();
            big->Size = {70, 10, 70};
            big->IsTrigger = i == 0;
            w.all.push_back(big);
        }
        GameObject* parent = w.s.CreateGameObject("Shelf");
        parent->transform().SetPosition({5, 0, 5});
        parent->transform().SetEulerAngles({0, 30, 0});
        parent->transform().SetLocalScale({2, 1, 2});
        GameObject* child = w.s.CreateGameObject("Slot", parent);
        child->transform().SetLocalPosition({1, 0.5f, 0});
        auto* nested = child->AddComponent<BoxCollider>();
        nested->IsTrigger = true;
        w.all.push_back(nested);

        for (int step = 0; step < 3; ++step) {
            w.e.Frame(0.02f);
            PairSet expect = BruteForce(w.all);
            ASSERT_GT(expect.size(), 100u);
            ASSERT_EQ(Contacts(w.physics), expect) << "step " << step;
            // Move a third of them and switch a few off for the next round.
            for (size_t i = 0; i < w.all.size(); i += 3) {
                Transform& t = w.all[i]->transform();
                t.SetPosition(t.Position() + Vector3{w.U(-3, 3), 0, w.U(-3, 3)});
            }
            for (size_t i = 1; i < w.all.size(); i += 17) w.all[i]->SetEnabled(!w.all[i]->Enabled());
        }
        // A smaller cell size must not change the answer.
        w.physics.SetCellSize(1.0f);
        w.e.Frame(0.02f);
        ASSERT_EQ(Contacts(w.physics), BruteForce(w.all));
    }
}

// Colliders that stood still long enough are kept where they were placed;
// every way of changing one later must still reach the pairs: its own
// transform, a parent's, a new parent, its size, its centre, its trigger flag.
TEST(BroadPhase, SettledCollidersFollowEveryLaterChange) {
    Scatter w(5);
    for (int i = 0; i < 300; ++i) w.Add(i);
    GameObject* shelf = w.s.CreateGameObject("Shelf");
    GameObject* other = w.s.CreateGameObject("Island");
    other->transform().SetPosition({-10, 0, -10});
    for (int i = 0; i < 6; ++i) {
        GameObject* slot = w.s.CreateGameObject("Slot", shelf);
        slot->transform().SetLocalPosition({float(i), 0.5f, 0});
        auto* box = slot->AddComponent<BoxCollider>();
        box->IsTrigger = i % 2 == 0;
        w.all.push_back(box);
    }
    auto settle = [&] {
        for (int i = 0; i < 80; ++i) w.e.Frame(0.02f);
        ASSERT_EQ(Contacts(w.physics), BruteForce(w.all));
    };
    auto check = [&](const char* what) {
        w.e.Frame(0.02f);
        ASSERT_EQ(Contacts(w.physics), BruteForce(w.all)) << what;
        // A query in the same frame sees the change too.
        Vector3 c = w.all[0]->transform().Position();
        std::set<Collider*> expect;
        for (Collider* k : w.all)
            if (k->Participates() && ShapesOverlap(WorldShape::MakeSphere(c, 4), k->GetWorldShape())) expect.insert(k);
        auto got = w.physics.OverlapSphere(c, 4);
        ASSERT_EQ(std::set<Collider*>(got.begin(), got.end()), expect) << what;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved", [&] { for (size_t i = 0; i < w.all.size(); i += 5) w.all[i]->transform().SetPosition(w.all[i]->transform().Position() + Vector3{2.5f, 0, -1.5f}); }},
        {"turned", [&] { for (size_t i = 2; i < w.all.size(); i += 7) w.all[i]->transform().SetEulerAngles({0, 45, 0}); }},
        {"parent moved", [&] { shelf->transform().SetPosition({3, 0, 4}); }},
        {"parent scaled", [&] { shelf->transform().SetLocalScale({3, 1, 3}); }},
        {"new parent", [&] { shelf->transform().GetChild(0)->SetParent(&other->transform(), false); }},
        {"resized", [&] {
             for (Collider* c : w.all)
                 if (auto* b = dynamic_cast<BoxCollider*>(c)) b->Size = b->Size * 1.7f;
         }},
        {"radius", [&] {
             for (Collider* c : w.all)
                 if (auto* k = dynamic_cast<SphereCollider*>(c)) k->Radius += 1.0f;
         }},
        {"centre", [&] { for (size_t i = 1; i < w.all.size(); i += 4) w.all[i]->Center = w.all[i]->Center + Vector3{1, 0, 1}; }},
        {"trigger flag", [&] { for (size_t i = 3; i < w.all.size(); i += 6) w.all[i]->IsTrigger = !w.all[i]->IsTrigger; }},
    };
    for (auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        settle();
        change();
        check(what);
    }
}

TEST(BroadPhase, OverlapSphereMatchesShapeTests) {
    Scatter w(9);
    for (int i = 0; i < 300; ++i) w.Add(i);
    w.e.Frame(0.02f);
    for (int q = 0; q < 50; ++q) {
        Vector3 c{w.U(-30, 30), w.U(-1, 3), w.U(-30, 30)};
        float r = w.U(0.5f, 6);
        for (bool triggers : {true, false}) {
            auto got = w.physics.OverlapSphere(c, r, triggers);
            std::set<Collider*> expect;
            for (Collider* k : w.all)
                if (k->Participates() && (triggers || !k->ActsAsTrigger()) &&
                    ShapesOverlap(WorldShape::MakeSphere(c, r), k->GetWorldShape()))
                    expect.insert(k);
            ASSERT_EQ(std::set<Collider*>(got.begin(), got.end()), expect) << "query " << q;
            ASSERT_EQ(got.size(), expect.size()) << "no collider twice";
        }
    }
}

// Figures that walk are placed again from their new position alone while
// nothing else about them changes; every other change made while they walk
// (a turn, a new scale, a moved or new parent, a new centre or size) must
// still reach the pairs and the queries, and walking across cells must meet
// the triggers there, still ones and walking ones.
TEST(BroadPhase, WalkingCollidersFollowEveryChangeMadeWhileWalking) {
    Scatter w(11);
    for (int i = 0; i < 200; ++i) w.Add(i);
    // Two racks under one hall; walkers ride on them and hop between them.
    GameObject* hall = w.s.CreateGameObject("Hall");
    GameObject* rackA = w.s.CreateGameObject("RackA", hall);
    GameObject* rackB = w.s.CreateGameObject("RackB", hall);
    rackA->transform().SetLocalPosition({-6, 0, 2});
    rackB->transform().SetLocalPosition({7, 0, -3});
    rackB->transform().SetLocalEulerAngles({0, 60, 0});
    std::vector<Collider*> walkers;
    for (size_t i = 0; i < w.all.size(); i += 3) walkers.push_back(w.all[i]);
    for (int i = 0; i < 8; ++i) {
        GameObject* rider = w.s.CreateGameObject(fmt::format("Rider{}", i), i % 2 ? rackA : rackB);
        rider->transform().SetLocalPosition({float(i), 0.5f, 0});
        auto* k = rider->AddComponent<CapsuleCollider>();
        k->IsTrigger = i % 3 == 0;
        w.all.push_back(k);
        walkers.push_back(k);
    }
    for (int i = 0; i < 60; ++i) w.e.Frame(0.02f);  // the rest settle

    auto walk = [&](int step) {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Transform& t = walkers[i]->transform();
            float a = 0.3f * float(step) + float(i);
            t.SetLocalPosition(t.LocalPosition() + Vector3{std::sin(a), 0, std::cos(a)} * 0.9f);
        }
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing else", [] {}},
        {"turned", [&] { for (size_t i = 0; i < walkers.size(); i += 4) walkers[i]->transform().SetLocalEulerAngles({0, 30, 90}); }},
        {"scaled", [&] { for (size_t i = 1; i < walkers.size(); i += 4) walkers[i]->transform().SetLocalScale({2, 0.5f, 1.5f}); }},
        {"rack moved", [&] { rackA->transform().SetLocalPosition(rackA->transform().LocalPosition() + Vector3{3, 0, 1}); }},
        {"hall turned", [&] { hall->transform().SetLocalEulerAngles({0, 25, 0}); }},
        // Since the hall turned it is the newest of both racks' chains: only
        // the parent itself tells the racks apart.
        {"new rack", [&] {
             while (rackA->transform().ChildCount() > 0) rackA->transform().GetChild(0)->SetParent(&rackB->transform(), false);
         }},
        {"centre", [&] { for (size_t i = 2; i < walkers.size(); i += 4) walkers[i]->Center = walkers[i]->Center + Vector3{0.7f, 0, 0}; }},
        {"radius", [&] {
             for (Collider* c : walkers)
                 if (auto* k = dynamic_cast<CapsuleCollider*>(c)) k->Radius *= 1.5f;
         }},
    };
    int step = 0;
    for (auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        for (int i = 0; i < 12; ++i, ++step) {
            walk(step);
            if (i == 5) change();
            w.e.Frame(0.02f);
            ASSERT_EQ(Contacts(w.physics), BruteForce(w.all)) << "step " << i;
            Vector3 c = walkers[step % walkers.size()]->transform().Position();
            std::set<Collider*> expect;
            for (Collider* k : w.all)
                if (k->Participates() && ShapesOverlap(WorldShape::MakeSphere(c, 3), k->GetWorldShape())) expect.insert(k);
            auto got = w.physics.OverlapSphere(c, 3);
            ASSERT_EQ(std::set<Collider*>(got.begin(), got.end()), expect) << "step " << i;
        }
    }
}

// Walking figures are moved from cell to cell in the moving layer instead of
// the layer being built again; queries must still name the same colliders in
// the same order as from a layer built afresh (the character controller
// resolves its obstacles in that order).
TEST(BroadPhase, CellsUpdatedInPlaceAnswerInTheOrderOfAFreshBuild) {
    Scatter w(13);
    for (int i = 0; i < 300; ++i) w.Add(i);
    std::vector<Collider*> walkers;
    for (size_t i = 0; i < w.all.size(); i += 2) walkers.push_back(w.all[i]);
    for (int i = 0; i < 60; ++i) w.e.Frame(0.02f);  // the others settle
    std::vector<Vector3> points;
    for (int q = 0; q < 25; ++q) points.push_back({w.U(-30, 30), w.U(-1, 3), w.U(-30, 30)});
    auto ask = [&] {
        std::vector<std::vector<const Collider*>> out;
        for (const Vector3& p : points) {
            auto got = w.physics.OverlapSphere(p, 5);
            out.emplace_back(got.begin(), got.end());
        }
        std::vector<const Collider*> solids;
        w.physics.QuerySolids({{-12, -2, -12}, {12, 4, 12}}, nullptr, solids);
        out.push_back(solids);
        return out;
    };
    for (int step = 0; step < 40; ++step) {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Transform& t = walkers[i]->transform();
            float a = 0.4f * float(step) + float(i);
            t.SetLocalPosition(t.LocalPosition() + Vector3{std::sin(a), 0, std::cos(a)} * 1.3f);
        }
        w.e.Frame(0.02f);
        auto kept = ask();
        w.physics.SetCellSize(w.physics.CellSize());  // every layer built again
        ASSERT_EQ(ask(), kept) << "step " << step;
        ASSERT_EQ(Contacts(w.physics), BruteForce(w.all)) << "step " << step;
    }
}
