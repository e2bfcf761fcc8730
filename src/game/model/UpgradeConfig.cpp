/*
 * Defines the upgrade type names, the flags that follow from the chosen type, and the field list
 * by which an upgrade entry is read. The second text of a pair is the value that UpgradeType is
 * compared with, so a new type needs its pair, its flag and its fields in Reflect. Reflect treats
 * the flags as plain fields and does not work them out from the type.
 */
#include "game/model/UpgradeConfig.h"

namespace sk::game {

// The second text is the value; TierRules compares a tier's UpgradeType with the requested type
// exactly, so changing a text here means changing the data and the callers with it.
const std::vector<std::pair<std::string, std::string>> VendingMachineUpgradeConfig::UpgradeTypes = {
    {"容量", "Capacity"}, {"出钱间隔 秒", "Speed"}};

const std::vector<std::pair<std::string, std::string>> UpgradeConfig::UpgradeTypes = {
    {"收银员", "Cashier"},           {"导购员1", "Assistant1"},     {"导购员2", "Assistant2"},
    {"导购员3", "Assistant3"},        {"玩家负重", "PlayerCapacity"}, {"仓库", "Storage"},
    {"导购速度", "AssistantSpeed"},   {"导购负重", "AssistantCapacity"},
    {"自动售货机", "VendingMachineUpgrade"}, {"VIP数量", "VipCount"}, {"VIP小费", "VipTips"},
    {"顾客负重", "CustomerCapacity"}, {"顾客速度", "CustomerSpeed"}, {"商品附加费", "ExtraMoney"},
};

// Recomputes every flag, so choosing a new type also clears the flag of the old one. "Storage"
// leaves only ShowStorage true; an empty or unknown type, or one in different case, leaves them
// all false.
void UpgradeConfig::OnUpgradeTypeValueChanged() {
    const std::string& t = UpgradeType;
    ShowCashier = t == "Cashier";
    ShowAssistant1 = t == "Assistant1";
    ShowAssistant2 = t == "Assistant2";
    ShowAssistant3 = t == "Assistant3";
    ShowPlayerCapacity = t == "PlayerCapacity";
    ShowStorage = t == "Storage";
    ShowAssistantSpeed = t == "AssistantSpeed";
    ShowAssistantCapacity = t == "AssistantCapacity";
    ShowVendingMachineUpgradeConfig = t == "VendingMachineUpgrade";
    ShowVipCount = t == "VipCount";
    ShowVipTips = t == "VipTips";
    ShowCustomerCapacity = t == "CustomerCapacity";
    ShowCustomerSpeed = t == "CustomerSpeed";
    ShowExtraMoney = t == "ExtraMoney";
}

void UpgradeConfig::Reflect(FieldList<UpgradeConfig>& f) {
    // The config blocks are listed whatever the flags say, so a block is not skipped because its
    // flag is off.
    f("UpgradeType", &UpgradeConfig::UpgradeType)("ShowCashier", &UpgradeConfig::ShowCashier)
        .Custom("CashierConfig",
                [](UpgradeConfig& u, const nlohmann::json& j, ReadContext& c) {
                    // Records whether the entry carried a cashier block, which the contents of
                    // CashierConfig alone could not tell. It is set before the block is read, so
                    // it is true even when that read fails.
                    u.HasCashierConfig = !j.is_null();
                    // Null returns true at once and leaves CashierConfig as it was; for anything
                    // else the result of ReadValue is passed on.
                    return j.is_null() || ReadValue(j, u.CashierConfig, c);
                })("ShowAssistant1", &UpgradeConfig::ShowAssistant1)("AssistantConfig1", &UpgradeConfig::AssistantConfig1)(
            "ShowAssistant2", &UpgradeConfig::ShowAssistant2)("AssistantConfig2", &UpgradeConfig::AssistantConfig2)(
            "ShowAssistant3", &UpgradeConfig::ShowAssistant3)("AssistantConfig3", &UpgradeConfig::AssistantConfig3)(
            "ShowStorage", &UpgradeConfig::ShowStorage)("StorageConfig", &UpgradeConfig::StorageConfig)(
            "ShowPlayerCapacity", &UpgradeConfig::ShowPlayerCapacity)(
            "PlayerCapacityConfig", &UpgradeConfig::PlayerCapacityConfig)(
            "ShowAssistantCapacity", &UpgradeConfig::ShowAssistantCapacity)(
            "AssistantCapacityConfig", &UpgradeConfig::AssistantCapacityConfig)(
            "ShowAssistantSpeed", &UpgradeConfig::ShowAssistantSpeed)(
            "AssistantSpeedConfig", &UpgradeConfig::AssistantSpeedConfig)(
            "ShowVendingMachineUpgradeConfig", &UpgradeConfig::ShowVendingMachineUpgradeConfig)(
            "VendingMachineUpgradeConfig", &UpgradeConfig::VendingMachineUpgradeConfig)(
            "ShowCustomerCapacity", &UpgradeConfig::ShowCustomerCapacity)(
            "CustomerCapacityConfig", &UpgradeConfig::CustomerCapacityConfig)(
            "ShowCustomerSpeed", &UpgradeConfig::ShowCustomerSpeed)(
            "CustomerSpeedConfig", &UpgradeConfig::CustomerSpeedConfig)("ShowVipCount", &UpgradeConfig::ShowVipCount)(
            "VipCountConfig", &UpgradeConfig::VipCountConfig)("ShowVipTips", &UpgradeConfig::ShowVipTips)(
            "VipTipsConfig", &UpgradeConfig::VipTipsConfig)("ShowExtraMoney", &UpgradeConfig::ShowExtraMoney)(
            "ExtraMoneyConfig", &UpgradeConfig::ExtraMoneyConfig);
}

}  // namespace sk::game
