#pragma once
// Draws one of the built-in shapes in a material's colour at its object's
// pose. Values a single renderer needs on its own (the progress ring's
// "_Angle") are set on the renderer, not on the shared material.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Reflect.h"

namespace sk {

// Unit shapes, centred on the object's origin:
//   Box      1 x 1 x 1
//   Cylinder radius 0.5, height 2 along y
//   Sphere   radius 0.5
//   Capsule  radius 0.5, height 2 along y (caps included)
//   Plane    10 x 10 in x and z, facing up
//   Quad     1 x 1 in x and y, facing -z
//   Ring     flat annulus in x and z, outer radius 0.5, inner 0.4, facing up;
//            it shows the arc "_Angle" / 361 of the full circle, starting at
//            +z and running clockwise seen from above.
enum class PrimitiveShape { Box, Cylinder, Sphere, Capsule, Plane, Quad, Ring };

const char* PrimitiveShapeName(PrimitiveShape s);
std::optional<PrimitiveShape> PrimitiveShapeFromName(const std::string& name);

class MeshRenderer : public Component {
public:
    PrimitiveShape Mesh = PrimitiveShape::Box;
    std::shared_ptr<Material> SharedMaterial;
    // When set, drawn in this colour instead of the material's.
    std::optional<::sk::Color> Color;
    bool CastShadows = true;

    // The colour it is drawn in: its own, else the material's, else white.
    ::sk::Color EffectiveColor() const;

    void SetFloat(const std::string& name, float value) { m_Floats[name] = value; }
    // The renderer's own value, else the material's, else `fallback`.
    float GetFloat(const std::string& name, float fallback = 0) const;
    bool HasProperty(const std::string& name) const;
    void ClearProperties() { m_Floats.clear(); }

    const char* TypeName() const override { return "MeshRenderer"; }
    // Content fields: "Mesh" (shape name), "Material" (material name),
    // "Color", "CastShadows", "Floats" ({"_Angle": 361}).
    static void Reflect(FieldList<MeshRenderer>& f);

private:
    std::map<std::string, float> m_Floats;
};

}  // namespace sk
