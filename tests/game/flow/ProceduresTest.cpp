/*
 * Plays the game's startup on scratch saves and checks which procedure and which level it ends in.
 * Each test prepares a save file, boots a GameApp on it and then drives the clock by hand, one
 * Frame call at a time. The outcome is read back from the app's procedures, scenes and settings
 * and from the static GameEntry, which outlives a single app. The save has to be complete before
 * the app starts, because the starting level is taken from it.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameApp.h"
#include "game/services/GameEntry.h"
#include "game/services/LevelSceneManager.h"
#include "game/flow/Procedures.h"
#include "engine/framework/FormManager.h"
#include "engine/core/Log.h"
#include "game/world/ShoppingGame.h"
#include "game/world/UserComponent.h"

using namespace sk;
using namespace sk::game;

namespace {
// The "-wal" and "-shm" files are SQLite's companions to a database. Deleting the database alone
// could leave an earlier run's log beside the new one. Removing a file that does not exist is no
// error.
std::string FreshSave(const std::string& name) {
    std::string p = sk::test::ScratchDir() + name;
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(p + ext);
    return p;
}
AppOptions Options(const std::string& save) { return {SHOPKEEPER_CONTENT_DIR, save}; }
}  // namespace

TEST(Procedures, FirstRunLoadsRowOneAndRecordsTheLevel) {
    LogCapture log;
    Log::SetConsoleEnabled(false);
    GameApp app(Options(FreshSave("first.db")));
    ASSERT_TRUE(app.Boot(nullptr));
    // Where in the log each HUD form opened.
    std::vector<std::pair<std::string, size_t>> opened;
    GameEntry::Event->Subscribe(OpenUIFormSuccessEventArgs::EventId(), [&](const void*, const EventArgs& e) {
        auto& ev = static_cast<const OpenUIFormSuccessEventArgs&>(e);
        // The line count at this moment is the index the next log line will get, which lets an
        // event be placed in order against logged text.
        opened.push_back({ev.UIForm->UIFormAssetName(), log.Lines().size()});
    });
    // Two seconds of game time: enough for the splash's one second and the level load after it.
    for (int i = 0; i < 120; ++i) app.Frame(1.0f / 60);
    // Checked first because the comparison below would also hold if both sides were null.
    EXPECT_NE(app.procedures().GetProcedure<ProcedureMain>(), nullptr);
    EXPECT_EQ(app.procedures().CurrentProcedure(), app.procedures().GetProcedure<ProcedureMain>());
    EXPECT_TRUE(app.scenes().SceneIsLoaded("Assets/GameMain/Scenes/level_1"));
    EXPECT_EQ(app.settings().GetInt("Setting.CurrentLevel"), 1);
    ASSERT_NE(GameEntry::User, nullptr);
    EXPECT_TRUE(GameEntry::User->Data().IsSoundOn);
    EXPECT_TRUE(GameEntry::User->IsNewPlayer());
    // Both HUD forms are asked for before the level load, and the one-shot
    // handlers are gone once the level has loaded.
    auto& lines = log.Lines();
    // Gives the index of the first line containing the text, or -1 when there is none.
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    int load = at("开始加载场景 >>");
    ASSERT_GE(load, 0);
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "Assets/GameMain/UI/UIForms/UITouchForm");
    EXPECT_EQ(opened[1].first, "Assets/GameMain/UI/UIForms/UIMoneyForm");
    // If 12 lines were logged when the second form opened, the load line must have index 12 or
    // higher.
    EXPECT_LE(opened[1].second, static_cast<size_t>(load));
    // A missing progress line gives -1, which cannot exceed load, so this checks presence as well
    // as order.
    EXPECT_EQ(at("LevelSceneManager::OnLoadSceneUpdate======  progress:0.3") > load, true);
    EXPECT_FALSE(LevelSceneManager::Instance()->OnLevelSceneLoad.HasHandlers());
    EXPECT_FALSE(LevelSceneManager::Instance()->OnLevelSceneLoadUpdate.HasHandlers());
    Log::SetConsoleEnabled(true);
}

TEST(Procedures, SavedLevelLoadsItsSceneAndTheUserRecord) {
    std::string save = FreshSave("saved.db");
    {
        // The inner block drops this store before the app opens the same file.
        auto store = SettingsStore::Open(save);
        store->SetInt("Setting.CurrentLevel", 2);
        store->SetJson("Setting.User", {{"IsSoundOn", false}, {"IsNewPlayer", false}});
    }
    Log::SetConsoleEnabled(false);
    GameApp app(Options(save));
    ASSERT_TRUE(app.Boot(nullptr));
    for (int i = 0; i < 120; ++i) app.Frame(1.0f / 60);
    EXPECT_TRUE(app.scenes().SceneIsLoaded("Assets/GameMain/Scenes/level_2"));
    EXPECT_FALSE(app.scenes().SceneIsLoaded("Assets/GameMain/Scenes/level_1"));
    ASSERT_NE(GameEntry::ShoppingGame, nullptr);
    EXPECT_EQ(GameEntry::ShoppingGame->Level, 2);
    EXPECT_FALSE(GameEntry::User->GetSoundSwitch());
    EXPECT_FALSE(GameEntry::User->IsNewPlayer());
    Log::SetConsoleEnabled(true);
}

// A save naming a level this build does not ship (or a negative one) starts
// at the first level with a warning, not in an empty world.
TEST(Procedures, ASavedLevelWithoutASceneFallsBackToTheFirstLevel) {
    for (int saved : {99, -3, 8}) {
        SCOPED_TRACE(saved);
        // Adding 10 keeps a minus sign out of the file name: 99, -3 and 8 give 109, 7 and 18.
        std::string save = FreshSave("no_scene_" + std::to_string(saved + 10) + ".db");
        {
            auto store = SettingsStore::Open(save);
            store->SetInt("Setting.CurrentLevel", saved);
        }
        // Created before the app so that warnings logged during startup are counted too.
        LogCapture log;
        Log::SetConsoleEnabled(false);
        {
            GameApp app(Options(save));
            ASSERT_TRUE(app.Boot(nullptr));
            for (int i = 0; i < 120; ++i) app.Frame(1.0f / 60);
            EXPECT_TRUE(app.scenes().SceneIsLoaded("Assets/GameMain/Scenes/level_1"));
            ASSERT_NE(GameEntry::ShoppingGame, nullptr);
            EXPECT_EQ(GameEntry::ShoppingGame->Level, 1);
            EXPECT_EQ(app.settings().GetInt("Setting.CurrentLevel"), 1);
            EXPECT_EQ(log.CountWarning("The saved level " + std::to_string(saved) + " has no scene; starting at the first level."), 1);
            app.Shutdown();
        }
        // Runs after the app's block has ended, so the next pass does not start with what this app
        // left in the statics.
        GameEntry::Reset();
        Log::SetConsoleEnabled(true);
    }
}

TEST(Procedures, SplashNeverLeavesBeforeOneSecond) {
    // The steps differ on purpose: 0.3 does not divide one second evenly, so the splash can only
    // end on a later frame.
    for (float dt : {0.1f, 1.0f / 60, 0.3f}) {
        Log::SetConsoleEnabled(false);
        GameApp app(Options(FreshSave("splash.db")));
        ASSERT_TRUE(app.Boot(nullptr));
        auto* splash = app.procedures().GetProcedure<ProcedureSplash>();
        double entered = -1, left = -1;
        for (int i = 0; i < 200 && left < 0; ++i) {
            app.Frame(dt);
            auto* cur = app.procedures().CurrentProcedure();
            double now = app.engine().clock().Time();
            if (cur == splash && entered < 0) entered = now;
            if (entered >= 0 && cur != splash) left = now;
        }
        ASSERT_GE(entered, 0) << dt;
        ASSERT_GE(left, 0) << dt;
        EXPECT_GE(left - entered, 1.0 - 1e-4) << dt;
        // Both times are read after a frame, so each can be late by up to one step. With dt at 0.3
        // the limit is 1.6 s, and four steps, 1.2 s, pass. The 1e-4 absorbs rounding in the summed
        // time.
        EXPECT_LT(left - entered, 1.0 + 2 * dt + 1e-4) << dt;
        Log::SetConsoleEnabled(true);
    }
}
