#pragma once
// Lays out every screen canvas for one frame: the rectangle, opacity and
// drawing order of each image and label, back to front. The UI renderer
// draws that list and the window's input asks it what a touch hits, so what
// is seen on top is what takes the tap.
#include <string>
#include <vector>

#include "engine/scene3d/Material.h"
#include "engine/core/Math.h"
#include "engine/ui/UIElements.h"

namespace sk {

class Engine;
class GameObject;

// A rectangle in canvas units, y up from the bottom-left corner of the screen.
struct UiRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(const Vector2& p) const { return p.x >= X && p.x <= X + Width && p.y >= Y && p.y <= Y + Height; }
    Vector2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    bool operator==(const UiRect&) const = default;
};

// The rectangle of `rt` inside `parent`.
UiRect LayoutRect(const RectTransform& rt, const UiRect& parent);

// The screen measured in canvas units: the 1280 x 720 reference fitted into
// the window, so the whole reference layout is always visible.
struct UiScreen {
    float Scale = 1;  // pixels per canvas unit
    float Width = 1280, Height = 720;
    static UiScreen ForPixels(int pixelWidth, int pixelHeight);
    Vector2 ToCanvas(const Vector2& pixels) const { return {pixels.x / Scale, pixels.y / Scale}; }
};

// The rectangle of an object on the screen, walking its parents' rect
// transforms (an object without one fills its parent).
UiRect ScreenRectOf(const GameObject& go, const UiScreen& screen);

struct UiItem {
    const Graphic* graphic = nullptr;  // an Image or a Text
    const TextMesh* textMesh = nullptr; // or a world label placed on a canvas
    float rotation = 0;                // degrees, counter-clockwise (objects that follow their transform)
    GameObject* object = nullptr;
    UiRect rect;
    float alpha = 1;       // product of the canvas groups above it
    int sortingOrder = 0;  // of the canvas it draws in
    bool hittable = false; // under a raycaster, groups block raycasts, visible
    bool interactable = true;
};

struct UiFrame {
    UiScreen screen;
    std::vector<UiItem> items;  // back to front
};

// Every active image and label under an active canvas, in drawing order.
// With `syncTransforms` each laid-out rect transform's object is moved to
// its rectangle's centre in screen pixels.
UiFrame CollectUi(Engine& engine, const UiScreen& screen, bool syncTransforms = true);
// True when `go` is under an active canvas.
bool IsOnCanvas(const GameObject& go);

struct UiHit {
    const UiItem* item = nullptr;  // the top-most graphic under the point
    Button* button = nullptr;      // its button (on it or an ancestor), if it can be clicked
    explicit operator bool() const { return item != nullptr; }
};
// What a touch at `point` (canvas units) lands on.
UiHit HitTest(const UiFrame& frame, const Vector2& point);

// Rich text split into pieces that are drawn one after another.
struct RichRun {
    std::string text;  // empty for a coin
    bool coin = false;
    ::sk::Color color;
};
// The sprite tag the game writes in front of prices.
inline constexpr const char* kCoinSpriteTag = "<sprite=\"customfont2\" index=\"2\">";
std::vector<RichRun> ParseRichText(const std::string& text, const ::sk::Color& baseColor);
// The text without markup; each sprite becomes `coinStandIn`.
std::string StripRichText(const std::string& text, const std::string& coinStandIn = "");

}  // namespace sk
