#pragma once
// A timed routine: a list of steps run in order on a component. Waits count
// game time from the frame they begin in, so "wait 1 s" started at game time
// T resumes in the first frame whose time is at least T + 1.
#include <cstdint>
#include <functional>
#include <vector>

namespace sk {

using RoutineId = uint64_t;

class Routine {
public:
    Routine& Wait(float seconds) { m_Steps.push_back({Kind::Seconds, seconds, 0, {}, {}}); return *this; }
    Routine& WaitFrames(int frames) { m_Steps.push_back({Kind::Frames, 0, frames, {}, {}}); return *this; }
    Routine& WaitUntil(std::function<bool()> p) { m_Steps.push_back({Kind::Until, 0, 0, {}, std::move(p)}); return *this; }
    Routine& Then(std::function<void()> f) { m_Steps.push_back({Kind::Call, 0, 0, std::move(f), {}}); return *this; }
    // Runs `f` every frame until it returns false (a hand-written loop).
    Routine& While(std::function<bool()> f) { m_Steps.push_back({Kind::While, 0, 0, {}, std::move(f)}); return *this; }

    bool Empty() const { return m_Steps.empty(); }

private:
    friend class RoutineRunner;
    enum class Kind { Seconds, Frames, Until, Call, While };
    struct Step {
        Kind kind;
        float seconds;
        int frames;
        std::function<void()> call;
        std::function<bool()> pred;
    };
    std::vector<Step> m_Steps;
};

}  // namespace sk
