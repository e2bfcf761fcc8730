/*
 * Init sets the delay and restarts the count; each Do then adds its frame time and fires once the
 * delay is passed.
 */
#include "game/services/DelayTask.h"

#include "engine/core/Log.h"

namespace sk::game {

void DelayTask::Init(const std::vector<double>& args) {
    if (args.empty()) {
        sk::Log::Warning("DelayTask started without a delay; it fires on the next frame");
        _delay = 0;
    } else {
        _delay = static_cast<float>(args.front());
    }
    _tick = 0;
    IsRunning = true;
}

void DelayTask::Do(float deltaTime) {
    _tick += deltaTime;
    // With a delay of 1 and frames of 0.5, the second frame only reaches 1, so the third fires.
    if (_tick > _delay) {
        if (Action) Action();
        IsRunning = false;
    }
}

}  // namespace sk::game
