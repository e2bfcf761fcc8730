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

const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 v_Normal;
uniform vec4 u_Color;
uniform vec3 u_SunDirection;  // the way the light travels
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float lambert = max(dot(n, -u_SunDirection), 0.0);
    // A little more ambient from the sky than from the floor.
    vec3 ambient = u_Ambient * (0.8 + 0.2 * n.y);
    o_Color = vec4(u_Color.rgb * (ambient + u_SunColor * lambert), u_Color.a);
}
)";

// The sun when the scene has no Light: high, from behind the usual camera.
const Vector3 kDefaultSun = Vector3{0.35f, -1.0f, 0.55f}.Normalized();
const Color kDefaultSunColor{0.75f, 0.72f, 0.68f, 1};
const Color kDefaultAmbient{0.42f, 0.45f, 0.52f, 1};

bool IsFlat(PrimitiveShape s) {
    return s == PrimitiveShape::Plane || s == PrimitiveShape::Quad || s == PrimitiveShape::Ring;
}
}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() { Shutdown(); }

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
        glBindBuffer(GL_ARRAY_BUFFER, m.Vbo);
    }
    GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, data.Vertices.size() * sizeof(MeshVertex), data.Vertices.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.Indices.size() * sizeof(uint16_t), data.Indices.data(), usage);
    glBindVertexArray(0);
    m.IndexCount = static_cast<int>(data.Indices.size());
}

bool Renderer::Init(std::string* error, const std::string& fontPath) {
    if (m_Ready) return true;
    if (!m_Lit.Build(kLitVertex, kLitFragment, error)) return false;
    if (!m_Batch.Init(error)) return false;
    for (int i = 0; i < 7; ++i) UploadMesh(m_Meshes[i], BuildPrimitive(static_cast<PrimitiveShape>(i)), false);
    const uint8_t white[4] = {255, 255, 255, 255};
    m_White = CreateTextureRgba(1, 1, white);
    auto disc = SoftDiscPixels(64);
    m_Disc = CreateTextureRgba(64, 64, disc.data(), true);
    m_Text.Init(fontPath, 48);
    m_Overlay = std::make_unique<Overlay>(m_Batch, m_Text, m_White);
    m_Ready = true;
    return true;
}

