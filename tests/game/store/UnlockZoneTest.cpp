// Unlock zones (paying a function's price by standing still in it) and form
// zones (lingering opens a panel, leaving closes it).
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/characters/Player.h"
#include "game/store/CharacterComponent.h"
#include "game/store/OpenUIComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/model/VendingMachineFormData.h"
#include "game/services/GameEntry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/framework/FormManager.h"
#include "engine/ui/Joystick.h"
#include "engine/scene3d/ParticleSystem.h"
#include "support/TestWorld.h"
#include "game/model/Constant.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::Named;
using sk::test::StoreScene;
using sk::test::StoreLayout;
using sk::test::TestWorld;

namespace {

// At this step 50 frames make one second, so the step counts in the tests read directly as time:
// 55 frames are 1.1 s, 16 are 0.32 s. Objects are moved between steps, and a zone notices the move
// in the next step: the first frame inside a zone reports the enter, and stays are reported from
// the frame after.
constexpr float kStep = 0.02f;  // one frame = one physics step

// Hands back a reference into `scene`, so edits land in the level itself. Inserting into the list
// that holds the store can move it, so fetch the reference again after such an insert.
json& StoreObjects(json& scene) { return Named(scene["objects"], "Store")["children"]; }
// Relies on the store world's component being the first one on the "Game" object.
json& Activities(json& scene) { return Named(scene["objects"], "Game")["components"][0]["ActivityList"]; }
json& LockedConfig(json& scene, int id) {
    // The type is tested first because indexing a mutable json object with a missing key adds a
    // null entry. Asking another kind of activity for its LockedFunctionConfig would alter the
    // level being built.
    for (auto& a : Activities(scene))
        if (a["ActivityType"] == "LockedFunction" && a["LockedFunctionConfig"]["Id"] == id) return a["LockedFunctionConfig"];
    ADD_FAILURE() << "no locked function " << id;
    // A reference has to come back even on failure. ADD_FAILURE has already marked the test failed
    // without stopping it, so the first activity stands in.
    return Activities(scene)[0];
}
// With a height of 2 and the centre at 1, the capsule reaches from the object's own position up to
// 2 m, so placing an object at ground level stands it on its foot. The 0.4 radius comes back in
// the footprint sums of the stepping-out test.
json Capsule() { return {{"type", "CapsuleCollider"}, {"Radius", 0.4}, {"Height", 2}, {"Center", {0, 1, 0}}}; }
std::string PriceText(int64_t price) { return std::to_string(price) + Constant::GameData::DollarLabelText; }

// A level whose second shelf (function 2) costs `price`. The fixtures stand
// 8 m apart; the shelf has a solid body and a box that starts switched off,
// and its zone is on its own hide list, as a designer sets it up.
json ShopScene(int64_t price) {
    StoreLayout layout;
    // Shelf 1 costs nothing and serves as the fixture already open. That is why the saved list of
    // unlocked functions reads {1, 2} once shelf 2 has been paid for.
    layout.shelves = {{1, 6, 0}, {2, 6, price}};
    json scene = StoreScene(layout);
    auto& store = StoreObjects(scene);
    // Entries that already have a position keep it. The rest line up by index: the first at x 0,
    // the next at x 8, then 16. A plate therefore stands well clear of the shelf it unlocks, and a
    // player paying on it touches no other zone.
    for (size_t i = 0; i < store.size(); ++i)
        if (!store[i].contains("position")) store[i]["position"] = {8.0 * static_cast<double>(i), 0, 20};
    json& shelf = Named(store, "Shelf_2");
    shelf["components"] = json::array({{{"type", "BoxCollider"}, {"Size", {2, 1, 1}}}});
    // The lid is there to show that the unlock turns back on just the boxes that were on before,
    // and does not switch on a whole fixture.
    shelf["children"].push_back(
        {{"name", "Lid"}, {"components", {{{"type", "BoxCollider"}, {"enabled", false}}}}});
    LockedConfig(scene, 2)["HideObjects"] = {"Store/Unlock_Shelf_2"};
    json& player = Named(scene["objects"], "Player");
    // A far corner, outside the zones, so nothing is entered until a test moves the player.
    // Leave() returns him to the same spot.
    player["position"] = {-50, 0, -50};
    player["components"].push_back(Capsule());
    return scene;
}

// Loads a level into its own TestWorld and runs one frame, so a test starts with everything set up
// and the player outside the zones. The raw pointers belong to the loaded world and are good for
// as long as this struct lives.
struct Shop {
    TestWorld w;
    ShoppingGame* game = nullptr;
    GameObject* player = nullptr;

