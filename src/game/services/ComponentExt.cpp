/*
 * Starts a one-shot timed routine on a component, or logs a warning and returns 0 when the host is
 * null or inactive.
 */
#include "game/services/ComponentExt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sk::game {

sk::RoutineId ComponentExt::DelayRun(sk::Component* host, float seconds, std::function<void()> action) {
    if (host == nullptr) {
        sk::Log::Warning("DelayRun without a host component; the call is dropped");
        return 0;
    }
    // Must follow the null check, as it reads through host. The action is not kept for a later
    // activation.
    if (!host->IsActiveAndEnabled()) {
        sk::Log::Warning("DelayRun on '{}' while it is inactive; the call is dropped", host->name());
        return 0;
    }
    // Wrapped so an empty action is simply nothing to call.
    return host->StartRoutine(sk::Routine().Wait(seconds).Then([action = std::move(action)] {
        if (action) action();
    }));
}

}  // namespace sk::game
