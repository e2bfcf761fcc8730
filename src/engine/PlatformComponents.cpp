/*
 * Ties the type names written in content files to the engine's component classes, through the one
 * shared ComponentRegistry. It has to run before content is built, because ContentLoader looks up
 * each component's "type" there and reports names it cannot find.
 */
#include "engine/PlatformComponents.h"

#include "engine/scene3d/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene3d/Camera.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene3d/TextMesh.h"

namespace sk {

void RegisterPlatformComponents() {
    auto& r = ComponentRegistry::Instance();
    // The string is what content files write as "type", so changing one here makes existing files
    // fail with an unknown component type.
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Animator>("Animator");
    r.Register<NavAgent>("NavAgent");
    r.Register<TextMesh>("TextMesh");
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<CharacterController>("CharacterController");
}


}  // namespace sk
