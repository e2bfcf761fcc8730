#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/services/GameEntry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/nav/NavWorld.h"
#include "engine/framework/FormManager.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneService.h"
#include "game/ui/LoadingForm.h"
#include "game/ui/UIMoneyForm.h"
#include "game/world/AutoSaveComponent.h"
#include "game/model/ItemCapacityModel.h"
#include "game/world/ShoppingGame.h"

using namespace sk;
using namespace sk::game;

// Level changes played on the shipped levels: the exit is bought in the save,
// the player is put into the exit's trigger and the frames run on.
namespace {

constexpr float kDt = 1.0f / 60;
const char* kLoadingAsset = "Assets/GameMain/UI/UIForms/LoadingForm";
std::string LevelAsset(int level) { return "Assets/GameMain/Scenes/level_" + std::to_string(level); }

std::string FreshSave(const std::string& name) {
    std::string p = sk::test::ScratchDir() + name;
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(p + ext);
    return p;
}

// A save that starts in `level` with that level's exit bought.
std::string SaveWithExit(const std::string& name, int level) {
    std::string path = FreshSave(name);
    auto store = SettingsStore::Open(path);
    store->SetInt("Setting.CurrentLevel", level);
    store->SetJson("Setting.UnlockedFunctions1", nlohmann::json::array({1, 40}));
    store->SetJson("Setting.UnlockedFunctions2", nlohmann::json::array({101, 140}));
    store->SetJson("Setting.User", {{"IsSoundOn", false}, {"IsNewPlayer", false}});
    return path;
}

class LevelChange : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        if (app) app->Shutdown();
        app.reset();
        Log::SetConsoleEnabled(true);
    }

    // Boots and runs until the store world of `level` is up with its exit.
    void Boot(const std::string& save, int level, std::vector<std::string> navCache = {}) {
        app = std::make_unique<GameApp>(AppOptions{SHOPKEEPER_CONTENT_DIR, save, "none", nullptr, std::move(navCache)});
        ASSERT_TRUE(app->Boot(nullptr));
        ASSERT_TRUE(RunUntil([&] { return Game() && Game()->Level == level && Exit(); }, 300));
        // Let the exit's grow-in tween finish and its collider come back.
        Step(120);
        ASSERT_TRUE(Exit()->gameObject().ActiveInHierarchy());
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) app->Frame(kDt);
    }
    template <class Pred>
    bool RunUntil(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            app->Frame(kDt);
        }
        return pred();
    }

    static ShoppingGame* Game() { return GameEntry::ShoppingGame; }
    static ChangeLevelComponent* Exit() { return Game() ? Game()->ChangeLevelComponent.Get() : nullptr; }
    static GameObject* Player() { return Game() ? Game()->MainCharacterObject.Get() : nullptr; }
    // The level's exit that leads to `target` (a level has its way on and its way back).
    static ChangeLevelComponent* ExitTo(int target) {
        if (!Game()) return nullptr;
        for (auto& root : Game()->gameObject().scene()->RootObjects())
            for (auto* exit : root->GetComponentsInChildren<ChangeLevelComponent>(true))
                if (exit->TargetLevel == target) return exit;
        return nullptr;
    }
    static LoadingForm* Loading() {
        return GameEntry::UI ? dynamic_cast<LoadingForm*>(GameEntry::UI->GetUIForm(kLoadingAsset)) : nullptr;
    }

    // Puts the player in the middle of the exit's trigger volume; the next
    // fixed step reports the enter.
    void WalkIntoExit(ChangeLevelComponent* exit = Exit()) {
        ASSERT_NE(exit, nullptr);
        auto* box = exit->gameObject().GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        Vector3 centre = exit->transform().Position() + box->Center;
        Player()->transform().SetPosition({centre.x, 0, centre.z});
    }

    // Runs frames until the target level's store world is up and the loading
    // screen has gone; the count of frames it took, or -1.
    int RunUntilArrived(int level) {
        for (int i = 0; i < 600; ++i) {
            if (Game() && Game()->Level == level && !GameEntry::UI->HasUIForm(kLoadingAsset)) return i;
            app->Frame(kDt);
        }
        return -1;
    }

    std::unique_ptr<GameApp> app;
};

}  // namespace

