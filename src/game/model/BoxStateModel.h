#pragma once
// Whether a box collider was enabled, so it can be restored after the unlock animation.
#include "engine/core/Object.h"

namespace sk {
class BoxCollider;
}

namespace sk::game {

struct BoxStateModel {
    bool Active = false;
    Ref<BoxCollider> Box;
};

}  // namespace sk::game
