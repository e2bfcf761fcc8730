#pragma once

namespace sk {

class Engine;

// Registers the engine's own component types for content files.
void RegisterPlatformComponents();
// Steps the engine services every run has (physics).
void AttachPlatformServices(Engine& engine);

}  // namespace sk
