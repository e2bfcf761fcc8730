/*
 * Draws the 3D world of all scenes, one frame at a time. DrawWorld walks the object trees with
 * Collect, which sorts what it finds into per-frame lists: triangle batches, walls, see-through
 * meshes, shadow casters, labels and particle systems. Walls wait for AddWalls, which needs all of
 * them at once. The draw methods then run in a fixed order, solid world first and blended things
 * after, because each relies on the depth left by the earlier ones. The lists point into the
 * scenes, so they hold only for the frame that filled them.
 */
#include "render/Renderer.h"

#include "engine/scene3d/Animator.h"
#include "render/FigurePose.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/scene3d/Light.h"
#include "engine/core/Log.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/TextMesh.h"
#include "render/MeshBuilder.h"

namespace sk::render {

namespace {
// Used by DrawMeshes for shapes drawn one at a time with their own matrix. Locations 0 and 1 have
// to match the attributes UploadMesh sets up.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
uniform mat4 u_ViewProj;
uniform mat4 u_Model;
uniform mat3 u_NormalMatrix;
out vec3 v_Normal;
void main() {
    v_Normal = u_NormalMatrix * a_Normal;
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
}
)";

// Lit per pixel. A back face turns its normal round, so a flat shape seen from behind is lit for
// the side on view. The ambient factor runs from 0.6 for a normal straight down to 1.0 for one
// straight up. The lighting terms mirror those in kBatchVertex, so a change to one needs the other
// to keep both kinds of mesh alike.
const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 v_Normal;
uniform vec4 u_Color;
uniform vec3 u_SunDirection;  // the way the light travels
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
uniform vec3 u_FillDirection;  // the way the fill light travels
uniform vec3 u_FillColor;
uniform vec3 u_SideColor;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float lambert = max(dot(n, -u_SunDirection), 0.0);
    float side = dot(n, -u_FillDirection), fill = max(side, 0.0);
    // A little more ambient from the sky than from the floor.
    vec3 ambient = u_Ambient * (0.8 + 0.2 * n.y);
    o_Color = vec4(u_Color.rgb * (ambient + u_SunColor * lambert + u_FillColor * fill + u_SideColor * abs(side)), u_Color.a);
}
)";

// The world's models: one stream of coloured vertices already in world space.
const char* kBatchVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_ViewProj;
uniform vec3 u_SunDirection;  // the way the light travels
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
uniform vec3 u_FillDirection;  // the way the fill light travels
uniform vec3 u_FillColor;
uniform vec3 u_SideColor;
out vec4 v_Front;
out vec4 v_Back;
void main() {
    // Lit per vertex: the low-poly models have few, large faces, and the
    // software rasteriser pays for every instruction of every pixel.
    float ambientUp = 0.8 + 0.2 * a_Normal.y, ambientDown = 0.8 - 0.2 * a_Normal.y;
    float front = max(dot(a_Normal, -u_SunDirection), 0.0), back = max(dot(-a_Normal, -u_SunDirection), 0.0);
    float side = dot(a_Normal, -u_FillDirection);
    float fillFront = max(side, 0.0), fillBack = max(-side, 0.0);
    vec3 sides = u_SideColor * abs(side);
    v_Front = vec4(a_Color.rgb * (u_Ambient * ambientUp + u_SunColor * front + u_FillColor * fillFront + sides), a_Color.a);
    v_Back = vec4(a_Color.rgb * (u_Ambient * ambientDown + u_SunColor * back + u_FillColor * fillBack + sides), a_Color.a);
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// Which side faces the camera is known only here, not in the vertex stage, so that stage works out
// both colours and this one picks.
const char* kBatchFragment = R"(#version 300 es
precision mediump float;
in vec4 v_Front;
in vec4 v_Back;
out vec4 o_Color;
void main() {
    o_Color = gl_FrontFacing ? v_Front : v_Back;
}
)";

// The player's silhouette where the world hides him: one flat colour.
const char* kSilhouetteVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
uniform mat4 u_ViewProj;
void main() {
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

const char* kSilhouetteFragment = R"(#version 300 es
precision mediump float;
uniform vec4 u_Color;
out vec4 o_Color;
void main() {
    o_Color = u_Color;
}
)";

// How the hidden player shows through what stands in front of him.
const Color kSilhouetteColor{0.16f, 0.3f, 0.62f, 0.55f};

// The sun when the scene has no Light: high, from behind the usual camera.
const Vector3 kDefaultSun = Vector3{0.35f, -1.0f, 0.55f}.Normalized();
// These stand in for the Light's own colours when none is found, with an intensity of 1.
const Color kDefaultSunColor{0.75f, 0.72f, 0.68f, 1};
const Color kDefaultAmbient{0.42f, 0.45f, 0.52f, 1};

// A shelf is heavy: it gives a little, not like a stack in the arms.
constexpr SquashSettings kShelfSquash{0.28f, 0.05f};