    Shop(const json& scene, int64_t purse, std::unique_ptr<SettingsStore> store = nullptr, bool withPlayerEntity = true)
        : w(std::move(store)) {
        // The purse must be in the settings before the level loads, since the game takes its
        // balance from there. A purse of 0 writes nothing, which lets a reopened settings file
        // keep the balance saved in it.
        if (purse > 0) w.settings->SetString(Constant::Setting::UserMoney, std::to_string(purse));
        w.LoadScene(scene.dump());
        game = GameEntry::ShoppingGame;
        player = w.engine.Find("Player");
        // The level holds just an object named "Player" with a capsule. This component makes it
        // the steered figure, and leaving it out gives the impostor of OnlyThePlayerEntityPays.
        if (withPlayerEntity) player->AddComponent<Player>();
        w.Step(1, kStep);
    }
    // Also finds a zone that has been hidden, which the checks made after an unlock depend on.
    GameObject* Zone(const std::string& name = "Unlock_Shelf_2") { return w.engine.Find(name); }
    UnlockFunctionComponent* Unlock(const std::string& name = "Unlock_Shelf_2") {
        return Zone(name)->GetComponent<UnlockFunctionComponent>();
    }
    GameObject* Shelf() { return w.engine.Find("Shelf_2"); }
    // Moves the player at once, without touching the joystick or the Moving flag. The zone learns
    // of it in the next step.
    void StandOn(const GameObject* go) { player->transform().SetPosition(go->transform().Position()); }
    void Leave() { player->transform().SetPosition({-50, 0, -50}); }
    // TempMoney drops the moment money is paid. Money is the figure on screen, which counts down
    // to it over the following frames, so the sums here are checked against TempMoney.
    int64_t Balance() { return game->MainCharacter->TempMoney; }
    // One payment runs for a second after the stay that starts it.
    void WaitPayment() { w.Step(55, kStep); }
};

}  // namespace

TEST(UnlockZone, PaysWhatThePurseHolds) {
    struct Case {
        int64_t purse;
        int64_t priceAfter;
        int64_t balanceAfter;
        bool unlocked;
    };
    // The price is 500 in each case. A purse of 200 leaves 300 to pay and the zone locked; 800
    // pays it off and keeps 300; 500 is the exact fit, where price and purse reach 0 together.
    for (const Case& c : {Case{200, 300, 0, false}, Case{800, 0, 300, true}, Case{500, 0, 0, true}}) {
        SCOPED_TRACE(c.purse);
        Shop s(ShopScene(500), c.purse);
        UnlockFunctionComponent* zone = s.Unlock();
        ASSERT_NE(zone, nullptr);
        ASSERT_EQ(zone->Price, 500);
        s.StandOn(s.Zone());
        s.w.Step(2, kStep);  // enter, then the first stay starts the payment
        EXPECT_TRUE(zone->Paying());
        EXPECT_LT(zone->Price, 500);
        // Checked in the middle of a payment: money leaves the purse in step with the price, not
        // as one sum at the start or the end. If the price has dropped to 490, the balance must be
        // 10 less than the purse.
        EXPECT_EQ(s.Balance() + (500 - zone->Price), c.purse) << "the purse pays exactly what the price dropped";
        s.WaitPayment();
        EXPECT_EQ(zone->Price, c.priceAfter);
        EXPECT_EQ(s.Balance(), c.balanceAfter);
        EXPECT_EQ(zone->PriceLabel->Text, PriceText(c.priceAfter));
        EXPECT_EQ(s.game->IsUnlocked(2), c.unlocked);
        EXPECT_EQ(s.Shelf()->ActiveSelf(), c.unlocked);
        EXPECT_EQ(s.Zone()->ActiveSelf(), !c.unlocked) << "the hide list names the zone";
        // The purse on screen has counted down to the balance.
        s.w.Step(50, kStep);
        EXPECT_EQ(s.game->MainCharacter->Money, c.balanceAfter);
    }
}

TEST(UnlockZone, EmptyPurseWaitsUntilMoneyArrives) {
    Shop s(ShopScene(500), 200);
    UnlockFunctionComponent* zone = s.Unlock();
    s.StandOn(s.Zone());
    s.w.Step(2, kStep);
    s.WaitPayment();
    ASSERT_EQ(zone->Price, 300);
    // Another 1.2 s on the plate with nothing in the purse: no payment may start, and the price
    // must hold.
    s.w.Step(60, kStep);
    EXPECT_EQ(zone->Price, 300);
    EXPECT_FALSE(zone->Paying());

    // Still standing there: money earned meanwhile goes in on the next step.
    s.game->MainCharacter->AddMoneyRightNow(120);
    // One step is enough here because the player is already inside, so no enter frame comes first.
    // The 120 earned brings the price from 300 to 180.
    s.w.Step(1, kStep);
    EXPECT_TRUE(zone->Paying());
    s.WaitPayment();
    EXPECT_EQ(zone->Price, 180);
    EXPECT_EQ(s.Balance(), 0);
    EXPECT_FALSE(s.game->IsUnlocked(2));
}

