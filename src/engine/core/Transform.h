#pragma once
// Position, rotation and scale of a GameObject, local to its parent, with the
// world values derived through the parent chain.
#include <string>

#include "engine/core/Math.h"

namespace sk {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : m_Owner(owner) {}

    GameObject& gameObject() const { return *m_Owner; }
    const std::string& name() const;

    Vector3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& p) { m_LocalPosition = p; }
    Quaternion LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& q) { m_LocalRotation = q.Normalized(); }
    Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& s) { m_LocalScale = s; }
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

private:
    GameObject* m_Owner;
    Vector3 m_LocalPosition{};
    Quaternion m_LocalRotation{};
    Vector3 m_LocalScale{1, 1, 1};
};

}  // namespace sk
