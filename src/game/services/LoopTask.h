#pragma once
// Fires its action every `_interval` seconds until stopped, at most once a
// frame: after a long frame the surplus stays in `_tick` and is worked off one
// interval per frame, never caught up within one frame.
#include "game/services/ITask.h"

namespace sk::game {

class LoopTask : public ITask {
public:
    void Init(const std::vector<double>& args) override;
    void Do(float deltaTime) override;

    float _interval = 0;
    float _tick = 0;
};

}  // namespace sk::game