// True when `holder` has children whose names start with `prefix`;
// `shown` is how many of them are shown.
bool CountShown(const GameObject& holder, const char* prefix, int& shown) {
    // The result and the count answer different questions: a holder whose slots are all hidden
    // returns true with shown = 0, while one without such slots returns false. Dead children count
    // for neither.
    bool any = false;
    shown = 0;
    for (const auto& child : holder.Children()) {
        if (!child->IsAlive() || child->name().rfind(prefix, 0) != 0) continue;
        any = true;
        if (child->ActiveSelf()) ++shown;
    }
    return any;
}

// These shapes have no thickness and can be seen from both sides, so DrawMeshes turns culling off
// for them.
bool IsFlat(PrimitiveShape s) {
    return s == PrimitiveShape::Plane || s == PrimitiveShape::Quad || s == PrimitiveShape::Ring;
}
}  // namespace

Renderer::Renderer() = default;
// Shutdown deletes GL objects, so the GL context still has to be current when an initialised
// Renderer is destroyed.
Renderer::~Renderer() { Shutdown(); }

// Fills a mesh's buffers, creating them and the attribute layout on first use. Later calls on the
// same mesh replace the data and keep the objects, which is how m_Ring is reused for one partial
// ring after another.
void Renderer::UploadMesh(GpuMesh& m, const MeshData& data, bool dynamic) {
    if (!m.Vao) {
        glGenVertexArrays(1, &m.Vao);
        glGenBuffers(1, &m.Vbo);
        glGenBuffers(1, &m.Ibo);
        glBindVertexArray(m.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.Vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.Ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, Normal)));
    } else {
        glBindVertexArray(m.Vao);
        // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so only
        // the latter is bound again.
        glBindBuffer(GL_ARRAY_BUFFER, m.Vbo);
    }
    GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, data.Vertices.size() * sizeof(MeshVertex), data.Vertices.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.Indices.size() * sizeof(uint16_t), data.Indices.data(), usage);
    // Unbound so that a later GL_ELEMENT_ARRAY_BUFFER binding cannot change this mesh's vertex
    // array.
    glBindVertexArray(0);
    m.IndexCount = static_cast<int>(data.Indices.size());
}

// Needs a current GL context. A second call after success does nothing; a failing shader or batch
// stops at once and leaves m_Ready false, so DrawWorld draws nothing.
bool Renderer::Init(std::string* error, const std::string& fontPath) {
    if (m_Ready) return true;
    if (!m_Lit.Build(kLitVertex, kLitFragment, error)) return false;
    if (!m_LitBatch.Build(kBatchVertex, kBatchFragment, error)) return false;
    if (!m_Silhouette.Build(kSilhouetteVertex, kSilhouetteFragment, error)) return false;
    if (!m_Batch.Init(error)) return false;
    // m_BatchMesh has a layout of its own with a colour per vertex. Its buffers stay empty here,
    // because DrawBatch and DrawSilhouette fill them before each draw.
    glGenVertexArrays(1, &m_BatchMesh.Vao);
    glGenBuffers(1, &m_BatchMesh.Vbo);
    glGenBuffers(1, &m_BatchMesh.Ibo);
    glBindVertexArray(m_BatchMesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_BatchMesh.Vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_BatchMesh.Ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, Normal)));
    glEnableVertexAttribArray(2);
    // Colours are four bytes, normalised on the way in, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), reinterpret_cast<void*>(offsetof(BatchVertex, Rgba)));
    glBindVertexArray(0);
    // A mesh's place in the array is its enum value, which DrawMeshes uses as the index. A new
    // shape needs a larger array and a larger count here and in Shutdown.
    for (int i = 0; i < 7; ++i) UploadMesh(m_Meshes[i], BuildPrimitive(static_cast<PrimitiveShape>(i)), false);
    const uint8_t white[4] = {255, 255, 255, 255};
    m_White = CreateTextureRgba(1, 1, white);
    auto disc = SoftDiscPixels(64);
    // One soft disc serves both the blob shadows and the particles; its tint tells them apart.
    m_Disc = CreateTextureRgba(64, 64, disc.data(), true);
    // The outcome is not part of Init's result: without a font the world is still drawn, and the
    // text code tests Ready() itself.
    m_Text.Init(fontPath, Font::kGamePixels);
    m_Overlay = std::make_unique<Overlay>(m_Batch, m_Text, m_White);
    m_Ready = true;
    return true;
}

// A second call returns at once, so calling it by hand before the destructor does no harm.
void Renderer::Shutdown() {
    if (!m_Ready) return;
    for (GpuMesh* m : {&m_Meshes[0], &m_Meshes[1], &m_Meshes[2], &m_Meshes[3], &m_Meshes[4], &m_Meshes[5],
                       &m_Meshes[6], &m_Ring, &m_BatchMesh}) {
        if (m->Vao) glDeleteVertexArrays(1, &m->Vao);
        if (m->Vbo) glDeleteBuffers(1, &m->Vbo);
        if (m->Ibo) glDeleteBuffers(1, &m->Ibo);
        *m = {};
    }
    DestroyTexture(m_White);
    DestroyTexture(m_Disc);
    m_Text.Destroy();
    m_Batch.Destroy();
    m_Lit.Destroy();
    m_LitBatch.Destroy();
    m_Silhouette.Destroy();
    m_Overlay.reset();
    m_Ready = false;
}

