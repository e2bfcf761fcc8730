#include "app/Product.h"
#include "app/GameApp.h"

#include "game/model/StoreNavFilter.h"
#include "game/services/ADComponent.h"
#include "game/services/EditorPlatform.h"
#include "game/services/ForAndroid.h"
#include "game/services/MyAndroid.h"
#include "game/services/NativeComponent.h"
#include "game/services/PlatformComponent.h"
#include "game/services/SimulatedAndroidHost.h"
#include "engine/framework/SceneMessages.h"
#include "game/services/BuiltinDataComponent.h"
#include "game/services/GameEntry.h"
#include "game/flow/Procedures.h"
#include "engine/core/BaseComponent.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Joystick.h"
#include "engine/core/Log.h"
#include "engine/PlatformComponents.h"
#include "game/ui/GuiForm.h"
#include "game/services/TaskManager.h"
#include "game/GameComponents.h"
#include "game/world/AdRewardHandler.h"
#include "game/world/AutoSaveComponent.h"
#include "game/world/ShoppingGame.h"
#include "game/world/UserComponent.h"

namespace sk::game {

GameApp::GameApp(AppOptions options)
    : m_Options(std::move(options)), m_Resolver(m_Options.contentDir), m_Loader(m_Resolver), m_Tables(m_Resolver) {}

GameApp::~GameApp() {
    Shutdown();
    MyAndroid::SetHost(nullptr);
    MyAndroid::ClearPendingVideos();
    SceneMessages::Get().Detach();
    SceneMessages::Get().Clear();
    GameEntry::Reset();
}

bool GameApp::Boot(std::string* error) {
    RegisterPlatformComponents();
    RegisterGameComponents();
    {
        // Without a readable scene table there is no level to start.
        std::string err;
        if (!ContentLoader::ReadJsonFile(m_Resolver.PathOf("DataTables/Scene"), &err)) {
            if (error) *error = "unreadable content: " + err;
            return false;
        }
    }

    m_Settings = SettingsStore::Open(m_Options.savePath.empty() ? SettingsStore::DefaultPath(kProductName) : m_Options.savePath);
    if (!m_Settings) {
        if (error) *error = "cannot open the save";
        return false;
    }
    m_Settings->AttachTo(m_Engine);
    // The host first: the bridge's first calls come when the entry object starts.
    MyAndroid::ClearPendingVideos();
    SceneMessages::Get().Clear();
    SceneMessages::Get().AttachTo(m_Engine);
    if (m_Options.externalHost) {
        MyAndroid::SetHost(m_Options.externalHost);
    } else if (m_Options.adHost == "simulated") {
        auto sim = std::make_unique<SimulatedAndroidHost>();
        sim->AttachTo(m_Engine);
        sim->BackWithNothingOpen = [] { ForAndroid::CloseTopPanel(); };
        m_Simulated = sim.get();
        m_Host = std::move(sim);
        MyAndroid::SetHost(m_Host.get());
    } else if (m_Options.adHost == "none" || m_Options.adHost.empty()) {
        MyAndroid::SetHost(nullptr);
    } else {
        if (error) *error = "unknown advert host '" + m_Options.adHost + "' (none or simulated)";
        return false;
    }
    m_Events.AttachTo(m_Engine);
    SubscribeAdRewards(m_Events);
    m_Fsm.AttachTo(m_Engine);
    m_Tweens.AttachTo(m_Engine);
    m_Physics.AttachTo(m_Engine);
    m_Nav.AttachTo(m_Engine);
    m_Nav.BakeFilter = StoreNavFilter();
    m_Nav.BakeSettings = StoreNavSettings();
    Joystick::Get().Reset();
    Joystick::Get().AttachTo(m_Engine);
    m_Scenes = std::make_unique<SceneService>(m_Engine, m_Loader, m_Events);
    m_Entities = std::make_unique<EntityManager>(m_Engine, m_Loader, m_Events);
    for (const char* g : {"Customer", "Assistant", "Default"}) m_Entities->AddEntityGroup(g);
    m_Forms = std::make_unique<FormManager>(m_Engine, m_Loader, m_Events);
    m_Forms->AddUIGroup("Default", 0);
    // Silent unless the window puts its mixer in the slot.
    m_Sound = SoundService::CreateSilent(m_Resolver);
    m_Sound->LoadTables();
    // Before any form opens (the procedures open the HUD a second in).
    GuiForm::LoadSharedFonts();

    // The entry scene: the framework's entry object and its components.
    Scene& entry = m_Engine.PersistentScene();
    GameObject* root = entry.CreateGameObject("Game Entry");
    GameObject* builtin = entry.CreateGameObject("Builtin", root);
    GameObject* custom = entry.CreateGameObject("Customs", root);
    GameObject* tasks = entry.CreateGameObject("TaskManager", custom);
    GameObject* platform = entry.CreateGameObject("Platform", custom);

    GameEntry::Base = builtin->AddComponent<BaseComponent>();
    GameEntry::DataTable = &m_Tables;
    GameEntry::Entity = m_Entities.get();
    GameEntry::Event = &m_Events;
    GameEntry::Fsm = &m_Fsm;
    GameEntry::Localization = &m_Localization;
    GameEntry::Procedure = &m_Procedures;
    GameEntry::Resource = &m_Resolver;
    GameEntry::Scene = m_Scenes.get();
    GameEntry::Setting = m_Settings.get();
    GameEntry::UI = m_Forms.get();
    GameEntry::Sound = m_Sound.get();

    // The game's slots, in their order; the custom ones need the entry root.
    GameEntry::BuiltinData = builtin->AddComponent<BuiltinDataComponent>();
    if (GameObject* entryRoot = GameEntry::BuiltinData->gameObject().parent()) {
        platform->AddComponent<PlatformComponent>();
        GameEntry::PlatformComponent = entryRoot->GetComponentInChildren<PlatformComponent>(true);
        tasks->AddComponent<TaskManager>();
        GameEntry::TaskManager = entryRoot->GetComponentInChildren<TaskManager>(true);
        // Initialised at once, so the advert fixtures find a video ready when they reset.
        m_PlatformHelper = std::make_unique<EditorPlatform>();
        m_PlatformHelper->Init();
        GameEntry::PlatformHelper = m_PlatformHelper.get();
        GameEntry::PlatformComponent->PlatformHelper = m_PlatformHelper.get();
        GameEntry::User = builtin->AddComponent<UserComponent>();
        GameEntry::Native = custom->AddComponent<NativeComponent>();
        GameEntry::AD = custom->AddComponent<ADComponent>();
        // The host's receiver; its object's name is what the host sends answers to.
        root->AddComponent<ForAndroid>();
    }

    // What the designer put in the entry scene (the start-up cover).
    if (m_Resolver.Exists("Scenes/Entry")) {
        std::string err;
        if (auto doc = ContentLoader::ReadJsonFile(m_Resolver.PathOf("Scenes/Entry"), &err)) {
            ReadContext ctx(m_Resolver.PathOf("Scenes/Entry"));
            ContentLoader::ActivateRoots(m_Loader.BuildScene(*doc, entry, ctx));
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
    if (!m_Procedures.Initialize(m_Fsm, std::move(procs)) || !m_Procedures.StartProcedure<ProcedureLaunch>()) {
        if (error) *error = "cannot start the procedures";
        return false;
    }
    m_Booted = true;
    return true;
}

bool GameApp::Shutdown() {
    // Whatever way the run ends, the money on the desk and the shelves as they
    // stand go into the last commit.
    if (ShoppingGame* world = GameEntry::ShoppingGame)
        if (auto* autoSave = world->GetComponent<AutoSaveComponent>()) autoSave->SaveUserData();
    if (!m_Settings) return true;
    if (m_Settings->Commit()) return true;
    // Once more, in case the failure was passing; the store says why.
    return m_Settings->Commit();
}

}  // namespace sk::game
