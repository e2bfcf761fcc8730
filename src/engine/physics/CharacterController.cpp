#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace sk {

namespace {

// A contact whose normal points up at least this much is ground (about 45°).
constexpr float kGroundNormalY = 0.7f;
// Penetration shallower than this is left alone: it is rounding, not contact.
constexpr float kMinDepth = 1e-5f;
constexpr int kMaxSubsteps = 256;
constexpr int kResolveIterations = 4;

struct Obstacle {
    WorldShape Shape;
    float Top;
};

}  // namespace

void CharacterController::PlaceShape(const Vector3& c, const Quaternion&, const Vector3& s, WorldShape& out) const {
    float radius = Radius * std::max(s.x, s.z);
    float half = std::max(0.0f, Height * s.y * 0.5f - radius);
    Vector3 up{0, half, 0};
    out.SetCapsule(c - up, c + up, radius);
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("CharacterController on '{}' cannot move while it is disabled or its object inactive", name());
        return CollisionFlags::None;
    }
    PhysicsWorld* world = World() ? World() : PhysicsWorld::TryGet();
    // Without a world there is nothing to hit but the default floor.
    const bool hasGround = world ? world->HasGroundPlane() : true;
    const float groundY = world ? world->GroundPlaneHeight() : 0.0f;

    const WorldShape start = GetWorldShape();
    const float r = start.Radius;
    const float half = (start.B.y - start.A.y) * 0.5f;
    const float skin = std::max(SkinWidth, 0.001f);
    const float stepOffset = std::max(StepOffset, 0.0f);

    // Everything the capsule could touch on its way, placed where it is now.
    std::vector<Obstacle> obstacles;
    if (world) {
        Bounds from = start.GetBounds();
        Bounds to{from.Min + motion, from.Max + motion};
        Bounds area = from.Union(to).Expanded(skin + stepOffset + 0.1f);
        std::vector<const Collider*> near;
        world->QuerySolids(area, &gameObject(), near);
        obstacles.reserve(near.size());
        for (const Collider* c : near) {
            WorldShape s = c->GetWorldShape();
            Bounds b = s.GetBounds();
            if (b.Intersects(area)) obstacles.push_back({s, b.Max.y});
        }
    }

    // Short sub-steps so that a thin wall cannot be jumped over in one go.
    const float maxStep = std::max(r * 0.5f, 0.01f);
    const float length = motion.Magnitude();
    const int substeps = std::clamp(static_cast<int>(std::ceil(length / maxStep)), 1, kMaxSubsteps);
    Vector3 step = motion / static_cast<float>(substeps);

    Vector3 pos = start.Center;
    auto feet = [&] { return pos.y - half - r; };
    bool grounded = m_Grounded;
    CollisionFlags flags = CollisionFlags::None;

    for (int i = 0; i < substeps; ++i) {
        pos += step;
        for (int iter = 0; iter < kResolveIterations; ++iter) {
            bool pushed = false;
            for (const Obstacle& ob : obstacles) {
                Contact ct;
                Vector3 up{0, half, 0};
                if (!CapsulePenetration(pos - up, pos + up, r, ob.Shape, ct) || ct.Depth <= kMinDepth) continue;
                pushed = true;
                if (ct.Normal.y >= kGroundNormalY) {
                    flags |= CollisionFlags::Below;
                    grounded = true;
                } else if (ct.Normal.y <= -kGroundNormalY) {
                    flags |= CollisionFlags::Above;
                } else {
                    // A ledge no higher than the step offset is climbed, not slid along.
                    float rise = ob.Top - feet();
                    if (grounded && rise > 0 && rise <= stepOffset) {
                        pos.y += rise + kMinDepth;
                        continue;
                    }
                    flags |= CollisionFlags::Sides;
                }
                pos += ct.Normal * ct.Depth;
                // Sliding: the part of the motion into the surface is gone.
                float into = Vector3::Dot(step, ct.Normal);
                if (into < 0) step -= ct.Normal * into;
            }
            if (hasGround && feet() < groundY) {
                pos.y = groundY + half + r;
                flags |= CollisionFlags::Below;
                grounded = true;
                if (step.y < 0) step.y = 0;
                pushed = true;
            }
            if (!pushed) break;
        }
    }

    // Grounded: something solid right under the capsule, within the skin.
    bool groundedNow = hasGround && feet() <= groundY + skin;
    if (!groundedNow) {
        Vector3 probe = pos - Vector3{0, skin, 0};
        Vector3 up{0, half, 0};
        for (const Obstacle& ob : obstacles) {
            Contact ct;
            if (CapsulePenetration(probe - up, probe + up, r, ob.Shape, ct) && ct.Normal.y >= kGroundNormalY) {
                groundedNow = true;
                break;
            }
        }
    }

    const Vector3 moved = pos - start.Center;
    Transform& t = transform();
    t.SetPosition(t.Position() + moved);
    Engine* e = Engine::TryGet();
    const float dt = e ? e->clock().DeltaTime() : 0.0f;
    m_Velocity = dt > 0 ? moved / dt : Vector3{};
    m_Flags = flags;
    m_Grounded = groundedNow;
    return flags;
}

void CharacterController::Reflect(FieldList<CharacterController>& f) {
    // A controller is never a trigger, so of the collider fields only Center applies.
    f.Custom("Center", [](CharacterController& c, const nlohmann::json& j, ReadContext& ctx) {
         return ReadValue(j, c.Center, ctx);
     })("Radius", &CharacterController::Radius)("Height", &CharacterController::Height)(
        "SkinWidth", &CharacterController::SkinWidth)("StepOffset", &CharacterController::StepOffset);
}

}  // namespace sk
