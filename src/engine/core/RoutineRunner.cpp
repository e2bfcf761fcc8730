/*
 * Runs routines step by step against the game clock. Start runs a routine up to its first blocking
 * step and keeps it only if something is left; Tick then carries the kept ones on. Stopping only
 * sets a flag, because it can be called from inside a step while Tick walks the list; flagged
 * entries are dropped when that walk is over.
 */
#include "engine/core/RoutineRunner.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"

namespace sk {

RoutineId RoutineRunner::Start(Component* owner, Routine routine) {
    Running r{m_NextId++, Ref<Component>(owner), owner, std::move(routine)};
    r.stepStartTime = m_Clock.Time();
    r.stepStartFrame = m_Clock.FrameCount();
    RoutineId id = r.id;
    // Like a call, a routine runs at once up to its first wait.
    if (!Advance(r)) return id;
    // Tick holds a reference into m_Running while a step runs, and growing that list could move
    // the entry away under it.
    if (m_Ticking) m_Started.push_back(std::move(r));
    else m_Running.push_back(std::move(r));
    return id;
}

void RoutineRunner::Stop(RoutineId id) {
    for (auto& r : m_Running) if (r.id == id) r.stopped = true;
    for (auto& r : m_Started) if (r.id == id) r.stopped = true;
}

void RoutineRunner::StopAll(const Component* owner) {
    // Compares plain addresses and never follows them, so this also works once the owner is gone.
    for (auto& r : m_Running) if (r.ownerRaw == owner) r.stopped = true;
    for (auto& r : m_Started) if (r.ownerRaw == owner) r.stopped = true;
}

size_t RoutineRunner::CountFor(const Component* owner) const {
    size_t n = 0;
    for (auto& r : m_Running) if (!r.stopped && r.ownerRaw == owner && r.owner.Get()) ++n;
    for (auto& r : m_Started) if (!r.stopped && r.ownerRaw == owner && r.owner.Get()) ++n;
    return n;
}

bool RoutineRunner::Advance(Running& r) {
    auto& steps = r.routine.m_Steps;
    while (r.step < steps.size()) {
        // Checked before each step, because the call just made may have stopped this routine.
        if (r.stopped || !r.owner.Get()) return false;
        auto& s = steps[r.step];
        bool next = false;
        switch (s.kind) {
            // The small allowance absorbs rounding in the summed time: a 1 s wait begun at 2.0
            // ends from about 2.99999 on.
            case Routine::Kind::Seconds: next = m_Clock.Time() - r.stepStartTime >= s.seconds - 1e-5; break;
            case Routine::Kind::Frames: next = m_Clock.FrameCount() - r.stepStartFrame >= s.frames; break;
            case Routine::Kind::Until: next = s.pred(); break;
            case Routine::Kind::While: next = !s.pred(); break;
            case Routine::Kind::Call:
                s.call();
                next = true;
                break;
        }
        if (!next) return true;
        ++r.step;
        // The next step's wait counts from here, so two waits in a row add up instead of
        // overlapping.
        r.stepStartTime = m_Clock.Time();
        r.stepStartFrame = m_Clock.FrameCount();
    }
    return false;
}

void RoutineRunner::Tick() {
    m_Ticking = true;
    for (size_t i = 0; i < m_Running.size(); ++i) {
        Running& r = m_Running[i];
        if (r.stopped) continue;
        Component* owner = r.owner.Get();
        // An inactive owner ends the routine for good; it is not paused and won't resume on
        // reactivation.
        if (!owner || !owner->IsActiveAndEnabled()) { r.stopped = true; continue; }
        if (!Advance(r)) r.stopped = true;
    }
    m_Ticking = false;
    m_Running.erase(std::remove_if(m_Running.begin(), m_Running.end(), [](const Running& r) { return r.stopped; }),
                    m_Running.end());
    // Appended after the older ones, which keeps the starting order. These get their first tick in
    // the next Tick.
    for (auto& r : m_Started) if (!r.stopped) m_Running.push_back(std::move(r));
    m_Started.clear();
}

}  // namespace sk