// A failure is logged and gives an empty texture, which Overlay draws as a plain tinted rectangle.
// The renderer keeps no record of the texture, so Shutdown does not delete it.
Texture Renderer::LoadTexture(const std::string& path) {
    std::string error;
    Texture t = LoadTextureFile(path, &error);
    if (!t) Log::Warning("cannot load the image {}", error);
    return t;
}

namespace {
// Mixes the address so that objects close together in memory get seeds that differ. The seed stays
// the same while the object lives, but not from one run to the next.
unsigned SeedOf(const void* p) {
    auto v = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p));
    v ^= v >> 17;
    v *= 0x9E3779B1u;
    return static_cast<unsigned>(v ^ (v >> 29));
}
}  // namespace

// Walks one object and its subtree, carrying the world transform and the figure's context
// downward. A dead or inactive object ends the walk, so its children vanish with it. Changes made
// here to pos, rot and scale are inherited by the children but never written back to the
// Transform.
void Renderer::Collect(GameObject& go, const Vector3& parentPos, const Quaternion& parentRot,
                       const Vector3& parentScale, const Context& parent) {
    if (!go.IsAlive() || !go.ActiveSelf()) return;
    // The same composition as Transform::Position/Rotation/LossyScale, done
    // once down the tree instead of once per object up the tree.
    const Transform& t = go.transform();
    // The parent's scale applies first, then its rotation, then its position: a parent at x = 1
    // with scale 2 and no rotation puts a child at local x = 3 at world x = 7.
    Vector3 pos = parentPos + parentRot * Vector3::Scale(parentScale, t.LocalPosition());
    Quaternion rot = (parentRot * t.LocalRotation()).Normalized();
    Vector3 scale = Vector3::Scale(parentScale, t.LocalScale());
    Context ctx = parent;
    // This is the name the children will see as their parent's; the parent of this object itself
    // is in parent.ParentName.
    ctx.ParentName = &go.name();
    // The outermost object with a role decides for its whole subtree. Its seed goes down with the
    // role, so all parts below share it.
    if (parent.Role.empty()) {
        std::string role = m_Style.RoleFor(go.name());
        if (!role.empty()) {
            ctx.Role = role;
            ctx.Seed = SeedOf(&go);
        }
    }
    if (const auto* anim = go.GetComponent<Animator>(); anim && anim->IsActiveAndEnabled()) {
        FigurePose pose = PoseFor(*anim);
        // The offset is turned by the rotation from before the tilt, so tilting does not change
        // the direction of the shift. Both reach the children, and the whole figure moves as one.
        pos += rot * pose.Offset;
        rot = (rot * pose.Tilt).Normalized();
        ctx.Anim = anim;
    }
    // A figure's carried stack (the holder of its bag slots) and a shelf (the
    // holder of its goods) squash when a good comes or goes; a stack also
    // bobs as its carrier walks. Only the drawing moves.
    if (int goods = 0; !ctx.Role.empty() && CountShown(go, "Bag_1", goods)) {
        // Scaling the holder squashes the goods in it, since they inherit its scale in the
        // recursion below.
        scale = Vector3::Scale(scale, m_Squash.ScaleFor(&go, goods));
        if (ctx.Anim) {
            FigurePose pose = PoseFor(*ctx.Anim);
            if (pose.Walking) {
                StackBob bob = StackBobAt(pose.StepTime);
                // The lift is applied before the lean, so it follows the holder's own up axis and
                // not the leaning one.
                pos += rot * Vector3{0, bob.Lift, 0};
                rot = (rot * Quaternion::Euler(bob.Lean, 0, 0)).Normalized();
            }
        }
    } else if (ctx.Role.empty() && go.name().rfind("Shelf_", 0) == 0) {
        // The squash applies to the whole shelf, not just to its goods. The first child that fits
        // settles it, so ScaleFor is asked no more than once for this shelf in the loop.
        for (const auto& child : go.Children())
            if (child->IsAlive() && child->name() == "Goods" && CountShown(*child, "Item_", goods)) {
                scale = Vector3::Scale(scale, m_Squash.ScaleFor(&go, goods, kShelfSquash));
                break;
            }
    }
    static const std::string kNone;
    const std::string& parentName = parent.ParentName ? *parent.ParentName : kNone;
    for (const auto& c : go.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
            Color tint = mr->EffectiveColor();
            Matrix4 world = Matrix4::TRS(pos, rot, scale);
            // Anything even slightly see-through leaves the batches, because it has to be sorted
            // by depth and blended after the solid world.
            if (tint.a < 0.999f) {
                MeshItem item;
                item.World = world;
                item.Tint = tint;
                item.Shape = mr->Mesh;
                // A ring without an "_Angle" value counts as 361, the full circle; the other
                // shapes ignore the fraction.
                item.RingFraction = mr->Mesh == PrimitiveShape::Ring ? RingFractionFromAngle(mr->GetFloat("_Angle", 361)) : 1;
                item.CastShadows = mr->CastShadows;
                // Distance along the view direction, larger being farther; DrawWorld sorts by it.
                // It takes the object's origin, so large shapes that overlap are ordered by their
                // centres alone.
                item.Depth = m_View.MultiplyPoint3x4(pos).z;
                m_Transparent.push_back(item);
                continue;
            }
            // Recorded before the mesh is turned into a figure or prop, so the shadow follows the
            // plain shape and not the model drawn in its place.
            if (mr->CastShadows) m_Casters.push_back({world, mr->Mesh});
            ++m_Stats.Meshes;
            // The plain capsule of a figure is only a placeholder: a whole modelled figure of the
            // same height is drawn for it.
            if (!ctx.Role.empty() && mr->Mesh == PrimitiveShape::Capsule && (go.name() == "Body" || go.name() == "Model")) {
                FigurePose pose = ctx.Anim ? PoseFor(*ctx.Anim) : FigurePose{};
                // The player carries the stack on the back, where the camera
                // behind sees it; the arms stay free to swing.
                if (ctx.Role == "player" && pose.Carrying && !pose.Riding) {
                    pose.ArmsRaised = 0;
                    // The arms swing against the legs and a little less: a leg swing of 0.5 gives
                    // an arm swing of -0.4.
                    pose.ArmSwing = pose.LegSwing * -0.8f;
                }
                // A capsule reaches 1 unit below and above its centre before scaling. With scale.y
                // = 0.9 the feet lie 0.9 below the centre and the figure is 1.8 tall.
                Vector3 feet = pos + rot * Vector3{0, -scale.y, 0};
                (ctx.Role == "player" ? m_Player : m_Solid)
                    .AddFigure(feet, rot, 2 * scale.y, m_Style.Look(ctx.Role, ctx.Seed), pose);
                continue;
            }
            PropKind kind = PropKindFor(go.name(), parentName, mr->Mesh);
            if (kind == PropKind::Wall) {
                // Put off until the scenes are fully walked, because whether a wall is cut down
                // depends on where the others stand.
                m_Walls.push_back({pos, scale, rot, tint, SeedOf(&go)});
                continue;
            }
            if (kind != PropKind::None) {
                (ctx.Role == "player" ? m_Player : m_Solid).AddProp(kind, world, *m_Palette, SeedOf(&go), tint);
                continue;
            }
            // Flat shapes go to a batch of their own, since DrawWorld draws that one without
            // culling.
            switch (mr->Mesh) {
                case PrimitiveShape::Ring:
                    m_Flat.AddRing(world, RingFractionFromAngle(mr->GetFloat("_Angle", 361)), tint);
                    break;
                case PrimitiveShape::Quad:
                case PrimitiveShape::Plane: m_Flat.AddShape(mr->Mesh, world, tint); break;
                default: m_Solid.AddShape(mr->Mesh, world, tint); break;
            }
        } else if (auto* tm = dynamic_cast<const TextMesh*>(c.get())) {
            // A mirrored object has a negative scale, but a line height must not be negative.
            if (!tm->Text.empty()) m_Texts.push_back({tm, pos, std::fabs(scale.y)});
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
            if (!ps->Particles().empty()) m_ParticleSystems.push_back(ps);
        } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
            // The first enabled light met in the walk lights the world; later ones are ignored.
            if (!m_Light) {
                m_Light = light;
                m_LightForward = rot * Vector3::Forward();
            }
        }
    }
    for (const auto& child : go.Children()) Collect(*child, pos, rot, scale, ctx);
}

