#pragma once

namespace sk {

class Engine;

// Registers the engine's own component types for content files.
void RegisterPlatformComponents();

}  // namespace sk
