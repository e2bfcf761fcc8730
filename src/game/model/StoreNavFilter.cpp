/*
 * Builds the filter and the settings for baking the store's navigation mesh, starting from the
 * engine's own values and changing one member of each.
 */
#include "game/model/StoreNavFilter.h"

#include "engine/core/GameObject.h"
#include "engine/framework/EntityManager.h"

namespace sk::game {

NavBakeFilter StoreNavFilter() {
    NavBakeFilter f = NavBakeFilter::FloorsNamed("Floor");
    f.IsIgnored = [](const GameObject& go) {
        // One match is enough to leave an object out. The name must equal "Player" exactly;
        // "Player2" needs the tag or an EntityLogic.
        return go.name() == "Player" || go.CompareTag("Player") || go.GetComponent<EntityLogic>() != nullptr;
    };
    return f;
}

NavBuildSettings StoreNavSettings() {
    NavBuildSettings s;
    s.AgentRadius = 0.5f;
    return s;
}

}  // namespace sk::game
