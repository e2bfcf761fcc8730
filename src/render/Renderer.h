#pragma once
// Draws what the scenes hold, through one camera: every active mesh renderer
// lit by a sun and ambient light, soft blob shadows on the ground, particles
// and text labels facing the camera. The screen overlay (HUD, forms) is drawn
// afterwards through overlay(). Needs the window's GL context to be current.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene3d/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Matrix4.h"
#include "engine/scene3d/MeshRenderer.h"
#include "render/ArtStyle.h"
#include "render/Bounce.h"
#include "render/LabelOverlap.h"
#include "render/BlobShadow.h"
#include "render/Overlay.h"
#include "render/Shader.h"
#include "render/SpriteBatch.h"
#include "render/TextAtlas.h"
#include "render/Texture.h"
#include "render/WorldModels.h"

namespace sk {
class TextMesh;
class ParticleSystem;
class Light;
class Animator;
}  // namespace sk

namespace sk::render {

struct RenderStats {
    int Meshes = 0;
    int Shadows = 0;
    int Particles = 0;
    int Glyphs = 0;
    int DrawCalls = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the shaders and the shape meshes. `fontPath` empty: the default font.
    bool Init(std::string* error, const std::string& fontPath = "");
    // The look of figures, props and levels (content/Art/Style.json); without
    // it the built-in look is used.
    void SetStyle(const ArtStyle& style) { m_Style = style; }
    void Shutdown();

    // Clears the camera's screen to its background colour and draws the world.
    void DrawWorld(Engine& engine, Camera& camera);

    // The 2D batch for the HUD; Begin it after DrawWorld.
    Overlay& overlay() { return *m_Overlay; }
    Texture LoadTexture(const std::string& path);

    const RenderStats& LastStats() const { return m_Stats; }
    BlobShadowSettings& Shadows() { return m_ShadowSettings; }

private:
    struct GpuMesh {
        unsigned Vao = 0, Vbo = 0, Ibo = 0;
        int IndexCount = 0;
    };
    struct MeshItem {
        Matrix4 World;
        Color Tint;
        PrimitiveShape Shape;
        float RingFraction;
        bool CastShadows;
        float Depth;
    };
    struct TextItem {
        const TextMesh* Text;
        Vector3 Position;
        float Scale;
    };
    std::vector<LabelBox> m_LabelBoxes;
    std::vector<bool> m_LabelDrawn;

    // What the walk down the tree knows about where it is.
    struct Context {
        const std::string* ParentName = nullptr;
        std::string Role;  // the look set of the figure being walked, if any
        unsigned Seed = 0;
        const ::sk::Animator* Anim = nullptr;
    };
    void Collect(GameObject& go, const Vector3& parentPos, const Quaternion& parentRot, const Vector3& parentScale,
                 const Context& ctx);
    void DrawBatch(const ModelBatch& batch, const Camera& camera, bool cull);
    void DrawMeshes(const std::vector<MeshItem>& items, const Camera& camera, bool transparent);
    void DrawShadows();
    void DrawBillboards(const Camera& camera);
    void UploadMesh(GpuMesh& m, const struct MeshData& data, bool dynamic);

    Shader m_Lit;
    Shader m_LitBatch;
    Shader m_Silhouette;
    GpuMesh m_BatchMesh;
    ModelBatch m_Solid, m_Flat;
    // The player's figure and what he carries, drawn after the rest of the
    // world: first as a flat silhouette wherever something stands in front
    // of him (a shelf he stocks from behind), then as himself.
    ModelBatch m_Player;
    void DrawSilhouette(const ModelBatch& batch, const Camera& camera);
    ArtStyle m_Style;
    const LevelPalette* m_Palette = nullptr;
    struct ShadowCaster {
        Matrix4 World;
        PrimitiveShape Shape;
    };
    std::vector<ShadowCaster> m_Casters;
    // The store's walls, kept back until the room they enclose is known.
    struct WallItem {
        Vector3 Position, Scale;
        Quaternion Rotation;
        Color Tint;
        unsigned Seed;
    };
    std::vector<WallItem> m_Walls;
    void AddWalls(const Camera& camera);
    GpuMesh m_Meshes[7];
    GpuMesh m_Ring;
    SpriteBatch m_Batch;
    TextAtlas m_Text;
    Texture m_White, m_Disc;
    std::unique_ptr<Overlay> m_Overlay;
    BlobShadowSettings m_ShadowSettings;
    bool m_Ready = false;
    // Goods taken and put: stacks and shelves squash as their count changes.
    SquashTracker m_Squash;

    // Gathered each frame.
    std::vector<MeshItem> m_Opaque, m_Transparent;
    std::vector<TextItem> m_Texts;
    std::vector<const ParticleSystem*> m_ParticleSystems;
    const Light* m_Light = nullptr;
    Vector3 m_LightForward;
    Matrix4 m_View;
    std::set<std::string> m_WarnedFonts;
    RenderStats m_Stats;
    std::vector<Font::Quad> m_GlyphQuads;
};

}  // namespace sk::render