// Adds the collected walls to the solid batch, lowering those that would stand between the camera
// and the room. Has to run after Collect has seen every scene and before m_Solid is drawn.
void Renderer::AddWalls(const Camera& camera) {
    if (m_Walls.empty()) return;
    // The room's centre is taken as the mean of the wall positions, which tells a wall's inner
    // side from its outer one.
    Vector3 room{};
    for (const WallItem& w : m_Walls) room += w.Position;
    room = room * (1.0f / static_cast<float>(m_Walls.size()));
    const Vector3 look = camera.transform().Forward();
    for (const WallItem& w : m_Walls) {
        // A wall cut from height H to height L loses H - L at the top, so its centre sinks by half
        // of that and its foot stays put: from 3 to 1 the centre drops by 1.
        Vector3 pos = w.Position, scale = w.Scale;
        const Vector3 up = w.Rotation * Vector3::Up();
        // A single wall would be its own centre and have no inside, so it is left whole.
        if (m_Walls.size() >= 2 && std::fabs(scale.y) > kLowWallHeight &&
            WallFacesTheCamera(pos, w.Rotation * Vector3::Right(), w.Rotation * Vector3::Forward(), scale.x, scale.z, room,
                               look)) {
            // Cut down from the top: it keeps its foot and skirting.
            pos = pos - up * ((std::fabs(scale.y) - kLowWallHeight) * 0.5f);
            // The sign is kept, so a mirrored wall stays mirrored.
            scale.y = scale.y < 0 ? -kLowWallHeight : kLowWallHeight;
        }
        m_Solid.AddProp(PropKind::Wall, Matrix4::TRS(pos, w.Rotation, scale), *m_Palette, w.Seed, w.Tint);
    }
}

