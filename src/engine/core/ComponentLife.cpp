/*
 * Turns changes of the enabled flag and of the object's active state into Awake, OnEnable,
 * OnDisable and OnDestroy calls. The public entry points lead into Wake, Enable and Disable, whose
 * flags on the component make a repeated call do nothing. Wake comes before Enable on each path,
 * so OnEnable can rely on Awake having run.
 */
#include "engine/core/ComponentLife.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineRunner.h"

namespace sk {

bool ComponentLife::IsLive(const Component* c) { return c->m_EnabledCalled; }

void ComponentLife::Wake(Component* c) {
    if (c->IsAlive() && !c->m_Awoken) {
        // Set before the hook, so an Awake that changes its own enabled state cannot be woken a
        // second time.
        c->m_Awoken = true;
        if (Engine* e = Engine::TryGet()) e->Track(c);
        c->Awake();
    }
}

void ComponentLife::Enable(Component* c) {
    if (!c->IsAlive() || !c->m_Enabled || c->m_EnabledCalled) return;
    c->m_EnabledCalled = true;
    c->OnEnable();
    // Disabling and enabling again before the first Start queues the component twice;
    // Engine::RunStarts drops the second entry.
    if (!c->m_Started)
        if (Engine* e = Engine::TryGet()) e->QueueStart(c);
}

void ComponentLife::Disable(Component* c) {
    if (!c->m_EnabledCalled) return;
    c->m_EnabledCalled = false;
    if (Engine* e = Engine::TryGet()) e->routines().StopAll(c);
    c->OnDisable();
}

void ComponentLife::Attached(Component* c) {
    if (!c->gameObject().ActiveInHierarchy()) return;
    Wake(c);
    Enable(c);
}

void ComponentLife::EnabledChanged(Component* c) {
    if (!c->gameObject().ActiveInHierarchy()) return;
    if (c->m_Enabled) {
        Wake(c);
        Enable(c);
    } else {
        Disable(c);
    }
}

void ComponentLife::HierarchyActivated(GameObject* go) {
    if (!go->IsAlive() || !go->ActiveSelf()) return;
    // Awake and OnEnable per object, the object before its children.
    for (size_t i = 0; i < go->m_Components.size(); ++i) {
        Component* c = go->m_Components[i].get();
        Wake(c);
        // Asked again for each component, because an Awake or OnEnable just run may have
        // deactivated the object.
        if (go->ActiveInHierarchy()) Enable(c);
    }
    for (size_t i = 0; i < go->m_Children.size(); ++i) {
        GameObject* ch = go->m_Children[i].get();
        if (go->ActiveInHierarchy()) HierarchyActivated(ch);
    }
}

void ComponentLife::HierarchyDeactivated(GameObject* go) {
    for (size_t i = 0; i < go->m_Components.size(); ++i) Disable(go->m_Components[i].get());
    for (size_t i = 0; i < go->m_Children.size(); ++i) HierarchyDeactivated(go->m_Children[i].get());
}

void ComponentLife::TearDown(Component* c) {
    Disable(c);
    if (Engine* e = Engine::TryGet()) e->ForgetComponent(c);
    // A component that never woke gets no OnDestroy. Clearing the flag keeps a second teardown,
    // such as a child queued along with its parent, from repeating the hook.
    if (c->m_Awoken) {
        c->m_Awoken = false;
        c->OnDestroy();
    }
}

void ComponentLife::TearDown(GameObject* go) {
    for (size_t i = 0; i < go->m_Components.size(); ++i) TearDown(go->m_Components[i].get());
    for (size_t i = 0; i < go->m_Children.size(); ++i) TearDown(go->m_Children[i].get());
}

}  // namespace sk
