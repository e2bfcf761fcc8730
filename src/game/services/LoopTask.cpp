/*
 * Adds up frame time and fires once it exceeds the interval.
 */
#include "game/services/LoopTask.h"

#include "engine/core/Log.h"

namespace sk::game {

void LoopTask::Init(const std::vector<double>& args) {
    if (args.empty()) {
        sk::Log::Warning("LoopTask started without an interval; it fires every frame");
        _interval = 0;
    } else {
        _interval = static_cast<float>(args.front());
    }
    _tick = 0;
    IsRunning = true;
}

void LoopTask::Do(float deltaTime) {
    _tick += deltaTime;
    if (_tick > _interval) {
        // With interval 1, a tick of 2.5 fires and leaves 1.5, so the next frame fires too.
        _tick -= _interval;
        if (Action) Action();
    }
}

}  // namespace sk::game