// Uploads a whole batch and draws it in one call, with depth written and no blending. The vertices
// are already in world space, so no model matrix is set.
void Renderer::DrawBatch(const ModelBatch& batch, const Camera& camera, bool cull) {
    if (batch.Indices.empty()) return;
    m_LitBatch.Use();
    Matrix4 viewProj = camera.ViewProjectionMatrix();
    glUniformMatrix4fv(m_LitBatch.Uniform("u_ViewProj"), 1, GL_FALSE, viewProj.m);
    // The direction and colours come from the scene's light or from the defaults, in the same way
    // as in DrawMeshes, so that solid and see-through shapes match.
    Vector3 sun = m_Light ? m_LightForward.Normalized() : kDefaultSun;
    Color sunColor = m_Light ? m_Light->Color : kDefaultSunColor;
    float intensity = m_Light ? m_Light->Intensity : 1;
    Color ambient = m_Light ? m_Light->Ambient : kDefaultAmbient;
    glUniform3f(m_LitBatch.Uniform("u_SunDirection"), sun.x, sun.y, sun.z);
    glUniform3f(m_LitBatch.Uniform("u_SunColor"), sunColor.r * intensity, sunColor.g * intensity, sunColor.b * intensity);
    glUniform3f(m_LitBatch.Uniform("u_Ambient"), ambient.r, ambient.g, ambient.b);
    // The fill light is worked out from the sun after its intensity is applied, so it changes with
    // the sun.
    const FillLight fill = FillLightFor(sun, Color{sunColor.r * intensity, sunColor.g * intensity, sunColor.b * intensity});
    glUniform3f(m_LitBatch.Uniform("u_FillDirection"), fill.Direction.x, fill.Direction.y, fill.Direction.z);
    glUniform3f(m_LitBatch.Uniform("u_FillColor"), fill.Color.r, fill.Color.g, fill.Color.b);
    glUniform3f(m_LitBatch.Uniform("u_SideColor"), fill.Sides.r, fill.Sides.g, fill.Sides.b);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glBindVertexArray(m_BatchMesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_BatchMesh.Vbo);
    // The same buffers serve several batches in one frame. glBufferData gives them a fresh store
    // each time, so a draw already issued keeps its data.
    glBufferData(GL_ARRAY_BUFFER, batch.Vertices.size() * sizeof(BatchVertex), batch.Vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, batch.Indices.size() * sizeof(uint32_t), batch.Indices.data(), GL_STREAM_DRAW);
    // Batch indices have 32 bits, unlike the 16 bits of the single meshes, because a whole world
    // can exceed 65536 vertices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.Indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++m_Stats.DrawCalls;
}