void Renderer::Shutdown() {
    if (!m_Ready) return;
    for (GpuMesh* m : {&m_Meshes[0], &m_Meshes[1], &m_Meshes[2], &m_Meshes[3], &m_Meshes[4], &m_Meshes[5],
                       &m_Meshes[6], &m_Ring}) {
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
    m_Overlay.reset();
    m_Ready = false;
}

Texture Renderer::LoadTexture(const std::string& path) {
    std::string error;
    Texture t = LoadTextureFile(path, &error);
    if (!t) Log::Warning("cannot load the image {}", error);
    return t;
}

void Renderer::Collect(GameObject& go, const Vector3& parentPos, const Quaternion& parentRot,
                       const Vector3& parentScale) {
    if (!go.IsAlive() || !go.ActiveSelf()) return;
    // The same composition as Transform::Position/Rotation/LossyScale, done
    // once down the tree instead of once per object up the tree.
    const Transform& t = go.transform();
    Vector3 pos = parentPos + parentRot * Vector3::Scale(parentScale, t.LocalPosition());
    Quaternion rot = (parentRot * t.LocalRotation()).Normalized();
    Vector3 scale = Vector3::Scale(parentScale, t.LocalScale());
    if (const auto* anim = go.GetComponent<Animator>(); anim && anim->IsActiveAndEnabled()) {
        FigurePose pose = PoseFor(*anim);
        pos += rot * pose.Offset;
        rot = (rot * pose.Tilt).Normalized();
    }
    for (const auto& c : go.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
            MeshItem item;
            item.World = Matrix4::TRS(pos, rot, scale);
            item.Tint = mr->EffectiveColor();
            item.Shape = mr->Mesh;
            item.RingFraction = mr->Mesh == PrimitiveShape::Ring ? RingFractionFromAngle(mr->GetFloat("_Angle", 361)) : 1;
            item.CastShadows = mr->CastShadows;
            item.Depth = m_View.MultiplyPoint3x4(pos).z;
            (item.Tint.a < 0.999f ? m_Transparent : m_Opaque).push_back(item);
        } else if (auto* tm = dynamic_cast<const TextMesh*>(c.get())) {
            if (!tm->Text.empty()) m_Texts.push_back({tm, pos, std::fabs(scale.y)});
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
            if (!ps->Particles().empty()) m_ParticleSystems.push_back(ps);
        } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
            if (!m_Light) {
                m_Light = light;
                m_LightForward = rot * Vector3::Forward();
            }
        }
    }
    for (const auto& child : go.Children()) Collect(*child, pos, rot, scale);
}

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
    int uModel = m_Lit.Uniform("u_Model"), uNormal = m_Lit.Uniform("u_NormalMatrix"), uColor = m_Lit.Uniform("u_Color");

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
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
            if (it.RingFraction <= 0) continue;
            if (it.RingFraction < 1) {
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

void Renderer::DrawShadows() {
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto one = [&](const MeshItem& it) {
        if (!it.CastShadows) return;
        auto disc = ComputeBlobShadow(it.World, it.Shape, m_ShadowSettings);
        if (!disc) return;
        Vector3 c = disc->Center;
        float r = disc->Radius;
        Vector3 p[4] = {{c.x - r, c.y, c.z - r}, {c.x + r, c.y, c.z - r}, {c.x + r, c.y, c.z + r}, {c.x - r, c.y, c.z + r}};
        m_Batch.AddQuad(m_Disc.Id, false, p, uv, Color{0, 0, 0, disc->Alpha});
        ++m_Stats.Shadows;
    };
    for (const MeshItem& it : m_Opaque) one(it);
    for (const MeshItem& it : m_Transparent) one(it);
}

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
    if (m_Texts.empty() || !m_Text.Ready()) return;
    Font& font = m_Text.font();
    // Farthest first, so nearer labels blend over farther ones.
    Matrix4 view = camera.ViewMatrix();
    std::sort(m_Texts.begin(), m_Texts.end(), [&](const TextItem& a, const TextItem& b) {
        return view.MultiplyPoint3x4(a.Position).z > view.MultiplyPoint3x4(b.Position).z;
    });
    for (const TextItem& t : m_Texts) {
        if (!t.Text->FontName.empty() && m_WarnedFonts.insert(t.Text->FontName).second)
            Log::Info("label font \"{}\" is drawn with {}", t.Text->FontName, font.Path());
        Vector2 pivot = TextAnchorPivot(t.Text->Anchor);
        m_GlyphQuads.clear();
        Vector2 size = font.Layout(t.Text->Text, pivot.x, &m_GlyphQuads);
        unsigned tex = m_Text.Sync();
        float k = t.Text->CharacterSize * t.Scale / font.LineHeight();
        float ox = -pivot.x * size.x, oy = -pivot.y * size.y;
        for (const Font::Quad& g : m_GlyphQuads) {
            auto at = [&](float x, float y) { return t.Position + right * ((x + ox) * k) - up * ((y + oy) * k); };
            Vector3 q[4] = {at(g.X0, g.Y1), at(g.X1, g.Y1), at(g.X1, g.Y0), at(g.X0, g.Y0)};
            Vector2 guv[4] = {{g.U0, g.V1}, {g.U1, g.V1}, {g.U1, g.V0}, {g.U0, g.V0}};
            m_Batch.AddQuad(tex, true, q, guv, t.Text->Color);
            ++m_Stats.Glyphs;
        }
    }
}

void Renderer::DrawWorld(Engine& engine, Camera& camera) {
    m_Stats = {};
    if (!m_Ready) return;
    m_Opaque.clear();
    m_Transparent.clear();
    m_Texts.clear();
    m_ParticleSystems.clear();
    m_Light = nullptr;
    m_View = camera.ViewMatrix();
    for (Scene* s : engine.Scenes())
        for (const auto& root : s->RootObjects()) Collect(*root, {}, Quaternion::Identity(), Vector3::One());

    glViewport(0, 0, camera.ScreenWidth, camera.ScreenHeight);
    const Color& bg = camera.BackgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Front faces wind clockwise on screen: the scene is left-handed.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    DrawMeshes(m_Opaque, camera, false);

    // Shadows, then see-through shapes and sprites, all blended over the
    // solid world without writing depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    m_Batch.Begin(camera.ViewProjectionMatrix());
    DrawShadows();
    m_Batch.End();
    glDisable(GL_POLYGON_OFFSET_FILL);
    m_Stats.DrawCalls += m_Batch.DrawCalls();

    std::sort(m_Transparent.begin(), m_Transparent.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.Depth > b.Depth; });
    DrawMeshes(m_Transparent, camera, true);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    m_Batch.Begin(camera.ViewProjectionMatrix());
    DrawBillboards(camera);
    m_Batch.End();
    m_Stats.DrawCalls += m_Batch.DrawCalls();

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace sk::render
