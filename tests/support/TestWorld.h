#pragma once
// A small world for tests: the game's one wiring of services (GameServices)
// on an in-memory save, with the game's content tables loaded. Scenes come
// from inline JSON; frames are stepped by exact amounts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "engine/core/Log.h"

namespace sk::test {

class TestWorld {
public:
    // Every world starts the game's source of chance from the same seed, so
    // a test plays the same way on every run and in any order.
    static constexpr uint64_t kSeed = 1;
    explicit TestWorld(std::unique_ptr<SettingsStore> store = nullptr, uint64_t seed = kSeed);
    ~TestWorld();

    // Builds the objects of {"objects": [...]} and brings them to life.
    Scene& LoadScene(const std::string& json, std::vector<std::string>* errors = nullptr);
    void Step(int frames, float dt = 1.0f / 60.0f);

    LogCapture log;

private:
    // Tests read the log through `log`, not on the console; on before the
    // services are built, so the wiring's own lines stay quiet too.
    struct QuietConsole {
        QuietConsole() { Log::SetConsoleEnabled(false); }
        ~QuietConsole() { Log::SetConsoleEnabled(true); }
    } m_Quiet;
    // Seeded before the services are built: some take their numbers then.
    struct Seeded {
        explicit Seeded(uint64_t seed);
    } m_Seeded;

public:
    game::GameServices services;
    Engine& engine = services.engine;
    ContentResolver& resolver = services.resolver;
    ContentLoader& loader = services.loader;
    EventBus& events = services.events;
    FsmManager& fsm = services.fsm;
    DataTableManager& tables = services.tables;
    Localization& localization = services.localization;
    TweenManager& tweens = services.tweens;
    PhysicsWorld& physics = services.physics;
    NavWorld& nav = services.nav;
    std::unique_ptr<SettingsStore>& settings = services.settings;
    std::unique_ptr<SceneService>& scenes = services.scenes;
    std::unique_ptr<EntityManager>& entities = services.entities;
    std::unique_ptr<FormManager>& forms = services.forms;
};

}  // namespace sk::test