TEST(UnlockZone, PaysOnlyWhileThePlayerStandsStill) {
    Shop s(ShopScene(500), 800);
    UnlockFunctionComponent* zone = s.Unlock();
    // The stick is held before the player is put on the plate, so that no frame there counts as
    // standing still.
    Joystick::Get().Hold({1, 0});
    s.StandOn(s.Zone());
    s.w.Step(30, kStep);
    EXPECT_EQ(zone->Price, 500);
    EXPECT_EQ(s.Balance(), 800);

    // The release is heard in the frame's update, after that frame's physics step.
    Joystick::Get().Release();
    s.w.Step(1, kStep);
    EXPECT_FALSE(zone->Paying());
    s.w.Step(1, kStep);
    EXPECT_TRUE(zone->Paying());
    // Walking on holds the payment where it got to ...
    Joystick::Get().Hold({0, 0.05f});
    // A push of 0.05 already counts as walking. The hold is heard in the first frame's update,
    // after its physics step, so that frame may still pay; the frames after it must not. The price
    // is read once this has settled.
    s.w.Step(3, kStep);
    EXPECT_FALSE(zone->Paying());
    const int64_t reached = zone->Price;
    EXPECT_GT(reached, 0);
    s.w.Step(20, kStep);
    EXPECT_EQ(zone->Price, reached);
    // What left the purse equals what the price lost. With 400 still to pay, the balance must be
    // 700.
    EXPECT_EQ(s.Balance(), 800 - (500 - reached));
    // ... and standing still again pays on from there.
    Joystick::Get().Release();
    s.w.Step(2, kStep);
    EXPECT_TRUE(zone->Paying());
    s.WaitPayment();
    EXPECT_EQ(zone->Price, 0);
    EXPECT_EQ(s.Balance(), 300);
    EXPECT_TRUE(s.game->IsUnlocked(2));
}

TEST(UnlockZone, OnlyStandingStillPaysWhateverMovesThePlayer) {
    // Carried across the zone by something other than the stick (a ride, a
    // push, a script): the steering flag stays down, yet no money goes in.
    Shop s(ShopScene(500), 1000);
    UnlockFunctionComponent* zone = s.Unlock();
    const Vector3 centre = s.Zone()->transform().Position();
    // Three crossings, each of 25 frames from 1.2 m on one side of the plate's middle to 1.2 m on
    // the other, at 0.1 m a frame. He is inside for many frames but in a new place each time, so
    // his change of position has to hold the payment back.
    for (int walk = 0; walk < 3; ++walk) {
        for (int i = -12; i <= 12; ++i) {
            s.player->transform().SetPosition(centre + Vector3{0.1f * static_cast<float>(i), 0, 0});
            s.w.Step(1, kStep);
        }
        s.Leave();
        s.w.Step(5, kStep);
    }
    EXPECT_EQ(zone->Price, 500);
    EXPECT_EQ(s.Balance(), 1000);
    // Confirms the premise: the steering flag stayed down, so a zone that looked at this flag
    // alone would have charged him.
    EXPECT_FALSE(s.player->GetComponent<Player>()->Moving);
}

TEST(UnlockZone, PriceReachingZeroAsThePlayerStepsOffStillUnlocks) {
    // The count of the price reaches 0 a frame or two before the payment's
    // end; a player leaving in that moment has paid in full.
    Shop s(ShopScene(500), 500);
    UnlockFunctionComponent* zone = s.Unlock();
    s.StandOn(s.Zone());
    s.w.Step(2, kStep);
    ASSERT_TRUE(zone->Paying());
    // Stops on the first frame that shows 0. The limit of 60 frames, 1.2 s, keeps a stalled
    // payment from looping for good; the ASSERT after the loop then reports it.
    for (int i = 0; i < 60 && zone->Price > 0; ++i) s.w.Step(1, kStep);
    ASSERT_EQ(zone->Price, 0);
    ASSERT_TRUE(zone->Paying()) << "the moment this case is about: shown 0, payment not yet ended";
    s.Leave();
    s.w.Step(60, kStep);
    EXPECT_EQ(s.Balance(), 0);
    EXPECT_TRUE(s.game->IsUnlocked(2)) << "the purse paid the whole price";
    EXPECT_TRUE(s.Shelf()->ActiveSelf());
    EXPECT_EQ(s.w.settings->GetObject<std::vector<int32_t>>("Setting.UnlockedFunctions1", {}),
              (std::vector<int32_t>{1, 2}));
}

TEST(UnlockZone, OnlyThePlayerEntityPays) {
    // An object called "Player" that is not the steered player figure pays nothing.
    Shop s(ShopScene(500), 800, nullptr, false);
    // He has the right name and a capsule, so the zone's trigger can report him. What he lacks is
    // the Player component.
    s.StandOn(s.Zone());
    s.w.Step(30, kStep);
    EXPECT_EQ(s.Unlock()->Price, 500);
    EXPECT_EQ(s.Balance(), 800);
}

