/*
 * Tracks whether the player is at the desk through trigger events, matching the object's name, and
 * clears the desk's money.
 */
#include "game/store/CheckstandComponent.h"

#include "game/services/GameEntry.h"
#include "engine/physics/Collider.h"
#include "engine/core/GameObject.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {
bool IsPlayer(const Collider& other) { return other.gameObject().name() == "Player"; }
}  // namespace

void CheckstandComponent::ResetMoney() {
    Money = 0;
    // Rises on every call, even when the desk held nothing, so it counts resets rather than sums
    // collected.
    ++m_Emptied;
    if (IStoreContext* store = GameEntry::Store) store->HideAllMoney();
}

void CheckstandComponent::OnTriggerEnter(Collider& other) {
    if (IsPlayer(other)) PlayerTakeon = true;
}

void CheckstandComponent::OnTriggerExit(Collider& other) {
    if (IsPlayer(other)) PlayerTakeon = false;
}

}  // namespace sk::game
