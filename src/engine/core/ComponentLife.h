#pragma once
// The rules for when Awake, OnEnable, OnDisable and OnDestroy run, kept in one
// place: a component is "live" (OnEnable ran, OnDisable has not) exactly
// while it is enabled and its object is active in the hierarchy.
namespace sk {

class Component;
class GameObject;

class ComponentLife {
public:
    static void Attached(Component* c);
    static void EnabledChanged(Component* c);
    // After `go` became active in the hierarchy, or stopped being so.
    static void HierarchyActivated(GameObject* go);
    static void HierarchyDeactivated(GameObject* go);
    // Final calls before memory is freed (end of frame).
    static void TearDown(Component* c);
    static void TearDown(GameObject* go);
    static bool IsLive(const Component* c);

private:
    static void Wake(Component* c);
    static void Enable(Component* c);
    static void Disable(Component* c);
};

}  // namespace sk
