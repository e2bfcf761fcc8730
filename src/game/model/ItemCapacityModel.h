#pragma once
// Saved goods count of one shelf, or under Id = minus the level number the
// money lying on the checkstand desk.
#include <nlohmann/json.hpp>

#include <cstdint>

namespace sk::game {

struct ItemCapacityModel {
    int32_t Id = 0;
    int32_t Capacity = 0;
    bool operator==(const ItemCapacityModel&) const = default;
};

inline void to_json(nlohmann::json& j, const ItemCapacityModel& m) { j = {{"Id", m.Id}, {"Capacity", m.Capacity}}; }
inline void from_json(const nlohmann::json& j, ItemCapacityModel& m) {
    m.Id = j.at("Id").get<int32_t>();
    m.Capacity = j.at("Capacity").get<int32_t>();
}

}  // namespace sk::game
