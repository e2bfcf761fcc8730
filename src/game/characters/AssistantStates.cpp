/*
 * Runs the assistant's round: walk to the storage, load to the limit, wait for a shelf, walk
 * there, unload, and return to the storage. The states share their data through the assistant,
 * mainly Capacity and TargetShelf, and keep only their own tick counters. TargetShelf is chosen on
 * entering the shelf walk and is still used while unloading, although the claim on the shelf has
 * ended by then.
 */
#include "game/characters/AssistantStates.h"

#include <memory>

#include "game/store/CharacterComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/services/GameEntry.h"
#include "engine/tween/Tween.h"
#include "game/characters/EntityExtension.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {

IStoreContext* World() { return GameEntry::Store; }

bool StoragePosition(Vector3& out) {
    IStoreContext* world = World();
    StorageComponent* storage = world ? world->GoodsStorage() : nullptr;
    if (!storage) return false;
    out = storage->transform().Position();
    return true;
}

int32_t CarryLimit() { return World() ? World()->Tuning().AssistantCapacity : 0; }

}  // namespace

void AssistantFindStorageState::OnEnter(AssistantFsm& fsm) { fsm.Owner()->Move(); }

void AssistantFindStorageState::OnUpdate(AssistantFsm& fsm, float, float) {
    Assistant& a = *fsm.Owner();
    Vector3 storage;
    // With no storage to walk to, the state simply tries again on the next update.
    if (!StoragePosition(storage)) return;
    if (a.HasArrived(storage, ArriveDistance)) {
        a.Stop();
        ChangeState<AssistantChargeState>(fsm);
        return;
    }
    a.WalkTo(storage, true);
}

void AssistantChargeState::OnEnter(AssistantFsm& fsm) {
    m_Tick = 0;
    fsm.Owner()->Stop();
}

void AssistantChargeState::OnUpdate(AssistantFsm& fsm, float elapseSeconds, float) {
    Assistant& a = *fsm.Owner();
    IStoreContext* world = World();
    CharacterComponent* player = world ? world->Player() : nullptr;
    // Without a player the interval is 0, so one good is loaded on each update.
    float interval = player ? player->ChargeSpeed : 0.0f;
    m_Tick += elapseSeconds;
    if (m_Tick < interval) return;
    // One good per frame at most, however long the frame.
    m_Tick -= interval;
    // The good counts from this moment; the flying package is only its picture, and Capacity does
    // not wait for it to land.
    if (a.Charging()) {
        GameObject* slot = a.AddBag();
        a.Stop();
        Vector3 from;
        if (slot && StoragePosition(from)) {
            auto package = std::make_shared<PackageEntityData>(EntityExtension::GenerateSerialId(GameEntry::Entity.Need()));
            package->SetPosition(from);
            package->NewPosition = from;
            package->Parent = slot;
            // The slot may be gone before the package lands, so the callback holds a Ref and
            // checks it.
            Ref<GameObject> landing(slot);
            package->Callback = [landing] {
                if (GameObject* s = landing.Get()) DOScale(s->transform(), 1.0f, 0.1f);
            };
            EntityExtension::ShowPackage(GameEntry::Entity.Need(), package);
        }
    }
    // Tested after loading, so the good that reaches the limit also ends the state in the same
    // update.
    if (a.Capacity >= CarryLimit()) ChangeState<AssistantWaitState>(fsm);
}

void AssistantWaitState::OnEnter(AssistantFsm& fsm) { fsm.Owner()->Stop(); }

void AssistantWaitState::OnUpdate(AssistantFsm& fsm, float, float) {
    Assistant& a = *fsm.Owner();
    if (a.Capacity <= 0) {
        ChangeState<AssistantFindStorageState>(fsm);
        return;
    }
    // The shelf state makes its own choice when it is entered.
    if (a.GetFreeShelf()) ChangeState<AssistantFindShelfState>(fsm);
}

void AssistantFindShelfState::OnInit(AssistantFsm& fsm) { SelfFsm = &fsm; }

void AssistantFindShelfState::OnEnter(AssistantFsm& fsm) {
    Assistant& a = *fsm.Owner();
    ShelfComponent* shelf = a.GetFreeShelf();
    a.TargetShelf = shelf;
    if (!shelf) {
        // Nothing is claimed yet at this point, so leaving has no claim to release.
        ChangeState<AssistantFindStorageState>(fsm);
        return;
    }
    shelf->CurrentAssistant = &a;
    a.Move();
    a.Agent().SetDestination(shelf->OperatePosition);
}

void AssistantFindShelfState::OnUpdate(AssistantFsm& fsm, float, float) {
    Assistant& a = *fsm.Owner();
    ShelfComponent* shelf = a.TargetShelf.Get();
    if (!shelf) {
        ChangeState<AssistantFindStorageState>(fsm);
        return;
    }
    if (a.HasArrived(shelf->OperatePosition, ArriveDistance)) {
        ChangeState<AssistantTakeonState>(fsm);
        return;
    }
    a.WalkTo(shelf->OperatePosition, true);
}

void AssistantFindShelfState::OnLeave(AssistantFsm& fsm, bool) {
    Assistant& a = *fsm.Owner();
    // Releases the shelf only if the claim is still this assistant's own. TargetShelf stays set
    // because unloading needs it, and from here on another assistant may claim the same shelf.
    if (ShelfComponent* shelf = a.TargetShelf.Get())
        if (shelf->CurrentAssistant == &a) shelf->CurrentAssistant = nullptr;
}

void AssistantTakeonState::OnEnter(AssistantFsm& fsm) {
    m_Tick = 0;
    fsm.Owner()->Stop();
}

void AssistantTakeonState::OnUpdate(AssistantFsm& fsm, float, float) {
    Assistant& a = *fsm.Owner();
    ++m_Tick;
    // Counts updates, not seconds: with an interval of 10, three goods go out on updates 10, 20
    // and 30, and update 40 finds none left. The first test also prevents a modulo by zero.
    if (CheckInterval <= 0 || m_Tick % CheckInterval != 0) return;
    GameObject* slot = nullptr;
    if (a.Capacity > 0) {
        // The count and the visible slot go down together, and a refused good restores both
        // through Takeon.
        --a.Capacity;
        slot = a.TakeBag();
    }
    if (!slot) {
        ChangeState<AssistantFindStorageState>(fsm);
        return;
    }
    ShelfComponent* shelf = a.TargetShelf.Get();
    if (shelf && shelf->Takeon(slot)) return;
    // Filled by somebody else meanwhile: the good goes back into the hands.
    a.Takeon();
    // The claim ended with the walk, so the new search may consider this shelf again if it has
    // room by then.
    ChangeState<AssistantFindShelfState>(fsm);
}

}  // namespace sk::game
