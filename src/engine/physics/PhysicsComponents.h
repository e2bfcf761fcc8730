#pragma once
// Makes the collider types known to content files under their type names:
// "BoxCollider", "SphereCollider", "CapsuleCollider", "CharacterController".
namespace sk {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace sk
