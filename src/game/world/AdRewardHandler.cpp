/*
 * Handles two kinds of reward event by their Key and ignores the rest. The handler captures
 * nothing and looks up the entity manager, store and player when an event fires, so it can be
 * subscribed before they exist.
 */
#include "game/world/AdRewardHandler.h"

#include <memory>

#include "engine/framework/EventBus.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerMoveState.h"
#include "game/model/AdRewardEvent.h"
#include "game/model/EntityData.h"
#include "game/services/GameEntry.h"
#include "game/services/IStoreContext.h"
#include "game/store/CharacterComponent.h"
#include "game/characters/EntityExtension.h"

namespace sk::game {

int SubscribeAdRewards(EventBus& events) {
    return events.Subscribe<AdRewardEvent>(AdRewardEvent::EventId(), [](const void*, const AdRewardEvent& e) {
        // An id of 0 means no assistant, and the event is then dropped.
        if (e.Key == "Assistant" && e.AssistantId != 0) {
            auto data = std::make_shared<AssistantData>(e.AssistantId);
            data->Locked = true;
            data->SetPosition(e.Position);
            EntityExtension::ShowAssistant(GameEntry::Entity.Need(), data);
        } else if (e.Key == "BalanceCar") {
            IStoreContext* store = GameEntry::Store;
            DefaultCharacter* character = store ? store->Player() : nullptr;
            // The braced values are positional: duration first, then speed. std::any keeps the
            // exact type, so the duration must be read back as int32_t.
            if (Player* player = character ? character->gameObject().GetComponent<Player>() : nullptr)
                player->ChangeMoveState<PlayerBalanceCarMoveState>(
                    {std::any(static_cast<int32_t>(e.Duration)), std::any(e.MoveSpeed)});
        }
    });
}

}  // namespace sk::game