TEST(UnlockZone, LeavingPausesAndComingBackPaysOn) {
    Shop s(ShopScene(500), 800);
    UnlockFunctionComponent* zone = s.Unlock();
    TextMesh* label = zone->PriceLabel.Get();
    s.StandOn(s.Zone());
    s.w.Step(1, kStep);  // enter
    // Half a second of standing still: enough for the label to reach its full size, yet only about
    // half of the payment's second.
    s.w.Step(25, kStep);
    EXPECT_FLOAT_EQ(label->transform().LocalScale().x, 1.5f) << "the label grows while the player is in the zone";

    s.Leave();
    s.w.Step(1, kStep);
    EXPECT_FALSE(zone->Paying());
    int64_t reached = zone->Price;
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 500);
    // 1.2 s is longer than a whole payment, so one still running in the background would show in
    // the price. The label shrinks back to its normal size in the same time.
    s.w.Step(60, kStep);
    EXPECT_EQ(zone->Price, reached) << "a paused payment is never resumed";
    EXPECT_EQ(s.Balance(), 800 - (500 - reached));
    EXPECT_FLOAT_EQ(label->transform().LocalScale().x, 1.0f);
    EXPECT_EQ(label->Text, PriceText(reached));

    // The second visit needs its own enter frame and then pays the remainder. Both visits together
    // take 500 from the 800, wherever the first one stopped.
    s.StandOn(s.Zone());
    s.w.Step(2, kStep);
    EXPECT_TRUE(zone->Paying());
    s.WaitPayment();
    EXPECT_EQ(zone->Price, 0);
    EXPECT_EQ(s.Balance(), 300);
    EXPECT_TRUE(s.game->IsUnlocked(2));
    EXPECT_EQ(s.w.settings->GetObject<std::vector<int32_t>>("Setting.UnlockedFunctions1", {}),
              (std::vector<int32_t>{1, 2}));
}

TEST(UnlockZone, ReloadShowsTheFullPriceAgain) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files. A leftover file is removed first, since its balance would count as the starting
    // purse.
    std::filesystem::path file =
        std::filesystem::path(sk::test::ScratchDir()) / ("sk_unlockzone_" + std::to_string(getpid()) + ".db");
    std::filesystem::remove(file);
    {
        // The first shop lives in its own block so that it has let go of the settings file before
        // the second one opens it. Its purse is 0 and the money is added through the game, because
        // the constructor would otherwise write a balance.
        Shop s(ShopScene(500), 0, SettingsStore::Open(file.string()));
        s.game->MainCharacter->AddMoneyRightNow(200);
        s.StandOn(s.Zone());
        s.w.Step(2, kStep);
        s.WaitPayment();
        ASSERT_EQ(s.Unlock()->Price, 300);
    }
    {
        Shop s(ShopScene(500), 0, SettingsStore::Open(file.string()));
        // The two halves of the rule: the balance is saved as it is paid, while a part payment on
        // a zone is not. Of the 500, 200 had been paid, yet the reloaded zone asks for 500 again.
        EXPECT_EQ(s.Balance(), 0) << "the payment was saved";
        EXPECT_EQ(s.Unlock()->Price, 500) << "the money paid into the zone is gone";
        EXPECT_EQ(s.Unlock()->PriceLabel->Text, PriceText(500));
        EXPECT_TRUE(s.Zone()->ActiveSelf());
    }
    std::filesystem::remove(file);
}

TEST(UnlockZone, UnlockedFixtureGrowsInAndIgnoresEveryoneForAWhile) {
    Shop s(ShopScene(500), 500);
    GameObject* shelf = s.Shelf();
    // Both boxes are fetched while the shelf is still locked, so the same two can be followed
    // through the unlock.
    auto* body = shelf->GetComponent<BoxCollider>();
    auto* lid = shelf->transform().Find("Lid")->gameObject().GetComponent<BoxCollider>();
    s.StandOn(s.Zone());
    s.w.Step(2, kStep);
    // Steps one frame at a time to stop on the frame of the unlock itself, where the shelf still
    // has its starting scale of 0.1. A fixed wait would land somewhere in the growth.
    for (int i = 0; i < 60 && !s.game->IsUnlocked(2); ++i) s.w.Step(1, kStep);
    ASSERT_TRUE(s.game->IsUnlocked(2));
    ASSERT_TRUE(shelf->ActiveSelf());
    EXPECT_FLOAT_EQ(shelf->transform().LocalScale().x, 0.1f);
    EXPECT_FALSE(body->Enabled());
    EXPECT_FALSE(lid->Enabled());

    s.w.Step(16, kStep);  // 0.3 s of growing
    EXPECT_FLOAT_EQ(shelf->transform().LocalScale().y, 1.0f);
    EXPECT_FALSE(body->Enabled());
    s.w.Step(95, kStep);  // 1.9 s more: still settling
    EXPECT_FALSE(body->Enabled());
    // Counted from the unlock, the body is still off after 16 + 95 = 111 frames, or 2.22 s, and
    // must be on after 121, or 2.42 s. A change to the settling time has to stay between these two
    // or move the counts.
    s.w.Step(10, kStep);
    EXPECT_TRUE(body->Enabled());
    EXPECT_FALSE(lid->Enabled()) << "a box that was off stays off";
}

