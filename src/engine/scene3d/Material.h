#pragma once
// The look of a surface, shared by every renderer that uses it: a colour, an
// optional texture name and named float properties. Renderers that need a
// value of their own set it on themselves, never on the shared material.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Reflect.h"

namespace sk {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // 0xRRGGBB (alpha 1), the way colours are usually written down.
    static constexpr Color Hex(unsigned rgb, float alpha = 1) {
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Content writes a colour as [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB[AA]".
bool ReadValue(const nlohmann::json& j, Color& out, ReadContext& c);

class Material {
public:
    Material() = default;
    explicit Material(std::string name, ::sk::Color color = ::sk::Color::White())
        : Name(std::move(name)), Color(color) {}

    std::string Name;
    ::sk::Color Color;
    std::string Texture;  // asset name; empty draws the plain colour

    void SetFloat(const std::string& name, float value) { m_Floats[name] = value; }
    float GetFloat(const std::string& name, float fallback = 0) const {
        auto it = m_Floats.find(name);
        return it == m_Floats.end() ? fallback : it->second;
    }
    bool HasProperty(const std::string& name) const { return m_Floats.count(name) != 0; }
    const std::map<std::string, float>& Floats() const { return m_Floats; }

private:
    std::map<std::string, float> m_Floats;
};

// The named materials of the run. Content names a material by its name; the
// first use of a name that was never defined makes a white one, so a scene
// still draws when its palette is incomplete.
namespace Materials {
std::shared_ptr<Material> Get(const std::string& name);
// Null when no material of that name exists.
std::shared_ptr<Material> Find(const std::string& name);
// Adds the material, or recolours the one of that name (renderers holding
// it see the change), and returns it.
std::shared_ptr<Material> Define(const std::string& name, Color color);
void Clear();
}  // namespace Materials

}  // namespace sk
