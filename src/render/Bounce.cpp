#include "render/Bounce.h"

#include <cmath>

namespace sk::render {

Vector3 SquashScale(float since, const SquashSettings& settings) {
    if (!(since >= 0) || since >= settings.Seconds || settings.Seconds <= 0) return Vector3::One();
    const float u = since / settings.Seconds;
    // One and a half swings (down, up, down a little) dying away to nothing.
    const float fade = (1 - u) * (1 - u);
    const float squash = settings.Depth * std::sin(3 * kPi * u) * fade;
    return {1 + 0.5f * squash, 1 - squash, 1 + 0.5f * squash};
}

StackBob StackBobAt(float stepTime) {
    const float tau = 2 * kPi;
    // The body touches down twice a second; the load follows a moment later.
    const float lag = 0.09f;
    StackBob b;
    b.Lift = 0.035f * std::fabs(std::sin(tau * (stepTime - lag)));
    b.Lean = 3.0f * std::sin(tau * (stepTime - lag));
    return b;
}

void SquashTracker::BeginFrame(double now) {
    m_Now = now;
    ++m_Frame;
    for (auto it = m_Things.begin(); it != m_Things.end();) {
        if (it->second.SeenFrame + 1 < m_Frame)
            it = m_Things.erase(it);
        else
            ++it;
    }
}

Vector3 SquashTracker::ScaleFor(const void* key, int count, const SquashSettings& settings) {
    auto [it, fresh] = m_Things.try_emplace(key);
    Thing& t = it->second;
    if (fresh) {
        t.Count = count;  // first seen: nothing changed yet
    } else if (count != t.Count) {
        t.Count = count;
        t.ChangedAt = m_Now;
    }
    t.SeenFrame = m_Frame;
    return SquashScale(static_cast<float>(m_Now - t.ChangedAt), settings);
}

}  // namespace sk::render
