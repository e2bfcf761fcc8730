#pragma once
// Published by an advert fixture when its video was watched and the reward
// reaches beyond the fixture: a temporary assistant to show, a ride for the
// player, a countdown bar on the HUD ("Assistant", "BalanceCar", "Storage").
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "game/model/GameEventArgs.h"

namespace sk::game {

class AdRewardEvent : public GameEventArgs {
public:
    static int EventId() { return EventIdOf<AdRewardEvent>(); }
    int Id() const override { return EventId(); }
    void Clear() override { *this = AdRewardEvent(); }

    std::string Key;          // the boost; also the HUD bar's key
    float Duration = 0;       // seconds the boost lasts
    float MoveSpeed = 0;      // the ride's speed
    int32_t AssistantId = 0;  // the temporary assistant's entity id
    Vector3 Position{};       // where the assistant starts
};

}  // namespace sk::game
