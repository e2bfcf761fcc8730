#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace sk {

Collider::~Collider() {
    // Normally gone already through OnDestroy; this covers objects freed
    // without a teardown.
    if (m_World) m_World->Unregister(this);
}

bool Collider::BeingDestroyed() const {
    if (!IsAlive()) return true;
    // The walk up the chain only after a destruction request or a move to
    // another parent somewhere: asked for every collider every step.
    const uint64_t stamp = GameObject::DoomStamp();
    if (m_DoomCheckedAt != stamp) {
        m_ParentDoomed = false;
        for (const GameObject* g = &gameObject(); g && !m_ParentDoomed; g = g->parent())
            m_ParentDoomed = g->DestroyRequested();
        m_DoomCheckedAt = stamp;
    }
    return m_ParentDoomed;
}

bool Collider::Participates() const { return IsActiveAndEnabled() && !BeingDestroyed(); }

WorldShape Collider::GetWorldShape() const {
    Vector3 c, s;
    Quaternion r;
    WorldFrame(c, r, s, nullptr);
    return ShapeAt(c, r, s);
}

void Collider::WorldFrame(Vector3& center, Quaternion& rotation, Vector3& absScale, FrameParts* parts) const {
    // One walk from the root down: the transform's accessors would walk the
    // parent chain again for every value they combine.
    constexpr int kMaxDepth = 32;
    const GameObject* chain[kMaxDepth];
    int n = 0;
    const GameObject* g = &gameObject();
    for (; g && n < kMaxDepth; g = g->parent()) chain[n++] = g;
    Vector3 pos{}, scale{1, 1, 1};
    Quaternion rot{};
    if (g) {  // deeper than the walk holds: start from the transform's own values
        const Transform& top = chain[n - 1]->transform();
        const Transform* p = top.Parent();
        pos = p->Position();
        rot = p->Rotation();
        scale = p->LossyScale();
    }
    for (int i = n - 1; i >= 0; --i) {
        const Transform& t = chain[i]->transform();
        if (i == 0 && parts) {
            parts->ParentPosition = pos;
            parts->ParentRotation = rot;
            parts->ParentScale = scale;
            parts->Valid = !g;
        }
        pos = pos + rot * Vector3::Scale(scale, t.LocalPosition());
        rot = i == n - 1 && !g ? t.LocalRotation() : (rot * t.LocalRotation()).Normalized();
        scale = Vector3::Scale(scale, t.LocalScale());
    }
    rotation = rot;
    const Vector3 offset = rot * Vector3::Scale(scale, Center);
    center = pos + offset;
    absScale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    if (parts) parts->Offset = offset;
}

void Collider::Awake() {
    m_Awake = true;
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->Register(this);
}

void Collider::OnEnable() {
    if (m_World) m_World->ColliderStarted(this);
}

void Collider::OnDisable() {
    if (m_World) m_World->ColliderStopped(this);
}

void Collider::OnDestroy() {
    if (m_World) m_World->ColliderDestroyed(this);
    m_Awake = false;
}

void Collider::Reflect(FieldList<Collider>& f) { f("IsTrigger", &Collider::IsTrigger)("Center", &Collider::Center); }

}  // namespace sk
