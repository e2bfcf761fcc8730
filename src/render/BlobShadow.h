#pragma once
// Soft round shadows: a dark disc on the ground under every renderer that
// casts one. It is cheap, reads well from the game's high camera, and needs
// no shadow map on a phone-class GPU.
#include <optional>

#include "engine/core/Matrix4.h"
#include "engine/scene3d/MeshRenderer.h"

namespace sk::render {

struct BlobShadowDisc {
    Vector3 Center;  // on the ground, lifted a hair to stay above it
    float Radius = 0;
    float Alpha = 0;  // 0..1, fading as the object rises
};

struct BlobShadowSettings {
    float GroundY = 0;
    float Lift = 0.015f;
    float Darkness = 0.5f;
    float FadeHeight = 3;  // a bottom this high above the ground casts nothing
    float RadiusScale = 1.6f;  // the disc reaches out past the caster's edges
};

// The disc under a shape drawn with the world matrix `world`, or nothing for
// flat shapes, shapes under the ground and shapes too high above it.
std::optional<BlobShadowDisc> ComputeBlobShadow(const Matrix4& world, PrimitiveShape shape,
                                                const BlobShadowSettings& settings = {});

}  // namespace sk::render
