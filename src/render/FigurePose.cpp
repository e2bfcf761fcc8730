#include "render/FigurePose.h"

#include <cmath>
#include <string>

#include "engine/scene3d/Animator.h"

namespace sk::render {

namespace {
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

FigurePose PoseFor(const std::string& state, float t) {
    FigurePose p;
    if (state.empty()) return p;
    const float tau = 2 * kPi;
    if (Has(state, "Zhujuepose")) {
        // Riding: lean into the ride, a slight sway.
        p.Tilt = Quaternion::Euler(10, 0, 3 * std::sin(tau * 0.8f * t));
    } else if (Has(state, "PayUp") || Has(state, "Payup") || Has(state, "Collect")) {
        // Handing money over the desk: a nod toward it.
        p.Tilt = Quaternion::Euler(10 * (0.5f + 0.5f * std::sin(tau * 1.5f * t)), 0, 0);
    } else if (Has(state, "Run") || Has(state, "Walk")) {
        // Two steps a second; carrying ("SRun") leans back against the load.
        bool carrying = Has(state, "SRun");
        p.Offset.y = 0.08f * std::fabs(std::sin(tau * t));
        p.Tilt = Quaternion::Euler(carrying ? -5.0f : 6.0f, 0, 2 * std::sin(tau * t));
    } else if (Has(state, "Stand")) {
        p.Offset.y = 0.015f * std::sin(tau * 0.5f * t);
    }
    return p;
}

FigurePose PoseFor(const Animator& animator) { return PoseFor(animator.CurrentState(), animator.StateTime()); }

}  // namespace sk::render
