#pragma once
#include <string>

namespace sk {
class Engine;
class Scene;
}

namespace sk::test {

// Builds a shipped level's scene file (content/Scenes/<name>.json) into a new
// scene of `e` and activates it, with the components registered so far (the
// engine's own are registered here). Null, with a test failure, when the file
// cannot be read.
Scene* LoadLevelScene(Engine& e, const std::string& name);

}  // namespace sk::test
