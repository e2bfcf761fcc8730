// The spot a player serves from at the till, in every shipped level: the
// green ring drawn behind the desk is where serving happens, it is reached
// by walking straight at it from the shop floor or round either end of the
// desk, and customers wait to pay across the desk, never on it.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/ui/Joystick.h"
#include "game/characters/Customer.h"
#include "game/services/GameEntry.h"
#include "game/store/CheckstandComponent.h"
#include "game/world/ShoppingGame.h"

using namespace sk;
using namespace sk::game;

namespace {

constexpr float kDt = 1.0f / 60;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// True when the floor segment from `a` to `b` passes through `box` (seen from above).
bool Crosses(const Vector3& a, const Vector3& b, const Bounds& box) {
    float lo = 0, hi = 1;
    const float o[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z};
    const float mn[2] = {box.Min.x, box.Min.z}, mx[2] = {box.Max.x, box.Max.z};
    for (int i = 0; i < 2; ++i) {
        if (std::abs(d[i]) < 1e-6f) {
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        float t0 = (mn[i] - o[i]) / d[i], t1 = (mx[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

class TillServingSpot : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        Joystick::Get().Release();
        if (app) app->Shutdown();
        app.reset();
        GameEntry::Reset();
        Log::SetConsoleEnabled(true);
    }
    void Boot(int level) {
        std::string path = test::ScratchDir() + "till_spot_" + std::to_string(level) + ".db";
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path + ext);
        {
            auto store = SettingsStore::Open(path);
            store->SetInt("Setting.CurrentLevel", level);
            store->SetInt("Setting.GuideProgress", 7);
            store->SetJson("Setting.User", {{"IsSoundOn", false}, {"IsNewPlayer", false}});
        }
        app = std::make_unique<GameApp>(AppOptions{SHOPKEEPER_CONTENT_DIR, path});
        ASSERT_TRUE(app->Boot(nullptr));
        // Customers come by the wall clock: it moves with the frames.
        auto clock = std::make_unique<ManualWallClock>();
        wall = clock.get();
        app->engine().SetWallClock(std::move(clock));
        for (int i = 0; i < 300 && !(Game() && Game()->Level == level); ++i) Frame();
        ASSERT_NE(Game(), nullptr);
        Step(3);
    }
    void Frame() {
        app->Frame(kDt);
        wallMs += kDt * 1000.0;
        auto whole = static_cast<int64_t>(wallMs);
        wall->Advance(whole);
        wallMs -= static_cast<double>(whole);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    static ShoppingGame* Game() { return GameEntry::ShoppingGame; }
    static GameObject* Find(const std::string& path) { return Game()->gameObject().scene()->FindByPath(path); }
    // Holds the stick toward `target` for up to `seconds`, the way a player
    // steers at something seen; true once the till counts the player as there.
    bool WalkStraightAt(GameObject& player, const Vector3& target, float seconds) {
        CheckstandComponent& desk = *Game()->Checkstand;
        for (int f = 0; f < static_cast<int>(seconds / kDt); ++f) {
            if (desk.PlayerTakeon) break;
            Vector3 d = target - player.transform().Position();
            Joystick::Get().Hold(Vector2{d.x, d.z}.Normalized());
            Frame();
        }
        Joystick::Get().Release();
        Step(2);
        return desk.PlayerTakeon;
    }

    std::unique_ptr<GameApp> app;
    ManualWallClock* wall = nullptr;
    double wallMs = 0;
};

}  // namespace

TEST_P(TillServingSpot, TheDrawnRingIsWhereThePlayerServesAndCustomersWaitAcrossTheDesk) {
    const int level = GetParam();
    Boot(level);
    ShoppingGame& game = *Game();
    ASSERT_NE(game.Checkstand, nullptr);
    CheckstandComponent& desk = *game.Checkstand;
    GameObject* ring = Find("Store/Checkstand/ServeRing");
    GameObject* deskBody = Find("Store/Checkstand/Desk");
    GameObject* player = Find("Player");
    ASSERT_TRUE(ring && deskBody && player);

    // The ring is drawn, at the desk's operating point, wholly inside the
    // volume where the till counts the player.
    ASSERT_TRUE(ring->ActiveInHierarchy());
    auto* mesh = ring->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mesh && mesh->Enabled());
    EXPECT_EQ(mesh->Mesh, PrimitiveShape::Ring);
    Vector3 spot = ring->transform().Position();
    spot.y = 0;
    EXPECT_LT(Flat(spot, desk.OperatePosition), 0.3f);
    const BoxCollider* zone = nullptr;
    for (BoxCollider* b : desk.gameObject().GetComponents<BoxCollider>())
        if (b->IsTrigger) zone = b;
    ASSERT_NE(zone, nullptr);
    const Bounds serving = zone->GetBounds();
    const float radius = 0.5f * ring->transform().LossyScale().x;
    EXPECT_TRUE(spot.x - radius >= serving.Min.x && spot.x + radius <= serving.Max.x && spot.z - radius >= serving.Min.z &&
                spot.z + radius <= serving.Max.z)
        << "the ring reaches out of the serving volume";

    // Customers wait to pay on the other side of the desk.
    const ActivityConfig* till = game.FindActivity("Checkstand");
    ASSERT_NE(till, nullptr);
    GameObject* waiting = till->CheckstandConfig.WaitingPoint();
    ASSERT_NE(waiting, nullptr);
    const Bounds deskBox = deskBody->GetComponent<BoxCollider>()->GetBounds();
    EXPECT_TRUE(Crosses(spot, waiting->transform().Position(), deskBox)) << "customers would wait on the player's side";
    EXPECT_GT(Flat(spot, waiting->transform().Position()), 2.5f);

    // Standing on the ring's centre counts as serving.
    player->transform().SetPosition(spot);
    Step(5);
    EXPECT_TRUE(desk.PlayerTakeon) << "the player on the ring's centre is not counted at the till";

    // Walked to from the shop floor behind the desk, and round either end.
    struct Start {
        const char* from;
        Vector3 offset;
    };
    for (const Start& s : {Start{"the shop floor", {0, 0, 3}}, Start{"the east end", {3, 0, 0.5f}},
                           Start{"the west end", {-3, 0, 0.5f}}}) {
        SCOPED_TRACE(s.from);
        player->transform().SetPosition(spot + s.offset);
        Step(5);
        ASSERT_FALSE(desk.PlayerTakeon);
        EXPECT_TRUE(WalkStraightAt(*player, spot, 5)) << "walking straight at the ring does not reach it";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TillServingSpot, ::testing::Range(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) { return "level_" + std::to_string(info.param); });

// A player who stands on the ring in a fresh level 1 is paid: the first
// customers come, wait across the desk and pay, nobody waits on the ring.
TEST_F(TillServingSpot, StandingOnTheRingServesTheFirstCustomers) {
    Boot(1);
    CheckstandComponent& desk = *Game()->Checkstand;
    GameObject* ring = Find("Store/Checkstand/ServeRing");
    GameObject* player = Find("Player");
    ASSERT_TRUE(ring && player);
    Vector3 spot = ring->transform().Position();
    spot.y = 0;
    player->transform().SetPosition(spot);
    float nearestWaiting = std::numeric_limits<float>::max();
    for (int f = 0; f < 60 * 60 && desk.Money == 0; ++f) {
        Frame();
        for (EntityLogic* l : app->entities().GetAllLoadedEntities())
            if (auto* c = dynamic_cast<Customer*>(l); c && c->Fsm && !c->Fsm->IsDestroyed()) {
                const std::string state = c->Fsm->CurrentStateName();
                if (state.find("WaitCheckout") != std::string::npos || state.find("CheckoutState") != std::string::npos)
                    nearestWaiting = std::min(nearestWaiting, Flat(c->transform().Position(), spot));
            }
    }
    EXPECT_TRUE(desk.PlayerTakeon);
    EXPECT_GT(desk.Money, 0) << "nobody paid within a minute with the player on the ring";
    EXPECT_GT(nearestWaiting, 1.5f) << "a customer waited on the player's spot";
}
