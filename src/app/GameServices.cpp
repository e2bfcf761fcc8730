#include "app/GameServices.h"

#include "engine/PlatformComponents.h"
#include "engine/core/BaseComponent.h"
#include "engine/framework/SceneMessages.h"
#include "engine/ui/Joystick.h"
#include "game/GameComponents.h"
#include "game/model/StoreNavFilter.h"
#include "game/services/ADComponent.h"
#include "game/services/BuiltinDataComponent.h"
#include "game/services/EditorPlatform.h"
#include "game/services/ForAndroid.h"
#include "game/services/MyAndroid.h"
#include "game/services/NativeComponent.h"
#include "game/services/PlatformComponent.h"
#include "game/services/TaskManager.h"
#include "game/world/AdRewardHandler.h"
#include "game/world/UserComponent.h"

namespace sk::game {

GameServices::GameServices(const std::string& contentDir, std::unique_ptr<SettingsStore> store,
                           const std::function<void(Engine&)>& attachHost)
    : resolver(contentDir), loader(resolver), tables(resolver), settings(std::move(store)) {
    RegisterPlatformComponents();
    RegisterGameComponents();
    if (!settings) settings = SettingsStore::InMemory();

    settings->AttachTo(engine);
    // The host's answers arrive as scene messages, from the first frame on.
    MyAndroid::ClearPendingVideos();
    SceneMessages::Get().Clear();
    SceneMessages::Get().AttachTo(engine);
    if (attachHost) attachHost(engine);
    events.AttachTo(engine);
    SubscribeAdRewards(events);
    fsm.AttachTo(engine);
    tweens.AttachTo(engine);
    physics.AttachTo(engine);
    nav.AttachTo(engine);
    nav.BakeFilter = StoreNavFilter();
    nav.BakeSettings = StoreNavSettings();
    Joystick::Get().Reset();
    Joystick::Get().AttachTo(engine);
    scenes = std::make_unique<SceneService>(engine, loader, events);
    entities = std::make_unique<EntityManager>(engine, loader, events);
    for (const char* g : {"Customer", "Assistant", "Default"}) entities->AddEntityGroup(g);
    forms = std::make_unique<FormManager>(engine, loader, events);
    forms->AddUIGroup("Default", 0);
    sound = SoundService::CreateSilent(resolver);
    sound->LoadTables();

    // The entry objects: the framework's entry object and its components.
    Scene& entry = engine.PersistentScene();
    GameObject* root = entry.CreateGameObject("Game Entry");
    GameObject* builtin = entry.CreateGameObject("Builtin", root);
    GameObject* custom = entry.CreateGameObject("Customs", root);
    GameObject* tasks = entry.CreateGameObject("TaskManager", custom);
    GameObject* platform = entry.CreateGameObject("Platform", custom);

    GameEntry::Base = builtin->AddComponent<BaseComponent>();
    GameEntry::DataTable = &tables;
    GameEntry::Entity = entities.get();
    GameEntry::Event = &events;
    GameEntry::Fsm = &fsm;
    GameEntry::Localization = &localization;
    GameEntry::Procedure = &procedures;
    GameEntry::Resource = &resolver;
    GameEntry::Scene = scenes.get();
    GameEntry::Setting = settings.get();
    GameEntry::UI = forms.get();
    GameEntry::Sound = sound.get();

    // The game's slots, in their order; the custom ones need the entry root.
    GameEntry::BuiltinData = builtin->AddComponent<BuiltinDataComponent>();
    if (GameObject* entryRoot = GameEntry::BuiltinData->gameObject().parent()) {
        platform->AddComponent<PlatformComponent>();
        GameEntry::PlatformComponent = entryRoot->GetComponentInChildren<PlatformComponent>(true);
        tasks->AddComponent<TaskManager>();
        GameEntry::TaskManager = entryRoot->GetComponentInChildren<TaskManager>(true);
        // Initialised at once, so the advert fixtures find a video ready when they reset.
        platformHelper = std::make_unique<EditorPlatform>();
        platformHelper->Init();
        GameEntry::PlatformHelper = platformHelper.get();
        GameEntry::PlatformComponent->PlatformHelper = platformHelper.get();
        GameEntry::User = builtin->AddComponent<UserComponent>();
        GameEntry::Native = custom->AddComponent<NativeComponent>();
        GameEntry::AD = custom->AddComponent<ADComponent>();
        // The host's receiver; its object's name is what the host sends answers to.
        root->AddComponent<ForAndroid>();
    }
    // The open level's slots (ShoppingGame, Store, ParticleManager) are the
    // store world's to fill when a level starts.
}

GameServices::~GameServices() {
    // Nothing more from the host: its answers would reach a run that ends.
    MyAndroid::ClearPendingVideos();
    SceneMessages::Get().Detach();
    SceneMessages::Get().Clear();
    // The run ends in this order while every service still stands: open
    // forms close, the procedures leave, every object goes.
    forms->Shutdown();
    procedures.Shutdown();
    engine.DestroyAllObjects();
}

}  // namespace sk::game
