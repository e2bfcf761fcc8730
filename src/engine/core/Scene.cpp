/*
 * Creates, finds, hands over and destroys the objects of a scene. The scene owns its roots and
 * each object owns its children, so freeing a root frees its whole subtree. The name searches pass
 * over objects marked for destruction together with everything below them.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/ComponentLife.h"

namespace sk {

Scene::~Scene() { DestroyAllNow(); }

GameObject* Scene::CreateGameObject(const std::string& name, GameObject* parent) {
    std::unique_ptr<GameObject> go(new GameObject(this, name));
    GameObject* raw = go.get();
    if (parent) {
        raw->m_Parent = parent;
        // The parent's scene wins, even if this was called on another one.
        raw->m_Scene = parent->m_Scene;
        raw->m_ActiveInHierarchy = parent->m_ActiveInHierarchy;
        parent->m_Children.push_back(std::move(go));
    } else {
        m_Roots.push_back(std::move(go));
    }
    return raw;
}

static GameObject* FindDeep(const GameObject* go, const std::string& name) {
    for (auto& ch : go->Children()) {
        if (!ch->IsAlive()) continue;
        if (ch->name() == name) return ch.get();
        if (GameObject* r = FindDeep(ch.get(), name)) return r;
    }
    return nullptr;
}

// For "Store/Shelf_1" the root name is "Store" and the rest, "Shelf_1", goes to Transform::Find.
// If that fails, the search goes on to later roots of the same name.
GameObject* Scene::FindByPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string root = path.substr(0, slash);
    for (auto& r : m_Roots) {
        if (!r->IsAlive() || r->name() != root) continue;
        if (slash == std::string::npos) return r.get();
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::Find(const std::string& name) const {
    for (auto& r : m_Roots) {
        if (!r->IsAlive()) continue;
        if (r->name() == name) return r.get();
        if (GameObject* g = FindDeep(r.get(), name)) return g;
    }
    return nullptr;
}

static GameObject* FindTagDeep(GameObject* go, const std::string& tag) {
    // An inactive or dying object is no match itself, but its children are still visited. The name
    // searches, by contrast, do return inactive objects.
    if (go->IsAlive() && go->ActiveInHierarchy() && go->tag() == tag) return go;
    for (auto& ch : go->Children())
        if (GameObject* r = FindTagDeep(ch.get(), tag)) return r;
    return nullptr;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    for (auto& r : m_Roots)
        if (GameObject* g = FindTagDeep(r.get(), tag)) return g;
    return nullptr;
}

// Ownership passes to the caller: dropping the result destroys the object. Null means `go` is no
// root of this scene.
std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* go) {
    auto it = std::find_if(m_Roots.begin(), m_Roots.end(), [&](auto& p) { return p.get() == go; });
    if (it == m_Roots.end()) return nullptr;
    auto owned = std::move(*it);
    m_Roots.erase(it);
    return owned;
}

// Sets the scene of the root alone; Transform::SetParent updates the descendants afterwards.
void Scene::AttachRoot(std::unique_ptr<GameObject> go) {
    go->m_Scene = this;
    go->m_Parent = nullptr;
    go->RefreshActiveInHierarchy();
    m_Roots.push_back(std::move(go));
}

void Scene::DestroyAllNow() {
    // Every root is torn down before the clear below frees them, so teardown code can still reach
    // objects under other roots.
    for (auto& r : m_Roots) ComponentLife::TearDown(r.get());
    m_Roots.clear();
}

void Scene::DestroyAllNowNewestFirst() {
    for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it) ComponentLife::TearDown(it->get());
    m_Roots.clear();
}

}  // namespace sk
