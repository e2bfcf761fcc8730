#pragma once
// Draws the screen canvases over the world through the 2D overlay, in
// sorting order, each element with its canvas groups' opacity. It also
// draws the coin of the price labels in the world: the sprite tag in a
// label's text is left out of the world pass and a coin icon is drawn where
// it stood.
#include <string>
#include <vector>

#include "engine/ui/UILayout.h"
#include "render/Overlay.h"
#include "render/Texture.h"

namespace sk {
class Camera;
class Engine;
class TextMesh;
}  // namespace sk

namespace sk::render {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Makes the built-in sprites; needs the GL context. `spriteDir` holds
    // extra sprites as <name>.png.
    void Init(const std::string& spriteDir);
    void Shutdown();

    // Before the world pass: labels on canvases are kept out of the world
    // and sprite tags are taken out of world labels. After it: everything is
    // put back and the coins are drawn through `overlay` (Begin it first).
    void BeforeWorld(Engine& engine);
    void AfterWorld(const Camera& camera, Overlay& overlay);

    // Draws every canvas of `frame` (between overlay Begin and End).
    void Draw(const UiFrame& frame, Overlay& overlay);

    const Texture& Sprite(const std::string& name);

private:
    void DrawImage(const UiItem& item, const Image& image, Overlay& overlay, float scale);
    void DrawRoundRect(const Texture& tex, const Rect& r, const Color& c, float radius, Overlay& overlay);
    void DrawRichText(const std::string& text, const UiRect& pixels, float lineHeight, TextAnchor alignment,
                      const Color& color, bool rich, Overlay& overlay);

    struct Saved {
        TextMesh* label;
        std::string text;
        bool onCanvas;
    };
    std::vector<Saved> m_Saved;
    std::vector<std::pair<std::string, Texture>> m_Sprites;
    std::string m_SpriteDir;
    Texture m_White;
};

}  // namespace sk::render
