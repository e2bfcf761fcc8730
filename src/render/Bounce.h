#pragma once
// The little bounces that make goods feel handled: a stack, a shelf or a
// customer's load squashes and stretches back when a good is taken from it
// or put on it, and a carried stack bobs a little on top of the walk. They
// are worked out while drawing, from what the scene shows each frame; the
// game's own objects are never moved.
#include <unordered_map>

#include "engine/core/Math.h"

namespace sk::render {

// How long a squash lasts and how deep it goes (a share of the height).
struct SquashSettings {
    float Seconds = 0.32f;
    float Depth = 0.12f;
};

// The scale of something `since` seconds after it gained or lost a good:
// flattened first (height down, width up by half as much), then stretched,
// settling to exactly one. One before the change (since < 0) and after it.
Vector3 SquashScale(float since, const SquashSettings& settings = {});

// The extra bob of a carried stack while its carrier walks `stepTime`
// seconds into the walk (two steps a second): the stack lags the body a
// little, lifting after each step, and leans back and forth.
struct StackBob {
    float Lift = 0;  // metres up
    float Lean = 0;  // degrees about the carrier's sideways axis
};
StackBob StackBobAt(float stepTime);

// Remembers how many goods each thing showed last frame and when that
// changed. Things not seen in a frame are forgotten at the next one.
class SquashTracker {
public:
    void BeginFrame(double now);
    // The scale to draw `key` with, now that it shows `count` goods.
    Vector3 ScaleFor(const void* key, int count, const SquashSettings& settings = {});
    size_t Tracked() const { return m_Things.size(); }

private:
    struct Thing {
        int Count = 0;
        double ChangedAt = -1e9;
        unsigned SeenFrame = 0;
    };
    std::unordered_map<const void*, Thing> m_Things;
    double m_Now = 0;
    unsigned m_Frame = 0;
};

}  // namespace sk::render
