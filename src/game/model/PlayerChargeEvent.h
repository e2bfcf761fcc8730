#pragma once
// Published by the storage; with Show false it signals that charging stopped.
#include "game/model/GameEventArgs.h"

namespace sk::game {

class PlayerChargeEvent : public GameEventArgs {
public:
    static int EventId() { return EventIdOf<PlayerChargeEvent>(); }
    int Id() const override { return EventId(); }
    void Clear() override {
        Progress = 0;
        Show = false;
    }

    float Progress = 0;
    bool Show = false;
};

}  // namespace sk::game