// Has to run after the solid and flat batches and before the player is drawn; with the player
// already in the depth buffer his own front would count as something hiding him.
void Renderer::DrawSilhouette(const ModelBatch& batch, const Camera& camera) {
    if (batch.Indices.empty()) return;
    // Only where the world already drawn is nearer than he is; the player
    // himself is not in the depth yet, so his own limbs hide nothing.
    m_Silhouette.Use();
    Matrix4 viewProj = camera.ViewProjectionMatrix();
    glUniformMatrix4fv(m_Silhouette.Uniform("u_ViewProj"), 1, GL_FALSE, viewProj.m);
    const Color& c = kSilhouetteColor;
    glUniform4f(m_Silhouette.Uniform("u_Color"), c.r, c.g, c.b, c.a);
    glEnable(GL_DEPTH_TEST);
    // Passes only where the stored depth is nearer than this fragment, the reverse of the usual
    // test. Depth stays unwritten, so the player drawn next is still tested against the world
    // alone.
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Without culling, the far side of each limb would be blended in as well and darken the
    // colour.
    glEnable(GL_CULL_FACE);
    glBindVertexArray(m_BatchMesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_BatchMesh.Vbo);
    glBufferData(GL_ARRAY_BUFFER, batch.Vertices.size() * sizeof(BatchVertex), batch.Vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, batch.Indices.size() * sizeof(uint32_t), batch.Indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.Indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // The usual depth and blend state is put back for the draws that follow.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    ++m_Stats.DrawCalls;
}

// Draws shapes one by one in the order given, so see-through items must come sorted farthest
// first.
void Renderer::DrawMeshes(const std::vector<MeshItem>& items, const Camera& camera, bool transparent) {
    if (items.empty()) return;
    m_Lit.Use();
    Matrix4 viewProj = camera.ViewProjectionMatrix();
    glUniformMatrix4fv(m_Lit.Uniform("u_ViewProj"), 1, GL_FALSE, viewProj.m);
    Vector3 sun = m_Light ? m_LightForward.Normalized() : kDefaultSun;
    Color sunColor = m_Light ? m_Light->Color : kDefaultSunColor;
    float intensity = m_Light ? m_Light->Intensity : 1;
    Color ambient = m_Light ? m_Light->Ambient : kDefaultAmbient;
    glUniform3f(m_Lit.Uniform("u_SunDirection"), sun.x, sun.y, sun.z);
    glUniform3f(m_Lit.Uniform("u_SunColor"), sunColor.r * intensity, sunColor.g * intensity, sunColor.b * intensity);
    glUniform3f(m_Lit.Uniform("u_Ambient"), ambient.r, ambient.g, ambient.b);
    const FillLight fill = FillLightFor(sun, Color{sunColor.r * intensity, sunColor.g * intensity, sunColor.b * intensity});
    glUniform3f(m_Lit.Uniform("u_FillDirection"), fill.Direction.x, fill.Direction.y, fill.Direction.z);
    glUniform3f(m_Lit.Uniform("u_FillColor"), fill.Color.r, fill.Color.g, fill.Color.b);
    glUniform3f(m_Lit.Uniform("u_SideColor"), fill.Sides.r, fill.Sides.g, fill.Sides.b);
    // Looked up once before the loop, as these three change with each item.
    int uModel = m_Lit.Uniform("u_Model"), uNormal = m_Lit.Uniform("u_NormalMatrix"), uColor = m_Lit.Uniform("u_Color");

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A see-through shape must not hide what is blended after it, so it tests depth without
    // writing it.
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    for (const MeshItem& it : items) {
        const GpuMesh* mesh = &m_Meshes[static_cast<int>(it.Shape)];
        if (it.Shape == PrimitiveShape::Ring) {
            // An empty ring has no triangles, so there is nothing to upload or draw.
            if (it.RingFraction <= 0) continue;
            if (it.RingFraction < 1) {
                // The full ring comes ready-made from Init; a partial one is built anew for each
                // item. m_Ring can be overwritten by the next item because this one is drawn
                // first.
                UploadMesh(m_Ring, BuildRingArc(it.RingFraction), true);
                mesh = &m_Ring;
            }
        }
        if (IsFlat(it.Shape))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        Matrix4 inv = it.World.Inverse();
        // Normals go through the inverse transpose so squashed shapes stay lit right.
        float normal[9];
        // OpenGL reads the array column by column, and At(c, r) swaps row and column, which gives
        // the transpose. The lengths are off after scaling, but the fragment shader normalises
        // them.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) normal[c * 3 + r] = inv.At(c, r);
        glUniformMatrix4fv(uModel, 1, GL_FALSE, it.World.m);
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, normal);
        glUniform4f(uColor, it.Tint.r, it.Tint.g, it.Tint.b, it.Tint.a);
        glBindVertexArray(mesh->Vao);
        glDrawElements(GL_TRIANGLES, mesh->IndexCount, GL_UNSIGNED_SHORT, nullptr);
        ++m_Stats.Meshes;
        ++m_Stats.DrawCalls;
    }
    glBindVertexArray(0);
}

// Adds a flat, level quad with the soft disc texture under each caster. It only queues quads, so
// m_Batch must be between Begin and End.
void Renderer::DrawShadows() {
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Generic because ShadowCaster and MeshItem are different types that share the World and Shape
    // members used here.
    auto one = [&](const auto& it) {
        auto disc = ComputeBlobShadow(it.World, it.Shape, m_ShadowSettings);
        if (!disc) return;
        Vector3 c = disc->Center;
        float r = disc->Radius;
        Vector3 p[4] = {{c.x - r, c.y, c.z - r}, {c.x + r, c.y, c.z - r}, {c.x + r, c.y, c.z + r}, {c.x - r, c.y, c.z + r}};
        m_Batch.AddQuad(m_Disc.Id, false, p, uv, Color{0, 0, 0, disc->Alpha});
        ++m_Stats.Shadows;
    };
    // Opaque casters were noted in Collect; see-through ones are in their own list, so no mesh
    // gets two shadows.
    for (const ShadowCaster& it : m_Casters) one(it);
    for (const MeshItem& it : m_Transparent)
        if (it.CastShadows) one(it);
}

