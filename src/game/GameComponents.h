#pragma once

namespace sk::game {

// Registers every component type the game's content files may name.
void RegisterGameComponents();

}  // namespace sk::game
