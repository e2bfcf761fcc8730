#pragma once
// A small level for the navigation tests: a 20 x 20 m floor with its top at
// height 0 and a wall across the middle, x in [-0.5, 0.5], z in [-6, 6].
#include "engine/physics/BoxCollider.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"

namespace navtest {

using namespace sk;

constexpr float kFrame = 1.0f / 30;
inline const Bounds kWallFootprint{{-0.5f, 0, -6}, {0.5f, 2, 6}};

inline GameObject* AddBox(Scene& s, const std::string& name, Vector3 center, Vector3 size, GameObject* parent = nullptr) {
    GameObject* go = s.CreateGameObject(name, parent);
    go->transform().SetPosition(center);
    go->AddComponent<BoxCollider>()->Size = size;
    return go;
}

// Floors are named "Floor..."; an object named "Player" is a moving figure.
inline NavBakeFilter Filter() {
    NavBakeFilter f = NavBakeFilter::FloorsNamed("Floor");
    f.IsIgnored = [](const GameObject& go) { return go.name() == "Player"; };
    return f;
}

inline void BuildLevel(Scene& s) {
    AddBox(s, "Floor", {0, -0.1f, 0}, {20, 0.2f, 20});
    AddBox(s, "Wall", {0, 1, 0}, {1, 2, 12});
}

inline bool InsideXZ(const Bounds& b, const Vector3& p, float margin = 0) {
    return p.x > b.Min.x - margin && p.x < b.Max.x + margin && p.z > b.Min.z - margin && p.z < b.Max.z + margin;
}

}  // namespace navtest
