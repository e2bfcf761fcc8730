/*
 * Adds the three collider types and the character controller to the registry the caller passes in,
 * each under a string equal to its class name.
 */
#include "platform/PhysicsComponents.h"

#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/CharacterController.h"
#include "platform/ComponentRegistry.h"
#include "platform/SphereCollider.h"

namespace sk {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<CharacterController>("CharacterController");
}

}  // namespace sk
