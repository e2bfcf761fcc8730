/*
 * Checks how the level manager orders loads, unloads and preloads on top of a real scene service.
 * The fixture writes two tiny scene files to disk, a rig builds a world and a service that reads
 * them, and the tests advance frames by hand between requests. The manager is observed through its
 * load events and through the state of its play, preload and unload slots, while the service is
 * asked directly which scenes are loading or loaded.
 */
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/services/GameEntry.h"
#include "game/services/LevelSceneManager.h"
#include "support/TestWorld.h"

using namespace sk;
using namespace sk::game;
using sk::test::TestWorld;


class TinyScenes : public ::testing::Test {
protected:
    // The process id and the test name are both in the path, so tests running at the same time in
    // separate processes do not share scene files.
    std::string dir = sk::test::ScratchDir() + "tiny_scenes_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    void SetUp() override {
        std::filesystem::create_directories(dir + "/Scenes");
        for (const char* n : {"a", "b"}) {
            // The temporary stream closes at the end of this statement, so each file is fully
            // written before a loader opens it.
            std::ofstream(dir + "/Scenes/" + n + ".json") << R"({"objects": [{"name": "Root"}]})";
        }
    }
};

// A world whose scene service reads the tiny scenes, with the manager on it.
struct Rig {
    // Declaration order matters here: the loader takes the resolver, and the service takes the
    // world's engine and events, so each must be built before its user. Destruction then runs in
    // reverse.
    TestWorld w;
    ContentResolver r;
    ContentLoader loader{r};
    SceneService scenes{w.engine, loader, w.events};
    LevelSceneManager* m;
    explicit Rig(const std::string& dir) : r(dir) {
        GameEntry::Scene = &scenes;
        m = LevelSceneManager::Instance();
    }
    ~Rig() {
        // The frame after Destroy runs in the destructor body, while the world and the scene
        // service still exist; the members are only torn down afterwards.
        m->gameObject().Destroy();
        w.Step(1);
    }
};

TEST_F(TinyScenes, UnloadThenLoadStartsAfterTheUnloadFinished) {
    Rig rig(dir);
    TestWorld& w = rig.w;
    SceneService& scenes = rig.scenes;
    LevelSceneManager* m = rig.m;
    std::vector<std::string> loads;
    m->OnLevelSceneLoad.Add([&](const std::string& p, const UserData&) { loads.push_back(p); });

    m->Load("Scenes/a", {});  // with no unload or preload running it starts at once
    EXPECT_TRUE(scenes.SceneIsLoading("Scenes/a"));
    w.Step(SceneService::kLoadFrames);
    ASSERT_EQ(loads, (std::vector<std::string>{"Scenes/a"}));
    EXPECT_EQ(m->PlayScene.State, LevelSceneState::Loaded);

    m->Unload("Scenes/a", {});
    // Requested in the same frame as the unload, so it has to be parked instead of starting beside
    // it.
    m->Load("Scenes/b", {});
    EXPECT_EQ(m->PlayScene.State, LevelSceneState::WaitingForUnload);
    EXPECT_FALSE(scenes.SceneIsLoading("Scenes/b"));
    w.Step(1);  // the unload finishes; the parked load starts
    EXPECT_EQ(m->UnloadScene.State, LevelSceneState::Unloaded);
    EXPECT_TRUE(scenes.SceneIsLoading("Scenes/b"));
    EXPECT_FALSE(scenes.SceneIsLoaded("Scenes/a"));
    w.Step(SceneService::kLoadFrames);
    EXPECT_EQ(loads, (std::vector<std::string>{"Scenes/a", "Scenes/b"}));
}

TEST_F(TinyScenes, PreloadThenLoadBeforeAndAfterItFinished) {
    for (bool afterFinish : {false, true}) {
        Rig rig(dir);
        TestWorld& w = rig.w;
        LevelSceneManager* m = rig.m;
        std::vector<std::string> data;
        m->OnLevelSceneLoad.Add([&](const std::string&, const UserData& u) {
            // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a
            // load without string data is recorded as "none".
            const std::string* s = std::any_cast<std::string>(&u);
            data.push_back(s ? *s : "none");
        });
        m->Prelaod("Scenes/b", std::string("preload"));
        if (afterFinish) {
            w.Step(SceneService::kLoadFrames);
            EXPECT_EQ(m->PreloadScene.State, LevelSceneState::Loaded);
            m->Load("Scenes/b", std::string("load"));
            // At once, with the user data given to the load; the preload slot resets.
            EXPECT_EQ(data, (std::vector<std::string>{"load"}));
            EXPECT_EQ(m->PreloadScene.State, LevelSceneState::None);
        } else {
            m->Load("Scenes/b", std::string("load"));
            EXPECT_EQ(m->PlayScene.State, LevelSceneState::WaitingForPreload);
            EXPECT_TRUE(data.empty());
            w.Step(SceneService::kLoadFrames);
            EXPECT_EQ(data.size(), 1u);  // once, when the preload completes
        }
        // Preloading what is loaded or loading does nothing.
        m->Prelaod("Scenes/b", {});
        EXPECT_NE(m->PreloadScene.State, LevelSceneState::Loading);
        w.Step(5);
        EXPECT_EQ(data.size(), 1u);
    }
}

TEST_F(TinyScenes, ForeignSceneEventsAreIgnored) {
    Rig rig(dir);
    TestWorld& w = rig.w;
    SceneService& scenes = rig.scenes;
    LevelSceneManager* m = rig.m;
    int calls = 0;
    m->OnLevelSceneLoad.Add([&](const std::string&, const UserData&) { ++calls; });
    m->OnLevelSceneLoadUpdate.Add([&](const std::string&, const UserData&, float) { ++calls; });
    // Goes to the service directly, past the manager. The scene does finish loading, so zero calls
    // means the manager filtered the events, not that none were due.
    scenes.LoadScene("Scenes/a", std::string("someone else's"));
    w.Step(SceneService::kLoadFrames + 1);
    EXPECT_TRUE(scenes.SceneIsLoaded("Scenes/a"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m->PlayScene.State, LevelSceneState::None);
}
