/*
 * Numbers the level's start and end events as 1 and 2.
 */
#pragma once

namespace sk::game {

enum class ReportEventEnum { LevelStart = 1, LevelEnd = 2 };

}  // namespace sk::game