// Both levels' meshes are baked and stored on the first run and read back on
// the second, byte for byte the meshes the first run baked.
TEST_F(LevelChange, EachLevelsMeshIsStoredOnceAndReadBackAsBaked) {
    const std::string cache = sk::test::ScratchDir() + "navcache";
    std::filesystem::remove_all(cache);
    std::vector<unsigned char> baked[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        Boot(SaveWithExit("nav_cache_" + std::to_string(run) + ".db", 1), 1, {cache});
        NavWorld* nav = NavWorld::TryGet();
        ASSERT_TRUE(nav && nav->HasMesh());
        for (int level : {1, 2}) {
            if (level == 2) {
                WalkIntoExit();
                ASSERT_GE(RunUntilArrived(2), 0);
            }
            EXPECT_EQ(nav->MeshFromCache(), run == 1) << "level " << level;
            if (run == 0) baked[level - 1] = nav->Mesh()->TileData();
            else EXPECT_EQ(nav->Mesh()->TileData(), baked[level - 1]) << "level " << level;
        }
        app->Shutdown();
        app.reset();
    }
    EXPECT_NE(baked[0], baked[1]);
    int stored = 0;
    for (auto& f : std::filesystem::directory_iterator(cache)) stored += f.path().extension() == ".navmesh";
    EXPECT_EQ(stored, 2);
}

TEST_F(LevelChange, OnlyThePlayerLeavesThroughTheExit) {
    Boot(SaveWithExit("exit_names.db", 1), 1);
    Scene& scene = *Exit()->gameObject().scene();
    // Near misses of the player's name, and the figures that share the floor.
    for (const char* name : {"Customer", "Assistant", "player", "Player(Clone)", "Player "}) {
        GameObject* walker = scene.CreateGameObject(name);
        auto* collider = walker->AddComponent<BoxCollider>();
        Exit()->OnTriggerEnter(*collider);
        Step(10);
        EXPECT_EQ(GameEntry::FromLevel, 0) << name;
        EXPECT_FALSE(Exit()->Leaving()) << name;
        EXPECT_TRUE(Game()->Enabled()) << name;
        EXPECT_FALSE(GameEntry::UI->HasUIForm(kLoadingAsset)) << name;
        EXPECT_TRUE(app->scenes().SceneIsLoaded(LevelAsset(1))) << name;
    }
}

TEST_F(LevelChange, AnExitWithoutAPositiveTargetDoesNothing) {
    Boot(SaveWithExit("exit_disabled.db", 1), 1);
    for (int target : {0, -2}) {
        Exit()->TargetLevel = target;
        Exit()->OnTriggerEnter(*Player()->GetComponent<Collider>());
        Step(10);
        EXPECT_EQ(GameEntry::FromLevel, 0) << target;
        EXPECT_TRUE(Game()->Enabled()) << target;
        EXPECT_TRUE(app->scenes().SceneIsLoaded(LevelAsset(1))) << target;
        EXPECT_FALSE(GameEntry::UI->HasUIForm(kLoadingAsset)) << target;
    }
}

