/*
 * Turns a level file into a live scene for tests: it registers the component types, reads the
 * JSON, builds the objects and then activates the roots.
 */
#include "support/LevelScene.h"

#include <gtest/gtest.h>

#include "engine/PlatformComponents.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/core/Engine.h"

namespace sk::test {

Scene* LoadLevelScene(Engine& e, const std::string& name) {
    RegisterPlatformComponents();
    ContentResolver resolver(SHOPKEEPER_CONTENT_DIR);
    ContentLoader loader(resolver);
    std::string error;
    auto doc = ContentLoader::ReadJsonFile(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes/" + name + ".json", &error);
    // Checked before CreateScene, so a failed read adds no scene to the engine.
    if (!doc) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    Scene& scene = e.CreateScene(name);
    ReadContext ctx(name);
    auto built = loader.BuildScene(*doc, scene, ctx);
    ContentLoader::ActivateRoots(built);
    return &scene;
}

}  // namespace sk::test
