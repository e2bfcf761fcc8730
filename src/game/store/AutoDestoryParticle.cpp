/*
 * Turns off looping on the object's particle system and destroys the whole object, not just this
 * component, when the system stops; without a particle system it warns and leaves the object
 * alone.
 */
#include "game/store/AutoDestoryParticle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene3d/ParticleSystem.h"

namespace sk::game {

void AutoDestoryParticle::Start() {
    ParticleSystem* particles = GetComponent<ParticleSystem>();
    if (!particles) {
        Log::Warning("'{0}' has no particle system to play once.", gameObject().name());
        return;
    }
    particles->Loop = false;
    Ref<GameObject> self(&gameObject());
    particles->OnStopped = [self] {
        if (GameObject* go = self.Get()) go->Destroy();
    };
}

}  // namespace sk::game
