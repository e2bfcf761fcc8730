#pragma once
// Game time is stepped by whoever runs the frame (the window loop, the
// headless runner or a test); nothing in the game reads the system clock.
#include <cstdint>
#include <functional>

namespace sk {

class Clock {
public:
    // Scaled seconds of the current frame (0 while paused by time scale 0).
    float DeltaTime() const { return m_InFixedStep ? m_FixedDeltaTime : m_DeltaTime; }
    float UnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    float FixedDeltaTime() const { return m_FixedDeltaTime; }
    void SetFixedDeltaTime(float s) { m_FixedDeltaTime = s > 0 ? s : m_FixedDeltaTime; }
    // Seconds of game time since start: the sum of scaled frame times.
    double Time() const { return m_Time; }
    double UnscaledTime() const { return m_UnscaledTime; }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float s) { m_TimeScale = s < 0 ? 0 : s; }
    int64_t FrameCount() const { return m_FrameCount; }
    // Inside the fixed-step loop DeltaTime() reads the fixed step.
    bool InFixedStep() const { return m_InFixedStep; }

    void BeginFrame(float unscaledSeconds) {
        m_UnscaledDeltaTime = unscaledSeconds;
        m_DeltaTime = unscaledSeconds * m_TimeScale;
        m_Time += m_DeltaTime;
        m_UnscaledTime += unscaledSeconds;
        ++m_FrameCount;
    }
    void SetInFixedStep(bool v) { m_InFixedStep = v; }

private:
    float m_DeltaTime = 0;
    float m_UnscaledDeltaTime = 0;
    float m_FixedDeltaTime = 0.02f;
    double m_Time = 0;
    double m_UnscaledTime = 0;
    float m_TimeScale = 1;
    int64_t m_FrameCount = 0;
    bool m_InFixedStep = false;
};

// Calendar time in milliseconds since the epoch. The customer spawner paces
// itself by it; tests and the headless runner replace it.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t NowMilliseconds() const = 0;
};

class SystemWallClock : public WallClock {
public:
    int64_t NowMilliseconds() const override;
};

// Follows a game clock: start time plus the game's unscaled seconds, so a
// headless run at a fixed frame rate sees a wall clock that moves with it.
class ManualWallClock : public WallClock {
public:
    explicit ManualWallClock(int64_t startMs = 1'700'000'000'000) : m_Now(startMs) {}
    int64_t NowMilliseconds() const override { return m_Now; }
    void Set(int64_t ms) { m_Now = ms; }
    void Advance(int64_t ms) { m_Now += ms; }

private:
    int64_t m_Now;
};

}  // namespace sk
