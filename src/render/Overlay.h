#pragma once
// Immediate 2D drawing over the world in screen pixels (x right, y up from
// the bottom-left, like screen points): filled rectangles, tinted images and
// text. The HUD and forms call it between Begin and End each frame; calls
// are drawn in order, later ones on top.
#include <string_view>

#include "engine/scene3d/Material.h"
#include "engine/core/Math.h"
#include "render/SpriteBatch.h"
#include "render/TextAtlas.h"
#include "render/Texture.h"

namespace sk::render {

struct Rect {
    float X = 0, Y = 0, Width = 0, Height = 0;  // bottom-left corner and size
};

class Overlay {
public:
    Overlay(SpriteBatch& batch, TextAtlas& text, const Texture& white) : m_Batch(batch), m_Text(text), m_White(white) {}

    void Begin(int screenWidth, int screenHeight);
    void FillRect(const Rect& r, const Color& color);
    // `uv` picks the part of the image (0..1, v = 0 is the image's top row).
    void DrawImage(const Texture& image, const Rect& r, const Color& tint = Color::White(), const Rect& uv = {0, 0, 1, 1});
    // An image turned by `degrees` (counter-clockwise) about its centre.
    void DrawImageRotated(const Texture& image, const Vector2& center, const Vector2& size, float degrees,
                          const Color& tint = Color::White());
    // Text with one line `lineHeight` pixels tall; `pivot` is the point of the
    // text block placed at `position` ((0, 0) bottom-left, (1, 1) top-right).
    // Lines are aligned by the pivot's x.
    void DrawText(std::string_view utf8, const Vector2& position, float lineHeight, const Color& color,
                  const Vector2& pivot = {0, 0});
    Vector2 MeasureText(std::string_view utf8, float lineHeight);
    void End();

    int DrawCalls() const { return m_Batch.DrawCalls(); }

private:
    SpriteBatch& m_Batch;
    TextAtlas& m_Text;
    const Texture& m_White;
    std::vector<Font::Quad> m_Quads;
};

}  // namespace sk::render
