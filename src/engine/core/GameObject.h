#pragma once
// A named node of a scene: tag, active flag, transform, ordered children and
// components. A GameObject owns its children and its components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace sk {

class Scene;

class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return m_Name; }
    void SetName(std::string n) { m_Name = std::move(n); }
    const std::string& tag() const { return m_Tag; }
    void SetTag(std::string t) { m_Tag = std::move(t); }
    bool CompareTag(const std::string& t) const { return m_Tag == t; }

    Transform& transform() { return m_Transform; }
    const Transform& transform() const { return m_Transform; }
    Scene* scene() const { return m_Scene; }
    GameObject* parent() const { return m_Parent; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    // Kept up to date by SetActive and re-parenting: it is asked for every
    // collider and component many times a frame.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), HookMaskOf<T>());
        return raw;
    }
    // Adds a component built elsewhere (the content registry).
    Component* AttachComponent(std::unique_ptr<Component> c, uint32_t hookMask);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || ActiveInHierarchy())
            if (T* t = GetComponent<T>()) return t;
        for (auto& ch : m_Children)
            if (ch->IsAlive())
                if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : m_Children)
            if (ch->IsAlive()) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_Children; }

    // Path from the scene root, "Store/Shelf_1/Goods".
    std::string Path() const;

    // Requests destruction at the end of the frame (the object, its
    // components and its children).
    void Destroy();
    bool DestroyRequested() const { return m_DestroyRequested; }
    // Counts destruction requests and moves to another parent: while it
    // stands still, no object has come under a doomed parent since.
    static uint64_t DoomStamp() { return s_DoomStamp; }

private:
    friend class Scene;
    friend class Transform;
    friend class Engine;
    friend class ComponentLife;
    GameObject(Scene* scene, std::string name);
    // Works out ActiveInHierarchy again from this object's parent, and for
    // the children when it changed.
    void RefreshActiveInHierarchy();

    std::string m_Name;
    std::string m_Tag = "Untagged";
    static inline uint64_t s_DoomStamp = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;  // this and every parent active
    Scene* m_Scene;
    GameObject* m_Parent = nullptr;
    Transform m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<GameObject>> m_Children;
};

// Destroys a component or an object at the end of the frame.
void Destroy(Component* c);
void Destroy(GameObject* go);

template <class T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}

}  // namespace sk
