#include "render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/scene3d/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene3d/TextMesh.h"

namespace sk::render {

namespace {

constexpr int kSpriteSize = 128;
// The corner of the rounded rectangle sprite, as a share of its half size.
constexpr float kCornerShare = 0.6f;
// Corners of panels and buttons on a 720-line screen, in pixels.
constexpr float kCornerPixels = 18;

// Pixels of a sprite from a shape function giving the colour at (x, y) in -1..1.
Texture MakeSprite(const std::function<Color(float, float)>& shade) {
    std::vector<uint8_t> px(kSpriteSize * kSpriteSize * 4);
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            // Four samples a pixel for smooth edges.
            Color sum{0, 0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                float fx = (x + 0.25f + 0.5f * (s % 2)) / kSpriteSize * 2 - 1;
                float fy = 1 - (y + 0.25f + 0.5f * (s / 2)) / kSpriteSize * 2;
                Color c = shade(fx, fy);
                sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
            }
            uint8_t* p = &px[(y * kSpriteSize + x) * 4];
            float a = sum.a / 4;
            p[0] = static_cast<uint8_t>(std::clamp(a > 0 ? sum.r / sum.a : 1.0f, 0.0f, 1.0f) * 255);
            p[1] = static_cast<uint8_t>(std::clamp(a > 0 ? sum.g / sum.a : 1.0f, 0.0f, 1.0f) * 255);
            p[2] = static_cast<uint8_t>(std::clamp(a > 0 ? sum.b / sum.a : 1.0f, 0.0f, 1.0f) * 255);
            p[3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255);
        }
    return CreateTextureRgba(kSpriteSize, kSpriteSize, px.data(), true);
}

Color White(bool inside) { return {1, 1, 1, inside ? 1.0f : 0.0f}; }

}  // namespace

UiRenderer::~UiRenderer() { Shutdown(); }

void UiRenderer::Init(const std::string& spriteDir) {
    Shutdown();
    m_SpriteDir = spriteDir;
    uint8_t white[4] = {255, 255, 255, 255};
    m_White = CreateTextureRgba(1, 1, white);
    m_Sprites.emplace_back("Circle", MakeSprite([](float x, float y) { return White(x * x + y * y <= 1); }));
    m_Sprites.emplace_back("Ring", MakeSprite([](float x, float y) {
                               float r = std::sqrt(x * x + y * y);
                               return White(r <= 1 && r >= 0.62f);
                           }));
    m_Sprites.emplace_back("RoundRect", MakeSprite([](float x, float y) {
                               const float k = kCornerShare;
                               float dx = std::max(0.0f, std::fabs(x) - (1 - k)), dy = std::max(0.0f, std::fabs(y) - (1 - k));
                               return White(dx * dx + dy * dy <= k * k);
                           }));
    // The play-a-video mark: a rounded screen with a play triangle cut out.
    m_Sprites.emplace_back("Video", MakeSprite([](float x, float y) {
                               const float k = 0.35f;
                               float dx = std::max(0.0f, std::fabs(x) - (0.95f - k)),
                                     dy = std::max(0.0f, std::fabs(y) * 1.25f - (0.95f - k));
                               bool screen = dx * dx + dy * dy <= k * k;
                               bool play = x >= -0.28f && x <= 0.38f && std::fabs(y) <= (0.38f - x) * 0.62f;
                               return White(screen && !play);
                           }));
    m_Sprites.emplace_back("Arrow", MakeSprite([](float x, float y) {
                               // Points to +x.
                               return White(x >= -0.8f && x <= 0.9f && std::fabs(y) <= (0.9f - x) * 0.55f);
                           }));
    m_Sprites.emplace_back("Coin", MakeSprite([](float x, float y) {
                               float r = std::sqrt(x * x + y * y);
                               if (r > 1) return Color{1, 1, 1, 0};
                               Color rim = Color::Hex(0xd08a12), face = Color::Hex(0xffc93c), mark = Color::Hex(0xe09a1c);
                               if (r > 0.84f) return rim;
                               // A raised square in the middle, like a stamped coin.
                               bool stamp = std::fabs(x) < 0.3f && std::fabs(y) < 0.42f && !(std::fabs(x) < 0.12f && std::fabs(y) < 0.26f);
                               Color c = stamp ? mark : face;
                               // A highlight towards the top-left.
                               float hl = std::max(0.0f, 1 - std::hypot(x + 0.35f, y - 0.35f) * 1.6f) * 0.35f;
                               return Color{std::min(1.0f, c.r + hl), std::min(1.0f, c.g + hl), std::min(1.0f, c.b + hl), 1};
                           }));
}

