#pragma once
// The JSON picture of a running game that headless runs write.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sk::game {

class GameApp;
class AdComponentBase;

// The advert fixtures of the open level, in scene order (the script's ad:N is the N-th).
std::vector<AdComponentBase*> LevelAdFixtures();

nlohmann::json MakeStateDump(GameApp& app, int64_t frames, const std::vector<std::string>& warnings);

}  // namespace sk::game
