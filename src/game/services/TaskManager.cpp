/*
 * Runs callbacks after a delay or at intervals by keeping two lists of tasks. Schedule prepares a
 * task and puts it at the end of _newTasks along with the current frame number; FramePass later
 * moves it to Tasks and advances it with Do. OnEnable hooks FramePass into the engine's scheduler
 * phase and OnDisable unhooks it, leaving both lists as they are, so tasks stand still while the
 * component is disabled.
 */
#include "game/services/TaskManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/services/DelayTask.h"
#include "game/services/LoopTask.h"

namespace sk::game {

namespace {
int64_t CurrentFrame() {
    sk::Engine* engine = sk::Engine::TryGet();
    return engine ? engine->clock().FrameCount() : 0;
}
}  // namespace

void TaskManager::Schedule(std::unique_ptr<ITask> task, std::function<void()> action, const void* sender,
                           float t) {
    task->Action = std::move(action);
    task->Sender = sender;
    task->Init({static_cast<double>(t)});
    // Both lists grow together: FramePass reads the frame at an index as that of the task at the
    // same index.
    _newTasks.push_back(std::move(task));
    m_NewTaskFrames.push_back(CurrentFrame());
}

void TaskManager::AddDelayTask(std::function<void()> action, const void* sender, float t) {
    Schedule(std::make_unique<DelayTask>(), std::move(action), sender, t);
}

void TaskManager::AddLoopTask(std::function<void()> action, const void* sender, float t) {
    Schedule(std::make_unique<LoopTask>(), std::move(action), sender, t);
}

void TaskManager::AddTask(std::function<void()> action, const void* sender, LoopType loopType, float t) {
    switch (loopType) {
        case LoopType::Delay: AddDelayTask(std::move(action), sender, t); break;
        case LoopType::Loop: AddLoopTask(std::move(action), sender, t); break;
    }
}

void TaskManager::Clean(const void* sender) {
    // The sender is compared as an address and not dereferenced. Tasks are flagged rather than
    // erased because a callback may call Clean while FramePass walks the list.
    for (auto& task : Tasks)
        if (sender == nullptr || task->Sender == sender) task->IsRunning = false;
}

void TaskManager::FramePass(float deltaTime) {
    std::erase_if(Tasks, [](const std::unique_ptr<ITask>& task) { return !task->IsRunning; });
    if (!_newTasks.empty()) {
        // Frames only grow, so the tasks of earlier frames are a prefix.
        const int64_t frame = CurrentFrame();
        // Counts the tasks to admit. With stamps 7, 7, 8 in frame 8 it reaches 2: two tasks move
        // to Tasks, the third keeps its stamp and waits.
        size_t ready = 0;
        while (ready < m_NewTaskFrames.size() && m_NewTaskFrames[ready] < frame) ++ready;
        if (m_NewTaskFrames.size() != _newTasks.size()) {
            // Someone filled the list by hand: take everything in.
            ready = _newTasks.size();
            m_NewTaskFrames.clear();
        } else {
            m_NewTaskFrames.erase(m_NewTaskFrames.begin(), m_NewTaskFrames.begin() + static_cast<std::ptrdiff_t>(ready));
        }
        auto end = _newTasks.begin() + static_cast<std::ptrdiff_t>(ready);
        Tasks.insert(Tasks.end(), std::make_move_iterator(_newTasks.begin()), std::make_move_iterator(end));
        // The moved-from front now holds null pointers, so it has to go before the next pass.
        _newTasks.erase(_newTasks.begin(), end);
    }
    // Callbacks only touch `_newTasks` and flags, so `Tasks` stays as it is
    // while it is walked. A task stopped earlier in this pass still advances.
    const size_t count = Tasks.size();
    for (size_t i = 0; i < count; ++i) Tasks[i]->Do(deltaTime);
}

void TaskManager::OnEnable() {
    // A second enable without a disable between must not register a second pass, which would
    // advance the tasks twice a frame.
    if (m_SystemToken != 0) return;
    m_SystemToken = sk::Engine::Get().AddSystem(sk::FramePhase::Scheduler, [this] {
        FramePass(sk::Engine::Get().clock().DeltaTime());
    }, "tasks");
}

void TaskManager::OnDisable() {
    if (m_SystemToken == 0) return;
    if (sk::Engine* engine = sk::Engine::TryGet()) engine->RemoveSystem(m_SystemToken);
    m_SystemToken = 0;
}

}  // namespace sk::game