void UiRenderer::Shutdown() {
    for (auto& [name, t] : m_Sprites) DestroyTexture(t);
    m_Sprites.clear();
    if (m_White) DestroyTexture(m_White);
}

const Texture& UiRenderer::Sprite(const std::string& name) {
    if (name.empty()) return m_White;
    for (auto& [n, t] : m_Sprites)
        if (n == name) return t;
    // A picture of the game's own under content/UI/Sprites; once missing, white.
    std::string err;
    Texture t;
    std::string path = (std::filesystem::path(m_SpriteDir) / (name + ".png")).string();
    if (std::filesystem::exists(path)) t = LoadTextureFile(path, &err);
    if (!t) {
        Log::Warning("UI sprite \"{}\" not found; drawn as a plain rectangle", name);
        t = m_White;
        m_Sprites.emplace_back(name, Texture{});  // remembered as missing
        m_Sprites.back().second = m_White;
        return m_White;
    }
    m_Sprites.emplace_back(name, t);
    return m_Sprites.back().second;
}

void UiRenderer::BeforeWorld(Engine& engine) {
    m_Saved.clear();
    std::function<void(GameObject&)> walk = [&](GameObject& go) {
        if (!go.IsAlive() || !go.ActiveSelf()) return;
        for (TextMesh* tm : go.GetComponents<TextMesh>()) {
            if (tm->Text.empty()) continue;
            bool onCanvas = IsOnCanvas(go);
            if (onCanvas) {
                m_Saved.push_back({tm, tm->Text, true});
                tm->Text.clear();
            } else if (tm->Text.find("<sprite") != std::string::npos) {
                m_Saved.push_back({tm, tm->Text, false});
                // Room for the coin: two spaces are about one line height wide.
                tm->Text = StripRichText(tm->Text, "  ");
            }
        }
        for (auto& c : go.Children()) walk(*c);
    };
    for (Scene* s : engine.Scenes())
        for (auto& r : s->RootObjects()) walk(*r);
}

void UiRenderer::AfterWorld(const Camera& camera, Overlay& overlay) {
    for (Saved& s : m_Saved) {
        TextMesh* tm = s.label;
        tm->Text = s.text;
        if (s.onCanvas || !tm->IsActiveAndEnabled()) continue;
        // Where the label stands on screen and how tall one line is there.
        Transform& t = tm->transform();
        float height = tm->CharacterSize * std::fabs(t.LossyScale().y);
        Vector3 p = camera.WorldToScreenPoint(t.Position());
        Vector3 up = camera.WorldToScreenPoint(t.Position() + camera.transform().Up() * height);
        if (p.z <= 0) continue;
        float line = std::fabs(up.y - p.y);
        if (line < 2) continue;
        // The world pass grows small labels to the same least height.
        line = std::max(line, 18.0f * static_cast<float>(camera.ScreenHeight) / 720.0f);
        std::string plain = StripRichText(tm->Text, "  ");
        // The world pass centres a label on its text without the spaces at its end.
        while (!plain.empty() && plain.back() == ' ') plain.pop_back();
        Vector2 size = overlay.MeasureText(plain, line);
        Vector2 pivot = TextAnchorPivot(tm->Anchor);
        float left = p.x - size.x * pivot.x;
        float top = p.y + size.y * pivot.y;
        // Walk the runs to find each coin's place on the (first) line.
        float x = left;
        for (const RichRun& run : ParseRichText(tm->Text, tm->Color)) {
            if (run.coin) {
                // Spaces at the end of a text do not count in its width, so
                // measure them between two letters.
                float w = overlay.MeasureText("a  a", line).x - overlay.MeasureText("aa", line).x;
                float d = line * 0.9f;
                overlay.DrawImage(Sprite("Coin"), {x + (w - d) * 0.5f, top - line * 0.5f - d * 0.5f, d, d});
                x += w;
            } else {
                std::string first = run.text.substr(0, run.text.find('\n'));
                x += overlay.MeasureText(first, line).x;
            }
        }
    }
    m_Saved.clear();
}

