#pragma once
// Fires its action once, in the first frame at which the time accumulated
// since its first pass is strictly greater than its delay.
#include "game/services/ITask.h"

namespace sk::game {

class DelayTask : public ITask {
public:
    void Init(const std::vector<double>& args) override;
    void Do(float deltaTime) override;

    float _delay = 0;
    float _tick = 0;
};

}  // namespace sk::game
