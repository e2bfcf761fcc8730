#pragma once
// World labels with the same words that land on top of each other on screen
// (the "VIP" over each of several VIPs queueing close together) read as one
// smear; only the nearest of them is drawn.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene3d/TextMesh.h"

namespace sk {
class Camera;
}

namespace sk::render {

class Font;

// World labels stay readable: at least this many pixels a line on a 720-line
// screen (more on a taller one), however far away they stand.
inline constexpr float kMinLabelPixels = 18;

// A label's box on screen, in pixels, and its words.
struct LabelBox {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    const std::string* Words = nullptr;
    bool OnScreen = true;  // false: not drawn at all (behind the camera, too small)
    // True when the boxes overlap or lie less than `gap` pixels apart.
    bool Near(const LabelBox& o, float gap) const {
        return X0 < o.X1 + gap && o.X0 < X1 + gap && Y0 < o.Y1 + gap && o.Y0 < Y1 + gap;
    }
};

// How many screen pixels a label line `lineWorld` world units tall at `at`
// takes before it is grown to the least height; 0 behind the camera.
float LabelLinePixels(const Camera& camera, const Vector3& at, float lineWorld);
// The least line height on this camera's screen.
float LabelMinPixels(const Camera& camera);
// Where the world pass draws a label of `text` (its lines `lineWorld` world
// units tall, placed at `at` by `anchor`), grown to the least height.
LabelBox WorldLabelBox(const Camera& camera, Font& font, const Vector3& at, const std::string& text, float lineWorld,
                       TextAnchor anchor);

// Which labels to draw, for boxes given nearest first: a label is dropped
// when a nearer one that is drawn has the same words and lies less than
// `gap` pixels from it ("VIPVIP" side by side reads no better than on top).
std::vector<bool> LabelsToDraw(const std::vector<LabelBox>& nearestFirst, float gap);
// The same, into `drawn` (kept from frame to frame, so drawing allocates nothing).
void LabelsToDraw(const std::vector<LabelBox>& nearestFirst, float gap, std::vector<bool>& drawn);

}  // namespace sk::render
