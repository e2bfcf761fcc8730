#pragma once
// The one wiring of a run: builds every framework and game service, the
// entry objects that carry the game's own services, and fills every slot of
// the registry. The game, the headless runner, every test world and the
// benchmarks make their services here and nowhere else, so a service one of
// them lacks cannot hide behind a quiet empty slot.
//
// What a run adds on top is its own: the game reads the save's file, puts
// the designer's entry scene in and starts the procedures (GameApp); a test
// world loads the tables the preload procedure would load.
//
// When it ends, the objects of every scene go first, while the services
// they talk to on the way out still stand; then the registry is emptied
// (RegistryScope); then the services go.
#include <functional>
#include <memory>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/content/DataTable.h"
#include "engine/content/Localization.h"
#include "engine/core/Engine.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventBus.h"
#include "engine/framework/FormManager.h"
#include "engine/framework/Fsm.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/SceneService.h"
#include "engine/framework/SettingsStore.h"
#include "engine/framework/Sound.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "game/services/GameEntry.h"

namespace sk {
class BaseComponent;
class BuiltinDataComponent;
}  // namespace sk

namespace sk::game {

class ADComponent;
class IPlatformHelper;
class TaskManager;
class UserComponent;

class GameServices {
public:
    // `settings` is the save to play on; none gives an empty one in memory.
    // `attachHost` puts in whoever plays the host application's part (the
    // bridge's host), before any service the host's answers reach; without
    // it the host stays as it is (none, or a test's recording host).
    GameServices(const std::string& contentDir, std::unique_ptr<SettingsStore> settings,
                 const std::function<void(Engine&)>& attachHost = {});
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    Engine engine;
    ContentResolver resolver;
    ContentLoader loader;
    EventBus events;
    FsmManager fsm;
    ProcedureManager procedures;
    DataTableManager tables;
    Localization localization;
    TweenManager tweens;
    PhysicsWorld physics;
    NavWorld nav;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SceneService> scenes;
    std::unique_ptr<EntityManager> entities;
    std::unique_ptr<FormManager> forms;
    // Silent unless the window puts its mixer in the slot.
    std::unique_ptr<SoundService> sound;
    // The platform helper of the editor and the desktop.
    std::unique_ptr<IPlatformHelper> platformHelper;

private:
    // Last, so it empties the registry before any service above goes.
    RegistryScope m_Registry;
};

}  // namespace sk::game
