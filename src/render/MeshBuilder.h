#pragma once
// The built-in shapes as triangle lists, made on the CPU once and then handed
// to the GPU. Front faces wind so that (b - a) x (c - a) points out of the
// surface; every normal has unit length.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene3d/MeshRenderer.h"

namespace sk::render {

struct MeshVertex {
    Vector3 Position;
    Vector3 Normal;
};

struct MeshData {
    std::vector<MeshVertex> Vertices;
    std::vector<uint16_t> Indices;

    // Adds a triangle, turning it round if it faces away from its vertex
    // normals; a triangle without area is dropped.
    void AddTriangle(uint16_t a, uint16_t b, uint16_t c);
    uint16_t AddVertex(const Vector3& p, const Vector3& n);
};

// The unit shape of PrimitiveShape (see MeshRenderer.h for the sizes). The
// Ring here is the full circle.
MeshData BuildPrimitive(PrimitiveShape shape);

// The same shapes with few faces, for the models built of many parts.
MeshData BuildLowPoly(PrimitiveShape shape);

// The ring's arc for a share of the full circle in 0..1 (values outside are
// clamped): from +z, clockwise seen from above, between the two radii.
MeshData BuildRingArc(float fraction, float innerRadius = 0.4f, float outerRadius = 0.5f, int fullSegments = 72);

// Half the size of a shape's unit bounding box.
Vector3 PrimitiveHalfExtents(PrimitiveShape shape);

// The share of a full ring that an "_Angle" value shows (361 is full).
float RingFractionFromAngle(float angle);

}  // namespace sk::render