// A fixture that grows in on its own plate, where the player stands paying
// for it: he was left standing inside it, hidden by it, until he walked off.
// He steps out through the nearer side of its footprint, a short way.
TEST(UnlockZone, ThePlayerStepsOutOfAFixtureThatGrowsInWhereHeStands) {
    struct Case {
        const char* what;
        Vector3 shelfOff;  // where the shelf stands, from the plate's middle
        Vector3 off;       // where he stands, from the plate's middle
        Vector3 expectDir; // the way he steps out
    };
    // The shelf's body is 2 m wide (x) and 1 m deep (z); the player 0.4 m round.
    const Case cases[] = {
        {"on a plate under the shelf's middle: out of the front (the shallow way)", {}, {0.1f, 0, -0.1f}, {0, 0, -1}},
        {"by the back of a shelf over its plate", {}, {0.3f, 0, 0.3f}, {0, 0, 1}},
        {"by the east end of a shelf over its plate", {}, {0.9f, 0, -0.05f}, {1, 0, 0}},
        // As the levels lay them out: the plate half a metre in front of the
        // shelf's middle. Out toward the plate even from the back half.
        {"by the back of a shelf behind its plate", {0, 0, 0.5f}, {0, 0, 0.8f}, {0, 0, -1}},
        {"in front of a shelf behind its plate", {0, 0, 0.5f}, {0.2f, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        json scene = ShopScene(500);
        Shop s(scene, 500);
        GameObject* shelf = s.Shelf();
        // Puts the still hidden shelf over the plate, or half a metre behind it, in place of the
        // wide spacing ShopScene gives.
        shelf->transform().SetPosition(s.Zone()->transform().Position() + c.shelfOff);
        const Vector3 start = s.Zone()->transform().Position() + c.off;
        s.player->transform().SetPosition(start);
        s.w.Step(2, kStep);
        for (int i = 0; i < 80 && !s.game->IsUnlocked(2); ++i) s.w.Step(1, kStep);
        ASSERT_TRUE(s.game->IsUnlocked(2)) << c.what;
        // The shelf's body stays off for more than two seconds after the unlock, so within these
        // 0.3 s it cannot be the collider that pushes him out; the step aside has to move him.
        s.w.Step(15, kStep);  // 0.3 s
        const Vector3 at = s.player->transform().Position();
        const Vector3 local = at - shelf->transform().Position();
        // Half the body's size plus his radius: he is clear at 1.4 m along x or at 0.9 m along z,
        // and either one will do. The last term allows for rounding.
        EXPECT_TRUE(std::fabs(local.x) >= 1.0f + 0.4f - 1e-3f || std::fabs(local.z) >= 0.5f + 0.4f - 1e-3f)
            << c.what << ": he stands at (" << local.x << ", " << local.z << ") from the shelf's middle, inside it";
        const Vector3 step = at - start;
        // In the first case he goes from z -0.1 to about -0.9, a step of 0.8 m. The longest way is
        // by the back of the shelf behind its plate: 0.3 m behind the shelf's middle, he still
        // leaves by the front, 1.2 m, though the back is 0.6 m away. Hence the upper limit of 1.5
        // m.
        EXPECT_GT(Vector3::Dot(step, c.expectDir), 0.2f) << c.what << ": stepped (" << step.x << ", " << step.z << ")";
        EXPECT_LT(step.Magnitude(), 1.5f) << c.what;
        EXPECT_NEAR(at.y, start.y, 1e-4f) << c.what;
    }
    // Standing on a plate away from the fixture he is not moved.
    Shop s(ShopScene(500), 500);
    s.StandOn(s.Zone());
    const Vector3 start = s.player->transform().Position();
    s.w.Step(2, kStep);
    for (int i = 0; i < 80 && !s.game->IsUnlocked(2); ++i) s.w.Step(1, kStep);
    ASSERT_TRUE(s.game->IsUnlocked(2));
    s.w.Step(15, kStep);
    EXPECT_LT(Vector3::Distance(s.player->transform().Position(), start), 1e-3f);
}

TEST(UnlockZone, ZeroPriceZoneUnlocksOnTheFirstStillStep) {
    Shop s(ShopScene(500), 0);
    UnlockFunctionComponent* zone = s.Unlock();
    // Set on the loaded component, leaving the level's configuration at 500. With nothing to pay,
    // no one-second payment runs: the enter frame does nothing, and the first stay unlocks even
    // with an empty purse.
    zone->Price = 0;
    s.StandOn(s.Zone());
    s.w.Step(1, kStep);  // enter
    EXPECT_FALSE(s.game->IsUnlocked(2));
    s.w.Step(1, kStep);
    EXPECT_TRUE(s.game->IsUnlocked(2));
    EXPECT_TRUE(s.Shelf()->ActiveSelf());
}

TEST(UnlockZone, MissingConfigurationIsReportedButRecorded) {
    json scene = ShopScene(500);
    // The zone component is written straight into the level, with an Id that no activity
    // configures. Its price of 0 brings it to the unlock within two frames.
    StoreObjects(scene).push_back({{"name", "Stray"},
                                   {"position", {-20, 0, 0}},
                                   {"components",
                                    {{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {2, 5, 2}}},
                                     {{"type", "UnlockFunctionComponent"}, {"Id", 99}, {"Price", 0}}}}});
    Shop s(scene, 0);
    ASSERT_EQ(s.Unlock("Stray")->Id, 99);
    // Drops what loading the level logged, so that the count of one below belongs to the unlock.
    s.w.log.Clear();
    s.StandOn(s.Zone("Stray"));
    s.w.Step(2, kStep);
    EXPECT_EQ(s.w.log.CountWarning("功能解锁失败，请检查配置"), 1);
    EXPECT_TRUE(s.game->IsUnlocked(99));
}

TEST(UnlockZone, OpeningTheLevelExitSetsOffFireworks) {
    json scene = ShopScene(500);
    auto& store = StoreObjects(scene);
    store.push_back({{"name", "Exit"}, {"position", {-40, 0, 0}}});
    store.push_back({{"name", "Unlock_Exit"},
                     {"position", {-30, 0, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {2, 1, 2}}}}}});
    // This activity is what makes "Exit" a level exit. The locked function added next targets the
    // same object, so opening function 40 opens the exit.
    Activities(scene).push_back({{"TargetObject", "Store/Exit"}, {"ActivityType", "ChangeLevel"}, {"ChangeLevelConfig", {{"TargetLevel", 2}}}});
    Activities(scene).push_back({{"TargetObject", "Store/Unlock_Exit"},
                                 {"ActivityType", "LockedFunction"},
                                 {"LockedFunctionConfig", {{"Id", 40}, {"TargetObject", "Store/Exit"}, {"Price", 100}}}});
    // Placed before the store world, which hides it as it loads.
    scene["objects"].insert(scene["objects"].begin(), json::parse(R"({"name": "Fireworks", "children": [
        {"name": "Burst", "components": [{"type": "ParticleSystem", "PlayOnAwake": false}]}]})"));
    // "Game" is looked up again because the insert at the front shifted the objects in the list.
    Named(scene["objects"], "Game")["components"][0]["YanHua"] = "Fireworks";
    // 600 covers both payments, 500 for the shelf and then 100 for the exit.
    Shop s(scene, 600);
    GameObject* fireworks = s.w.engine.Find("Fireworks");
    // The burst does not play on awake, so finding it playing later shows that the unlock started
    // it; showing its parent would not be enough.
    auto* burst = fireworks->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>();
    ASSERT_FALSE(fireworks->ActiveSelf());

    // Another function: no fireworks.
    s.StandOn(s.Zone());
    s.w.Step(2, kStep);
    s.WaitPayment();
    ASSERT_TRUE(s.game->IsUnlocked(2));
    EXPECT_FALSE(fireworks->ActiveSelf());

    s.StandOn(s.Zone("Unlock_Exit"));
    s.w.Step(2, kStep);
    s.WaitPayment();
    ASSERT_TRUE(s.game->IsUnlocked(40));
    EXPECT_TRUE(s.w.engine.Find("Exit")->ActiveSelf());
    EXPECT_TRUE(fireworks->ActiveSelf());
    EXPECT_TRUE(burst->IsPlaying());
}

