#pragma once
// Follows the player after all per-frame work; a view value picks how far
// the camera stands back.
#include "platform/Component.h"

namespace sk::game {

class CameraFollower : public Component {
public:
    float View = 0;
    void ChangeView(float view) { View = view; }
    const char* TypeName() const override { return "CameraFollower"; }
};

}  // namespace sk::game
