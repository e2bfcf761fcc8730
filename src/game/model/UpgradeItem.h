#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace sk::game {

// One saved upgrade value; whole-number upgrades read back by truncation.
struct UpgradeItem {
    double Value = 0;
    int64_t AsWhole() const { return static_cast<int64_t>(Value); }
};

inline void to_json(nlohmann::json& j, const UpgradeItem& u) { j = {{"Value", u.Value}}; }
inline void from_json(const nlohmann::json& j, UpgradeItem& u) { u.Value = j.at("Value").get<double>(); }

using UpgradeItemMap = std::map<std::string, UpgradeItem>;

}  // namespace sk::game
