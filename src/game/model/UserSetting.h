#pragma once
#include <nlohmann/json.hpp>

namespace sk::game {

// The user record: sound switch and new-player flag.
struct UserSetting {
    bool IsSoundOn = true;
    bool IsNewPlayer = true;
};

inline void to_json(nlohmann::json& j, const UserSetting& u) { j = {{"IsSoundOn", u.IsSoundOn}, {"IsNewPlayer", u.IsNewPlayer}}; }
inline void from_json(const nlohmann::json& j, UserSetting& u) {
    u.IsSoundOn = j.at("IsSoundOn").get<bool>();
    u.IsNewPlayer = j.at("IsNewPlayer").get<bool>();
}

}  // namespace sk::game
