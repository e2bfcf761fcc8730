#include "game/store/HideByBoundary.h"

#include "game/services/GameEntry.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sk::game {

void HideByBoundary::OnTriggerExit(Collider& other) {
    // A collider switched off or on its way out inside the area has not left it.
    if (!other.Participates()) return;
    GameObject& go = other.gameObject();
    // The collider may sit on a part of the entity's figure.
    for (GameObject* at = &go; at; at = at->parent())
        if (auto* entity = at->GetComponent<EntityLogic>()) {
            if (GameEntry::Entity.Need() && entity->Visible()) GameEntry::Entity->HideEntity(entity);
            return;
        }
    Log::Warning("Unknown object '{0}', only entities may leave the play area.", go.name());
    go.Destroy();
}

}  // namespace sk::game
