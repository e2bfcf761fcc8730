/*
 * Keeps each object's pose relative to its parent and works out the world pose on demand. World
 * values are cached and reused until the newest change stamp along the parent chain, or the parent
 * itself, differs from what the cache was built with. A root needs no cache, since its local
 * values are its world values. World setters convert back into the parent's space, and SetParent
 * moves an object, with its ownership, between parents or to the scene's roots.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/ComponentLife.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace sk {

const std::string& Transform::name() const { return m_Owner->name(); }

Transform* Transform::Parent() const { return m_Owner->m_Parent ? &m_Owner->m_Parent->m_Transform : nullptr; }

// `p` must be the current, non-null parent; the getters deal with roots before calling this.
void Transform::RefreshWorld(const Transform* p) const {
    const uint64_t stamp = ChangeStamp();
    if (stamp == m_WorldStamp && p == m_WorldParent) return;
    // The parent's world pose, itself kept the same way.
    const Vector3 parentPosition = p->Position();
    const Quaternion parentRotation = p->Rotation();
    const Vector3 parentScale = p->LossyScale();
    // Scale first, then rotate, then move: with an unrotated parent at x = 10 and scale 2, a local
    // x of 1 lands at 10 + 2 * 1 = 12.
    m_WorldPosition = parentPosition + parentRotation * Vector3::Scale(parentScale, m_LocalPosition);
    m_WorldRotation = (parentRotation * m_LocalRotation).Normalized();
    // Multiplied axis by axis without regard to rotation, so under a rotated parent with uneven
    // scale this is only an approximation.
    m_WorldScale = Vector3::Scale(parentScale, m_LocalScale);
    m_WorldStamp = stamp;
    m_WorldParent = p;
}

Vector3 Transform::Position() const {
    Transform* p = Parent();
    if (!p) return m_LocalPosition;
    RefreshWorld(p);
    return m_WorldPosition;
}

void Transform::SetPosition(const Vector3& world) {
    Transform* p = Parent();
    m_LocalPosition = p ? p->InverseTransformPoint(world) : world;
    Touch();
}

Quaternion Transform::Rotation() const {
    Transform* p = Parent();
    if (!p) return m_LocalRotation;
    RefreshWorld(p);
    return m_WorldRotation;
}

void Transform::SetRotation(const Quaternion& world) {
    Transform* p = Parent();
    // World is parent * local, so local is the parent's inverse * world, in that order.
    m_LocalRotation = p ? (p->Rotation().Inverse() * world).Normalized() : world.Normalized();
    Touch();
}

Vector3 Transform::LossyScale() const {
    Transform* p = Parent();
    if (!p) return m_LocalScale;
    RefreshWorld(p);
    return m_WorldScale;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

// Undoes TransformPoint in reverse order: move, rotate, then divide by the scale. For a parent at
// x = 10 with scale 2, world x = 12 gives (12 - 10) / 2 = 1.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 d = Rotation().Inverse() * (world - Position());
    Vector3 s = LossyScale();
    // A scale of nearly zero can't be undone; dividing by 1 instead keeps infinities out of the
    // local position.
    auto safe = [](float v) { return std::fabs(v) < 1e-8f ? 1.0f : v; };
    return {d.x / safe(s.x), d.y / safe(s.y), d.z / safe(s.z)};
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    Vector3 d = worldTarget - Position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation is left as it is.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

// Counts children already marked for destruction too, so GetChild can return one; Find skips them.
int Transform::ChildCount() const { return static_cast<int>(m_Owner->m_Children.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return &m_Owner->m_Children[static_cast<size_t>(index)]->m_Transform;
}

int Transform::GetSiblingIndex() const {
    GameObject* p = m_Owner->m_Parent;
    // Roots report 0 wherever they stand in the scene's list.
    if (!p) return 0;
    for (size_t i = 0; i < p->m_Children.size(); ++i)
        if (p->m_Children[i].get() == m_Owner) return static_cast<int>(i);
    return 0;
}

// Walks one name per round: "Shelf_1/Goods" looks for "Shelf_1" here, then for "Goods" below it.
// Each round settles on the first live child of that name and never backs up, so a second
// "Shelf_1" isn't tried when the first has no "Goods".
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        for (auto& ch : cur->m_Owner->m_Children)
            if (ch->IsAlive() && ch->name() == part) { next = &ch->m_Transform; break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) return const_cast<Transform*>(cur);
        start = slash + 1;
    }
    return nullptr;
}

// An object counts as its own child here; SetParent relies on that to refuse making an object its
// own parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* me = m_Owner;
    GameObject* newParent = parent ? &parent->gameObject() : nullptr;
    if (newParent == me->m_Parent) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle

    // Taken before any relinking, because afterwards these getters would work through the new
    // parent.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();
    bool wasActive = me->ActiveInHierarchy();

    // Holds the object between the two lists; without an owner in between, erasing the old entry
    // would destroy it together with its children.
    std::unique_ptr<GameObject> owned;
    if (GameObject* old = me->m_Parent) {
        auto& v = old->m_Children;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == me; });
        if (it == v.end()) return;
        owned = std::move(*it);
        v.erase(it);
    } else if (me->m_Scene) {
        owned = me->m_Scene->DetachRoot(me);
        if (!owned) return;
    } else {
        return;
    }

    me->m_Parent = newParent;
    me->RefreshActiveInHierarchy();
    ++GameObject::s_DoomStamp;
    Touch();
    if (newParent) {
        me->m_Scene = newParent->m_Scene;
        newParent->m_Children.push_back(std::move(owned));
    } else {
        // m_Scene hasn't changed on this path, so an object taken off its parent becomes a root of
        // the scene it was already in.
        me->m_Scene->AttachRoot(std::move(owned));
    }
    // Children follow their parent's scene.
    std::function<void(GameObject*)> setScene = [&](GameObject* g) {
        for (auto& c : g->m_Children) {
            c->m_Scene = me->m_Scene;
            setScene(c.get());
        }
    };
    setScene(me);

    // The setters now convert through the new parent. Scale has no world setter, so it is divided
    // per axis: a world scale of 6 under a parent of scale 2 becomes a local 3. Without this block
    // the local values stay and the object moves with its new parent.
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
        auto safe = [](float v) { return std::fabs(v) < 1e-8f ? 1.0f : v; };
        SetLocalScale({ws.x / safe(ps.x), ws.y / safe(ps.y), ws.z / safe(ps.z)});
    }
    // Left to the end so that component code reacting to the switch sees the final parent, scene
    // and pose. Nothing is called if the active state came out the same.
    bool nowActive = me->ActiveInHierarchy();
    if (wasActive && !nowActive) ComponentLife::HierarchyDeactivated(me);
    if (!wasActive && nowActive) ComponentLife::HierarchyActivated(me);
}

// Own stamp 5, parent 9 and grandparent 7 give 9. A change to an ancestor thus reaches descendants
// when they are next read, without visiting them at the time of the change.
uint64_t Transform::ChangeStamp() const {
    uint64_t newest = m_Changed;
    for (Transform* p = Parent(); p; p = p->Parent()) newest = std::max(newest, p->m_Changed);
    return newest;
}

}  // namespace sk
