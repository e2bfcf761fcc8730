/*
 * Resolves what a renderer draws with and reads its setup from content. Colour and float lookups
 * try the renderer's own value first, then the shared material, then a default, so overrides never
 * touch the material. Reflect registers the content readers, which turn shape and material names
 * into an enum value and a shared registry entry.
 */
#include "engine/scene3d/MeshRenderer.h"

#include <nlohmann/json.hpp>

namespace sk {

namespace {
// The order must match PrimitiveShape, because both conversions below use the index as the enum
// value: "Sphere" is index 2. A new shape needs its name at the same position.
constexpr const char* kShapeNames[] = {"Box", "Cylinder", "Sphere", "Capsule", "Plane", "Quad", "Ring"};
}

const char* PrimitiveShapeName(PrimitiveShape s) {
    // A negative value turns into a huge index, so this one test catches values out of range on
    // both sides.
    auto i = static_cast<size_t>(s);
    return i < std::size(kShapeNames) ? kShapeNames[i] : "Box";
}

std::optional<PrimitiveShape> PrimitiveShapeFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kShapeNames); ++i)
        if (name == kShapeNames[i]) return static_cast<PrimitiveShape>(i);
    return std::nullopt;
}

Color MeshRenderer::EffectiveColor() const {
    // This tests whether a colour is set, not its value, so transparent black still overrides the
    // material.
    if (Color) return *Color;
    if (SharedMaterial) return SharedMaterial->Color;
    return ::sk::Color::White();
}

float MeshRenderer::GetFloat(const std::string& name, float fallback) const {
    auto it = m_Floats.find(name);
    // A stored 0 counts as a value and hides the material's.
    if (it != m_Floats.end()) return it->second;
    if (SharedMaterial) return SharedMaterial->GetFloat(name, fallback);
    return fallback;
}

bool MeshRenderer::HasProperty(const std::string& name) const {
    return m_Floats.count(name) != 0 || (SharedMaterial && SharedMaterial->HasProperty(name));
}

void MeshRenderer::Reflect(FieldList<MeshRenderer>& f) {
    f.Custom("Mesh",
             [](MeshRenderer& r, const nlohmann::json& j, ReadContext& c) {
                 std::string name;
                 if (!ReadValue(j, name, c)) return false;
                 auto s = PrimitiveShapeFromName(name);
                 if (!s) {
                     c.Error("unknown shape \"" + name +
                             "\" (expected Box, Cylinder, Sphere, Capsule, Plane, Quad or Ring)");
                     return false;
                 }
                 r.Mesh = *s;
                 return true;
             })
        .Custom("Material",
                [](MeshRenderer& r, const nlohmann::json& j, ReadContext& c) {
                    std::string name;
                    if (!ReadValue(j, name, c)) return false;
                    // Get creates a missing material, so content may name one before it is
                    // defined; a later Define recolours the same object.
                    r.SharedMaterial = Materials::Get(name);
                    return true;
                })
        .Custom("Color",
                [](MeshRenderer& r, const nlohmann::json& j, ReadContext& c) {
                    ::sk::Color col;
                    if (!ReadValue(j, col, c)) return false;
                    // Assigned only after a successful read, so a bad value does not leave an
                    // override behind.
                    r.Color = col;
                    return true;
                })
        .Custom("Floats", [](MeshRenderer& r, const nlohmann::json& j, ReadContext& c) {
            if (!j.is_object()) {
                c.Error("expected an object of named numbers, got " + JsonTypeName(j));
                return false;
            }
            // A bad entry does not end the loop: the other numbers are still stored, and the field
            // as a whole reports failure.
            bool ok = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                ScopedPath sp(c, it.key());
                float v = 0;
                if (ReadValue(it.value(), v, c))
                    r.SetFloat(it.key(), v);
                else
                    ok = false;
            }
            return ok;
        });
    f("CastShadows", &MeshRenderer::CastShadows);
}

}  // namespace sk
