/*
 * Keeps a node's active state, its components and its destruction request in step with the rest of
 * the tree. An activation change is first worked out for the whole subtree and only then passed to
 * ComponentLife, so the flags are settled by that time. Destroying only marks the target and
 * queues it on the Engine, if there is one.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ComponentLife.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace sk {

GameObject::GameObject(Scene* scene, std::string name)
    : m_Name(std::move(name)), m_Scene(scene), m_Transform(this) {}

GameObject::~GameObject() {
    // Children first, then our own components.
    m_Children.clear();
    m_Components.clear();
}

void GameObject::RefreshActiveInHierarchy() {
    const bool now = m_ActiveSelf && (!m_Parent || m_Parent->m_ActiveInHierarchy);
    if (now == m_ActiveInHierarchy) return;  // the children's follow from it and did not change
    m_ActiveInHierarchy = now;
    for (auto& c : m_Children) c->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    bool parentActive = !m_Parent || m_Parent->ActiveInHierarchy();
    m_ActiveSelf = active;
    RefreshActiveInHierarchy();
    // Under an inactive parent the effective state cannot change, so the flag is stored and no
    // activation is reported.
    if (!parentActive) return;
    if (active) ComponentLife::HierarchyActivated(this);
    else ComponentLife::HierarchyDeactivated(this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, uint32_t hookMask) {
    Component* raw = c.get();
    // Owner, mask and list entry are set before Attached runs, so it receives a component already
    // linked to its object.
    raw->m_GameObject = this;
    raw->m_HookMask = hookMask;
    m_Components.push_back(std::move(c));
    ComponentLife::Attached(raw);
    return raw;
}

std::string GameObject::Path() const {
    if (!m_Parent) return m_Name;
    return m_Parent->Path() + "/" + m_Name;
}

void GameObject::Destroy() {
    if (m_DestroyRequested) return;
    m_DestroyRequested = true;
    // Moves once per object, since a repeated request returns above.
    ++s_DoomStamp;
    if (Engine* e = Engine::TryGet()) e->QueueDestroy(this);
}

void Destroy(GameObject* go) {
    if (go) go->Destroy();
}

void Destroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    // Marked now so GetComponent no longer finds it; freed at the end of the frame.
    c->MarkDestroyRequested();
    if (Engine* e = Engine::TryGet()) e->QueueDestroy(c);
}

}  // namespace sk
