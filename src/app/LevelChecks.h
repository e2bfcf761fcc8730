#pragma once
// Checks of a level scene that only show in play: what the store world's
// loaders read without a check, where the exits lead, and whether the camera
// views the zones carry really widen the view. Run on a built (not started)
// scene by `shopkeeper validate`.
#include <string>
#include <vector>

namespace sk {
class ContentResolver;
class Scene;
}  // namespace sk

namespace sk::game {

// The camera views a "ChangeView" marker may ask for, in degrees.
constexpr float kMinCameraView = 30.0f;
constexpr float kMaxCameraView = 90.0f;

// Every problem found in `scene`, built from `file`, the scene of level
// `fileLevel` (0 when the file name carries no level number).
std::vector<std::string> CheckLevelPlay(const Scene& scene, const std::string& file, int fileLevel,
                                        const ContentResolver& resolver);

}  // namespace sk::game