void UiRenderer::Draw(const UiFrame& frame, Overlay& overlay) {
    const float k = frame.screen.Scale;
    for (const UiItem& item : frame.items) {
        if (item.alpha <= 0.001f) continue;
        UiRect px{item.rect.X * k, item.rect.Y * k, item.rect.Width * k, item.rect.Height * k};
        if (item.textMesh) {
            Color c = item.textMesh->Color;
            c.a *= item.alpha;
            if (c.a <= 0.001f) continue;
            const float line = item.textMesh->CharacterSize * k;
            // A label over the world (the amounts rising from sales and the
            // purse) gets a rim as world labels do: light letters a dark one,
            // dark letters a light one, so it reads on the pale floor and on
            // dark fixtures alike. It fades with the letters.
            if (item.textMesh->Text.find('<') == std::string::npos) {
                const bool darkInk = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b < 0.45f;
                const Color rim = darkInk ? Color{1, 1, 1, 0.9f * c.a} : Color{0.16f, 0.11f, 0.08f, 0.9f * c.a};
                const float width = std::max(1.5f, 0.07f * line);
                const Vector2 around[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
                for (const Vector2& d : around) {
                    UiRect shifted{px.X + d.x * width, px.Y + d.y * width, px.Width, px.Height};
                    DrawRichText(item.textMesh->Text, shifted, line, item.textMesh->Anchor, rim, false, overlay);
                }
            }
            DrawRichText(item.textMesh->Text, px, line, item.textMesh->Anchor, c, true, overlay);
            continue;
        }
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImage(item, *image, overlay, k);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            Color c = text->Color;
            c.a *= item.alpha;
            DrawRichText(text->Value, px, text->FontSize * k, text->Alignment, c, text->RichText, overlay);
        }
    }
}

void UiRenderer::DrawImage(const UiItem& item, const Image& image, Overlay& overlay, float k) {
    Color c = image.Color;
    c.a *= item.alpha;
    if (c.a <= 0.001f) return;
    const Texture& tex = Sprite(image.Sprite);
    Rect r{item.rect.X * k, item.rect.Y * k, item.rect.Width * k, item.rect.Height * k};
    if (item.rotation != 0) {
        overlay.DrawImageRotated(tex, {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f}, {r.Width, r.Height}, item.rotation, c);
        return;
    }
    if (image.Type == ImageType::Simple) {
        if (image.Sprite == "RoundRect")
            DrawRoundRect(tex, r, c, kCornerPixels * k, overlay);
        else
            overlay.DrawImage(tex, r, c);
        return;
    }
    float fill = std::clamp(image.FillAmount, 0.0f, 1.0f);
    if (fill <= 0) return;
    switch (image.FillMethod) {
        case FillMethod::Horizontal:
            overlay.DrawImage(tex, {r.X, r.Y, r.Width * fill, r.Height}, c, {0, 0, fill, 1});
            break;
        case FillMethod::Vertical:
            overlay.DrawImage(tex, {r.X, r.Y, r.Width, r.Height * fill}, c, {0, 1 - fill, 1, fill});
            break;
        case FillMethod::Radial360: {
            // A clockwise pie from the top, drawn as thin spokes.
            Vector2 center{r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f};
            float radius = std::min(r.Width, r.Height) * 0.5f;
            int spokes = std::max(8, static_cast<int>(180 * fill));
            float sweep = 360 * fill;
            float width = 2 * 3.14159f * radius / 180 * 1.6f;
            for (int i = 0; i < spokes; ++i) {
                float deg = 90 - sweep * (i + 0.5f) / spokes;
                float a = deg * 3.14159265f / 180;
                Vector2 mid{center.x + std::cos(a) * radius * 0.5f, center.y + std::sin(a) * radius * 0.5f};
                overlay.DrawImageRotated(m_White, mid, {radius, width}, deg, c);
            }
            break;
        }
    }
}

