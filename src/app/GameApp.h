#pragma once
// One run of the game: the services of the one wiring on the player's save,
// the designer's entry scene, and the procedures started.
#include <memory>
#include <string>
#include <vector>

#include "app/GameServices.h"

namespace sk::game {

class IAndroidHost;
class SimulatedAndroidHost;

struct AppOptions {
    std::string contentDir;
    std::string savePath;  // empty: the user's data directory
    // Who plays the host application's part: "none" (every advert request
    // succeeds at once) or "simulated" (the desktop stands in for a phone).
    std::string adHost = "none";
    // A host made outside (the Java activity through JNI); overrides adHost.
    IAndroidHost* externalHost = nullptr;
    // Folders of the navigation meshes baked on earlier runs (see NavMeshCache);
    // empty: every level load bakes its mesh.
    std::vector<std::string> navCacheDirs = {};
};

class GameApp {
public:
    explicit GameApp(AppOptions options);
    ~GameApp();

    // Builds the services and the entry scene and starts the procedures.
    bool Boot(std::string* error);
    void Frame(float seconds) { m_Services->engine.Frame(seconds); }
    // Saves the level's desk money and shelves and writes everything still
    // pending to the save. False when the save could not be written.
    bool Shutdown();

    // Valid once Boot succeeded.
    Engine& engine() { return m_Services->engine; }
    SettingsStore& settings() { return *m_Services->settings; }
    SceneService& scenes() { return *m_Services->scenes; }
    EntityManager& entities() { return *m_Services->entities; }
    ProcedureManager& procedures() { return m_Services->procedures; }
    const AppOptions& options() const { return m_Options; }
    // The simulated host of this run, if that is the host.
    SimulatedAndroidHost* simulatedHost() { return m_Simulated; }

private:
    AppOptions m_Options;
    // Before the services: the host outlives the run that talks to it.
    std::unique_ptr<IAndroidHost> m_Host;
    SimulatedAndroidHost* m_Simulated = nullptr;
    std::unique_ptr<GameServices> m_Services;
    bool m_Booted = false;
};

}  // namespace sk::game
