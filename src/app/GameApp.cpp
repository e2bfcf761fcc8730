#include "app/Product.h"
#include "app/GameApp.h"

#include "engine/core/Log.h"
#include "game/flow/Procedures.h"
#include "game/services/ForAndroid.h"
#include "game/services/MyAndroid.h"
#include "game/services/SimulatedAndroidHost.h"
#include "game/ui/GuiForm.h"
#include "game/world/AutoSaveComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

GameApp::GameApp(AppOptions options) : m_Options(std::move(options)) {}

GameApp::~GameApp() {
    Shutdown();
    MyAndroid::SetHost(nullptr);
    m_Services.reset();
}

bool GameApp::Boot(std::string* error) {
    {
        // Without a readable scene table there is no level to start.
        ContentResolver resolver(m_Options.contentDir);
        std::string err;
        if (!ContentLoader::ReadJsonFile(resolver.PathOf("DataTables/Scene"), &err)) {
            if (error) *error = "unreadable content: " + err;
            return false;
        }
    }

    auto save = SettingsStore::Open(m_Options.savePath.empty() ? SettingsStore::DefaultPath(kProductName) : m_Options.savePath);
    if (!save) {
        if (error) *error = "cannot open the save";
        return false;
    }
    const std::string& host = m_Options.adHost;
    if (!m_Options.externalHost && host != "simulated" && host != "none" && !host.empty()) {
        if (error) *error = "unknown advert host '" + host + "' (none or simulated)";
        return false;
    }
    // The host first: the bridge's first calls come when the entry object starts.
    auto attachHost = [this](Engine& engine) {
        if (m_Options.externalHost) {
            MyAndroid::SetHost(m_Options.externalHost);
        } else if (m_Options.adHost == "simulated") {
            auto sim = std::make_unique<SimulatedAndroidHost>();
            sim->AttachTo(engine);
            sim->BackWithNothingOpen = [] { ForAndroid::CloseTopPanel(); };
            m_Simulated = sim.get();
            m_Host = std::move(sim);
            MyAndroid::SetHost(m_Host.get());
        } else {
            MyAndroid::SetHost(nullptr);
        }
    };
    m_Services = std::make_unique<GameServices>(m_Options.contentDir, std::move(save), attachHost);
    m_Services->nav.MeshCache.Folders.assign(m_Options.navCacheDirs.begin(), m_Options.navCacheDirs.end());
    // Before any form opens (the procedures open the HUD a second in).
    GuiForm::LoadSharedFonts();

    // What the designer put in the entry scene (the start-up cover).
    ContentResolver& resolver = m_Services->resolver;
    Scene& entry = m_Services->engine.PersistentScene();
    if (resolver.Exists("Scenes/Entry")) {
        std::string err;
        if (auto doc = ContentLoader::ReadJsonFile(resolver.PathOf("Scenes/Entry"), &err)) {
            ReadContext ctx(resolver.PathOf("Scenes/Entry"));
            ContentLoader::ActivateRoots(m_Services->loader.BuildScene(*doc, entry, ctx));
            for (auto& e : ctx.Errors()) Log::Error("{}", e);
        } else {
            Log::Error("{}", err);
        }
    }

    std::vector<std::unique_ptr<FsmState<ProcedureManager>>> procs;
    procs.push_back(std::make_unique<ProcedureLaunch>());
    procs.push_back(std::make_unique<ProcedureSplash>());
    procs.push_back(std::make_unique<ProcedureInitResources>());
    procs.push_back(std::make_unique<ProcedurePreload>());
    procs.push_back(std::make_unique<ProcedureMain>());
    ProcedureManager& procedures = m_Services->procedures;
    if (!procedures.Initialize(m_Services->fsm, std::move(procs)) || !procedures.StartProcedure<ProcedureLaunch>()) {
        if (error) *error = "cannot start the procedures";
        return false;
    }
    m_Booted = true;
    return true;
}

bool GameApp::Shutdown() {
    if (!m_Services) return true;
    // Whatever way the run ends, the money on the desk and the shelves as they
    // stand go into the last commit. No level may be open (empty by design).
    if (ShoppingGame* world = GameEntry::ShoppingGame)
        if (auto* autoSave = world->GetComponent<AutoSaveComponent>()) autoSave->SaveUserData();
    SettingsStore& settings = *m_Services->settings;
    if (settings.Commit()) return true;
    // Once more, in case the failure was passing; the store says why.
    return settings.Commit();
}

}  // namespace sk::game
