/*
 * Describes a level's purchasable upgrades as plain records, each with a static Reflect that lists
 * its fields under string keys. UpgradeConfig combines the cashier, assistant, storage and tier
 * records, pairing each with a Show flag. Its OnLoaded passes straight on to
 * OnUpgradeTypeValueChanged, so one handler serves both loading and a change of UpgradeType.
 * OtherConfig stands apart from it and holds start positions and move speeds.
 */
#pragma once
// An upgrade family of a level: what the panels sell, with its tiers.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/model/ActivityItemBase.h"

namespace sk::game {

// Reflect lists the three fields declared here and none from ActivityItemBase.
struct CashierConfig : ActivityItemBase {
    int32_t Id = 0;
    int32_t Price = 0;
    Ref<GameObject> TargetObject;
    static void Reflect(FieldList<CashierConfig>& f) {
        // The keys are separate from the member names, so renaming a member leaves its key as it
        // was. A new field stays unknown to reflection until it is listed here.
        f("Id", &CashierConfig::Id)("Price", &CashierConfig::Price)("TargetObject", &CashierConfig::TargetObject);
    }
};

// Price is 32-bit here and in CashierConfig, unlike the 64-bit prices of the tier records, so it
// cannot hold more than 2147483647.
struct AssistantConfig {
    int32_t Id = 0;
    int32_t Price = 0;
    static void Reflect(FieldList<AssistantConfig>& f) { f("Id", &AssistantConfig::Id)("Price", &AssistantConfig::Price); }
};

// A faster tier carries a lower number: 0.5 means two goods a second, 2 means one good every two
// seconds.
struct ChargeLevel {
    float Speed = 0;  // seconds between two goods; smaller is faster
    int64_t Price = 0;
    static void Reflect(FieldList<ChargeLevel>& f) { f("Speed", &ChargeLevel::Speed)("Price", &ChargeLevel::Price); }
};

// The list has a struct of its own, so it is nested one level deeper than the tier vectors
// UpgradeConfig holds directly.
struct StorageConfig {
    std::vector<ChargeLevel> ChargeSpeedList;
    static void Reflect(FieldList<StorageConfig>& f) { f("ChargeSpeedList", &StorageConfig::ChargeSpeedList); }
};

// Shared by the player, assistant and customer capacity lists, so a change here reaches all three.
struct CapacityConfig {
    int64_t Price = 0;
    int32_t Capacity = 0;
    static void Reflect(FieldList<CapacityConfig>& f) { f("Price", &CapacityConfig::Price)("Capacity", &CapacityConfig::Capacity); }
};

struct SpeedConfig {
    int64_t Price = 0;
    float Speed = 0;
    static void Reflect(FieldList<SpeedConfig>& f) { f("Price", &SpeedConfig::Price)("Speed", &SpeedConfig::Speed); }
};

struct VendingMachineUpgradeConfig {
    int64_t Price = 0;
    std::string UpgradeType;  // "Capacity" or "Speed"
    // One float serves both upgrade types; whole capacities are exact up to 16777216.
    float Value = 0;
    static const std::vector<std::pair<std::string, std::string>> UpgradeTypes;
    static void Reflect(FieldList<VendingMachineUpgradeConfig>& f) {
        f("Price", &VendingMachineUpgradeConfig::Price)("UpgradeType", &VendingMachineUpgradeConfig::UpgradeType)(
            "Value", &VendingMachineUpgradeConfig::Value);
    }
};

struct VipCountConfig {
    int64_t Price = 0;
    int32_t Count = 0;
    static void Reflect(FieldList<VipCountConfig>& f) { f("Price", &VipCountConfig::Price)("Count", &VipCountConfig::Count); }
};

// Shared by VipTipsConfig and ExtraMoneyConfig.
struct TipsConfig {
    int64_t Price = 0;
    int64_t Amount = 0;
    static void Reflect(FieldList<TipsConfig>& f) { f("Price", &TipsConfig::Price)("Amount", &TipsConfig::Amount); }
};

struct UpgradeConfig : ActivityItemBase {
    std::string UpgradeType;
    bool ShowCashier = false;
    bool HasCashierConfig = false;  // absent in content means the record was left empty
    // The member takes the name of its type, so inside this struct the plain name means the member
    // and the type needs the game:: prefix.
    game::CashierConfig CashierConfig;
    bool ShowAssistant1 = false;
    game::AssistantConfig AssistantConfig1;
    bool ShowAssistant2 = false;
    game::AssistantConfig AssistantConfig2;
    bool ShowAssistant3 = false;
    game::AssistantConfig AssistantConfig3;
    bool ShowStorage = false;
    game::StorageConfig StorageConfig;
    bool ShowPlayerCapacity = false;
    std::vector<CapacityConfig> PlayerCapacityConfig;
    bool ShowAssistantCapacity = false;
    std::vector<CapacityConfig> AssistantCapacityConfig;
    bool ShowAssistantSpeed = false;
    std::vector<SpeedConfig> AssistantSpeedConfig;
    bool ShowVendingMachineUpgradeConfig = false;
    std::vector<game::VendingMachineUpgradeConfig> VendingMachineUpgradeConfig;
    bool ShowCustomerCapacity = false;
    std::vector<CapacityConfig> CustomerCapacityConfig;
    bool ShowCustomerSpeed = false;
    std::vector<SpeedConfig> CustomerSpeedConfig;
    bool ShowVipCount = false;
    std::vector<game::VipCountConfig> VipCountConfig;
    bool ShowVipTips = false;
    std::vector<TipsConfig> VipTipsConfig;
    bool ShowExtraMoney = false;
    std::vector<TipsConfig> ExtraMoneyConfig;

    static const std::vector<std::pair<std::string, std::string>> UpgradeTypes;
    void OnUpgradeTypeValueChanged();
    void OnLoaded() { OnUpgradeTypeValueChanged(); }
    static void Reflect(FieldList<UpgradeConfig>& f);
};

struct CustomerConfig {
    Ref<GameObject> BornPosition;
    float MoveSpeed = 0;
    static void Reflect(FieldList<CustomerConfig>& f) {
        f("BornPosition", &CustomerConfig::BornPosition)("MoveSpeed", &CustomerConfig::MoveSpeed);
    }
};

// The assistants reuse CustomerConfig, so AssistantConfig1 here is a position and a speed, not the
// Id and Price record that has the same member name in UpgradeConfig.
struct OtherConfig {
    game::CustomerConfig CustomerConfig;
    game::CustomerConfig AssistantConfig1;
    game::CustomerConfig AssistantConfig2;
    game::CustomerConfig AssistantConfig3;
    static void Reflect(FieldList<OtherConfig>& f) {
        f("CustomerConfig", &OtherConfig::CustomerConfig)("AssistantConfig1", &OtherConfig::AssistantConfig1)(
            "AssistantConfig2", &OtherConfig::AssistantConfig2)("AssistantConfig3", &OtherConfig::AssistantConfig3);
    }
};

}  // namespace sk::game
