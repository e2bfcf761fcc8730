#pragma once
// Delayed calls that run on a scene component instead of on the scheduler,
// so they die with their host.
#include <functional>

#include "engine/core/Component.h"

namespace sk::game {

class ComponentExt {
public:
    // Calls `action` once after `seconds` of game time, on a timed routine of
    // `host`. If the host is disabled, deactivated or destroyed first, the
    // call never happens. Returns the routine's id, 0 when nothing started.
    static sk::RoutineId DelayRun(sk::Component* host, float seconds, std::function<void()> action);
};

}  // namespace sk::game
