#pragma once
// Textured, coloured quads gathered into one vertex buffer and drawn with as
// few calls as the texture changes allow. Serves the world's billboards,
// shadows and labels as well as the screen overlay.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene3d/Material.h"
#include "engine/core/Matrix4.h"
#include "render/Shader.h"

namespace sk::render {

class SpriteBatch {
public:
    SpriteBatch() = default;
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    bool Init(std::string* error);
    void Destroy();

    void Begin(const Matrix4& viewProjection);
    // Corners and their texture coordinates in order round the quad. An
    // `alphaTexture` is single-channel coverage (glyphs): the colour is kept
    // and the texture only gives the alpha.
    void AddQuad(unsigned texture, bool alphaTexture, const Vector3 corners[4], const Vector2 uvs[4], const Color& color);
    void End();

    int DrawCalls() const { return m_DrawCalls; }
    int QuadCount() const { return m_Quads; }

private:
    struct Vertex {
        float x, y, z, u, v;
        uint8_t r, g, b, a;
    };
    void Flush();

    Shader m_Shader;
    unsigned m_Vao = 0, m_Vbo = 0, m_Ibo = 0;
    std::vector<Vertex> m_Vertices;
    unsigned m_Texture = 0;
    bool m_AlphaTexture = false;
    Matrix4 m_ViewProjection;
    int m_DrawCalls = 0, m_Quads = 0;
};

}  // namespace sk::render
