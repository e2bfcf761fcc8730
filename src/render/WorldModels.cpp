/*
 * Builds people and shop props out of scaled, tinted copies of a few unit meshes. The Add methods
 * funnel into Append, which moves a mesh into world space and adds it to the batch's shared
 * Vertices and Indices, so calls pile up until Clear. PropKindFor picks a kind from scene names,
 * and AddProp switches on that kind to lay out parts in the placeholder's own unit box. The meshes
 * come from tables made on first use and kept afterwards. WallFacesTheCamera and FillLightFor are
 * plain calculations that touch no batch.
 */
#include "render/WorldModels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "render/MeshBuilder.h"

namespace sk::render {

namespace {

// The table is indexed by the enum's numeric value, so the shapes must keep the values 0 to 6. A
// shape added to the enum needs a larger array and loop here, or the lookups in AddShape and
// AddPart run past the end.
const std::array<MeshData, 7>& Templates() {
    static const std::array<MeshData, 7> t = [] {
        std::array<MeshData, 7> a;
        for (int i = 0; i < 7; ++i) a[i] = BuildLowPoly(static_cast<PrimitiveShape>(i));
        return a;
    }();
    return t;
}

// With a start position of 0, rfind can match only at the front, so the rest of a long name is not
// searched.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A flat triangle pointing to +x in a unit box, a little thick along z: the
// "play" sign of a video badge.
const MeshData& PlayTriangle() {
    static const MeshData m = [] {
        MeshData d;
        const Vector3 tip{0.5f, 0, 0}, top{-0.5f, 0.5f, 0}, bottom{-0.5f, -0.5f, 0};
        // Each face gets vertices of its own instead of sharing corners, because a vertex holds
        // one normal and the faces must look flat.
        for (float z : {-0.5f, 0.5f}) {
            const Vector3 n{0, 0, z < 0 ? -1.0f : 1.0f};
            const Vector3 dz{0, 0, z};
            d.AddTriangle(d.AddVertex(tip + dz, n), d.AddVertex(top + dz, n), d.AddVertex(bottom + dz, n));
        }
        const Vector3 corners[3] = {tip, top, bottom};
        for (int k = 0; k < 3; ++k) {
            const Vector3 a = corners[k], b = corners[(k + 1) % 3];
            const Vector3 edge = b - a;
            // A quarter turn of the edge gives a vector square to it. From tip to top the edge is
            // (-1, 0.5), so the normal runs along (0.5, 1), which agrees with the edge's midpoint
            // (0, 0.25) and is kept. One pointing inward would be negated below.
            const Vector3 n = Vector3{edge.y, -edge.x, 0}.Normalized();
            const Vector3 out = (a + b) * 0.5f;  // the triangle's centre is near the origin
            const Vector3 nn = Vector3::Dot(n, out) < 0 ? n * -1.0f : n;
            const uint16_t i0 = d.AddVertex(a + Vector3{0, 0, -0.5f}, nn), i1 = d.AddVertex(b + Vector3{0, 0, -0.5f}, nn),
                           i2 = d.AddVertex(b + Vector3{0, 0, 0.5f}, nn), i3 = d.AddVertex(a + Vector3{0, 0, 0.5f}, nn);
            d.AddTriangle(i0, i1, i2);
            d.AddTriangle(i0, i2, i3);
        }
        return d;
    }();
    return m;
}

// A factor above 1 lightens, and each channel stops at 1. Alpha is left as it was.
Color Shade(const Color& c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }

// The length of a matrix column is how long the unit box comes out along that axis in the world,
// whatever the rotation. AddProp uses it to turn metres into fractions of the box.
float AxisLength(const Matrix4& m, int col) {
    return std::sqrt(m.At(0, col) * m.At(0, col) + m.At(1, col) * m.At(1, col) + m.At(2, col) * m.At(2, col));
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) { return a * b; }

// A box from its centre, three axes (unit) and full sizes along them.
Matrix4 Basis(const Vector3& center, const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& size) {
    Matrix4 m = Matrix4::Identity();
    // The size multiplies the axis directly, with no allowance for the mesh's own extent. A caller
    // with a mesh 2 units long must pass half the length it wants.
    const Vector3 axes[3] = {x * size.x, y * size.y, z * size.z};
    for (int c = 0; c < 3; ++c) {
        m.At(0, c) = axes[c].x;
        m.At(1, c) = axes[c].y;
        m.At(2, c) = axes[c].z;
    }
    m.At(0, 3) = center.x;
    m.At(1, 3) = center.y;
    m.At(2, 3) = center.z;
    return m;
}

// The unit box of a shape (its full size), so parts can be sized by their box.
Vector3 UnitSize(PrimitiveShape s) {
    // These sizes must match the meshes in Templates, since AddPart divides by them. The plane is
    // given a height of 1 so that the division has something other than zero to work with.
    switch (s) {
        case PrimitiveShape::Cylinder:
        case PrimitiveShape::Capsule: return {1, 2, 1};
        case PrimitiveShape::Plane: return {10, 1, 10};
        default: return {1, 1, 1};
    }
}

}  // namespace

uint32_t PackColor(const Color& c) {
    // Clamping comes first so the cast stays within a byte and cannot spill into the next channel.
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
    auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Both lists must be emptied together, because the indices count into the vertices. The vectors
// keep their capacity, so refilling the batch need not allocate again.
void ModelBatch::Clear() {
    Vertices.clear();
    Indices.clear();
}

void ModelBatch::Append(const MeshData& mesh, const Matrix4& w, const Color& color) {
    // Normals go through the cofactor matrix (the inverse transpose up to a
    // scale), so stretched parts stay lit right.
    float a = w.At(0, 0), b = w.At(0, 1), c = w.At(0, 2);
    float d = w.At(1, 0), e = w.At(1, 1), f = w.At(1, 2);
    float g = w.At(2, 0), h = w.At(2, 1), i = w.At(2, 2);
    // Each entry is the signed cofactor of the matching entry of the upper 3x3. Stretching x by 2
    // gives the diagonal (1, 2, 2), so a normal along (1, 1, 0) turns to (1, 2, 0), away from the
    // stretched axis as it should. Nothing is divided by the determinant, so a part squashed flat
    // causes no division by zero here.
    float n[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                     {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                     {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    float det = a * n[0][0] + b * n[0][1] + c * n[0][2];
    // The cofactor matrix is the inverse transpose times the determinant, so under a mirror its
    // normals come out reversed. Mirroring x gives the diagonal (1, -1, -1): an up normal turns
    // down, and this sign turns it up again.
    float sign = det < 0 ? -1.0f : 1.0f;
    uint32_t rgba = PackColor(color);
    // Has to be read before the loop adds vertices. The mesh's 16-bit indices start at 0, and
    // adding this moves them to where the mesh lands in the batch, in 32 bits so the batch can
    // outgrow 65536 vertices.
    uint32_t base = static_cast<uint32_t>(Vertices.size());
    for (const MeshVertex& v : mesh.Vertices) {
        const Vector3& p = v.Position;
        Vector3 wp{a * p.x + b * p.y + c * p.z + w.At(0, 3), d * p.x + e * p.y + f * p.z + w.At(1, 3),
                   g * p.x + h * p.y + i * p.z + w.At(2, 3)};
        const Vector3& q = v.Normal;
        Vector3 wn{n[0][0] * q.x + n[0][1] * q.y + n[0][2] * q.z, n[1][0] * q.x + n[1][1] * q.y + n[1][2] * q.z,
                   n[2][0] * q.x + n[2][1] * q.y + n[2][2] * q.z};
        Vertices.push_back({wp, wn.Normalized() * sign, rgba});
    }
    // A mirror also reverses the order in which a triangle's corners run. Swapping the last two
    // indices restores it, so the front faces stay front faces.
    if (det < 0) {
        for (size_t k = 0; k + 2 < mesh.Indices.size(); k += 3) {
            Indices.push_back(base + mesh.Indices[k]);
            Indices.push_back(base + mesh.Indices[k + 2]);
            Indices.push_back(base + mesh.Indices[k + 1]);
        }
    } else {
        for (uint16_t idx : mesh.Indices) Indices.push_back(base + idx);
    }
}

void ModelBatch::AddShape(PrimitiveShape shape, const Matrix4& world, const Color& color) {
    Append(Templates()[static_cast<int>(shape)], world, color);
}

void ModelBatch::AddPart(PrimitiveShape shape, const Matrix4& world, const Vector3& center, const Vector3& size,
                         const Color& color) {
    Vector3 u = UnitSize(shape);
    // Dividing by the mesh's own size makes `size` mean the finished box. The torso capsule, asked
    // to be 0.7 tall, is scaled by 0.7 / 2 = 0.35.
    Matrix4 local = Matrix4::TRS(center, Quaternion::Identity(), {size.x / u.x, size.y / u.y, size.z / u.z});
    Append(Templates()[static_cast<int>(shape)], Multiply(world, local), color);
}

void ModelBatch::AddRing(const Matrix4& world, float fraction, const Color& color) {
    // An empty ring adds nothing and a full one reuses the ready-made template. Only a partial arc
    // has its mesh built again on each call.
    if (fraction <= 0) return;
    if (fraction >= 1)
        AddShape(PrimitiveShape::Ring, world, color);
    else
        Append(BuildRingArc(fraction, 0.4f, 0.5f, 40), world, color);
}

// ---- figures ---------------------------------------------------------------

void ModelBatch::AddFigure(const Vector3& feet, const Quaternion& rotation, float height, const FigureLook& look,
                           const FigurePose& pose) {
    // Designed 2 units tall, feet at the origin, facing +z.
    Matrix4 base = Matrix4::TRS(feet, rotation, Vector3::One() * (height / 2));
    // Build changes the body's width: hips, torso, apron, and how far out the arms and legs
    // attach. Head, hats and limb thickness keep their size.
    const float b = look.Build;
    // Positions and sizes are in the 2-unit design space and `base` scales them. For a height of
    // 1.8 the factor is 0.9, so the head designed at 1.58 sits 1.42 above the feet.
    auto part = [&](PrimitiveShape s, Vector3 c, Vector3 size, const Color& col) { AddPart(s, base, c, size, col); };
    // A limb hanging from `pivot`, swung forward by `swing` and out by `spread` degrees.
    auto limb = [&](Vector3 pivot, float swing, float spread, float length, float thick, const Color& col) {
        float s = swing * kPi / 180, o = spread * kPi / 180;
        // This is a unit vector for any pair of angles. With both at 0 it is (0, -1, 0), straight
        // down; a swing of 90 makes it (0, 0, 1), straight ahead; a positive spread leans it
        // toward +x.
        Vector3 down{std::sin(o), -std::cos(s) * std::cos(o), std::sin(s) * std::cos(o)};
        Vector3 x{1, 0, 0};
        // Two cross products build axes square to the limb. For a limb hanging straight, z becomes
        // (0, 0, -1) and x stays (1, 0, 0), a mirrored set that Append's negative determinant
        // branch puts right. The spread must stay clear of 90 degrees, where the limb would lie
        // along x and the first product would vanish.
        Vector3 z = Vector3::Cross(x, down).Normalized();
        x = Vector3::Cross(down, z).Normalized();
        Vector3 center = pivot + down * (length * 0.5f);
        // A capsule is 2 units long: half the length along y.
        Append(Templates()[static_cast<int>(PrimitiveShape::Capsule)],
               Multiply(base, Basis(center, x, down * -1.0f, z, {thick, length * 0.5f, thick})), col);
        // The free end is handed back so that shoes and hands follow the limb without working out
        // the angles again.
        return pivot + down * length;
    };
    // The hips drop as the legs spread, so the feet stay on the ground.
    const float leg = 0.72f, legSwing = pose.Riding ? 0 : pose.LegSwing;
    // The drop equals the height the leg loses by swinging. At 30 degrees it is 0.72 * (1 - 0.866)
    // = 0.096, so the hip is at 0.684 and the foot at 0.684 - 0.72 * 0.866 = 0.06, the same as
    // when standing. That is half a shoe's height, which puts the sole at 0.
    const float hip = 0.78f - leg * (1 - std::cos(legSwing * kPi / 180));
    for (int side = -1; side <= 1; side += 2) {
        // Multiplying the swing by the side sends one leg forward as the other goes back.
        Vector3 foot = limb({side * 0.13f * b, hip, 0}, legSwing * side, 0, leg, 0.2f, look.Pants);
        part(PrimitiveShape::Box, {foot.x, std::max(0.06f, foot.y), foot.z + 0.06f}, {0.2f, 0.12f, 0.32f}, look.Shoes);
    }
    // Hips and torso.
    part(PrimitiveShape::Box, {0, hip + 0.04f, 0}, {0.46f * b, 0.18f, 0.32f}, look.Pants);
    part(PrimitiveShape::Capsule, {0, 1.06f, 0}, {0.56f * b, 0.7f, 0.38f}, look.Shirt);
    if (look.Apron) {
        // The torso is 0.38 deep, so its front is at 0.19. The apron pieces straddle that surface,
        // and the pocket sits a little further out so that it shows on top.
        part(PrimitiveShape::Box, {0, 0.93f, 0.19f}, {0.44f * b, 0.6f, 0.04f}, look.ApronColor);
        part(PrimitiveShape::Box, {0, 1.25f, 0.185f}, {0.3f * b, 0.16f, 0.03f}, look.ApronColor);
        part(PrimitiveShape::Box, {0, 0.9f, 0.215f}, {0.2f * b, 0.12f, 0.02f}, Shade(look.ApronColor, 0.85f));
    }
    if (look.Sash) {
        Quaternion q = Quaternion::Euler(0, 0, 38);
        // AddPart takes no rotation, so the slanted strip gets its own matrix. The unit box is 1
        // on each side, so the scale is simply the size.
        Matrix4 m = Matrix4::TRS({0, 1.1f, 0.19f}, q, {0.1f, 0.72f * b, 0.03f});
        Append(Templates()[static_cast<int>(PrimitiveShape::Box)], Multiply(base, m), look.SashColor);
        part(PrimitiveShape::Sphere, {0, 1.28f, 0.2f}, {0.08f, 0.08f, 0.04f}, look.SashColor);
    }
    // Arms from the shoulders; the hands at their ends.
    for (int side = -1; side <= 1; side += 2) {
        // ArmsRaised lifts both arms alike, while ArmSwing moves them in opposite directions.
        // Raised to 90 with no swing, they reach straight ahead at shoulder height.
        float swing = pose.ArmsRaised + pose.ArmSwing * side;
        // Arms lifted past 30 degrees are held closer to parallel. The side's sign makes the
        // spread point outward on both.
        float spread = (pose.ArmsRaised > 30 ? 4.0f : 9.0f) * side;
        Vector3 hand = limb({side * 0.31f * b, 1.3f, 0}, swing, spread, 0.5f, 0.16f, look.Shirt);
        part(PrimitiveShape::Box, hand, {0.13f, 0.13f, 0.13f}, look.Skin);
    }
    // Head and face.
    float nod = pose.HeadNod * kPi / 180;
    // A nod slides the head forward without tilting it: 30 degrees moves it by 0.2 * 0.5 = 0.1.
    // Face, hair and hats are placed from headC, so they move along with it.
    Vector3 headC{0, 1.58f, 0.02f + 0.2f * std::sin(nod)};
    part(PrimitiveShape::Sphere, headC, {0.56f, 0.54f, 0.54f}, look.Skin);
    // Wider than the head but set up and back: its front reaches 0.23 from the head's centre
    // against the skin's 0.27, which leaves the face uncovered.
    part(PrimitiveShape::Sphere, headC + Vector3{0, 0.08f, -0.05f}, {0.6f, 0.46f, 0.56f}, look.Hair);
    const Color eye = Color::Hex(0x2b2b33), cheek = Color::Hex(0xf1948a);
    for (int side = -1; side <= 1; side += 2) {
        part(PrimitiveShape::Box, headC + Vector3{side * 0.1f, 0.0f, 0.24f}, {0.06f, 0.085f, 0.06f}, eye);
        part(PrimitiveShape::Box, headC + Vector3{side * 0.17f, -0.08f, 0.19f}, {0.07f, 0.04f, 0.05f}, cheek);
    }
    part(PrimitiveShape::Box, headC + Vector3{0, -0.11f, 0.25f}, {0.09f, 0.025f, 0.03f}, Shade(look.Skin, 0.6f));
    // Hats.
    const Vector3 top = headC + Vector3{0, 0.27f, 0};
    // Names are compared exactly, and any other name adds no part and leaves the hair as it is.
    if (look.Hat == "cap") {
        part(PrimitiveShape::Sphere, headC + Vector3{0, 0.14f, 0}, {0.6f, 0.36f, 0.6f}, look.HatColor);
        part(PrimitiveShape::Box, headC + Vector3{0, 0.12f, 0.3f}, {0.4f, 0.04f, 0.24f}, look.HatColor);
    } else if (look.Hat == "visor") {
        part(PrimitiveShape::Cylinder, headC + Vector3{0, 0.12f, 0}, {0.6f, 0.08f, 0.6f}, look.HatColor);
        part(PrimitiveShape::Box, headC + Vector3{0, 0.1f, 0.3f}, {0.42f, 0.035f, 0.2f}, look.HatColor);
    } else if (look.Hat == "crown") {
        part(PrimitiveShape::Cylinder, top + Vector3{0, 0.02f, 0}, {0.38f, 0.14f, 0.38f}, look.HatColor);
        for (int k = 0; k < 5; ++k) {
            // Five points 72 degrees apart, the first at the front, above the red stone.
            float a = 2 * kPi * k / 5;
            part(PrimitiveShape::Box, top + Vector3{0.17f * std::sin(a), 0.12f, 0.17f * std::cos(a)},
                 {0.08f, 0.1f, 0.08f}, look.HatColor);
        }
        part(PrimitiveShape::Box, top + Vector3{0, 0.03f, 0.19f}, {0.07f, 0.07f, 0.03f}, Color::Hex(0xe74c3c));
    } else if (look.Hat == "tophat") {
        part(PrimitiveShape::Cylinder, top + Vector3{0, -0.03f, 0}, {0.6f, 0.03f, 0.6f}, look.HatColor);
        part(PrimitiveShape::Cylinder, top + Vector3{0, 0.16f, 0}, {0.36f, 0.36f, 0.36f}, look.HatColor);
        // The band is a hair wider than the hat, 0.37 against 0.36, so it shows around it. It
        // takes SashColor even when the figure wears no sash.
        part(PrimitiveShape::Cylinder, top + Vector3{0, 0.04f, 0}, {0.37f, 0.07f, 0.37f}, look.SashColor);
    } else if (look.Hat == "bun") {
        part(PrimitiveShape::Sphere, headC + Vector3{0, 0.24f, -0.14f}, {0.24f, 0.24f, 0.24f}, look.Hair);
    }
}

bool WallFacesTheCamera(const Vector3& center, const Vector3& right, const Vector3& forward, float sizeRight,
                        float sizeForward, const Vector3& roomCenter, const Vector3& cameraForward) {
    // The shorter extent is the wall's thickness, so that axis is the one its big faces look
    // along. On a tie, forward is taken.
    Vector3 across = std::fabs(sizeRight) < std::fabs(sizeForward) ? right : forward;
    across.y = 0;
    Vector3 look{cameraForward.x, 0, cameraForward.z};
    // With height removed, a camera looking straight down has no heading left. Such a case counts
    // as not facing, so the wall is not lowered.
    if (across.SqrMagnitude() < 1e-8f || look.SqrMagnitude() < 1e-8f) return false;
    across = across.Normalized();
    const Vector3 out = center - roomCenter;
    // Makes the axis point out of the room. For a wall 5 to the +x side it is (1, 0, 0); a camera
    // looking along (-1, -1, 0) flattens to (-1, 0, 0), and the dot product of -1 says it faces.
    // The opposite wall gives +1 and does not.
    if (Vector3::Dot({out.x, 0, out.z}, across) < 0) across = across * -1.0f;
    // The outer face toward the camera, within 60 degrees.
    return Vector3::Dot(across, look.Normalized()) < -0.5f;
}

FillLight FillLightFor(const Vector3& sunDirection, const Color& sunColor) {
    // A direction too short to normalize is taken as straight down. Its sideways share is 0, so
    // the fill comes out black.
    const Vector3 sun = sunDirection.SqrMagnitude() > 1e-8f ? sunDirection.Normalized() : Vector3{0, -1, 0};
    // For a sun along (0.6, -0.8, 0) this is 0.6: the fill travels toward -x at 0.6 of the sun's
    // colour. With x at 0 the chosen direction does not matter, since the colour is black.
    const float side = std::fabs(sun.x);
    constexpr float kBounce = 0.15f;
    return {{sun.x < 0 ? 1.0f : -1.0f, 0, 0},
            {sunColor.r * side, sunColor.g * side, sunColor.b * side, 1},
            {sunColor.r * kBounce, sunColor.g * kBounce, sunColor.b * kBounce, 1}};
}

// ---- props -----------------------------------------------------------------

PropKind PropKindFor(const std::string& name, const std::string& parent, PrimitiveShape shape) {
    // The first match wins. The primitive must fit as well as the name, so a sphere called "Door"
    // is no door. "Body" and "Play" mean something only together with the parent's name, and
    // whatever fits no rule ends as None.
    bool box = shape == PrimitiveShape::Box;
    if (box && name == "Body" && StartsWith(parent, "Shelf_")) return PropKind::Shelf;
    if (box && name == "Crates") return PropKind::Crates;
    if (box && name == "Desk") return PropKind::Counter;
    if (box && name == "Body" && StartsWith(parent, "VendingMachine")) return PropKind::Vending;
    if (box && (StartsWith(name, "Money") || StartsWith(name, "Bundle_"))) return PropKind::Banknotes;
    if (box && ((name == "Box" && parent == "Bag_1") || name == "Bag_1" || StartsWith(name, "Item_") ||
                name == "Package" || name == "GoodsPile"))
        return PropKind::Goods;
    if (box && name == "Door") return PropKind::Door;
    if (box && name == "Floor") return PropKind::Floor;
    if (box && StartsWith(name, "Wall_")) return PropKind::Wall;
    if (box && StartsWith(name, "BalanceCar")) return PropKind::BalanceCar;
    if (shape == PrimitiveShape::Sphere && (name == "EmptyIcon" || name == "FullIcon")) return PropKind::EmptySign;
    if (shape == PrimitiveShape::Cylinder && name == "Coin") return PropKind::Coin;
    if (box && StartsWith(name, "Tree_")) return PropKind::Tree;
    if (box && StartsWith(name, "Lamp_")) return PropKind::Lamp;
    if (box && StartsWith(name, "Planter_")) return PropKind::Planter;
    if (box && StartsWith(name, "Road")) return PropKind::Road;
    if (box && name == "Play" && parent == "VideoIcon") return PropKind::PlayMark;
    return PropKind::None;
}

void ModelBatch::AddProp(PropKind kind, const Matrix4& w, const LevelPalette& pal, unsigned seed, const Color& tint) {
    using S = PrimitiveShape;
    // Centres and sizes are fractions of the placeholder, which runs from -0.5 to 0.5 on each
    // axis. Parts may reach past that range on purpose.
    auto box = [&](Vector3 c, Vector3 s, const Color& col) { AddPart(S::Box, w, c, s, col); };
    // World lengths of the box's sides. Dividing metres by them gives box fractions, so the floor
    // of 1e-4 keeps a flattened placeholder from causing a division by zero.
    const float sx = std::max(AxisLength(w, 0), 1e-4f), sy = std::max(AxisLength(w, 1), 1e-4f),
                sz = std::max(AxisLength(w, 2), 1e-4f);
    switch (kind) {
        case PropKind::Shelf: {
            // An open shelf unit: plinth, two boards at the goods' rows, a top,
            // a back panel and two sides; it rises above its placeholder.
            auto uy = [&](float y) { return (y - 0.6f) / 1.2f; };  // metres above the floor
            // uy takes the placeholder to be 1.2 m tall and standing on the floor: 0 maps to -0.5,
            // and the top board at 1.86 to 1.05, above the box. Thicknesses use the real height
            // sy, so a placeholder of another height would keep its thicknesses but move its
            // boards.
            float t = 0.04f / sy;
            box({0, uy(0.06f), 0}, {1, 0.12f / sy, 0.96f}, pal.ShelfTrim);
            box({0, uy(0.755f), -0.02f}, {0.96f, t, 0.92f}, pal.Shelf);
            box({0, uy(1.305f), -0.02f}, {0.96f, t, 0.92f}, pal.Shelf);
            box({0, uy(1.86f), 0}, {1.02f, t * 1.5f, 1}, pal.Shelf);
            // The back panel is on the +z side, so the shelf opens toward -z, where the trim
            // strips run along the boards' front edges.
            box({0, uy(0.95f), 0.47f}, {1, 1.9f / sy, 0.06f}, Shade(pal.Shelf, 0.92f));
            for (int s = -1; s <= 1; s += 2) box({s * 0.49f, uy(0.95f), 0}, {0.03f, 1.9f / sy, 1}, pal.Shelf);
            box({0, uy(1.95f), 0.47f}, {0.5f, 0.16f / sy, 0.05f}, pal.ShelfTrim);
            box({0, uy(0.735f), -0.47f}, {0.96f, 0.05f / sy, 0.04f}, pal.ShelfTrim);
            box({0, uy(1.285f), -0.47f}, {0.96f, 0.05f / sy, 0.04f}, pal.ShelfTrim);
            break;
        }
        case PropKind::Crates: {
            // Two layers of slatted crates.
            const int nx = std::max(1, static_cast<int>(std::lround(sx / 1.0f))),
                      nz = std::max(1, static_cast<int>(std::lround(sz / 0.8f)));
            // One crate to about 1 m of width and 0.8 m of depth, at least one each way. A stack
            // 3.2 by 1.6 m gets 3 by 2 crates per layer.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < nx; ++x)
                    for (int z = 0; z < nz; ++z) {
                        // Leaves holes in the top layer so the stack looks partly used. With 3 by
                        // 2 crates the ones at (2, 0) and (1, 1) are missing.
                        if (y == 1 && (x + z) % 3 == 2) continue;
                        Vector3 c{-0.5f + (x + 0.5f) / nx, -0.25f + 0.5f * y, -0.5f + (z + 0.5f) / nz};
                        Vector3 s{0.94f / nx, 0.47f, 0.94f / nz};
                        Color body = (x + z + y) % 2 ? pal.Crate : Shade(pal.Crate, 0.93f);
                        box(c, s, body);
                        // The slats are 3% wider than the crate, so they stand out from its sides
                        // instead of sharing a surface with them.
                        box(c + Vector3{0, 0.12f, 0}, {s.x * 1.03f, 0.06f, s.z * 1.03f}, pal.CrateSlat);
                        box(c - Vector3{0, 0.12f, 0}, {s.x * 1.03f, 0.06f, s.z * 1.03f}, pal.CrateSlat);
                    }
            break;
        }
        case PropKind::Counter: {
            box({0, -0.06f, 0.02f}, {0.98f, 0.88f, 0.94f}, pal.Counter);
            box({0, 0.45f, 0}, {1.03f, 0.1f, 1.08f}, pal.CounterTop);
            box({0, -0.1f, -0.48f}, {0.9f, 0.12f, 0.02f}, Shade(pal.Counter, 0.82f));
            box({0, -0.46f, 0.02f}, {0.99f, 0.08f, 0.95f}, Shade(pal.Counter, 0.7f));
            // The till on the counter, its screen toward the cashier's side.
            float u = 1 / sx, v = 1 / sy, q = 1 / sz;
            box({0.25f, 0.5f + 0.1f * v, 0.1f}, {0.5f * u, 0.2f * v, 0.4f * q}, Color::Hex(0x4a4e57));
            box({0.25f, 0.5f + 0.24f * v, 0.1f}, {0.44f * u, 0.08f * v, 0.3f * q}, Color::Hex(0x6c717c));
            box({0.25f, 0.5f + 0.42f * v, 0.28f}, {0.34f * u, 0.24f * v, 0.04f * q}, Color::Hex(0x2c2f36));
            box({0.25f, 0.5f + 0.42f * v, 0.255f}, {0.28f * u, 0.18f * v, 0.02f * q}, Color::Hex(0x7fe3f0));
            box({-0.25f, 0.5f + 0.05f * v, 0}, {0.6f * u, 0.04f * v, 0.45f * q}, Color::Hex(0x95a5a6));
            break;
        }
        case PropKind::Vending: {
            box({0, 0, 0}, {1, 1, 1}, pal.Vending);
            box({0, 0.47f, -0.02f}, {1.02f, 0.08f, 1.02f}, Shade(pal.Vending, 0.8f));
            box({-0.12f, 0.1f, -0.5f}, {0.66f, 0.62f, 0.03f}, Color::Hex(0x2d3a4a));
            // Goods behind the glass, and the glass as a pale pane with a shine.
            const Color items[3] = {Color::Hex(0xf5b041), Color::Hex(0x58d68d), Color::Hex(0x5dade2)};
            // Adding row and column shifts the colours by one from row to row, so goods side by
            // side or one above the other differ.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    box({-0.4f + k * 0.19f, -0.12f + r * 0.15f, -0.515f}, {0.12f, 0.09f, 0.02f}, items[(r + k) % 3]);
            box({-0.12f, 0.1f, -0.53f}, {0.66f, 0.62f, 0.005f}, Color{0.85f, 0.95f, 1, 1});
            box({-0.3f, 0.2f, -0.535f}, {0.06f, 0.4f, 0.005f}, Color::White());
            box({0.34f, 0.15f, -0.51f}, {0.2f, 0.3f, 0.02f}, Color::Hex(0xdfe6e9));
            for (int k = 0; k < 3; ++k)
                box({0.34f, 0.24f - k * 0.08f, -0.525f}, {0.08f, 0.04f, 0.01f}, Color::Hex(0xf4d03f));
            box({-0.05f, -0.36f, -0.51f}, {0.8f, 0.12f, 0.02f}, Color::Hex(0x1c2833));
            break;
        }
        case PropKind::Banknotes: {
            Color green = tint;
            box({0, -0.05f, 0}, {1, 0.9f, 1}, green);
            // Slightly deeper than the stack, so the paper band shows on the front and back.
            box({0, -0.05f, 0}, {0.3f, 0.92f, 1.02f}, Color::Hex(0xe8f8d8));
            box({0, 0.42f, 0}, {0.96f, 0.08f, 0.96f}, Shade(green, 1.2f));
            break;
        }
        case PropKind::Goods: {
            // A large box holds a few goods side by side.
            int nx = std::max(1, static_cast<int>(std::lround(sx / 0.45f)));
            int nz = std::max(1, static_cast<int>(std::lround(sz / 0.42f)));
            // Caps how many goods one box can add: 4 by 4 would be 16 and becomes 3 by 3.
            if (nx * nz > 12) nx = nz = 3;
            // Only a tint close to this red and green counts as plain and gives way to the
            // palette's goods colours; blue is not looked at. Any other tint is kept.
            bool plain = std::fabs(tint.r - 0xe8 / 255.0f) < 0.02f && std::fabs(tint.g - 0xa3 / 255.0f) < 0.02f;
            for (int x = 0; x < nx; ++x)
                for (int z = 0; z < nz; ++z) {
                    // The colour depends only on the seed and the place in the grid, so it holds
                    // steady when the batch is rebuilt with the same seed. For seed 0 and five
                    // colours, the first row along x takes colours 0, 2 and 4.
                    unsigned s = seed + x * 7 + z * 13;
                    // Testing for an empty list first also keeps the remainder from dividing by
                    // zero.
                    Color col = plain && !pal.Goods.Colors.empty() ? pal.Goods.Colors[s % pal.Goods.Colors.size()] : tint;
                    Vector3 c{-0.5f + (x + 0.5f) / nx, 0, -0.5f + (z + 0.5f) / nz};
                    float gx = 0.9f / nx, gz = 0.9f / nz;
                    const std::string& model = pal.Goods.Model;
                    if (model == "bottle") {
                        AddPart(S::Cylinder, w, c + Vector3{0, -0.12f, 0}, {gx * 0.8f, 0.74f, gz * 0.8f}, col);
                        AddPart(S::Cylinder, w, c + Vector3{0, -0.1f, 0}, {gx * 0.82f, 0.3f, gz * 0.82f}, pal.Goods.Band);
                        AddPart(S::Cylinder, w, c + Vector3{0, 0.33f, 0}, {gx * 0.34f, 0.2f, gz * 0.34f}, col);
                        AddPart(S::Cylinder, w, c + Vector3{0, 0.46f, 0}, {gx * 0.38f, 0.08f, gz * 0.38f}, pal.Goods.Band);
                    } else if (model == "can") {
                        AddPart(S::Cylinder, w, c, {gx * 0.9f, 0.96f, gz * 0.9f}, col);
                        AddPart(S::Cylinder, w, c + Vector3{0, 0.46f, 0}, {gx * 0.8f, 0.05f, gz * 0.8f}, Color::Hex(0xd0d3d4));
                        AddPart(S::Cylinder, w, c, {gx * 0.92f, 0.3f, gz * 0.92f}, pal.Goods.Band);
                    } else {
                        box(c + Vector3{0, -0.04f, 0}, {gx, 0.88f, gz}, col);
                        box(c + Vector3{0, 0.43f, 0}, {gx * 1.02f, 0.08f, gz * 1.02f}, Shade(col, 0.8f));
                        box(c + Vector3{0, 0.02f, 0}, {gx * 1.03f, 0.26f, gz * 1.03f}, pal.Goods.Band);
                        box(c + Vector3{0, 0.02f, -gz * 0.5f}, {gx * 0.3f, 0.14f, 0.04f}, Shade(col, 0.75f));
                    }
                }
            break;
        }
        case PropKind::Door: {
            box({0, 0, 0.1f}, {1.06f, 1.04f, 0.8f}, pal.WallTrim);
            // Two leaves mirrored about the middle, each from 0.02 to 0.47, which leaves a narrow
            // slit between them. The handles sit next to it.
            for (int s = -1; s <= 1; s += 2) {
                box({s * 0.245f, -0.03f, -0.12f}, {0.45f, 0.92f, 0.3f}, Color::Hex(0xd6eaf8));
                box({s * 0.05f, -0.03f, -0.3f}, {0.03f, 0.25f, 0.2f}, Color::Hex(0x7f8c8d));
            }
            box({0, 0.47f, -0.2f}, {0.6f, 0.08f, 0.3f}, Color::Hex(0xfdfefe));
            break;
        }
        case PropKind::Floor: {
            // Tiles of about two metres in the level's two floor colours.
            // The tiles are the floor's top; the walls hide its edges.
            int nx = std::clamp(static_cast<int>(std::lround(sx / 2)), 1, 40);
            int nz = std::clamp(static_cast<int>(std::lround(sz / 2)), 1, 40);
            // The quarter turn about x lays the upright quad flat. The tile's local y then runs
            // along the floor's z, and its local z of -0.5 is the top of the box. A floor 12 m
            // wide gets 6 tiles across, and the clamp of 40 limits a huge one to 1600.
            for (int x = 0; x < nx; ++x)
                for (int z = 0; z < nz; ++z)
                    AddPart(S::Quad, w * Matrix4::Rotation(Quaternion::Euler(90, 0, 0)),
                            {-0.5f + (x + 0.5f) / nx, -0.5f + (z + 0.5f) / nz, -0.5f}, {1.0f / nx, 1.0f / nz, 1},
                            (x + z) % 2 ? pal.FloorB : pal.FloorA);
            break;
        }
        case PropKind::Wall: {
            box({0, 0, 0}, {1, 1, 1}, pal.Wall);
            // The skirting is 0.35 m high in the world whether the wall is full height or drawn
            // low: 0.117 of a 3 m wall, 0.583 of one 0.6 m high.
            float skirt = 0.35f / sy;
            box({0, -0.5f + skirt * 0.5f, 0}, {1.001f, skirt, 1.1f}, pal.WallTrim);
            // This strip and the skirting overhang by different amounts, so neither shares an end
            // face with the other or with the wall.
            box({0, 0.5f - 0.05f / sy, 0}, {1.002f, 0.1f / sy, 1.15f}, Shade(pal.Wall, 0.9f));
            break;
        }
        case PropKind::BalanceCar: {
            box({0, 0.1f, 0}, {0.9f, 0.5f, 1}, Color::Hex(0x34495e));
            box({0, 0.37f, 0}, {0.86f, 0.06f, 0.9f}, Color::Hex(0x5dade2));
            // A cylinder stands along y, and this lays its axis along x like an axle. In the
            // product below the turn applies first, then the shift to the side, then the
            // placeholder's own matrix.
            Matrix4 wheel = Matrix4::Rotation(Quaternion::Euler(0, 0, 90));
            for (int s = -1; s <= 1; s += 2)
                AddPart(S::Cylinder, w * Matrix4::Translation({s * 0.55f, -0.1f, 0}) * wheel, {}, {1.1f, 0.2f, 1.1f},
                        Color::Hex(0x1c1c1c));
            // Measured in box heights: the pole runs from 0.2 up to 3, far above the placeholder,
            // which covers only the base.
            box({0, 1.6f, 0.45f}, {0.08f, 2.8f, 0.06f}, Color::Hex(0x7f8c8d));
            box({0, 3, 0.45f}, {0.6f, 0.15f, 0.08f}, Color::Hex(0x1c1c1c));
            break;
        }
        case PropKind::EmptySign: {
            // A round red sign with a white "!" for an empty shelf.
            AddPart(S::Cylinder, w * Matrix4::Rotation(Quaternion::Euler(90, 0, 0)), {}, {1, 0.14f, 1}, tint);
            // The disc's face is at -0.07 and the mark reaches to -0.105, so it stands out toward
            // -z.
            box({0, 0.12f, -0.08f}, {0.16f, 0.46f, 0.05f}, Color::White());
            box({0, -0.27f, -0.08f}, {0.16f, 0.14f, 0.05f}, Color::White());
            break;
        }
        case PropKind::Coin: {
            // The placeholder is itself a cylinder 2 units tall, so this size scales by 1 and
            // fills it exactly. The inner disc is just as tall but lifted by 0.1, which raises a
            // lighter centre above the rim.
            AddPart(S::Cylinder, w, {}, {1, 2, 1}, Color::Hex(0xe0a526));
            AddPart(S::Cylinder, w, {0, 0.1f, 0}, {0.75f, 2, 0.75f}, Color::Hex(0xf7d154));
            break;
        }
        case PropKind::Tree: {
            // A round low-poly tree filling its box: trunk, a wide crown and a
            // smaller one on top; the placeholder's colour is the leaves'.
            const float lean = static_cast<float>(seed % 7) * 0.012f - 0.036f;
            box({0, -0.5f + 0.19f, 0}, {0.12f, 0.38f, 0.12f}, Color::Hex(0x8b5e3c));
            AddPart(S::Sphere, w, {lean, 0.06f, 0}, {1, 0.62f, 1}, tint);
            AddPart(S::Sphere, w, {lean * 2, 0.33f, lean}, {0.62f, 0.34f, 0.62f}, Shade(tint, 1.14f));
            break;
        }
        case PropKind::Lamp: {
            // A street lamp: foot, pole, an arm toward -z (the street) and a lit head.
            const Color pole = Color::Hex(0x3d4450);
            AddPart(S::Cylinder, w, {0, -0.47f, 0}, {1, 0.06f, 1}, pole);
            AddPart(S::Cylinder, w, {0, 0, 0}, {0.5f, 1, 0.5f}, pole);
            // The arm and head reach to about -1.5 box depths, well outside the slim placeholder
            // around the pole.
            box({0, 0.48f, -0.7f}, {0.3f, 0.025f, 1.6f}, pole);
            box({0, 0.46f, -1.4f}, {1.2f, 0.05f, 1.5f}, pole);
            box({0, 0.43f, -1.4f}, {0.9f, 0.02f, 1.1f}, Color::Hex(0xfff3b0));
            break;
        }
        case PropKind::Planter: {
            // A long trough of bushes; the placeholder's colour is the trough's.
            box({0, -0.2f, 0}, {1, 0.6f, 1}, tint);
            box({0, 0.1f, 0}, {1.04f, 0.06f, 1.08f}, Shade(tint, 0.85f));
            box({0, 0.1f, 0}, {0.94f, 0.05f, 0.84f}, Color::Hex(0x6b4f3a));
            const int bushes = std::clamp(static_cast<int>(std::lround(sx / 0.8f)), 1, 6);
            for (int i = 0; i < bushes; ++i) {
                // Gives 0, 0.08 or 0.16, which both lifts and enlarges the bush. For seed 0 the
                // first three get 0, 0.16 and 0.08. Each is 1.14 of its share of the length, so
                // neighbours grow into one another.
                const float k = (seed + i * 5) % 3 * 0.08f;
                AddPart(S::Sphere, w, {-0.5f + (i + 0.5f) / bushes, 0.35f + k, 0},
                        {0.95f / bushes * 1.2f, 0.7f + k, 0.95f}, i % 2 ? Color::Hex(0x5fa84a) : Color::Hex(0x4e9a45));
            }
            break;
        }
        case PropKind::Road: {
            // Asphalt with a white edge line on each side and a dashed middle.
            const float up = 0.5f + 0.004f / sy;
            box({0, 0, 0}, {1, 1, 1}, tint);
            for (int s = -1; s <= 1; s += 2) box({0, up, s * (0.5f - 0.35f / sz)}, {1, 0.004f / sy, 0.15f / sz}, Color::Hex(0xf2efe6));
            // The road runs along x with one 2.2 m dash to every 5 m, so 20 m has 4 dashes with
            // gaps of 2.8 m. Beyond 400 m the count stays at 80 and the gaps widen.
            const int dashes = std::clamp(static_cast<int>(sx / 5), 1, 80);
            for (int i = 0; i < dashes; ++i)
                box({-0.5f + (i + 0.5f) / dashes, up, 0}, {2.2f / sx, 0.004f / sy, 0.16f / sz}, Color::Hex(0xf6d55c));
            break;
        }
        case PropKind::PlayMark: {
            // Pointing along +x: to the right, seen from the camera's side.
            Append(PlayTriangle(), w, tint);
            break;
        }
        case PropKind::None: break;
    }
}

}  // namespace sk::render
