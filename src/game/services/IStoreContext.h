#pragma once
// What the open store offers the furniture and the figures in it: its tuning
// values as they stand now, its functions to unlock, its player and the few
// fixtures they look for. The store world implements it and fills the
// registry's Store slot while its level is open; furniture (game/store) and
// characters (game/characters) use only this, never the store world itself.
//
// The fixtures are named here by declaration only: this room never uses them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/model/ActivityConfig.h"
#include "game/model/UpgradeConfig.h"

namespace sk {
class GameObject;
class ParticleSystem;
}  // namespace sk

namespace sk::game {

class DefaultCharacter;
class ShelfComponent;
class CheckstandComponent;
class CashierComponent;
class StorageComponent;
class CustomerManager;

// The store's tuning values; upgrades raise some of them while it is open.
struct StoreTuning {
    int32_t Level = 0;
    float GoodsFlySpeed = 0.3f;        // seconds per good flown
    int32_t SingleMoneyPileAmount = 20;
    int32_t MachineMoneySpeed = 10;    // a vending machine's earning per interval
    int64_t GoodsPrice = 0;
    int64_t ExtraMoney = 0;            // added to every sale by upgrades
    int64_t VipTips = 0;
    float CustomerAnimationSpeed = 1;
    float PlayerMoveAnimationSpeed = 1;
    float CustomerSpeed = 0;
    int32_t CustomerCapacity = 0;      // goods a customer takes at most
    float AssistantSpeed = 0;
    int32_t AssistantCapacity = 0;     // goods an assistant carries at most
};

class IStoreContext {
public:
    virtual ~IStoreContext() = default;

    virtual StoreTuning Tuning() const = 0;
    // Material of the carried bags when the level dresses them; empty when not.
    virtual const std::string& BagMaterial() const = 0;

    // The function unlocking.
    virtual bool IsUnlocked(int32_t id) const = 0;
    virtual void UnlockFunction(int32_t id) = 0;
    // The locked-function record with this id, or null.
    virtual const LockedFunctionConfig* FindLockedFunction(int32_t id) const = 0;

    // The level's records and the fixtures placed from them.
    virtual const std::vector<ActivityConfig>& Activities() const = 0;
    virtual const game::OtherConfig& Others() const = 0;
    virtual DefaultCharacter* Player() const = 0;
    virtual const std::vector<Ref<ShelfComponent>>& ShelfList() const = 0;
    virtual CheckstandComponent* Desk() const = 0;
    virtual CashierComponent* DeskCashier() const = 0;
    virtual GameObject* DeskMoneyPile() const = 0;
    virtual StorageComponent* GoodsStorage() const = 0;
    // Played when a figure steps into the storage; null when the level has none.
    virtual ParticleSystem* StorageParticle() const = 0;
    virtual game::CustomerManager* Customers() const = 0;

    // Hides every pile of money lying on the checkstand.
    virtual void HideAllMoney() = 0;
};

}  // namespace sk::game