void UiRenderer::DrawRoundRect(const Texture& tex, const Rect& r, const Color& c, float radius, Overlay& overlay) {
    // Nine pieces: the corners keep their round shape at any size, the edges
    // and the middle stretch.
    radius = std::min({radius, r.Width * 0.5f, r.Height * 0.5f});
    if (radius < 1) {
        overlay.DrawImage(tex, r, c);
        return;
    }
    // The sprite's corner arc spans kCornerShare of its half: that part of
    // the picture is drawn `radius` pixels wide.
    const float edge = radius / kCornerShare;
    const float u = 0.5f;  // the corner piece of the picture is its quarter
    float xs[4] = {r.X, r.X + edge, r.X + r.Width - edge, r.X + r.Width};
    float ys[4] = {r.Y, r.Y + edge, r.Y + r.Height - edge, r.Y + r.Height};
    if (xs[1] > xs[2]) xs[1] = xs[2] = r.X + r.Width * 0.5f;
    if (ys[1] > ys[2]) ys[1] = ys[2] = r.Y + r.Height * 0.5f;
    const float us[4] = {0, u, u, 1};
    const float vs[4] = {1, u, u, 0};  // v = 0 is the picture's top row; y runs up
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            if (w <= 0 || h <= 0) continue;
            overlay.DrawImage(tex, {xs[i], ys[j], w, h}, c, {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]});
        }
}

void UiRenderer::DrawRichText(const std::string& text, const UiRect& px, float line, TextAnchor alignment,
                              const Color& color, bool rich, Overlay& overlay) {
    if (text.empty() || line < 1) return;
    Vector2 anchor = TextAnchorPivot(alignment);  // (0, 0) upper-left
    Vector2 pivot{anchor.x, 1 - anchor.y};        // the overlay's (0, 0) is bottom-left
    Vector2 at{px.X + px.Width * pivot.x, px.Y + px.Height * pivot.y};
    if (!rich || text.find('<') == std::string::npos) {
        overlay.DrawText(text, at, line, color, pivot);
        return;
    }
    auto runs = ParseRichText(text, {color.r, color.g, color.b, 1});
    float coinW = line * 1.0f;
    float total = 0;
    for (const RichRun& r : runs) total += r.coin ? coinW : overlay.MeasureText(r.text, line).x;
    float x = at.x - total * pivot.x;
    float bottom = at.y - line * pivot.y;
    for (const RichRun& r : runs) {
        if (r.coin) {
            float d = line * 0.85f;
            overlay.DrawImage(Sprite("Coin"), {x + (coinW - d) * 0.5f, bottom + (line - d) * 0.5f, d, d},
                              {1, 1, 1, color.a});
            x += coinW;
        } else {
            Color c = r.color;
            c.a *= color.a;
            overlay.DrawText(r.text, {x, bottom}, line, c, {0, 0});
            x += overlay.MeasureText(r.text, line).x;
        }
    }
}

}  // namespace sk::render
