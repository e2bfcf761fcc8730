#pragma once
// The screen-space UI: rectangles laid out against their parent, canvases
// that set the drawing order, canvas groups that fade whole panels, images,
// text labels and buttons. Nothing here draws; the window's UI renderer
// walks the canvases (UILayout.h) and draws what it finds.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/scene3d/TextMesh.h"

namespace sk {

// Where a UI element sits inside its parent's rectangle. Units are canvas
// units: the reference screen is 1280 x 720 and scales with the window.
class RectTransform : public Component {
public:
    Vector2 AnchorMin{0.5f, 0.5f};
    Vector2 AnchorMax{0.5f, 0.5f};
    Vector2 Pivot{0.5f, 0.5f};
    Vector2 AnchoredPosition{};
    Vector2 SizeDelta{100, 100};
    // Placed by its transform instead of its anchors: the pivot sits at the
    // transform's world position, read as screen pixels (effects that fly
    // about the screen). Other rect transforms write their centre, in
    // pixels, into their transform each time the UI is laid out, so code
    // can aim at them.
    bool FollowTransform = false;

    // Covers the parent rectangle exactly.
    void Stretch() {
        AnchorMin = {0, 0};
        AnchorMax = {1, 1};
        AnchoredPosition = {};
        SizeDelta = {};
    }

    const char* TypeName() const override { return "RectTransform"; }
    static void Reflect(FieldList<RectTransform>& f);
};

// A root of UI drawing. Canvases draw in ascending sorting order; a nested
// canvas draws with its parent's order unless it overrides the sorting.
class Canvas : public Component {
public:
    int SortingOrder = 0;
    bool OverrideSorting = false;

    const char* TypeName() const override { return "Canvas"; }
    static void Reflect(FieldList<Canvas>& f);
};

// Opacity of a whole subtree; nested groups multiply. A group that does not
// block raycasts (or is fully transparent) lets touches through.
class CanvasGroup : public Component {
public:
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;

    const char* TypeName() const override { return "CanvasGroup"; }
    static void Reflect(FieldList<CanvasGroup>& f);
};

// Makes a form's canvas take touches. Its presence is what counts; canvases
// without one are drawn but never hit.
class GraphicRaycaster : public Component {
public:
    const char* TypeName() const override { return "GraphicRaycaster"; }
    static void Reflect(FieldList<GraphicRaycaster>&) {}
};

// Base of what is drawn: a colour and whether it catches touches.
class Graphic : public Component {
public:
    ::sk::Color Color = ::sk::Color::White();
    bool RaycastTarget = true;
    static void Reflect(FieldList<Graphic>& f);
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A tinted sprite. The sprite name picks a picture ("" a plain rectangle,
// "Circle", "Ring", "Coin", "RoundRect", or a file under content/UI/Sprites).
// A filled image shows only FillAmount of itself, cut left to right (or
// bottom to top), or as a clockwise pie from the top for Radial360.
class Image : public Graphic {
public:
    std::string Sprite;
    ImageType Type = ImageType::Simple;
    ::sk::FillMethod FillMethod = ::sk::FillMethod::Horizontal;
    float FillAmount = 1;

    const char* TypeName() const override { return "Image"; }
    static void Reflect(FieldList<Image>& f);
};

// A text label on a canvas. Rich text understands <color=#rrggbb>, <b>,
// <size=N> (ignored for layout) and the coin sprite tag
// <sprite="customfont2" index="2">, drawn as a coin icon.
class Text : public Graphic {
public:
    std::string Value;        // UTF-8
    std::string FontName;     // empty: the default font
    std::string FontMaterial; // the material the label's font is drawn with
    float FontSize = 32;      // line height in canvas units
    TextAnchor Alignment = TextAnchor::MiddleCenter;
    bool RichText = true;

    Text() { RaycastTarget = false; }
    const char* TypeName() const override { return "Text"; }
    static void Reflect(FieldList<Text>& f);
};

// Calls its handlers when clicked. `Handler` names the form operation that
// content binds it to ("Btn_Setting"); the form looks it up when it starts.
class Button : public Component {
public:
    bool Interactable = true;
    std::string Handler;

    int AddListener(std::function<void()> fn);
    void RemoveAllListeners() { m_Listeners.clear(); }
    // Runs every handler once (what a tap on it does).
    void Click();
    size_t ListenerCount() const { return m_Listeners.size(); }

    const char* TypeName() const override { return "Button"; }
    static void Reflect(FieldList<Button>& f);

private:
    std::vector<std::pair<int, std::function<void()>>> m_Listeners;
    int m_Next = 1;
};

// Registers the UI component types for content files.
void RegisterUiComponents();

}  // namespace sk
