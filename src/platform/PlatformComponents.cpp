/*
 * Fills the shared component registry with the built-in component types, pairing each class with
 * the string name it is registered under.
 */
#include "platform/PlatformComponents.h"

#include "platform/Animator.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/CapsuleCollider.h"
#include "platform/CharacterController.h"
#include "platform/ComponentRegistry.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/NavAgent.h"
#include "platform/ParticleSystem.h"
#include "platform/SphereCollider.h"
#include "platform/TextMesh.h"

namespace sk {

void RegisterPlatformComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Animator>("Animator");
    r.Register<NavAgent>("NavAgent");
    r.Register<TextMesh>("TextMesh");
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<ParticleSystem>("ParticleSystem");
    // These four pairs match the ones RegisterPhysicsComponents adds to a registry chosen by its
    // caller, so a renamed or added collider concerns both lists.
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<CharacterController>("CharacterController");
}


}  // namespace sk
