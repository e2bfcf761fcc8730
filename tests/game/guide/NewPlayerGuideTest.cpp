// The new-player guide on the shipped first level: where a saved step starts
// it, what each step reveals, the whole walk from the first customer to the
// VIP zone, and its end on leaving the level.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/framework/FormManager.h"
#include "engine/physics/Collider.h"
#include "game/characters/CameraFollower.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/guide/GuideArrowComponent.h"
#include "game/guide/GuideStates.h"
#include "game/guide/NewPlayerGuideComponent.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/world/ShoppingGame.h"
#include "support/TestWorld.h"

using namespace sk;
using namespace sk::game;

namespace {

constexpr float kDt = 1.0f / 60;

// Clears the database with its SQLite side files, so that guide progress from an earlier run
// cannot leak into this one.
std::string FreshSave(const std::string& name) {
    std::string p = sk::test::ScratchDir() + name;
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(p + ext);
    return p;
}

// Runs the guide inside the full game. A test writes a save with Save, starts it with Boot, then
// changes shelves, purse or objects directly and steps frames until the guide reacts. TearDown
// stops the app even when an ASSERT ended the test early.
class Guide : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        Stop();
        Log::SetConsoleEnabled(true);
    }
    // Shutdown comes while the app and the GameEntry statics still exist; the statics are cleared
    // last. Calling it again with no app is harmless, which matters because tests call it between
    // boots and TearDown calls it once more.
    void Stop() {
        if (app) app->Shutdown();
        app.reset();
        GameEntry::Reset();
    }

    // A save in level 1 with the given guide progress (none when negative)
    // and unlocked functions.
    std::string Save(const std::string& name, int progress, nlohmann::json unlocked = nlohmann::json::array({1})) {
        std::string path = FreshSave(name);
        // The store is local and gone when the path is returned, so Boot opens a finished file.
        auto store = SettingsStore::Open(path);
        store->SetInt("Setting.CurrentLevel", 1);
        // A negative progress leaves the key out altogether, which is how a first start looks;
        // Progress() then falls back to 0.
        if (progress >= 0) store->SetInt("Setting.GuideProgress", progress);
        store->SetJson("Setting.UnlockedFunctions1", unlocked);
        // The guide does not depend on IsNewPlayer being true: with this record and no saved
        // progress it still starts at its first step.
        store->SetJson("Setting.User", {{"IsSoundOn", false}, {"IsNewPlayer", false}});
        return path;
    }

    void Boot(const std::string& save) {
        // The new app is constructed before the assignment destroys the old one, so a second Boot
        // in one test needs a Stop first, or two apps would be alive at once.
        app = std::make_unique<GameApp>(AppOptions{SHOPKEEPER_CONTENT_DIR, save});
        ASSERT_TRUE(app->Boot(nullptr));
        // Waits at most 300 frames, five seconds of game time, and ends as soon as level 1 is up.
        // Game() is null until then.
        for (int i = 0; i < 300 && !(Game() && Game()->Level == 1); ++i) app->Frame(kDt);
        ASSERT_TRUE(Game());
        Step(2);  // the guide starts with the level's objects
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) app->Frame(kDt);
    }

    static ShoppingGame* Game() { return GameEntry::ShoppingGame; }
    static NewPlayerGuideComponent* Component() { return Game() ? Game()->GetComponent<NewPlayerGuideComponent>() : nullptr; }
    // Empty in two cases: the level has no guide component, or the component is there but its
    // state machine has ended.
    std::string State() {
        NewPlayerGuideComponent* g = Component();
        return g ? g->FsmState : std::string();
    }
    int Progress() { return app->settings().GetInt("Setting.GuideProgress", 0); }
    // Reads the object's own active flag, not whether its parents are active. A path that is not
    // found records a failure, so a misspelt path cannot slip through an EXPECT_FALSE.
    static bool Shown(const char* path) {
        GameObject* go = Game()->gameObject().scene()->FindByPath(path);
        EXPECT_NE(go, nullptr) << path;
        return go && go->ActiveSelf();
    }
    static DefaultCharacter& Player() { return *Game()->MainCharacter; }
    // Sets both amounts alike, so the guide sees the same sum whichever of the two it reads.
    static void SetPurse(int64_t money) {
        Player().Money = money;
        Player().TempMoney = money;
    }
    static ShelfComponent& FirstShelf() { return *Game()->Shelfs.front().Get(); }
    // Turns on the first `goods` places and turns the rest off: 1 leaves only place 0 on, 0
    // empties the shelf, and a number at or above the capacity fills it.
    static void FillFirstShelf(int goods) {
        int i = 0;
        for (auto& g : FirstShelf().GoodsList) g->SetActive(i++ < goods);
    }
    std::unique_ptr<GameApp> app;
};

}  // namespace

