#pragma once
// Reading the saved objects of a level without trusting them. A save may
// have been edited by hand, written by an older build or damaged: every
// reader here keeps what it can, skips a malformed member with a warning that
// names the key and the member, and warns when a key holds the wrong type or
// a value out of range, naming the key and what was expected.
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/ItemCapacityModel.h"
#include "game/model/UpgradeItem.h"
#include "game/model/UserSetting.h"

namespace sk {
class SettingsStore;
}

namespace sk::game::SaveReader {

// "Setting.UserMoney": the decimal text of a whole amount from 0 up. Anything
// else reads as 0 with a warning; an amount past the 64-bit limit reads as
// the limit.
int64_t ReadMoney(const SettingsStore& store, const std::string& key);
// A JSON array of integer function ids; duplicates are dropped, keeping the
// first, in linear time.
std::vector<int32_t> ReadIdList(const SettingsStore& store, const std::string& key);
// A JSON array of {"Id", "Capacity"} objects.
std::vector<ItemCapacityModel> ReadCapacityList(const SettingsStore& store, const std::string& key);
// A JSON object of upgrade item key to {"Value": number}.
UpgradeItemMap ReadUpgradeItems(const SettingsStore& store, const std::string& key);
// "Setting.ChargeSpeed": seconds per good, finite, above 0 and at most an
// hour; anything else reads as 0 ("use the configured interval") with a warning.
float ReadChargeSpeed(const SettingsStore& store, const std::string& key);
// "Setting.MaxCapacity": goods carried, 0 to 100000; anything else reads as 0
// ("use the configured capacity") with a warning.
int32_t ReadCapacity(const SettingsStore& store, const std::string& key);
// The user record; a missing flag keeps its default.
UserSetting ReadUser(const SettingsStore& store, const std::string& key);

// Keeps the first of each id, in order, in linear time.
void RemoveDuplicates(std::vector<int32_t>& ids);

}  // namespace sk::game::SaveReader
