#pragma once
#include "game/model/GameEventArgs.h"

namespace sk::game {

// Fired when the user record was saved with a message.
class UserDataChangedEvent : public GameEventArgs {
public:
    static int EventId() { return EventIdOf<UserDataChangedEvent>(); }
    int Id() const override { return EventId(); }
    void Clear() override {}
};

}  // namespace sk::game
