#pragma once
// Short-lived visuals shown through the entity manager: flying packages and
// money, tips and the VIP label. Each flight is one tween sequence started
// when the entity is shown; the entity hides itself when it lands.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/Math.h"
#include "game/model/EntityData.h"

namespace sk::game {

// A goods package flying from its start point onto its landing node, in an
// arc a little above the higher of the two. A package landing on a shelf
// shrinks to a tenth of its size on the way.
class PackageEntity : public EntityLogic {
public:
    std::shared_ptr<PackageEntityData> Data;
    static constexpr float ArcHeight = 0.8f;
    static constexpr float ShelfLandingScale = 0.1f;
    void OnInit(const UserData& userData) override;
    void OnShow(const UserData& userData) override;
    void OnHide(bool isShutdown, const UserData& userData) override;
    const char* TypeName() const override { return "PackageEntity"; }

private:
    Vector3 m_BaseScale{1, 1, 1};  // the template's size, restored on every show
};

// A money bundle flying onto a pile, in an arc above the higher of its
// ends; the pile's hidden money model shows the moment it lands.
class MoneyEntity : public EntityLogic {
public:
    std::shared_ptr<MoneyData> Data;
    static constexpr float ArcHeight = 1.2f;
    // The flight takes this many goods-fly intervals.
    static constexpr float FlightIntervals = 4.0f;
    void OnShow(const UserData& userData) override;
    void OnHide(bool isShutdown, const UserData& userData) override;
    const char* TypeName() const override { return "MoneyEntity"; }
};

// A tip a VIP customer drops; the player picks it up by walking into it.
class Tips : public EntityLogic {
public:
    std::shared_ptr<TipsData> Data;
    static constexpr float JumpPower = 1.0f;
    static constexpr float JumpSeconds = 0.3f;
    void OnShow(const UserData& userData) override;
    void OnHide(bool isShutdown, const UserData& userData) override;
    void OnTriggerEnter(Collider& other) override;
    const char* TypeName() const override { return "Tips"; }
};

// The label over a VIP customer; it goes when its customer stops working.
class VipLabelEntity : public EntityLogic {
public:
    std::shared_ptr<VipLabelData> Data;
    static constexpr float HeightAboveCustomer = 3.0f;
    void OnShow(const UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    const char* TypeName() const override { return "VipLabelEntity"; }
};

// The record a show passed, as its own type; null when it is another.
template <class T>
std::shared_ptr<T> DataAs(const UserData& u) {
    if (auto* p = std::any_cast<std::shared_ptr<EntityData>>(&u)) return std::dynamic_pointer_cast<T>(*p);
    return nullptr;
}

// Places an entity's object where its record says.
void PlaceFromData(Component& logic, const EntityData& data);

}  // namespace sk::game
