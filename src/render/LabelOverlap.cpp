/*
 * Measures world labels as boxes in screen pixels and leaves out those that crowd an earlier drawn
 * label with the same words. WorldLabelBox builds the box of one label; LabelsToDraw goes through
 * the boxes in order, so position in the list decides which repeat stays.
 */
#include "render/LabelOverlap.h"

#include <cmath>

#include "engine/scene3d/Camera.h"
#include "render/Font.h"

namespace sk::render {

float LabelLinePixels(const Camera& camera, const Vector3& at, float lineWorld) {
    Vector3 p = camera.WorldToScreenPoint(at);
    if (p.z <= 0) return 0;
    Vector3 q = camera.WorldToScreenPoint(at + camera.transform().Up() * lineWorld);
    return std::fabs(q.y - p.y);
}

float LabelMinPixels(const Camera& camera) { return kMinLabelPixels * camera.ScreenHeight / 720.0f; }

// The box keeps a pointer to `text`, so the string must outlive it.
LabelBox WorldLabelBox(const Camera& camera, Font& font, const Vector3& at, const std::string& text, float lineWorld,
                       TextAnchor anchor) {
    LabelBox r;
    r.Words = &text;
    float linePixels = LabelLinePixels(camera, at, lineWorld);
    r.OnScreen = linePixels > 0.5f;
    if (!r.OnScreen) return r;
    const float minPixels = LabelMinPixels(camera);
    float grow = linePixels < minPixels ? minPixels / linePixels : 1.0f;
    Vector2 pivot = TextAnchorPivot(anchor);
    Vector2 size = font.Layout(text, pivot.x, nullptr);
    // A line of 8 pixels under a minimum of 12 grows by 1.5; with a font line of 48, font pixels
    // are scaled by 0.25.
    float px = grow * linePixels / font.LineHeight();
    Vector3 p = camera.WorldToScreenPoint(at);
    r.X0 = p.x - pivot.x * size.x * px;
    r.X1 = r.X0 + size.x * px;
    r.Y1 = p.y + pivot.y * size.y * px;  // screen y grows upward
    r.Y0 = r.Y1 - size.y * px;
    return r;
}

std::vector<bool> LabelsToDraw(const std::vector<LabelBox>& boxes, float gap) {
    std::vector<bool> drawn;
    LabelsToDraw(boxes, gap, drawn);
    return drawn;
}

void LabelsToDraw(const std::vector<LabelBox>& boxes, float gap, std::vector<bool>& drawn) {
    drawn.assign(boxes.size(), false);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LabelBox& b = boxes[i];
        if (!b.OnScreen) continue;
        bool covered = false;
        // Only drawn boxes hide others: if B is near A, and C is near B alone, B goes and C stays.
        for (size_t j = 0; j < i && !covered; ++j)
            covered = drawn[j] && boxes[j].Words && b.Words && *boxes[j].Words == *b.Words && b.Near(boxes[j], gap);
        drawn[i] = !covered;
    }
}

}  // namespace sk::render