TEST_F(Guide, TheSavedStepSelectsWhereTheGuideStartsAndWhatIsBackOnShow) {
    struct Case {
        const char* name;
        int saved;  // -1: nothing saved
        nlohmann::json unlocked;
        const char* state;
        int progressAfter;
        bool storageScenery, nextShelfZone, nextAreaZone, upgradeZone, vipZone;
    };
    const nlohmann::json firstShelf = nlohmann::json::array({1});
    const nlohmann::json areaBought = nlohmann::json::array({1, 2, 26});
    // What is on show adds up with the saved step: scenery from 2, the shelf zone from 4, the next
    // area from 5, the upgrade zone from 6. The two rows saved at 5 differ only in the unlocked
    // functions; with 2 and 26 bought, neither the shelf zone nor the area zone comes back.
    const Case cases[] = {
        {"first start", -1, firstShelf, "GuideCheckstandState", 1, false, false, false, false, false},
        {"after the checkstand step", 1, firstShelf, "GuideWaitState", 1, false, false, false, false, false},
        // The stocking step is never saved: it resumes as the storage step.
        {"storage step reached", 2, firstShelf, "GuideShowStorageState", 2, true, false, false, false, false},
        {"stocking step", 3, firstShelf, "GuideAddGoodsState", 3, true, false, false, false, false},
        {"shelf step reached", 4, firstShelf, "GuideShowShelfState", 4, true, true, false, false, false},
        {"next-area step", 5, firstShelf, "GuideShowNextAreaState", 5, true, true, true, false, false},
        {"next area already bought", 5, areaBought, "GuideShowNextAreaState", 5, true, false, false, false, false},
        {"upgrade step", 6, firstShelf, "GuideShowUpgradeState", 6, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index, from pointer subtraction, names the save, so the rows use
        // guide_start_0.db to guide_start_7.db.
        Boot(Save(std::string("guide_start_") + std::to_string(&c - cases) + ".db", c.saved, c.unlocked));
        EXPECT_EQ(State(), c.state);
        if (c.progressAfter > 0) {
            EXPECT_EQ(Progress(), c.progressAfter);
        }
        EXPECT_EQ(Shown("Guide/StorageScenery"), c.storageScenery);
        EXPECT_EQ(Shown("Store/Unlock_Shelf_2"), c.nextShelfZone);
        EXPECT_EQ(Shown("Store/Unlock_NextArea"), c.nextAreaZone);
        EXPECT_EQ(Shown("Store/UpgradeZone"), c.upgradeZone);
        EXPECT_EQ(Shown("Store/VipZone"), c.vipZone);
        // Markers of steps not reached are hidden.
        EXPECT_FALSE(Shown("Guide/UpgradeMarker"));
        EXPECT_FALSE(Shown("Guide/VipMarker"));
        // Ends this row's app before the next Boot builds another.
        Stop();
    }
}

TEST_F(Guide, AFinishedGuideNeverRunsAgain) {
    Boot(Save("guide_done.db", 7));
    EXPECT_EQ(Component(), nullptr);
    EXPECT_TRUE(app->engine().clock().Time() > 0);
    EXPECT_EQ(Progress(), 7);
    // Nothing was hidden for it, nothing points anywhere.
    EXPECT_TRUE(Shown("Store/UpgradeZone"));
    EXPECT_TRUE(Shown("Store/VipZone"));
    EXPECT_TRUE(Shown("Store/Unlock_Shelf_2"));
    for (const char* marker : {"Guide/CheckstandMarker", "Guide/StorageMarker", "Guide/ShelfMarker",
                               "Guide/NextAreaMarker", "Guide/UpgradeMarker", "Guide/VipMarker"})
        EXPECT_FALSE(Shown(marker)) << marker;
    // Ten more seconds of play, to show that the guide is not added late either.
    Step(600);
    EXPECT_EQ(Component(), nullptr);
    for (FsmBase* f : GameEntry::Fsm->GetAllFsms()) EXPECT_NE(f->Name(), NewPlayerGuideComponent::FsmName);
}

// No customer or purchase is played out here. The test sets the state each step waits for, such as
// goods on the shelf, money or active objects, and checks that the guide moves on within a frame
// or two.
TEST_F(Guide, LeadsAFirstTimePlayerFromTheFirstCustomerToTheVipZone) {
    const std::string save = Save("guide_walk.db", -1);
    Boot(save);
    NewPlayerGuideComponent* guide = Component();
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(guide->CameraFollower, nullptr);
    EXPECT_EQ(State(), "GuideCheckstandState");
    EXPECT_EQ(Progress(), 1);
    ASSERT_TRUE(guide->ArrowTarget().has_value());
    EXPECT_FALSE(Shown("Guide/CheckstandMarker"));

    // A customer takes a good: the checkstand marker appears.
    FillFirstShelf(FirstShelf().Capacity() - 1);
    // One place short of full is enough to count as a first sale.
    Step(1);
    EXPECT_TRUE(Shown("Guide/CheckstandMarker"));
    // The player collects money at the desk.
    SetPurse(10);
    Step(2);
    EXPECT_EQ(State(), "GuideWaitState");
    EXPECT_FALSE(Shown("Guide/CheckstandMarker"));
    // The waiting step points nowhere; the arrow returns with the next step that has a target.
    EXPECT_FALSE(guide->ArrowTarget().has_value());

    // Sold out: the storage is shown by the camera.
    FillFirstShelf(0);
    Step(2);
    EXPECT_EQ(State(), "GuideShowStorageState");
    EXPECT_EQ(Progress(), 2);
    EXPECT_TRUE(guide->CameraFollower->Guiding());
    EXPECT_TRUE(Shown("Guide/StorageMarker"));
    EXPECT_TRUE(Shown("Guide/StorageScenery"));

    // Carrying goods: the first shelf is the target, with its hint.
    Player().Capacity = 2;
    Step(2);
    EXPECT_EQ(State(), "GuideAddGoodsState");
    EXPECT_FALSE(Shown("Guide/StorageMarker"));
    EXPECT_TRUE(Shown("Guide/AddGoodsHint"));
    ASSERT_TRUE(guide->ArrowTarget().has_value());
    EXPECT_NEAR(guide->ArrowTarget()->x, FirstShelf().transform().Position().x, 1e-4f);
    FillFirstShelf(1);
    // A single good on the shelf clears both the hint and the arrow; the shelf need not be full.
    Step(1);
    EXPECT_FALSE(Shown("Guide/AddGoodsHint"));
    EXPECT_FALSE(guide->ArrowTarget().has_value());

    // Enough money for the next shelf: its zone appears for 400 frames of pointing.
    SetPurse(guide->ShowShelfMoney);
    // The price comes from the component, so the test follows the level's own value.
    Step(2);
    EXPECT_EQ(State(), "GuideShowShelfState");
    EXPECT_EQ(Progress(), 4);
    EXPECT_TRUE(Shown("Store/Unlock_Shelf_2"));
    EXPECT_TRUE(Shown("Guide/ShelfMarker"));
    // With 400 frames, the two steps above and these 390 make 392, still inside the step. The 12
    // that follow make 404, past its end whichever of the first two frames entered it.
    Step(GuideShowShelfState::Frames - 10);
    EXPECT_EQ(State(), "GuideShowShelfState");
    Step(12);
    EXPECT_EQ(State(), "GuideShowNextAreaState");
    EXPECT_EQ(Progress(), 5);
    EXPECT_FALSE(Shown("Guide/ShelfMarker"));

    // The next area waits for its money, then shows for 200 frames.
    EXPECT_FALSE(Shown("Store/Unlock_NextArea"));
    // In a running game step 5 is saved while the zone is still hidden, and the money brings it
    // out. A start from a saved 5 has the zone on show at once, as the table in the first test
    // expects.
    SetPurse(guide->ShowAreaMoney);
    Step(1);
    EXPECT_TRUE(Shown("Store/Unlock_NextArea"));
    EXPECT_TRUE(Shown("Guide/AreaGuide"));
    EXPECT_TRUE(Shown("Guide/NextAreaMarker"));
    // The two extra frames leave room for the change of state after the last counted frame.
    Step(GuideShowNextAreaState::Frames + 2);
    EXPECT_EQ(State(), "GuideShowUpgradeState");
    EXPECT_EQ(Progress(), 6);
    EXPECT_FALSE(Shown("Guide/NextAreaMarker"));

    // The upgrade zone waits for a third shelf.
    Step(30);
    EXPECT_FALSE(Shown("Store/UpgradeZone"));
    // Together with the first shelf these make three. They are switched on directly, without
    // buying them.
    for (const char* shelf : {"Store/Shelf_2", "Store/Shelf_3"})
        Game()->gameObject().scene()->FindByPath(shelf)->SetActive(true);
    Step(1);
    EXPECT_TRUE(Shown("Store/UpgradeZone"));
    EXPECT_TRUE(Shown("Guide/UpgradeMarker"));
    Step(GuideShowUpgradeState::Frames + 2);
    EXPECT_EQ(State(), "GuideShowVipUpgradeState");
    // The value 7 is saved on entering this last step, not on finishing it, and a level started
    // with 7 has no guide.
    EXPECT_EQ(Progress(), 7);

    // The VIP zone waits for its area to open; then the guide is over.
    Step(30);
    EXPECT_FALSE(Shown("Store/VipZone"));
    guide->VipUpgradeAreaObject->SetActive(true);
    Step(1);
    EXPECT_TRUE(Shown("Store/VipZone"));
    EXPECT_TRUE(Shown("Guide/VipMarker"));
    Step(GuideShowVipUpgradeState::Frames + 2);
    EXPECT_FALSE(Shown("Guide/VipMarker"));
    // The component is still in the level at this point; only its state machine is gone. That is
    // why `guide` can still be asked for LiveFsm.
    EXPECT_EQ(State(), "");
    EXPECT_EQ(guide->LiveFsm(), nullptr);
    for (FsmBase* f : GameEntry::Fsm->GetAllFsms()) EXPECT_NE(f->Name(), NewPlayerGuideComponent::FsmName);

    // The next start finds the guide finished.
    Stop();
    // Reuses the file the walk has written. Calling Save again would delete it and the progress
    // under test.
    Boot(save);
    EXPECT_EQ(Component(), nullptr);
}

TEST_F(Guide, LeavingTheLevelEndsTheGuidesStateMachine) {
    // Step 2 gives the guide an arrow target to lose, and function 40 is the bought exit of level
    // 1.
    Boot(Save("guide_leave.db", 2, nlohmann::json::array({1, 40})));
    NewPlayerGuideComponent* guide = Component();
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(guide->LiveFsm(), nullptr);
    ASSERT_TRUE(guide->ArrowTarget().has_value());
    ChangeLevelComponent* exit = Game()->ChangeLevelComponent.Get();
    ASSERT_NE(exit, nullptr);
    // The trigger is called directly instead of walking the player in, so the checks below see the
    // state before another frame runs.
    exit->OnTriggerEnter(*Game()->MainCharacterObject->GetComponent<Collider>());
    ASSERT_TRUE(exit->Leaving());
    // At once, in the same frame as the exit.
    EXPECT_EQ(guide->LiveFsm(), nullptr);
    EXPECT_FALSE(guide->ArrowTarget().has_value());
    for (FsmBase* f : GameEntry::Fsm->GetAllFsms()) EXPECT_NE(f->Name(), NewPlayerGuideComponent::FsmName);
    // The saved step is kept for the next visit.
    EXPECT_EQ(Progress(), 2);
    // Game() can be null between the two levels, so it is tested before Level. From here on
    // everything is looked up again, since `guide` and `exit` belonged to the old level.
    for (int i = 0; i < 600 && !(Game() && Game()->Level == 2); ++i) Step(1);
    ASSERT_TRUE(Game());
    EXPECT_EQ(Game()->Level, 2);
    // Level 2 has no guide even though the saved step is unfinished.
    EXPECT_EQ(Game()->GetComponent<NewPlayerGuideComponent>(), nullptr);
}

// Needs only a small scene built from JSON, not the whole game.
TEST(GuideArrow, BobsAroundWhereItWasPlaced) {
    sk::test::TestWorld w;
    w.LoadScene(R"({"objects": [{"name": "Marker", "position": [1, 2, 3],
        "components": [{"type": "GuideArrowComponent", "Speed": 0.5, "S": 0.25}]}]})");
    GameObject* m = w.engine.Find("Marker");
    auto* arrow = m->GetComponent<GuideArrowComponent>();
    ASSERT_NE(arrow, nullptr);
    for (int frame = 1; frame <= 8; ++frame) {
        w.Step(1);
        Vector3 p = m->transform().Position();
        // The angle grows by Speed per frame, and S is the height of the swing around the placed y
        // of 2. Frame 1 gives 2 + 0.25 * cos(0.5), about 2.219; frame 6 gives 2 + 0.25 * cos(3),
        // about 1.753. Eight frames reach 4 radians, so the run covers the lowest point and the
        // start of the way up.
        EXPECT_NEAR(p.y, 2 + 0.25f * std::cos(0.5f * frame), 1e-4f) << frame;
        EXPECT_FLOAT_EQ(p.x, 1);
        EXPECT_FLOAT_EQ(p.z, 3);
    }
}
