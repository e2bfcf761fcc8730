#pragma once
// Steps every running routine once a frame, in the order they were started.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace sk {

class Component;
class Clock;

class RoutineRunner {
public:
    explicit RoutineRunner(const Clock& clock) : m_Clock(clock) {}
    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    size_t CountFor(const Component* owner) const;
    size_t Count() const { return m_Running.size(); }
    void Tick();

private:
    struct Running {
        RoutineId id;
        Ref<Component> owner;
        const Component* ownerRaw;
        Routine routine;
        size_t step = 0;
        double stepStartTime = 0;
        int64_t stepStartFrame = 0;
        bool stopped = false;
    };
    // Runs steps until one blocks; false once the routine is done.
    bool Advance(Running& r);

    const Clock& m_Clock;
    std::vector<Running> m_Running;
    RoutineId m_NextId = 1;
    bool m_Ticking = false;
    std::vector<Running> m_Started;  // started during a tick
};

}  // namespace sk
