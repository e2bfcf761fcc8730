#pragma once
// A level exit: a trigger zone that moves the player to another level.
#include "platform/Component.h"

namespace sk::game {

class ChangeLevelComponent : public Component {
public:
    int32_t TargetLevel = 0;  // 0 or less disables the exit
    const char* TypeName() const override { return "ChangeLevelComponent"; }
};

}  // namespace sk::game