TEST_F(LevelChange, LeavingLevelOneSavesFreezesAndArrivesInLevelTwo) {
    Boot(SaveWithExit("one_to_two.db", 1), 1);
    ShoppingGame* old = Game();
    // Goods and desk money change just before leaving, between two autosaves.
    ASSERT_FALSE(old->Shelfs.empty());
    ShelfComponent* shelf = old->Shelfs[0].Get();
    ASSERT_NE(shelf, nullptr);
    ASSERT_GE(shelf->Capacity(), 2);
    for (auto& place : shelf->GoodsList) place->SetActive(true);
    shelf->GoodsList[0]->SetActive(false);
    const int goods = shelf->Capacity() - 1;
    ASSERT_NE(old->Checkstand.Get(), nullptr);
    old->Checkstand->Money = 137;
    // Not on a frame the periodic save would catch anyway.
    auto* autoSave = old->GetComponent<AutoSaveComponent>();
    ASSERT_NE(autoSave, nullptr);
    while (autoSave->Tick() % autoSave->SaveInterval >= autoSave->SaveInterval - 2) Step(1);

    // A running boost bar on the HUD.
    auto* hud = dynamic_cast<UIMoneyForm*>(GameEntry::UI->GetUIForm("Assets/GameMain/UI/UIForms/UIMoneyForm"));
    ASSERT_NE(hud, nullptr);
    TimingBarComponent* bar = hud->AddTimingBar("Assistant", 60);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->gameObject().ActiveSelf());
    const size_t entitiesBefore = app->entities().GetAllLoadedEntities().size();
    // The moment of leaving, before the frame ends and the old scene goes.
    Exit()->OnTriggerEnter(*Player()->GetComponent<Collider>());
    EXPECT_EQ(GameEntry::FromLevel, 1);
    EXPECT_TRUE(Exit()->Leaving());
    EXPECT_FALSE(old->Enabled());
    EXPECT_EQ(app->entities().GetAllLoadedEntities().size(), 0u) << entitiesBefore;
    EXPECT_FALSE(bar->gameObject().ActiveSelf());
    auto saved = app->settings().GetObject<std::vector<ItemCapacityModel>>("Setting.ShelfData1", {});
    EXPECT_NE(std::find(saved.begin(), saved.end(), ItemCapacityModel{shelf->Id, goods}), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), ItemCapacityModel{-1, 137}), saved.end());
    LoadingForm* loading = Loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->Closing());

    // The new level loads only after the old one is gone.
    int updates = 0;
    bool sawBothLoaded = false;
    while (Loading() && !Loading()->Closing() && updates < 400) {
        Step(1);
        ++updates;
        sawBothLoaded |= app->scenes().SceneIsLoaded(LevelAsset(1)) && app->scenes().SceneIsLoaded(LevelAsset(2));
    }
    EXPECT_FALSE(sawBothLoaded);
    // The load took a few frames; the screen still stayed for the bar's 96 steps.
    EXPECT_EQ(updates, 97);
    ASSERT_GE(RunUntilArrived(2), 0);
    EXPECT_FALSE(app->scenes().SceneIsLoaded(LevelAsset(1)));
    EXPECT_TRUE(app->scenes().SceneIsLoaded(LevelAsset(2)));
    EXPECT_EQ(app->settings().GetInt("Setting.CurrentLevel"), 2);
    // Level 2 is higher than where the player came from: the usual start.
    GameObject* player = Player();
    ASSERT_NE(player, nullptr);
    Vector3 p = player->transform().Position();
    GameObject* back = Game()->BackPosition.Get();
    ASSERT_NE(back, nullptr);
    EXPECT_GT((p - back->transform().Position()).Magnitude(), 1.0f);
    EXPECT_TRUE(Game()->Enabled());
}

TEST_F(LevelChange, GoingBackToLevelOneStartsAtItsReturnPoint) {
    Boot(SaveWithExit("two_to_one.db", 2), 2);
    WalkIntoExit(ExitTo(1));
    Step(1);
    EXPECT_EQ(GameEntry::FromLevel, 2);
    ASSERT_GE(RunUntilArrived(1), 0);
    EXPECT_EQ(app->settings().GetInt("Setting.CurrentLevel"), 1);
    EXPECT_FALSE(app->scenes().SceneIsLoaded(LevelAsset(2)));
    GameObject* back = Game()->BackPosition.Get();
    ASSERT_NE(back, nullptr);
    Vector3 d = Player()->transform().Position() - back->transform().Position();
    EXPECT_LT((Vector3{d.x, 0, d.z}).Magnitude(), 0.5f);
    // The next start resumes in level 1.
    app->Shutdown();
    app.reset();
    GameEntry::Reset();
    app = std::make_unique<GameApp>(AppOptions{SHOPKEEPER_CONTENT_DIR, sk::test::ScratchDir() + "two_to_one.db"});
    ASSERT_TRUE(app->Boot(nullptr));
    ASSERT_TRUE(RunUntil([&] { return Game() != nullptr; }, 300));
    EXPECT_EQ(Game()->Level, 1);
}

