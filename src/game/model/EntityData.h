#pragma once
// Show records of the entities: what an entity needs to know when shown.
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/Math.h"

namespace sk::game {

class EntityData {
public:
    EntityData(int32_t entityId, int32_t typeId) : m_Id(entityId), m_TypeId(typeId) {}
    virtual ~EntityData() = default;
    int32_t Id() const { return m_Id; }
    int32_t TypeId() const { return m_TypeId; }
    Vector3 Position() const { return m_Position; }
    void SetPosition(const Vector3& p) { m_Position = p; }
    Quaternion Rotation() const { return m_Rotation; }
    void SetRotation(const Quaternion& q) { m_Rotation = q; }

private:
    int32_t m_Id;
    int32_t m_TypeId;
    Vector3 m_Position{};
    Quaternion m_Rotation{};
};

class CustomerData : public EntityData {
public:
    // Type id of the level's customer.
    static int32_t EntityTypeId();
    explicit CustomerData(int32_t entityId) : EntityData(entityId, EntityTypeId()) {}
    CustomerData(int32_t entityId, int32_t typeId) : EntityData(entityId, typeId) {}
    float MoveSpeed = 0;
    bool IsVip = false;
    Vector3 BornPosition{};
};

class AssistantData : public EntityData {
public:
    static int32_t EntityTypeId();
    explicit AssistantData(int32_t entityId) : EntityData(entityId, EntityTypeId()) {}
    AssistantData(int32_t entityId, int32_t typeId) : EntityData(entityId, typeId) {}
    bool Locked = false;  // a temporary assistant granted by an advert
};

class PackageEntityData : public EntityData {
public:
    static int32_t EntityTypeId();
    explicit PackageEntityData(int32_t entityId) : EntityData(entityId, EntityTypeId()) {}
    Ref<GameObject> Parent;
    Vector3 NewPosition{};
    std::function<void()> Callback;
    int32_t Case = 0;  // 2 = landing on a shelf
};

class MoneyData : public EntityData {
public:
    explicit MoneyData(int32_t entityId) : EntityData(entityId, 10003) {}
    Ref<GameObject> TargetObject;
    int32_t MoveCase = 0;
    // Asked when the bundle lands: false when the money it brings was already
    // collected while it flew, so its model stays hidden. Unset: always shown.
    std::function<bool()> StillOnPile;
};

class TipsData : public EntityData {
public:
    TipsData();
    Vector3 Center{};
};

class VipLabelData : public EntityData {
public:
    VipLabelData();
    Ref<EntityLogic> Target;  // the customer it floats over
};

}  // namespace sk::game
