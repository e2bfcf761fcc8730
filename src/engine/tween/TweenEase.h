#pragma once
// Easing curves for tweens: each maps linear progress in [0, 1] to eased
// progress, 0 at the start and exactly 1 at the end.
#include <cstdint>

namespace sk {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InCirc,
    OutCirc,
    InOutCirc,
    InExpo,
    OutExpo,
    InBack,
    OutBack,
    InBounce,
    OutBounce,
};

// Eased progress for linear progress `t` (clamped to [0, 1]). Back curves
// overshoot in between; every curve returns exactly 0 at 0 and 1 at 1.
float EaseEvaluate(Ease ease, float t);

// "OutQuad" and so on; null for a value outside the enum.
const char* EaseName(Ease ease);

}  // namespace sk
