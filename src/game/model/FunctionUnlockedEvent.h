#pragma once
// Fired by an unlock zone the moment its function is bought, after the
// function's fixture has been shown; the store world answers it (fireworks
// when the level exit opens).
#include <cstdint>

#include "engine/core/GameObject.h"
#include "game/model/GameEventArgs.h"

namespace sk::game {

class FunctionUnlockedEvent : public GameEventArgs {
public:
    static int EventId() { return EventIdOf<FunctionUnlockedEvent>(); }
    int Id() const override { return EventId(); }
    void Clear() override {
        FunctionId = 0;
        Target = nullptr;
    }

    int32_t FunctionId = 0;
    Ref<GameObject> Target;  // the fixture the function opened
};

}  // namespace sk::game
