#pragma once
// The sun of a scene: a directional light shining along its object's forward,
// plus the ambient light that fills the shadows. A scene without one is lit
// by a default sun from above and behind the usual camera.
#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Reflect.h"

namespace sk {

class Light : public Component {
public:
    ::sk::Color Color{1.0f, 0.96f, 0.9f, 1};
    float Intensity = 1;
    ::sk::Color Ambient{0.42f, 0.45f, 0.52f, 1};

    const char* TypeName() const override { return "Light"; }
    static void Reflect(FieldList<Light>& f) {
        f("Color", &Light::Color)("Intensity", &Light::Intensity)("Ambient", &Light::Ambient);
    }
};

}  // namespace sk
