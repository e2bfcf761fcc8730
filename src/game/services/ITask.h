#pragma once
// A task of the scheduler: a callback with an owner and a running flag,
// advanced once a frame by TaskManager.
#include <functional>
#include <vector>

namespace sk::game {

class ITask {
public:
    virtual ~ITask() = default;

    // Called when the task fires; may be empty, then firing calls nothing.
    std::function<void()> Action;
    // The owner, compared by address only; nullptr means no owner.
    const void* Sender = nullptr;
    // True from Init until the task finishes or is stopped.
    bool IsRunning = false;

    // The first value is the delay or interval in seconds; sets IsRunning.
    virtual void Init(const std::vector<double>& args) = 0;
    // Advances the task by one frame of `deltaTime` seconds.
    virtual void Do(float deltaTime) = 0;
};

}  // namespace sk::game
