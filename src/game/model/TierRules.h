#pragma once
// Starting values of the upgrade families: the value a level uses while
// nothing is saved. A family that is missing or has no tiers is a level
// configuration error: it is reported once and a safe value is used.
#include <string>

#include "game/model/UpgradeConfig.h"

namespace sk::game {

struct TierRules {
    static float StartingChargeSpeed(const UpgradeConfig* storage);        // largest interval
    static int32_t StartingPlayerCapacity(const UpgradeConfig* family);     // smallest capacity
    static int32_t SmallestCapacity(const std::vector<CapacityConfig>& tiers, const char* family);
    static float SmallestSpeed(const std::vector<SpeedConfig>& tiers, const char* family);
    static int64_t SmallestAmount(const std::vector<TipsConfig>& tiers, const char* family);
    static float LargestValue(const std::vector<VendingMachineUpgradeConfig>& tiers, const std::string& type);
    static float SmallestValue(const std::vector<VendingMachineUpgradeConfig>& tiers, const std::string& type);
    static void ReportMissing(const char* family);
};

}  // namespace sk::game
