/*
 * Maps the scene file's field names to an activity record and derives its Show switches from the
 * type string. The switches can be read from the file too, but OnLoaded computes them again
 * afterwards, so ActivityType has the last word.
 */
#include "game/model/ActivityConfig.h"

namespace sk::game {

// The second string of each pair is the stored value and must match the literals compared in
// OnActivityTypeValueChanged exactly; the first is only the label.
const std::vector<std::pair<std::string, std::string>> ActivityConfig::ActivityTypes = {
    {"收银台", "Checkstand"},       {"升级点", "Upgrade"},        {"服装展台", "Shelf"},
    {"自动售货机", "VendingMachine"}, {"VIP升级点", "VipUpgrade"},  {"解锁功能", "LockedFunction"},
    {"切换关卡", "ChangeLevel"},     {"仓库", "Storage"},
};

void ActivityConfig::OnActivityTypeValueChanged() {
    // The comparisons are exact and exclude each other, so at most one switch is on. "Shelf" sets
    // ShowShelf and clears the other seven; an empty or unknown type clears them all.
    ShowCheckstand = ActivityType == "Checkstand";
    ShowStorage = ActivityType == "Storage";
    ShowUpgrade = ActivityType == "Upgrade";
    ShowShelf = ActivityType == "Shelf";
    ShowVendingMachine = ActivityType == "VendingMachine";
    ShowVipUpgrade = ActivityType == "VipUpgrade";
    ShowLockedFunction = ActivityType == "LockedFunction";
    ShowChangeLevel = ActivityType == "ChangeLevel";
}

void ActivityConfig::Reflect(FieldList<ActivityConfig>& f) {
    f("TargetObject", &ActivityConfig::TargetObject)("ActivityType", &ActivityConfig::ActivityType)(
        "ShowCheckstand", &ActivityConfig::ShowCheckstand)("CheckstandConfig", &ActivityConfig::CheckstandConfig)(
        "ShowStorage", &ActivityConfig::ShowStorage)("StorageOutPosition", &ActivityConfig::StorageOutPosition)(
        "StorageOperatePosition", &ActivityConfig::StorageOperatePosition)(
        "ChargeProgressbar", &ActivityConfig::ChargeProgressbar)("ShowUpgrade", &ActivityConfig::ShowUpgrade)(
        "ShowShelf", &ActivityConfig::ShowShelf)("ShelfConfig", &ActivityConfig::ShelfConfig)(
        "ShowVendingMachine", &ActivityConfig::ShowVendingMachine)(
        "VendingMachineConfig", &ActivityConfig::VendingMachineConfig)(
        "ShowVipUpgrade", &ActivityConfig::ShowVipUpgrade)("VipUpgradeConfig", &ActivityConfig::VipUpgradeConfig)(
        "ShowLockedFunction", &ActivityConfig::ShowLockedFunction)
        .Custom("LockedFunctionConfig",
                [](ActivityConfig& a, const nlohmann::json& j, ReadContext& c) {
                    // Null is accepted as a valid empty record. The sub-record's fields are not
                    // reset, so readers test HasLockedFunctionConfig before using them, as the
                    // guide's Reveal does.
                    if (j.is_null()) {
                        a.HasLockedFunctionConfig = false;
                        return true;
                    }
                    a.HasLockedFunctionConfig = true;
                    return ReadValue(j, a.LockedFunctionConfig, c);
                })(
            "ShowChangeLevel", &ActivityConfig::ShowChangeLevel)("ChangeLevelConfig", &ActivityConfig::ChangeLevelConfig);
}

}  // namespace sk::game
