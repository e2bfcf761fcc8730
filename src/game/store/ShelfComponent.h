#pragma once
// A display shelf: a fixed list of goods places; a shown place holds a good,
// a hidden one is empty. The player stocks it by standing in its trigger
// volume (one good per goods-fly interval), assistants through Takeon, and
// customers take goods one at a time through Takeoff. Places fill from the
// front and are taken from the front.
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene3d/TextMesh.h"

namespace sk::game {

class ShelfComponent : public Component {
public:
    int32_t Id = 0;
    std::vector<Ref<GameObject>> GoodsList;
    Ref<GameObject> EmptyIcon;
    Ref<TextMesh> CapacityLabel;
    Ref<EntityLogic> CurrentCustomer;   // the customer taking goods from it
    Ref<EntityLogic> CurrentAssistant;  // the assistant filling it
    Vector3 OperatePosition{};

    // Goods places shown in the hierarchy (a place under a hidden parent is empty).
    int GoodsCount() const;
    int Capacity() const { return static_cast<int>(GoodsList.size()); }
    // No place is hidden; a shelf without places is not full.
    bool IsFull() const;
    // No place is shown; a shelf without places is empty.
    bool IsEmpty() const;

    // Puts one good on the first empty place, flying in from `target` (a bag
    // slot of whoever hands it over; the giver has already let go of it).
    // False when the shelf is full.
    bool Takeon(GameObject* target);
    // Hands the first good on the shelf to a customer, who must have room
    // for it unless a VIP; the place of the good, or null.
    template <class Shopper>
        requires requires(Shopper* c) {
            c->IsVip();
            c->Capacity;
            c->AddBag();
        }
    GameObject* Takeoff(Shopper* customer) {
        if (!customer) return nullptr;
        return Takeoff(customer->IsVip(), customer->Capacity, [customer] { return customer->AddBag(); },
                       &customer->gameObject());
    }
    // The same for a customer given by its parts: its VIP flag, its carried
    // count (raised by one on success) and its next free bag slot (null: the
    // good lands on `fallback`).
    template <class NextSlot>
    GameObject* Takeoff(bool isVip, int32_t& carried, NextSlot&& nextSlot, GameObject* fallback) {
        GameObject* place = FirstPlace(true);
        if (!place) return nullptr;
        if (!isVip && carried >= CustomerLimit()) return nullptr;
        ++carried;
        place->SetActive(false);
        GameObject* landing = nextSlot();
        SendPackage(place->transform().Position(), landing ? landing : fallback, 0, SlotGrowSeconds, Vector3::One());
        return place;
    }

    // Seconds a landed good takes to grow on the shelf and in a customer's bag.
    static constexpr float PlaceGrowSeconds = 0.2f;
    static constexpr float SlotGrowSeconds = 0.1f;
    static constexpr float LabelPopSeconds = 0.3f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Time gathered toward the player's next good.
    float PlayerChargeTick() const { return m_PlayerChargeTick; }

    const char* TypeName() const override { return "ShelfComponent"; }
    static void Reflect(FieldList<ShelfComponent>& f) {
        f("Id", &ShelfComponent::Id)("GoodsList", &ShelfComponent::GoodsList)("EmptyIcon", &ShelfComponent::EmptyIcon)(
            "CapacityLabel", &ShelfComponent::CapacityLabel)("OperatePosition", &ShelfComponent::OperatePosition);
    }

private:
    // The first place in list order that is shown (or hidden), or null.
    GameObject* FirstPlace(bool shown) const;
    static int32_t CustomerLimit();
    static float GoodsFlySpeed();
    // Shows a package from `from` landing on `parent`, which grows to
    // `size` over `growSeconds` when it arrives.
    static void SendPackage(const Vector3& from, GameObject* parent, int32_t flightCase, float growSeconds,
                            const Vector3& size);
    // The size a place was built with: a good put back grows to it, not to 1
    // (a shelf's goods are small boxes inside the shelf).
    Vector3 RestScale(const GameObject* place);

    float m_PlayerChargeTick = 0;
    std::vector<std::pair<const GameObject*, Vector3>> m_RestScales;
    // What the label was last given: its text is written again only when the
    // count, the capacity or the label itself changes.
    Ref<TextMesh> m_LabelWritten;
    int m_LabelCount = -1;
    int m_LabelCapacity = -1;
};

}  // namespace sk::game
