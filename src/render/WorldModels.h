#pragma once
// The store's low-poly models, built on the CPU each frame into one list of
// coloured triangles that is drawn in a single call: the software rasteriser
// of a machine without a GPU pays for every draw call, not for every vertex.
// The scenes hold plain placeholder shapes; the renderer asks here for the
// model that stands in for one (a figure for a body capsule, a shelf for a
// shelf's box) and places its parts inside the placeholder's box.
#include <cstdint>
#include <vector>

#include "engine/core/Matrix4.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/MeshRenderer.h"
#include "render/ArtStyle.h"
#include "render/FigurePose.h"

namespace sk::render {

struct BatchVertex {
    Vector3 Position;
    Vector3 Normal;
    uint32_t Rgba;  // 8 bits a channel, red in the low byte
};

// What a placeholder shape stands for.
// The street outside (Tree_, Lamp_, Planter_, Road) stands around the store
// so that past its walls the camera sees a world, not the clear colour.
// PlayMark is the white "play" triangle on a video badge.
enum class PropKind {
    None, Shelf, Crates, Counter, Vending, Banknotes, Goods, Door, Floor, Wall, BalanceCar, EmptySign, Coin,
    Tree, Lamp, Planter, Road, PlayMark
};

class ModelBatch {
public:
    void Clear();
    // A unit primitive (see MeshRenderer.h) placed by `world`.
    void AddShape(PrimitiveShape shape, const Matrix4& world, const Color& color);
    // A part of a model: the unit shape scaled to `size` (the full size of
    // its box) and moved to `center`, inside the space of `world`.
    void AddPart(PrimitiveShape shape, const Matrix4& world, const Vector3& center, const Vector3& size,
                 const Color& color);
    // A ring arc (a share of the full circle), flat and facing up.
    void AddRing(const Matrix4& world, float fraction, const Color& color);

    // A figure standing at `feet`, facing `rotation`'s forward, `height` tall.
    void AddFigure(const Vector3& feet, const Quaternion& rotation, float height, const FigureLook& look,
                   const FigurePose& pose);
    // The model of `kind` filling the placeholder box of unit size under `world`.
    // `seed` varies goods and banknotes; `tint` is the placeholder's own colour.
    void AddProp(PropKind kind, const Matrix4& world, const LevelPalette& palette, unsigned seed, const Color& tint);

    std::vector<BatchVertex> Vertices;
    std::vector<uint32_t> Indices;

private:
    void Append(const struct MeshData& mesh, const Matrix4& world, const Color& color);
};

// The kind of a placeholder from its object's and its parent's names.
PropKind PropKindFor(const std::string& name, const std::string& parentName, PrimitiveShape shape);

uint32_t PackColor(const Color& c);

// A store wall the camera looks across from outside: its outer face (the one
// away from `roomCenter`) turns toward the camera. Such a wall stands between
// the camera and the room and would hide whoever walks along it, so it is
// drawn low. `right` and `forward` are the wall's own axes (its length runs
// along the longer of the two, `size` being its extent along each).
bool WallFacesTheCamera(const Vector3& center, const Vector3& right, const Vector3& forward, float sizeRight,
                        float sizeForward, const Vector3& roomCenter, const Vector3& cameraForward);

// How tall a wall between the camera and the room is drawn, in metres.
constexpr float kLowWallHeight = 0.6f;

// The soft light from the side the sun is not on. The sun stands off to one
// side (east or west) of the store, so one side wall's inner face and the
// west or east sides of everything would get nothing but the ambient light
// and read almost black next to the bright floor. The fill comes across from
// the other side, level, as strong as the sun's own sideways share, so the
// two side walls read alike; it lights no top, front or back face. Both side
// walls (and the east and west sides of everything) also get a little of the
// light the sunny floor throws back, `Sides`, so neither reads as a dark slab
// beside the bright floor and the back wall.
struct FillLight {
    Vector3 Direction;  // the way it travels
    ::sk::Color Color;
    ::sk::Color Sides;  // on faces turned either way along Direction
};
FillLight FillLightFor(const Vector3& sunDirection, const ::sk::Color& sunColor);

}  // namespace sk::render
