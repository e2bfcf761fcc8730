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
        p.Riding = true;
        p.Carrying = !Has(state, "_1");
        p.ArmsRaised = p.Carrying ? 70 : 35;
    } else if (Has(state, "PayUp") || Has(state, "Payup") || Has(state, "Collect")) {
        // Handing money over the desk: a nod toward it.
        float nod = 0.5f + 0.5f * std::sin(tau * 1.5f * t);
        p.Tilt = Quaternion::Euler(10 * nod, 0, 0);
        p.ArmsRaised = 40 + 30 * nod;
        p.HeadNod = 8 * nod;
    } else if (Has(state, "Run") || Has(state, "Walk")) {
        // Two steps a second; carrying ("SRun") leans back against the load.
        // "SRun" are the standing poses with a load or without; the walks
        // with a load are the ones numbered 1 and 3 (and the VIP's 2).
        bool standing = Has(state, "SRun");
        bool carrying = standing ? !Has(state, "SRun2") : (Has(state, "Run1") || Has(state, "Run3") || Has(state, "Walk_2"));
        p.Carrying = carrying;
        p.Offset.y = 0.08f * std::fabs(std::sin(tau * t));
        p.Tilt = Quaternion::Euler(standing ? -5.0f : 6.0f, 0, 2 * std::sin(tau * t));
        if (standing) {
            p.Offset.y = 0.01f * std::sin(tau * 0.5f * t);
        } else {
            p.Walking = true;
            p.StepTime = t;
            // One stride a second on each leg; arms swing against the legs.
            p.LegSwing = 32 * std::sin(tau * 0.5f * t * 2);
            p.ArmSwing = -26 * std::sin(tau * 0.5f * t * 2);
        }
        if (carrying) {
            p.ArmsRaised = 75;
            p.ArmSwing *= 0.15f;
        }
    } else if (Has(state, "Stand")) {
        p.Offset.y = 0.015f * std::sin(tau * 0.5f * t);
    }
    return p;
}

FigurePose PoseFor(const Animator& animator) { return PoseFor(animator.CurrentState(), animator.StateTime()); }

}  // namespace sk::render
