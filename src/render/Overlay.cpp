/*
 * Turns rectangles, images and text in screen pixels into textured quads on a shared SpriteBatch.
 * Begin sets the GL state and a pixel projection, the draw calls add quads in order, and End
 * closes the batch. Depth testing is off, so order alone decides what lies on top. The batch, text
 * and white texture are borrowed and must outlive the Overlay.
 */
#include "render/Overlay.h"

#include <epoxy/gl.h>

#include <cmath>

namespace sk::render {

void Overlay::Begin(int w, int h) {
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_Batch.Begin(Matrix4::Orthographic(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1));
}

void Overlay::FillRect(const Rect& r, const Color& color) { DrawImage(m_White, r, color); }

void Overlay::DrawImage(const Texture& image, const Rect& r, const Color& tint, const Rect& uv) {
    Vector3 p[4] = {{r.X, r.Y, 0}, {r.X + r.Width, r.Y, 0}, {r.X + r.Width, r.Y + r.Height, 0}, {r.X, r.Y + r.Height, 0}};
    float u0 = uv.X, u1 = uv.X + uv.Width, vTop = uv.Y, vBottom = uv.Y + uv.Height;
    // v grows downward in the image while y grows upward on screen, so the lower corners take
    // vBottom.
    Vector2 t[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    // An empty image falls back to the white texture and shows as a plain rectangle in the tint.
    m_Batch.AddQuad(image ? image.Id : m_White.Id, false, p, t, tint);
}

void Overlay::DrawImageRotated(const Texture& image, const Vector2& c, const Vector2& size, float degrees,
                               const Color& tint) {
    float a = degrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    Vector2 hx{cs * size.x * 0.5f, sn * size.x * 0.5f}, hy{-sn * size.y * 0.5f, cs * size.y * 0.5f};
    auto at = [&](float sx, float sy) { return Vector3{c.x + hx.x * sx + hy.x * sy, c.y + hx.y * sx + hy.y * sy, 0}; };
    Vector3 p[4] = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
    Vector2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m_Batch.AddQuad(image ? image.Id : m_White.Id, false, p, t, tint);
}

Vector2 Overlay::MeasureText(std::string_view utf8, float lineHeight) {
    // Until a font is ready the size is zero.
    if (!m_Text.Ready()) return {};
    Font& f = m_Text.font();
    return f.Measure(utf8) * (lineHeight / f.LineHeight());
}

void Overlay::DrawText(std::string_view utf8, const Vector2& position, float lineHeight, const Color& color,
                       const Vector2& pivot) {
    if (!m_Text.Ready() || lineHeight <= 0) return;
    Font& f = m_Text.font();
    m_Quads.clear();
    Vector2 size = f.Layout(utf8, pivot.x, &m_Quads);
    unsigned tex = m_Text.Sync();
    float k = lineHeight / f.LineHeight();
    float left = position.x - pivot.x * size.x * k;
    // Layout measures y downward from the block's top. With pivot.y = 0 and a block 40 pixels high
    // at y = 100, the top is at 140.
    float top = position.y + (1 - pivot.y) * size.y * k;
    for (const Font::Quad& q : m_Quads) {
        float x0 = left + q.X0 * k, x1 = left + q.X1 * k;
        float y0 = top - q.Y1 * k, y1 = top - q.Y0 * k;
        Vector3 p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        Vector2 t[4] = {{q.U0, q.V1}, {q.U1, q.V1}, {q.U1, q.V0}, {q.U0, q.V0}};
        m_Batch.AddQuad(tex, true, p, t, color);
    }
}

void Overlay::End() { m_Batch.End(); }

}  // namespace sk::render
