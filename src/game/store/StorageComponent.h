#pragma once
// The fixture goods come from: while a character stands in its trigger
// volume it hands over one good per charge interval, shown as a package
// flying from the goods pile into the next bag slot. A ring on the floor
// shows how far the current interval has run. The timing lives on the
// character (its ChargeSpeed and ChargeTick); the storage keeps none.
#include "engine/physics/Collider.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class CharacterComponent;

class StorageComponent : public Component {
public:
    Ref<GameObject> SourceGoods;
    Vector3 OperatePosition{};
    Ref<GameObject> ProgressbarTransform;
    Ref<MeshRenderer> ProgressbarRenderer;

    // The ring is full at this angle and empty at 0.
    static constexpr float FullRingAngle = 361.0f;
    // Seconds a landed good takes to grow to full size in its slot.
    static constexpr float SlotGrowSeconds = 0.1f;

    // Trigger reactions run whether or not the storage is enabled; a
    // disabled storage shows its ring but hands out nothing.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    const char* TypeName() const override { return "StorageComponent"; }
    static void Reflect(FieldList<StorageComponent>& f) {
        f("SourceGoods", &StorageComponent::SourceGoods)("OperatePosition", &StorageComponent::OperatePosition)(
            "ProgressbarTransform", &StorageComponent::ProgressbarTransform)(
            "ProgressbarRenderer", &StorageComponent::ProgressbarRenderer);
    }

private:
    void SetRingShown(bool shown);
    void PublishChargeStopped();
    // Shows a package flying from the goods pile into `slot`.
    void SendPackage(GameObject* slot);
};

}  // namespace sk::game
