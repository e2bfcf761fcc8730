#pragma once
// Fired at once by the level exit while it freezes the level being left,
// with that level's store world as sender. Whatever runs on the store
// world's object and must not outlive the level (the new-player guide's
// state machine) stops on it; the HUD clears its timing bars.
#include "game/model/GameEventArgs.h"

namespace sk::game {

class LevelLeavingEvent : public GameEventArgs {
public:
    static int EventId() { return EventIdOf<LevelLeavingEvent>(); }
    int Id() const override { return EventId(); }

    int32_t FromLevel = 0;
    int32_t TargetLevel = 0;
};

}  // namespace sk::game
