/*
 * Picks one starting value out of a list of upgrade tiers by scanning all of it, so the order of
 * the tiers in the configuration does not matter. With nothing to scan, a picker logs a warning
 * that names the family and returns a fixed fallback.
 */
#include "game/model/TierRules.h"

#include <limits>

#include "engine/core/Log.h"

namespace sk::game {

void TierRules::ReportMissing(const char* family) {
    Log::Warning("The upgrade family '{}' is missing or has no tiers; a default value is used.", family);
}

float TierRules::StartingChargeSpeed(const UpgradeConfig* storage) {
    if (!storage || storage->StorageConfig.ChargeSpeedList.empty()) {
        ReportMissing("Storage");
        return 1.0f;
    }
    // The value is an interval, so the largest is the slowest start: 0.5, 0.3 and 0.2 give 0.5.
    // Calling front() is allowed because an empty list has already returned.
    float best = storage->StorageConfig.ChargeSpeedList.front().Speed;
    for (auto& t : storage->StorageConfig.ChargeSpeedList) best = std::max(best, t.Speed);
    return best;
}

int32_t TierRules::StartingPlayerCapacity(const UpgradeConfig* family) {
    // Only the null pointer is handled here; SmallestCapacity reports an empty list.
    if (!family) {
        ReportMissing("PlayerCapacity");
        return 1;
    }
    return SmallestCapacity(family->PlayerCapacityConfig, "PlayerCapacity");
}

int32_t TierRules::SmallestCapacity(const std::vector<CapacityConfig>& tiers, const char* family) {
    if (tiers.empty()) {
        ReportMissing(family);
        return 1;
    }
    // At least one tier exists here, so the result is a tier's own capacity: 8, 3 and 5 give 3.
    int32_t best = std::numeric_limits<int32_t>::max();
    for (auto& t : tiers) best = std::min(best, t.Capacity);
    return best;
}

float TierRules::SmallestSpeed(const std::vector<SpeedConfig>& tiers, const char* family) {
    if (tiers.empty()) {
        ReportMissing(family);
        return 1.0f;
    }
    float best = std::numeric_limits<float>::max();
    for (auto& t : tiers) best = std::min(best, t.Speed);
    return best;
}

int64_t TierRules::SmallestAmount(const std::vector<TipsConfig>& tiers, const char* family) {
    if (tiers.empty()) {
        ReportMissing(family);
        return 0;
    }
    int64_t best = std::numeric_limits<int64_t>::max();
    for (auto& t : tiers) best = std::min(best, t.Amount);
    return best;
}

float TierRules::LargestValue(const std::vector<VendingMachineUpgradeConfig>& tiers, const std::string& type) {
    // Tells a real match from the placeholder 0 in best, so the first matching tier is taken as it
    // is, even if its value is negative.
    bool any = false;
    float best = 0;
    for (auto& t : tiers)
        if (t.UpgradeType == type) {
            best = any ? std::max(best, t.Value) : t.Value;
            any = true;
        }
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // the call to read its c_str().
    if (!any) ReportMissing(("VendingMachineUpgrade/" + type).c_str());
    return any ? best : 1.0f;
}

float TierRules::SmallestValue(const std::vector<VendingMachineUpgradeConfig>& tiers, const std::string& type) {
    // Without this flag the placeholder 0 would win every comparison with a positive value: 20 and
    // 50 must give 20, not 0.
    bool any = false;
    float best = 0;
    for (auto& t : tiers)
        if (t.UpgradeType == type) {
            best = any ? std::min(best, t.Value) : t.Value;
            any = true;
        }
    if (!any) ReportMissing(("VendingMachineUpgrade/" + type).c_str());
    return any ? best : 100000.0f;
}

}  // namespace sk::game
