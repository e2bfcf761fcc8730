#pragma once
// One activity of a level: a fixture or a trigger zone, with the sub-record of
// its type. Records are level data read from the scene file.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/scene3d/TextMesh.h"
#include "game/model/ActivityItemBase.h"

namespace sk::game {

struct CheckstandConfig {
    // Where the cashier or the player stands to serve (the desk's marked spot).
    Ref<GameObject> OperatePosition;
    Ref<GameObject> MoneyPileOnDesk;
    // Where customers wait to pay: across the desk from the one serving, so
    // they never stand on the spot the player must reach. Without it they
    // wait at the operating point.
    Ref<GameObject> QueuePosition;
    static void Reflect(FieldList<CheckstandConfig>& f) {
        f("OperatePosition", &CheckstandConfig::OperatePosition)("MoneyPileOnDesk", &CheckstandConfig::MoneyPileOnDesk)(
            "QueuePosition", &CheckstandConfig::QueuePosition);
    }
    // The point a customer walks to before paying.
    GameObject* WaitingPoint() const { return QueuePosition ? QueuePosition.Get() : OperatePosition.Get(); }
};

struct ShelfConfig : ActivityItemBase {
    std::vector<Ref<GameObject>> GoodsList;
    Ref<GameObject> OperatePosition;
    Ref<GameObject> EmptyIcon;
    Ref<TextMesh> CapacityLabel;
    static void Reflect(FieldList<ShelfConfig>& f) {
        f("GoodsList", &ShelfConfig::GoodsList)("OperatePosition", &ShelfConfig::OperatePosition)(
            "EmptyIcon", &ShelfConfig::EmptyIcon)("CapacityLabel", &ShelfConfig::CapacityLabel);
    }
};

struct VendingMachineConfig : ActivityItemBase {
    Ref<GameObject> Money;
    Ref<TextMesh> Label;
    Ref<GameObject> FullIcon;
    Ref<TextMesh> TitleLabel;
    static void Reflect(FieldList<VendingMachineConfig>& f) {
        f("Money", &VendingMachineConfig::Money)("Label", &VendingMachineConfig::Label)(
            "FullIcon", &VendingMachineConfig::FullIcon)("TitleLabel", &VendingMachineConfig::TitleLabel);
    }
};

struct VipUpgradeConfig {
    static void Reflect(FieldList<VipUpgradeConfig>&) {}
};

struct LockedFunctionConfig : ActivityItemBase {
    int32_t Id = 0;
    Ref<GameObject> TargetObject;
    int64_t Price = 0;
    std::vector<Ref<GameObject>> HideObjects;
    Ref<TextMesh> PriceLabel;
    static void Reflect(FieldList<LockedFunctionConfig>& f) {
        f("Id", &LockedFunctionConfig::Id)("TargetObject", &LockedFunctionConfig::TargetObject)(
            "Price", &LockedFunctionConfig::Price)("HideObjects", &LockedFunctionConfig::HideObjects)(
            "PriceLabel", &LockedFunctionConfig::PriceLabel);
    }
};

struct ChangeLevelConfig {
    int32_t TargetLevel = 0;
    static void Reflect(FieldList<ChangeLevelConfig>& f) { f("TargetLevel", &ChangeLevelConfig::TargetLevel); }
};

struct ActivityConfig {
    Ref<GameObject> TargetObject;
    std::string ActivityType;
    bool ShowCheckstand = false;
    game::CheckstandConfig CheckstandConfig;
    bool ShowStorage = false;
    Ref<GameObject> StorageOutPosition;
    Ref<GameObject> StorageOperatePosition;
    Ref<GameObject> ChargeProgressbar;
    bool ShowUpgrade = false;
    bool ShowShelf = false;
    game::ShelfConfig ShelfConfig;
    bool ShowVendingMachine = false;
    game::VendingMachineConfig VendingMachineConfig;
    bool ShowVipUpgrade = false;
    game::VipUpgradeConfig VipUpgradeConfig;
    bool ShowLockedFunction = false;
    // Absent in content means the record was left empty.
    bool HasLockedFunctionConfig = false;
    game::LockedFunctionConfig LockedFunctionConfig;
    bool ShowChangeLevel = false;
    game::ChangeLevelConfig ChangeLevelConfig;

    // The editor's type dropdown: (label, value).
    static const std::vector<std::pair<std::string, std::string>> ActivityTypes;

    // Sets each Show switch to whether ActivityType is its type.
    void OnActivityTypeValueChanged();
    // Called by the content loader once the record is read, as the editor would.
    void OnLoaded() { OnActivityTypeValueChanged(); }

    static void Reflect(FieldList<ActivityConfig>& f);
};

}  // namespace sk::game
