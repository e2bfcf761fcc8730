#pragma once
// The game's one scheduler of timed callbacks: one-shot delays and repeating
// intervals in game time, each with an owner that can stop all of its tasks
// at once.
//
// Two lists keep the active list unchanged while it is walked: tasks added
// during a frame (from a component's update, a trigger, or a task's own
// callback) wait in `_newTasks` and join `Tasks` at the start of the first
// pass of a later frame, so a task is never advanced in the frame it was
// added in. Clean only clears flags; stopped tasks leave `Tasks` at the start
// of the next pass.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/services/ITask.h"
#include "game/services/LoopType.h"

namespace sk::game {

class TaskManager : public sk::Component {
public:
    // Calls `action` once, `t` seconds of game time from now.
    void AddDelayTask(std::function<void()> action, const void* sender, float t);
    // Calls `action` every `t` seconds until its owner cleans it.
    void AddLoopTask(std::function<void()> action, const void* sender, float t);
    // Delay or Loop by `loopType`; any other value schedules nothing.
    void AddTask(std::function<void()> action, const void* sender, LoopType loopType, float t);
    // Stops every active task of `sender` (by address), or every active task
    // when `sender` is nullptr. Tasks added since the last pass are spared.
    void Clean(const void* sender);

    // One pass: drop stopped tasks, take in the tasks added before the
    // current frame, advance them all. The engine runs it once a frame while
    // the component is live.
    void FramePass(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "TaskManager"; }

    // The active list, advanced every pass, and the tasks added since the
    // last pass. The manager owns both; read them, do not keep a task.
    std::vector<std::unique_ptr<ITask>> Tasks;
    std::vector<std::unique_ptr<ITask>> _newTasks;

private:
    void Schedule(std::unique_ptr<ITask> task, std::function<void()> action, const void* sender, float t);

    // The frame each task of `_newTasks` was added in, in the same order.
    std::vector<int64_t> m_NewTaskFrames;
    int m_SystemToken = 0;
};

}  // namespace sk::game