TEST(UnlockZone, DestroyedZoneStopsCharging) {
    Shop s(ShopScene(500), 800);
    s.StandOn(s.Zone());
    // One enter frame and nine stays, so the zone is destroyed with its payment running and money
    // already taken.
    s.w.Step(10, kStep);
    s.Zone()->Destroy();
    s.w.Step(1, kStep);
    // Read after the frame that follows the destruction, and then compared 1.2 s later, longer
    // than the rest of the payment could have lasted.
    int64_t balance = s.Balance();
    EXPECT_LT(balance, 800);
    s.w.Step(60, kStep);
    EXPECT_EQ(s.Balance(), balance);
    EXPECT_FALSE(s.game->IsUnlocked(2));
}

namespace {

// A stand-in panel template of this test's own content folder: it notes how
// it was opened and closed.
struct ProbeForm : FormLogic {
    static inline std::vector<int32_t> Opened;  // FunctionId handed over, 0 for none
    static inline int Closed = 0;
    void OnOpen(const UserData& u) override {
        // The pointer form of any_cast gives null when something else, or nothing, was handed
        // over. That case and an empty shared pointer are both noted as 0.
        auto* data = std::any_cast<std::shared_ptr<VendingMachineFormData>>(&u);
        Opened.push_back(data && *data ? (*data)->FunctionId : 0);
    }
    void OnClose(bool, const UserData&) override { ++Closed; }
    const char* TypeName() const override { return "ZoneProbeForm"; }
};

// Builds a small content folder on disk and a level with one form zone at the origin. The folder's
// name depends on the process alone, so two of these must not be alive at once: the destructor of
// one would delete the other's files.
struct FormZoneWorld {
    TestWorld w;
    std::filesystem::path root;
    GameObject* player = nullptr;
    OpenUIComponent* zone = nullptr;

