/*
 * Declares the store as one object with two faces: an IslandComponent with lifecycle hooks for the
 * engine, and an IStoreContext through which other code reads it. Values flow from the scene's
 * fields through the Load calls into the runtime fields, and from there out through the const
 * overrides. The two managers are owned through unique_ptr, while scene objects and components are
 * held as Ref. Level1 to Level3 differ from their base only in type name.
 */
#pragma once
// The store world: turns a level scene into a playable store. It registers
// itself, restores the player's purse and upgrades, sets up every locked
// function, places every fixture and drives the level's per-frame work.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene3d/ParticleSystem.h"
#include "game/model/ActivityConfig.h"
#include "game/world/IslandComponent.h"
#include "game/model/UpgradeConfig.h"
#include "game/model/UpgradeItem.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

class CheckstandComponent;
class CashierComponent;
class ShelfComponent;
class StorageComponent;
class ChangeLevelComponent;
class OpenUIComponent;
class CustomerManager;
class ParticleManager;
struct ItemCapacityModel;

class ShoppingGame : public IslandComponent, public IStoreContext {
public:
    ShoppingGame();
    ~ShoppingGame() override;

    // Level data (the scene file).
    Ref<GameObject> MainCharacterObject;
    std::vector<ActivityConfig> ActivityList;
    std::vector<UpgradeConfig> UpgradeList;
    game::OtherConfig OtherConfig;
    float GoodsFlySpeed = 0.3f;
    // Money that one visible piece stands for: at 20, a saved 95 shows 4 pieces. LoadCheckstand
    // takes 0 to mean no pieces.
    int32_t SingleMoneyPileAmount = 20;
    int32_t MachineMoneySpeed = 10;
    Ref<GameObject> UnlockParticle;
    // Goes into the save keys and the computed assistant ids, and its negative marks the desk's
    // money in the shelf data. Changing it cuts a level off from what was saved under the old
    // number.
    int32_t Level = 0;
    float CustomerAnimationSpeed = 1;
    int64_t GoodsPrice = 0;
    float PlayerMoveAnimationSpeed = 1;
    Ref<GameObject> YanHua;
    std::string VipBagMaterial;
    // Optional; if unset, the player stays where the scene put them.
    Ref<GameObject> BackPosition;
    Ref<ParticleSystem> StorageTriggerParticle;

    // Filled while the level loads.
    Ref<CheckstandComponent> Checkstand;
    Ref<CashierComponent> Cashier;
    // Filled by LoadUserData. Look entries up through GetUpgradeItem, which adds the level to the
    // key.
    UpgradeItemMap UpgradeItems;
    std::vector<Ref<ShelfComponent>> Shelfs;
    std::unique_ptr<game::CustomerManager> CustomerManager;
    float AssistantSpeed = 0;
    int32_t AssistantCapacity = 0;
    int32_t CustomerCapacity = 0;
    float CustomerSpeed = 0;
    // Stays 0 until an upgrade is saved; unlike VipTips it has no starting tier.
    int64_t ExtraMoney = 0;
    int64_t VipTips = 0;
    Ref<GameObject> MoneyPileOnDesk;
    Ref<StorageComponent> Storage;
    Ref<game::ChangeLevelComponent> ChangeLevelComponent;
    // Both are 0 until Init computes them, so no assistant may be loaded earlier.
    int32_t Assistant4Id = 0;
    int32_t Assistant5Id = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Init() override;
    void LoadPlayer();
    void LoadUserData();
    void LoadLockedFunctions();
    std::vector<const ActivityConfig*> LockedFunctions() const;
    void UnlockFunction(int32_t id) override;
    UpgradeItem* GetUpgradeItem(const std::string& key);
    void SaveUpgradeItems();
    OpenUIComponent* TriggerUIForm(const std::string& activityType, int32_t formId);
    void ChangeCameraView(GameObject* targetObject);
    void HideAllMoney() override;
    bool IsUnlocked(int32_t id) const override;

    // Fixture loading.
    void LoadStorage();
    // With firstInit the goods are switched off before the saved number is shown; without it they
    // keep their current state.
    void LoadShelf(bool firstInit);
    void LoadVendingMachine();
    void LoadUpgrade();
    void LoadVipUpgrade();
    void LoadCustomer();
    void LoadCheckstand();
    void LoadCashier();
    void LoadAllAssistant();
    void LoadAssistant(int32_t functionId);
    void LoadChangeLevel();

    // First record of a type, or null.
    const UpgradeConfig* FindUpgrade(const std::string& type) const;
    const ActivityConfig* FindActivity(const std::string& type) const;

    // What furniture and characters see of the store.
    StoreTuning Tuning() const override;
    const std::string& BagMaterial() const override { return VipBagMaterial; }
    const LockedFunctionConfig* FindLockedFunction(int32_t id) const override;
    const std::vector<ActivityConfig>& Activities() const override { return ActivityList; }
    const game::OtherConfig& Others() const override { return OtherConfig; }
    DefaultCharacter* Player() const override;
    const std::vector<Ref<ShelfComponent>>& ShelfList() const override { return Shelfs; }
    CheckstandComponent* Desk() const override;
    CashierComponent* DeskCashier() const override;
    GameObject* DeskMoneyPile() const override { return MoneyPileOnDesk.Get(); }
    StorageComponent* GoodsStorage() const override;
    ParticleSystem* StorageParticle() const override { return StorageTriggerParticle.Get(); }
    game::CustomerManager* Customers() const override { return CustomerManager.get(); }

    const char* TypeName() const override { return "ShoppingGame"; }
    static void Reflect(FieldList<ShoppingGame>& f);

private:
    // Besides the shelf stock, the list carries the desk's money. It is empty when there is no
    // settings store.
    std::vector<ItemCapacityModel> ReadShelfData() const;
    void OnFunctionUnlocked(const GameObject* target);

    std::unique_ptr<game::ParticleManager> m_ParticleManager;
    // 0 while there is no subscription.
    int m_UnlockToken = 0;
};

// Level stores without behaviour of their own; the number is the Level field.
class Level1 : public ShoppingGame {
public:
    const char* TypeName() const override { return "Level1"; }
    // Inherit takes over the field bindings of the base, so a scene can fill the same fields here.
    static void Reflect(FieldList<Level1>& f) { f.Inherit<ShoppingGame>(); }
};
class Level2 : public ShoppingGame {
public:
    const char* TypeName() const override { return "Level2"; }
    static void Reflect(FieldList<Level2>& f) { f.Inherit<ShoppingGame>(); }
};
class Level3 : public ShoppingGame {
public:
    const char* TypeName() const override { return "Level3"; }
    static void Reflect(FieldList<Level3>& f) { f.Inherit<ShoppingGame>(); }
};

}  // namespace sk::game
