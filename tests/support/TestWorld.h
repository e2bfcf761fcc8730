#pragma once
// A small world for tests: an engine with the framework services, the
// registry filled, the game's content tables loaded and an in-memory save.
// Scenes come from inline JSON; frames are stepped by exact amounts.
#include <memory>
#include <string>
#include <vector>

#include "platform/ContentLoader.h"
#include "platform/DataTable.h"
#include "platform/Engine.h"
#include "platform/EntityManager.h"
#include "platform/EventBus.h"
#include "platform/FormManager.h"
#include "platform/Fsm.h"
#include "platform/Localization.h"
#include "platform/NavWorld.h"
#include "platform/PhysicsWorld.h"
#include "platform/Log.h"
#include "platform/SceneService.h"
#include "platform/SettingsStore.h"
#include "platform/TweenManager.h"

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