    FormZoneWorld(int formId, int interval, int functionId) {
        root = std::filesystem::path(sk::test::ScratchDir()) / ("sk_formzone_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "DataTables");
        std::filesystem::create_directories(root / "UI/UIForms");
        // Row 7 has a panel template below; row 1 names one that is not written, for the failure
        // case. Each stream is a temporary that closes at the end of its statement, so the files
        // are complete before anything reads them.
        std::ofstream(root / "DataTables/UIForm.json") << R"({"rows": [
            {"Id": 7, "AssetName": "ProbeForm", "UIGroupName": "Default"},
            {"Id": 1, "AssetName": "NotMadeYet", "UIGroupName": "Default"}]})";
        std::ofstream(root / "UI/UIForms/ProbeForm.json")
            << R"({"object": {"name": "ProbeForm", "components": [{"type": "ZoneProbeForm"}]}})";
        // Type registration and content folder both have to be in place before a panel is opened.
        // The name must match the "type" in the template above.
        ComponentRegistry::Instance().Register<ProbeForm>("ZoneProbeForm");
        w.resolver = ContentResolver(root.string());
        ProbeForm::Opened.clear();
        ProbeForm::Closed = 0;
        // "Player" has a capsule but no Player component, and the form zone accepts it all the
        // same, unlike an unlock zone. "Courier" differs from it in name and place alone.
        json scene = {{"objects",
                       {{{"name", "Player"}, {"position", {-50, 0, -50}}, {"components", {Capsule()}}},
                        {{"name", "Courier"}, {"position", {-50, 0, 50}}, {"components", {Capsule()}}},
                        {{"name", "Panel"},
                         {"components",
                          {{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {2, 5, 2}}},
                           {{"type", "OpenUIComponent"},
                            {"FormId", formId},
                            {"TriggerStayInterval", interval},
                            {"FunctionId", functionId}}}}}}}};
        w.LoadScene(scene.dump());
        player = w.engine.Find("Player");
        zone = w.engine.Find("Panel")->GetComponent<OpenUIComponent>();
        w.Step(1, kStep);
    }
    // Runs before the members are destroyed, so the folder goes while the world still exists.
    ~FormZoneWorld() { std::filesystem::remove_all(root); }
    void Enter(GameObject* who) {
        who->transform().SetPosition({0, 0, 0});
        w.Step(1, kStep);  // the enter report; stays follow
    }
    // The serial id by itself is not enough, since a form closed by hand may be gone while the
    // zone still holds its id. The manager is asked as well.
    bool Open() const { return zone->OpenFormSerialId() && w.forms->HasUIForm(*zone->OpenFormSerialId()); }
};

}  // namespace

TEST(FormZone, OpensAfterTheStayIntervalOncePerVisit) {
    struct Case {
        int interval;
        int functionId;
    };
    for (const Case& c : {Case{30, 31}, Case{5, 0}}) {
        SCOPED_TRACE(c.interval);
        FormZoneWorld f(7, c.interval, c.functionId);
        f.Enter(f.player);
        // Enter() has used up the enter frame, so each step here is one stay. With an interval of
        // 30 the tick stands at 30 and the panel is still shut; the 31st stay opens it and sets
        // the tick to -1, which stops the counting until he leaves.
        f.w.Step(c.interval, kStep);
        EXPECT_EQ(f.zone->TriggerTick, c.interval);
        EXPECT_FALSE(f.Open());
        f.w.Step(1, kStep);  // the stay one past the interval
        EXPECT_TRUE(f.Open());
        EXPECT_EQ(f.zone->TriggerTick, -1);
        EXPECT_EQ(ProbeForm::Opened, (std::vector<int32_t>{c.functionId}));

        f.w.Step(60, kStep);
        EXPECT_EQ(ProbeForm::Opened.size(), 1u) << "no reopening while the player stays";

        f.player->transform().SetPosition({-50, 0, -50});
        f.w.Step(1, kStep);
        EXPECT_FALSE(f.Open());
        EXPECT_EQ(ProbeForm::Closed, 1);
        EXPECT_EQ(f.zone->TriggerTick, 0);

        // A new visit opens it again.
        f.Enter(f.player);
        f.w.Step(c.interval + 1, kStep);
        EXPECT_TRUE(f.Open());
        EXPECT_EQ(ProbeForm::Opened.size(), 2u);
    }
}

TEST(FormZone, OnlyThePlayerCounts) {
    FormZoneWorld f(7, 5, 0);
    f.Enter(f.w.engine.Find("Courier"));
    f.w.Step(20, kStep);
    EXPECT_EQ(f.zone->TriggerTick, 0);
    EXPECT_TRUE(ProbeForm::Opened.empty());
}

TEST(FormZone, ClosedByHandStaysClosedUntilTheNextVisit) {
    FormZoneWorld f(7, 5, 0);
    f.Enter(f.player);
    // The interval of 5 and the one stay past it that opens the panel.
    f.w.Step(6, kStep);
    ASSERT_TRUE(f.Open());
    // Closed through the manager, without the zone taking part. This is the one closing the probe
    // notes; the zone must neither open the panel again nor close it a second time when he leaves.
    f.w.forms->CloseUIForm(*f.zone->OpenFormSerialId());
    f.w.Step(30, kStep);
    EXPECT_EQ(ProbeForm::Opened.size(), 1u);
    f.player->transform().SetPosition({-50, 0, -50});
    f.w.Step(1, kStep);  // leaving finds the form gone and closes nothing
    EXPECT_EQ(ProbeForm::Closed, 1);
}

