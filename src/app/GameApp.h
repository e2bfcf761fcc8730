#pragma once
// One run of the game: the engine, the framework services, the entry scene
// with the registry filled, and the procedures started.
#include <memory>
#include <string>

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
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/SceneService.h"
#include "engine/framework/SettingsStore.h"
#include "engine/framework/Sound.h"
#include "engine/tween/TweenManager.h"

namespace sk::game {

class IAndroidHost;
class IPlatformHelper;
class SimulatedAndroidHost;

struct AppOptions {
    std::string contentDir;
    std::string savePath;  // empty: the user's data directory
    // Who plays the host application's part: "none" (every advert request
    // succeeds at once) or "simulated" (the desktop stands in for a phone).
    std::string adHost = "none";
    // A host made outside (the Java activity through JNI); overrides adHost.
    IAndroidHost* externalHost = nullptr;
};

class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();

    // Builds the services and the entry scene and starts the procedures.
    bool Boot(std::string* error);
    void Frame(float seconds) { m_Engine.Frame(seconds); }
    // Saves the level's desk money and shelves and writes everything still
    // pending to the save. False when the save could not be written.
    bool Shutdown();

    Engine& engine() { return m_Engine; }
    SettingsStore& settings() { return *m_Settings; }
    SceneService& scenes() { return *m_Scenes; }
    EntityManager& entities() { return *m_Entities; }
    ProcedureManager& procedures() { return m_Procedures; }
    const AppOptions& options() const { return m_Options; }
    // The simulated host of this run, if that is the host.
    SimulatedAndroidHost* simulatedHost() { return m_Simulated; }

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
    std::unique_ptr<IAndroidHost> m_Host;
    std::unique_ptr<IPlatformHelper> m_PlatformHelper;
    SimulatedAndroidHost* m_Simulated = nullptr;
    bool m_Booted = false;
};

}  // namespace sk::game
