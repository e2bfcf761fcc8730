#pragma once
// A small world for tests: an engine with the framework services, the
// registry filled, the game's content tables loaded and an in-memory save.
// Scenes come from inline JSON; frames are stepped by exact amounts.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/DataTable.h"
#include "engine/core/Engine.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventBus.h"
#include "engine/framework/FormManager.h"
#include "engine/framework/Fsm.h"
#include "engine/content/Localization.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneService.h"
#include "engine/framework/SettingsStore.h"
#include "engine/tween/TweenManager.h"

namespace sk::test {

class TestWorld {
public:
    explicit TestWorld(std::unique_ptr<SettingsStore> store = nullptr);
    ~TestWorld();

    // Builds the objects of {"objects": [...]} and brings them to life.
    Scene& LoadScene(const std::string& json, std::vector<std::string>* errors = nullptr);
    void Step(int frames, float dt = 1.0f / 60.0f);

    LogCapture log;
    Engine engine;
    ContentResolver resolver;
    ContentLoader loader;
    EventBus events;
    FsmManager fsm;
    DataTableManager tables;
    Localization localization;
    TweenManager tweens;
    PhysicsWorld physics;
    NavWorld nav;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SceneService> scenes;
    std::unique_ptr<EntityManager> entities;
    std::unique_ptr<FormManager> forms;
};

}  // namespace sk::test