TEST(FormZone, MissingRowOrPanelIsReported) {
    {
        FormZoneWorld f(99, 5, 0);
        f.Enter(f.player);
        f.w.Step(6, kStep);
        EXPECT_TRUE(f.w.log.HasWarning("Can not load UI form '99' from data table."));
        // A failed opening uses up the visit like a successful one, so the message is not repeated
        // with each further stay.
        EXPECT_EQ(f.zone->TriggerTick, -1);
        EXPECT_FALSE(f.Open());
    }
    {
        // Here the table row exists but its template does not, so the failure comes later, from
        // the form manager. Leaving must still set the tick back to 0 for the next visit.
        FormZoneWorld f(1, 5, 0);
        f.Enter(f.player);
        f.w.Step(6, kStep);
        EXPECT_TRUE(f.w.log.Contains("Open UI form failure, asset name 'Assets/GameMain/UI/UIForms/NotMadeYet'"));
        EXPECT_FALSE(f.Open());
        f.player->transform().SetPosition({-50, 0, -50});
        f.w.Step(1, kStep);
        EXPECT_EQ(f.zone->TriggerTick, 0);
    }
}

TEST(UnlockZone, ARingFillsAsThePlayerPaysAndTheFixturePopsIn) {
    Shop s(ShopScene(500), 800);
    UnlockFunctionComponent* zone = s.Unlock();
    EXPECT_EQ(zone->PayRing(), nullptr) << "no ring before anything is paid";
    s.StandOn(s.Zone());
    s.w.Step(1, kStep);  // enter
    // 0.4 s of a payment that takes one second, so the price is caught partway and the ring is
    // partly filled.
    s.w.Step(20, kStep);
    s.Leave();
    s.w.Step(1, kStep);
    const int64_t reached = zone->Price;
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 500);
    MeshRenderer* ring = zone->PayRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->Mesh, PrimitiveShape::Ring);
    // The angle is the paid share of the full price. With 300 left of 500, 200 is paid and the
    // ring stands at 0.4 of its full angle.
    EXPECT_NEAR(ring->GetFloat("_Angle"), (500 - reached) / 500.0f * UnlockFunctionComponent::FullRingAngle, 0.01f);
    EXPECT_TRUE(ring->gameObject().ActiveInHierarchy()) << "the ring keeps what was paid while the player is away";

    s.StandOn(s.Zone());
    s.w.Step(2, kStep);
    GameObject* shelf = s.Shelf();
    float biggest = 0;
    for (int i = 0; i < 120; ++i) {
        s.w.Step(1, kStep);
        // The overshoot lasts a short time and the scale ends at 1, so the peak has to be sampled
        // frame by frame. Frames before the unlock are left out because the shelf is not growing
        // yet.
        if (s.game->IsUnlocked(2)) biggest = std::max(biggest, shelf->transform().LocalScale().x);
    }
    ASSERT_TRUE(s.game->IsUnlocked(2));
    EXPECT_GT(biggest, 1.02f) << "the fixture overshoots as it pops in";
    EXPECT_FLOAT_EQ(shelf->transform().LocalScale().x, 1.0f);
    EXPECT_FALSE(ring->gameObject().ActiveInHierarchy()) << "an unlocked plate shows no ring";
}

// The ring goes just round the plate it belongs to, whatever the plate's size:
// its drawn pad says, or its trigger when it has no pad.
TEST(UnlockZone, ThePayRingGoesRoundPlatesOfEverySize) {
    // The ring measures 1.15 times the plate: 2 m gives 2.3 and 1.2 m gives 1.38. The second case
    // tells the two sources apart: its 2 m trigger would give 2.3, but the 3.5 m pad decides and
    // gives 4.025.
    struct Case {
        const char* name;
        double padSize;      // 0: no pad
        double triggerSize;
        float across;
    };
    const Case cases[] = {
        {"a 2 m pad", 2, 2, 2.3f},
        {"a 3.5 m pad on a smaller trigger", 3.5, 2, 4.025f},
        {"a 1.2 m pad", 1.2, 1.2, 1.38f},
        {"no pad, a 3 m trigger", 0, 3, 3.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json scene = ShopScene(500);
        json& zone = Named(StoreObjects(scene), "Unlock_Shelf_2");
        // Counts on the trigger box being the zone's first component.
        zone["components"][0]["Size"] = {c.triggerSize, 0.2, c.triggerSize};
        if (c.padSize > 0)
            zone["children"].push_back({{"name", "Pad"},
                                        {"scale", {c.padSize, 1, c.padSize}},
                                        {"components", {{{"type", "MeshRenderer"}, {"Mesh", "Quad"}}}}});
        Shop s(scene, 800);
        s.StandOn(s.Zone());
        s.w.Step(1, kStep);
        // The ring appears once something has been paid, so the player has to stand there for a
        // while before it can be measured.
        s.w.Step(20, kStep);
        MeshRenderer* ring = s.Unlock()->PayRing();
        ASSERT_NE(ring, nullptr);
        const Vector3 scale = ring->transform().LocalScale();
        EXPECT_NEAR(scale.x, c.across, 1e-3f);
        EXPECT_NEAR(scale.z, c.across, 1e-3f);
    }
}
