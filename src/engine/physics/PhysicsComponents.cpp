/*
 * Registers four collider classes in the ComponentRegistry its caller passes in, pairing each
 * class with a string spelled like the class itself, and keeps no state of its own.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/SphereCollider.h"

namespace sk {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<CharacterController>("CharacterController");
}

}  // namespace sk
