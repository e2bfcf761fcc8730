#pragma once

namespace sk::game {

enum class GameMode { Default = 0 };

}  // namespace sk::game
