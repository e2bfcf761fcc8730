#pragma once
// How a figure is posed from the state its animation controller plays: the
// shapes have no skeleton, so a state becomes a small offset and tilt of the
// figure's model — a bob while walking, a lean back under a load, a nod
// while paying, a forward lean on the balance car.
#include <string>

#include "engine/core/Math.h"

namespace sk {
class Animator;
}

namespace sk::render {

struct FigurePose {
    Vector3 Offset{};      // in the figure's own axes
    Quaternion Tilt{};     // applied after its own rotation
    // The limbs of the drawn figure, in degrees about the hip and shoulder
    // (positive swings forward). The left side mirrors the right.
    float LegSwing = 0;
    float ArmSwing = 0;
    float ArmsRaised = 0;  // both arms lifted forward: holding a load, handing money
    float HeadNod = 0;
    bool Carrying = false;
    bool Riding = false;
    bool Walking = false;  // taking steps (not standing with a load)
    float StepTime = 0;    // seconds into the walk
};

FigurePose PoseFor(const Animator& animator);
FigurePose PoseFor(const std::string& state, float seconds);

}  // namespace sk::render
