#pragma once
// Base of the game's own events. Each event class has a static EventId,
// fixed when the class is first used, and returns it as its Id.
#include "engine/framework/EventBus.h"

namespace sk::game {

class GameEventArgs : public EventArgs {};

}  // namespace sk::game
