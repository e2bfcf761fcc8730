#pragma once
// The JSON picture of a running game that headless runs write.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sk::game {

class GameApp;

nlohmann::json MakeStateDump(GameApp& app, int64_t frames, const std::vector<std::string>& warnings);

}  // namespace sk::game
