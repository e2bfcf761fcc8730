#pragma once
// The state of one tween as the manager keeps it. Game code never touches
// this: it holds Tween / Sequence handles (platform/Tween.h) that look the
// state up by slot and serial.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/TweenEase.h"

namespace sk {

enum class LoopType : uint8_t { Restart, Yoyo };

namespace detail {

// Frame steps are floats; sixty steps of 1/60 s may add up a hair short of
// one second. A time within this much of a mark counts as having reached it.
constexpr double kTweenTimeEpsilon = 1e-5;

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Reads the start values; runs once, when the delay is over.
    virtual void Startup() {}
    // Writes the value for eased progress `eased` of the current cycle.
    // `linear` is the same progress before easing. At the very end `eased`
    // is exactly 1 (0 for a yoyo that ends where it began).
    virtual void Apply(float eased, float linear) = 0;
    virtual bool IsSequence() const { return false; }

    // The target was destroyed (or is being destroyed this frame).
    bool TargetGone() const {
        if (!hasTarget) return false;
        Object* o = target.Get();
        return !o || !o->IsAlive();
    }
    // Time from the start to the end, delay and every loop included.
    double Span() const;
    // Puts the tween at `pos` seconds after it began (delay included) and
    // writes the value. True once it is at its end.
    bool Goto(double pos);
    // Goto, then OnUpdate and, at the end, OnComplete. True when the tween
    // completed in this step and was not killed on the way.
    bool Step(double pos);
    void SetOnUpdate(std::function<void()> fn);

    uint32_t slot = 0;
    uint32_t serial = 0;
    std::string id;
    Ref<Object> target;
    const Object* targetRaw = nullptr;
    bool hasTarget = false;

    Ease ease = Ease::OutQuad;
    float duration = 0;
    float delay = 0;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;

    double position = 0;  // seconds since it began, delay included
    double elapsed = 0;   // seconds past the delay, loops included
    bool playing = true;
    bool started = false;
    bool complete = false;
    bool killed = false;
    TweenCore* parent = nullptr;  // the sequence that drives it, if any

    std::function<void()> onComplete;

private:
    std::function<void()> m_OnUpdate;
    std::function<void()> m_NextOnUpdate;
    bool m_InOnUpdate = false;
    bool m_HasNextOnUpdate = false;
};

// A timeline of tweens and callbacks. Its children are driven only by it.
class SequenceCore final : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    struct Item {
        double start = 0;
        TweenCore* child = nullptr;      // a tween, or
        std::function<void()> callback;  // a step run once when its time is reached
        bool fired = false;
    };

    bool IsSequence() const override { return true; }
    void Startup() override;
    void Apply(float eased, float linear) override;

    // Places an item, keeping the items ordered by start time (and by the
    // order they were added among equal starts).
    void Place(Item item, double end);
    double Length() const { return m_Length; }
    double LastStart() const { return m_LastStart; }
    void Extend(double seconds) { m_Length += seconds; duration = static_cast<float>(m_Length); }
    bool Contains(const TweenCore* t) const;

    std::vector<Item> items;

private:
    void RunTo(double t);

    double m_Length = 0;
    double m_LastStart = 0;
};

}  // namespace detail
}  // namespace sk