// An exit whose target level has no scene keeps the player in the level:
// nothing is saved away, frozen or unloaded, and no loading screen covers it.
TEST_F(LevelChange, AnExitToALevelWithoutASceneWarnsAndStays) {
    Boot(SaveWithExit("exit_nowhere.db", 1), 1);
    LogCapture log;
    Exit()->TargetLevel = 42;
    for (int i = 0; i < 3; ++i) {
        Exit()->OnTriggerEnter(*Player()->GetComponent<Collider>());
        Step(5);
    }
    EXPECT_EQ(log.CountWarning("The exit 'Exit_Level2' leads to level 42, which has no scene; the player stays in this level."), 1);
    EXPECT_FALSE(Exit()->Leaving());
    EXPECT_EQ(GameEntry::FromLevel, 0);
    EXPECT_TRUE(Game()->Enabled());
    EXPECT_TRUE(app->scenes().SceneIsLoaded(LevelAsset(1)));
    EXPECT_FALSE(GameEntry::UI->HasUIForm(kLoadingAsset));
    EXPECT_EQ(Game()->Level, 1);
}

// The loading screen on its own: opened by its form-table row, the scene
// load reported at different moments.
TEST_F(LevelChange, LoadingScreenWaitsForTheBarAndTheLoad) {
    Boot(SaveWithExit("loading_form.db", 1), 1);
    struct Case {
        const char* name;
        int loadedAfter;  // updates before the success event; -1: never
        int closesOn;     // the update that asks to close; -1: none in 300
    };
    const Case cases[] = {
        {"loaded before the first update", 0, 97},
        {"loaded half way", 50, 97},
        {"loaded on the last step", 96, 97},
        {"loaded late", 150, 151},
        {"never loaded", -1, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GameEntry::UI->OpenUIForm(ChangeLevelComponent::LoadingFormId).has_value()) << c.name;
        LoadingForm* form = Loading();
        ASSERT_NE(form, nullptr) << c.name;
        // It covers the level whole from the first frame; a reopened form starts over.
        EXPECT_FLOAT_EQ(form->Alpha(), 1) << c.name;
        EXPECT_FLOAT_EQ(form->Fill(), 0) << c.name;
        ASSERT_NE(form->Progressbar.Get(), nullptr);
        EXPECT_FLOAT_EQ(form->Progressbar->FillAmount, 0) << c.name;
        EXPECT_FALSE(form->LoadCompleted()) << c.name;
        int closedOn = -1;
        for (int update = 1; update <= 300 && closedOn < 0; ++update) {
            if (update - 1 == c.loadedAfter) {
                auto e = std::make_shared<LoadSceneSuccessEventArgs>();
                e->SceneAssetName = "Assets/GameMain/Scenes/elsewhere";
                GameEntry::Event->FireNow(nullptr, e);
            }
            Step(1);
            if (form->Closing()) closedOn = update;
        }
        EXPECT_EQ(closedOn, c.closesOn) << c.name;
        if (c.closesOn < 0) {
            // The bar stopped just past the limit and the screen still covers the game.
            EXPECT_NEAR(form->Progressbar->FillAmount, 0.96f, 0.001f) << c.name;
            EXPECT_TRUE(GameEntry::UI->HasUIForm(kLoadingAsset)) << c.name;
            GameEntry::UI->CloseUIForm(form);
        } else {
            // The fade-out runs to the end and the form goes.
            Step(40);
            EXPECT_FALSE(GameEntry::UI->HasUIForm(kLoadingAsset)) << c.name;
        }
    }
}
