/*
 * Sets up the world tests run in, from seeded chance to loaded tables and English texts, then
 * builds scenes from inline JSON and steps the engine.
 */
#include "support/TestWorld.h"

#include "game/model/DataRows.h"
#include "game/characters/EntityExtension.h"
#include "game/services/Extensions.h"

namespace sk::test {

TestWorld::Seeded::Seeded(uint64_t seed) { game::Extensions::SetSeed(seed); }

TestWorld::TestWorld(std::unique_ptr<SettingsStore> store, uint64_t seed)
    : m_Seeded(seed), services(SHOPKEEPER_CONTENT_DIR, std::move(store)) {
    // The serial counter outlives a single world, so it is reset for each new one.
    game::EntityExtension::ResetSerialId();
    // What the preload procedure reads before a level starts.
    tables.Load<game::DREntity>("Entity");
    tables.Load<game::DRScene>("Scene");
    localization.Load(resolver, "en");
}

TestWorld::~TestWorld() = default;

// Malformed JSON throws; problems met while building are copied to `errors`, replacing what it
// held.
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