// Queues particles first and then labels, all spanned by the camera's right and up axes so that
// they face the screen. Like DrawShadows it needs an open batch.
void Renderer::DrawBillboards(const Camera& camera) {
    Quaternion rot = camera.transform().Rotation();
    Vector3 right = rot * Vector3::Right(), up = rot * Vector3::Up();
    const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const ParticleSystem* ps : m_ParticleSystems)
        for (const Particle& p : ps->Particles()) {
            Vector3 rx = right * (p.Size * 0.5f), uy = up * (p.Size * 0.5f);
            Vector3 q[4] = {p.Position - rx - uy, p.Position + rx - uy, p.Position + rx + uy, p.Position - rx + uy};
            m_Batch.AddQuad(m_Disc.Id, false, q, uv, p.Color);
            ++m_Stats.Particles;
        }
    // The particles above are already queued, so a missing font costs only the labels.
    if (m_Texts.empty() || !m_Text.Ready()) return;
    Font& font = m_Text.font();
    // Farthest first, so nearer labels blend over farther ones.
    Matrix4 view = camera.ViewMatrix();
    std::sort(m_Texts.begin(), m_Texts.end(), [&](const TextItem& a, const TextItem& b) {
        return view.MultiplyPoint3x4(a.Position).z > view.MultiplyPoint3x4(b.Position).z;
    });
    // World labels stay readable: at least kMinLabelPixels tall on a
    // 720-line screen, drawn over a dark outline.
    const float minPixels = LabelMinPixels(camera);
    // Where each label lands on screen; of labels with the same words that
    // crowd there (VIPs queueing close together), only the nearest is drawn.
    m_LabelBoxes.assign(m_Texts.size(), {});
    // m_Texts runs from farthest to nearest while LabelsToDraw wants the nearest first, so the
    // index is mirrored: with 5 labels, box 0 belongs to m_Texts[4]. The drawing loop mirrors it
    // back.
    for (size_t i = 0; i < m_Texts.size(); ++i) {
        const TextItem& t = m_Texts[m_Texts.size() - 1 - i];  // nearest first
        m_LabelBoxes[i] = WorldLabelBox(camera, font, t.Position, t.Text->Text, t.Text->CharacterSize * t.Scale, t.Text->Anchor);
    }
    // Closer than a line apart counts as one crowd.
    LabelsToDraw(m_LabelBoxes, minPixels * 1.2f, m_LabelDrawn);
    const std::vector<bool>& drawn = m_LabelDrawn;
    for (size_t i = 0; i < m_Texts.size(); ++i) {
        const TextItem& t = m_Texts[i];
        if (!drawn[m_Texts.size() - 1 - i]) continue;
        // insert reports true only for a name not seen before, so each font name is logged once
        // and not every frame.
        if (!t.Text->FontName.empty() && m_WarnedFonts.insert(t.Text->FontName).second)
            Log::Info("label font \"{}\" is drawn with {}", t.Text->FontName, font.Path());
        Vector2 pivot = TextAnchorPivot(t.Text->Anchor);
        m_GlyphQuads.clear();
        Vector2 size = font.Layout(t.Text->Text, pivot.x, &m_GlyphQuads);
        unsigned tex = m_Text.Sync();
        float lineWorld = t.Text->CharacterSize * t.Scale;
        float linePixels = LabelLinePixels(camera, t.Position, lineWorld);
        // Behind the camera the height is 0, and below half a pixel the label is not worth
        // drawing. The test also keeps the divisions below from dividing by zero.
        if (linePixels <= 0.5f) continue;
        // A line that would be 6 pixels tall where 18 is the least is grown threefold; one that is
        // tall enough keeps its size.
        float grow = linePixels < minPixels ? minPixels / linePixels : 1.0f;
        float k = lineWorld * grow / font.LineHeight();
        // The growth cancels out: a line of 0.3 units that covers 6 pixels makes one pixel 0.05
        // units.
        float pixel = lineWorld * grow / (linePixels * grow);  // one screen pixel in world units
        // Moves the block so that its pivot lands on the label's position. y runs downward here,
        // so pivot.y = 0 puts the top there, whereas in Overlay::DrawText it is the bottom.
        float ox = -pivot.x * size.x, oy = -pivot.y * size.y;
        // Light letters get a dark rim, dark letters a light one.
        const Color& ink = t.Text->Color;
        // Weighted brightness as the eye sees it: pure red gives 0.3 and counts as dark, pure
        // green gives 0.59 and counts as light.
        bool darkInk = 0.3f * ink.r + 0.59f * ink.g + 0.11f * ink.b < 0.45f;
        Color outline = darkInk ? Color{1, 1, 1, 0.9f * ink.a} : Color{0.12f, 0.1f, 0.14f, 0.85f * ink.a};
        // Eight directions around the letter; 0.7 is close to the square root of one half, so the
        // diagonals reach about as far as the straight ones.
        const Vector2 rim[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
        // An 18-pixel line would get 1.44 and is raised to 1.5 pixels; a 40-pixel line gets 3.2.
        float width = std::max(1.5f, 0.08f * linePixels * grow);
        // Passes 0 to 7 draw the text shifted outward in the rim colour, and pass 8 draws the
        // letters themselves on top. Depth is not written, so this order is what keeps the letters
        // above the rim.
        for (int pass = 0; pass < 9; ++pass) {
            Vector3 shift = pass < 8 ? (right * rim[pass].x + up * rim[pass].y) * (width * pixel) : Vector3{};
            for (const Font::Quad& g : m_GlyphQuads) {
                auto at = [&](float x, float y) { return t.Position + shift + right * ((x + ox) * k) - up * ((y + oy) * k); };
                Vector3 q[4] = {at(g.X0, g.Y1), at(g.X1, g.Y1), at(g.X1, g.Y0), at(g.X0, g.Y0)};
                Vector2 guv[4] = {{g.U0, g.V1}, {g.U1, g.V1}, {g.U1, g.V0}, {g.U0, g.V0}};
                m_Batch.AddQuad(tex, true, q, guv, pass < 8 ? outline : t.Text->Color);
                // Counted in the last pass only, so the rim copies do not swell the number.
                if (pass == 8) ++m_Stats.Glyphs;
            }
        }
    }
}

