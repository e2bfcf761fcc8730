/*
 * Fills the bag of a character standing in the trigger volume. Entering zeroes the character's
 * ChargeTick and shows the ring if there is room; each physics step then adds time, turns the ring
 * and, past ChargeSpeed, asks the character for a bag slot and sends a package to it. A full bag
 * or leaving hides the ring and fires the stop event.
 */
#include "game/store/StorageComponent.h"

#include <cstdint>
#include <memory>

#include "game/store/CharacterComponent.h"
#include "game/model/PlayerChargeEvent.h"
#include "game/services/GameEntry.h"
#include "engine/core/Engine.h"
#include "engine/framework/EventBus.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "game/store/EntityShow.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

void StorageComponent::SetRingShown(bool shown) {
    if (GameObject* ring = ProgressbarTransform.Get()) ring->SetActive(shown);
}

void StorageComponent::PublishChargeStopped() {
    if (!GameEntry::Event.Need()) return;
    auto e = std::make_shared<PlayerChargeEvent>();
    e->Show = false;
    e->Progress = 0;
    // The sender is the event id cast to a pointer; it is a bare number and must not be
    // dereferenced.
    const void* sender = reinterpret_cast<const void*>(static_cast<intptr_t>(PlayerChargeEvent::EventId()));
    GameEntry::Event->Fire(sender, e);
}

void StorageComponent::OnTriggerEnter(Collider& other) {
    GameObject& go = other.gameObject();
    if (auto* character = go.GetComponent<CharacterComponent>()) {
        if (IStoreContext* store = GameEntry::Store)
            if (ParticleSystem* particle = store->StorageParticle()) particle->Play();
        character->ChargeTick = 0;
        if (character->Capacity < character->MaxCapacity) SetRingShown(true);
    }
}

void StorageComponent::OnTriggerStay(Collider& other) {
    if (!IsActiveAndEnabled()) return;
    auto* character = other.gameObject().GetComponent<CharacterComponent>();
    if (!character) return;
    // Checked before any time is added, so a full character's ChargeTick stands still.
    if (character->Capacity >= character->MaxCapacity) {
        PublishChargeStopped();
        SetRingShown(false);
        return;
    }
    character->ChargeTick += Engine::Get().clock().FixedDeltaTime();
    if (MeshRenderer* ring = ProgressbarRenderer.Get()) {
        ring->ClearProperties();
        // The angle shows what remains: half an interval gives 0.5 * 361 = 180.5. A ChargeSpeed of
        // 0 counts as a finished interval, which avoids dividing by zero.
        const float share = character->ChargeSpeed != 0 ? character->ChargeTick / character->ChargeSpeed : 1.0f;
        ring->SetFloat("_Angle", (1 - share) * FullRingAngle);
    }
    // At most one good per step; what is left over counts toward the next.
    if (character->ChargeTick > character->ChargeSpeed) {
        character->ChargeTick -= character->ChargeSpeed;
        // A refusal drops the carried rest, so the next try waits for a new interval; when AddBag
        // gives no slot, no package flies.
        if (character->Charging()) {
            if (GameObject* slot = character->AddBag()) SendPackage(slot);
        } else
            character->ChargeTick = 0;
    }
}

void StorageComponent::OnTriggerExit(Collider& other) {
    GameObject& go = other.gameObject();
    if (auto* character = go.GetComponent<CharacterComponent>()) {
        character->ChargeTick = 0;
        PublishChargeStopped();
        SetRingShown(false);
    }
}

void StorageComponent::SendPackage(GameObject* slot) {
    auto data = std::make_shared<PackageEntityData>(EntityShow::GenerateSerialId(GameEntry::Entity.Need()));
    // Without a pile the package keeps the start position its data came with.
    if (GameObject* pile = SourceGoods.Get()) data->NewPosition = pile->transform().Position();
    data->Parent = slot;
    Ref<GameObject> landing(slot);
    data->Callback = [landing] {
        if (GameObject* s = landing.Get()) DOScale(s->transform(), 1.0f, SlotGrowSeconds);
    };
    EntityShow::ShowPackage(GameEntry::Entity.Need(), data);
}

}  // namespace sk::game
