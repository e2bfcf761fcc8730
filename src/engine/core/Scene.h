#pragma once
// A scene owns its root objects. Level scenes are loaded next to the entry
// scene and unloaded as a whole.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace sk {

class Scene {
public:
    explicit Scene(std::string name) : m_Name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_Name; }

    // A new object; active, at the origin, under `parent` or at the roots.
    GameObject* CreateGameObject(const std::string& name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& RootObjects() const { return m_Roots; }
    // "Store/Shelf_1/Goods": first root named "Store", then direct children.
    GameObject* FindByPath(const std::string& path) const;
    // First object with this name anywhere in the scene, depth first.
    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;

    // Used by the engine when an object moves between parents or scenes.
    std::unique_ptr<GameObject> DetachRoot(GameObject* go);
    void AttachRoot(std::unique_ptr<GameObject> go);
    // Frees every object now. Only the engine calls this, at the end of a frame.
    void DestroyAllNow();
    // The same, the newest root first: what was made on top of the others
    // goes before what it may lean on.
    void DestroyAllNowNewestFirst();

private:
    std::string m_Name;
    std::vector<std::unique_ptr<GameObject>> m_Roots;
};

}  // namespace sk
