#pragma once
// Position, rotation and scale of a GameObject, local to its parent, with the
// world values derived through the parent chain.
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace sk {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : m_Owner(owner), m_Changed(NextChange()) {}

    GameObject& gameObject() const { return *m_Owner; }
    const std::string& name() const;

    Vector3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& p) {
        m_LocalPosition = p;
        Touch();
    }
    Quaternion LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& q) {
        m_LocalRotation = q.Normalized();
        Touch();
    }
    Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& s) {
        m_LocalScale = s;
        Touch();
    }
    Vector3 LocalEulerAngles() const { return m_LocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3::Up());

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }

    Transform* Parent() const;
    // Moves this object under `parent` (null: to the scene's roots). With
    // worldPositionStays the world pose is kept, else the local pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    // First direct child with this name; a "a/b/c" path walks down.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;

    // When this transform's local pose or its parent last changed, on one
    // clock shared by all transforms that only counts up. A world pose is
    // unchanged since stamp S when no transform up the chain is newer than S,
    // so a system caching world shapes can skip objects that stood still.
    uint64_t LocalChangeStamp() const { return m_Changed; }
    // The newest stamp of this transform and its ancestors.
    uint64_t ChangeStamp() const;
    // The newest stamp handed out so far.
    static uint64_t LatestChangeStamp() { return s_LastChange; }

private:
    static uint64_t NextChange() { return ++s_LastChange; }
    void Touch() { m_Changed = NextChange(); }

    // The world pose of a transform with a parent, kept from the last time it
    // was asked for and worked out again once anything up the chain changed
    // (its ChangeStamp moved) or the parent is another one.
    void RefreshWorld(const Transform* parent) const;

    static inline uint64_t s_LastChange = 0;
    mutable uint64_t m_WorldStamp = 0;
    mutable const Transform* m_WorldParent = nullptr;
    mutable Vector3 m_WorldPosition{};
    mutable Quaternion m_WorldRotation{};
    mutable Vector3 m_WorldScale{1, 1, 1};
    GameObject* m_Owner;
    uint64_t m_Changed;
    Vector3 m_LocalPosition{};
    Quaternion m_LocalRotation{};
    Vector3 m_LocalScale{1, 1, 1};
};

}  // namespace sk