// Draws one frame: it empties the lists, settles the palette, collects, and then draws solid
// things before blended ones. The counters are reset before the m_Ready test, so a renderer that
// is not ready reports zeros.
void Renderer::DrawWorld(Engine& engine, Camera& camera) {
    m_Stats = {};
    if (!m_Ready) return;
    m_Opaque.clear();
    m_Transparent.clear();
    m_Texts.clear();
    m_ParticleSystems.clear();
    // Forgets last frame's light, whose object may be gone by now.
    m_Light = nullptr;
    m_Casters.clear();
    m_Walls.clear();
    m_Solid.Clear();
    m_Flat.Clear();
    m_Player.Clear();
    // Collect needs the view matrix for the depth of see-through meshes, and the squash needs this
    // frame's time, so both come before it.
    m_View = camera.ViewMatrix();
    m_Squash.BeginFrame(engine.clock().Time());
    // The palette of the level on show: its scene is named after the level.
    m_Palette = &m_Style.Palette("");
    bool inLevel = false;
    for (Scene* s : engine.Scenes()) {
        const std::string& n = s->name();
        size_t slash = n.find_last_of('/');
        // Only the part after the last slash counts: "scenes/level_3" becomes "level_3". If
        // several scenes match, the last one decides.
        std::string shortName = slash == std::string::npos ? n : n.substr(slash + 1);
        if (shortName.rfind("level_", 0) == 0) {
            m_Palette = &m_Style.Palette(shortName);
            inLevel = true;
        }
    }
    // A loop of its own, because props take colours from the palette while being collected and a
    // level scene may come late in the list.
    for (Scene* s : engine.Scenes())
        for (const auto& root : s->RootObjects()) Collect(*root, {}, Quaternion::Identity(), Vector3::One(), Context{});
    AddWalls(camera);

    glViewport(0, 0, camera.ScreenWidth, camera.ScreenHeight);
    // Under the level's own street and grass lies a plain ground in its
    // background colour, for whatever a level leaves uncovered.
    if (inLevel)
        m_Solid.AddPart(PrimitiveShape::Box, Matrix4::Identity(), {0, -0.4f, 0}, {400, 0.2f, 400}, m_Palette->Background);
    const Color& bg = inLevel ? m_Palette->Background : camera.BackgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    // glClear obeys the depth mask. Overlay::Begin turns depth writing off, and without this line
    // the old depth could survive the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Front faces wind clockwise on screen: the scene is left-handed.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // The player comes last so that the silhouette is tested against the rest of the world only;
    // drawing him afterwards fills in the parts that are in plain view.
    DrawBatch(m_Solid, camera, true);
    DrawBatch(m_Flat, camera, false);
    DrawSilhouette(m_Player, camera);
    DrawBatch(m_Player, camera, true);

    // Shadows, then see-through shapes and sprites, all blended over the
    // solid world without writing depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadow discs slightly towards the viewer in depth, so they do not flicker against
    // the ground they lie on.
    glPolygonOffset(-1, -4);
    m_Batch.Begin(camera.ViewProjectionMatrix());
    DrawShadows();
    m_Batch.End();
    glDisable(GL_POLYGON_OFFSET_FILL);
    m_Stats.DrawCalls += m_Batch.DrawCalls();

    // Farthest first, because blending gives the right result only when nearer shapes are laid
    // over farther ones.
    std::sort(m_Transparent.begin(), m_Transparent.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.Depth > b.Depth; });
    DrawMeshes(m_Transparent, camera, true);

    // DrawMeshes returns early when there is nothing to draw and otherwise leaves culling as its
    // last shape needed it, so the state is set again in full.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    m_Batch.Begin(camera.ViewProjectionMatrix());
    DrawBillboards(camera);
    m_Batch.End();
    m_Stats.DrawCalls += m_Batch.DrawCalls();

    // Leaves depth writing on and blending off for whatever draws next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace sk::render
