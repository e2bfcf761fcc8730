#pragma once
// An engine with one scene and a tween manager stepped in the tween phase.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace sk::test {

class TweenWorld : public ::testing::Test {
protected:
    TweenWorld() { tweens.AttachTo(engine); }

    void Steps(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    GameObject* Make(const char* name, const Vector3& at = {}) {
        GameObject* go = scene.CreateGameObject(name);
        go->transform().SetPosition(at);
        return go;
    }

    Engine engine;
    Scene& scene = engine.CreateScene("s");
    TweenManager tweens;  // after the engine: detaches while it still lives
};

inline void ExpectVec(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace sk::test
