#include "support/TestWorld.h"

#include "game/model/DataRows.h"
#include "game/services/GameEntry.h"
#include "game/model/StoreNavFilter.h"
#include "engine/ui/Joystick.h"
#include "engine/PlatformComponents.h"
#include "game/characters/EntityExtension.h"
#include "game/GameComponents.h"

namespace sk::test {

TestWorld::TestWorld(std::unique_ptr<SettingsStore> store)
    : resolver(SHOPKEEPER_CONTENT_DIR), loader(resolver), tables(resolver) {
    Log::SetConsoleEnabled(false);
    RegisterPlatformComponents();
    game::RegisterGameComponents();
    game::GameEntry::Reset();
    game::EntityExtension::ResetSerialId();
    settings = store ? std::move(store) : SettingsStore::InMemory();
    settings->AttachTo(engine);
    events.AttachTo(engine);
    fsm.AttachTo(engine);
    tweens.AttachTo(engine);
    physics.AttachTo(engine);
    nav.AttachTo(engine);
    nav.BakeFilter = game::StoreNavFilter();
    nav.BakeSettings = game::StoreNavSettings();
    Joystick::Get().Reset();
    Joystick::Get().AttachTo(engine);
    scenes = std::make_unique<SceneService>(engine, loader, events);
    entities = std::make_unique<EntityManager>(engine, loader, events);
    for (const char* g : {"Customer", "Assistant", "Default"}) entities->AddEntityGroup(g);
    forms = std::make_unique<FormManager>(engine, loader, events);
    forms->AddUIGroup("Default", 0);
    tables.Load<game::DREntity>("Entity");
    tables.Load<game::DRScene>("Scene");
    localization.Load(resolver, "en");
    using game::GameEntry;
    GameEntry::DataTable = &tables;
    GameEntry::Entity = entities.get();
    GameEntry::Event = &events;
    GameEntry::Fsm = &fsm;
    GameEntry::Localization = &localization;
    GameEntry::Resource = &resolver;
    GameEntry::Scene = scenes.get();
    GameEntry::Setting = settings.get();
    GameEntry::UI = forms.get();
}

TestWorld::~TestWorld() {
    game::GameEntry::Reset();
    Log::SetConsoleEnabled(true);
}

Scene& TestWorld::LoadScene(const std::string& json, std::vector<std::string>* errors) {
    Scene& scene = engine.CreateScene("test");
    ReadContext ctx("inline.json");
    auto built = loader.BuildScene(nlohmann::json::parse(json), scene, ctx);
    ContentLoader::ActivateRoots(built);
    if (errors) *errors = ctx.Errors();
    return scene;
}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
}

}  // namespace sk::test
