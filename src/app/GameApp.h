#pragma once
// One run of the game: the engine, the framework services, the entry scene
// with the registry filled, and the procedures started.
#include <memory>
#include <string>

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
#include "platform/ProcedureManager.h"
#include "platform/SceneService.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/TweenManager.h"

namespace sk::game {

struct AppOptions {
    std::string contentDir;
    std::string savePath;  // empty: the user's data directory
};

class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();

    // Builds the services and the entry scene and starts the procedures.
    bool Boot(std::string* error);
    void Frame(float seconds) { m_Engine.Frame(seconds); }
    // Writes everything still pending to the save.
    void Shutdown();

    Engine& engine() { return m_Engine; }
    SettingsStore& settings() { return *m_Settings; }
    SceneService& scenes() { return *m_Scenes; }
    EntityManager& entities() { return *m_Entities; }
    ProcedureManager& procedures() { return m_Procedures; }
    const AppOptions& options() const { return m_Options; }

private:
    AppOptions m_Options;
    Engine m_Engine;
    ContentResolver m_Resolver;
    ContentLoader m_Loader;
    EventBus m_Events;
    FsmManager m_Fsm;
    ProcedureManager m_Procedures;
    DataTableManager m_Tables;
    Localization m_Localization;
    TweenManager m_Tweens;
    PhysicsWorld m_Physics;
    NavWorld m_Nav;
    std::unique_ptr<SettingsStore> m_Settings;
    std::unique_ptr<SceneService> m_Scenes;
    std::unique_ptr<EntityManager> m_Entities;
    std::unique_ptr<FormManager> m_Forms;
    std::unique_ptr<SoundService> m_Sound;
    bool m_Booted = false;
};

}  // namespace sk::game
