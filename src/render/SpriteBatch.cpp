/*
 * Collects quads on the CPU and draws them in runs that share a texture and a texture kind. Begin
 * sets the matrix and zeroes the counters, AddQuad appends four vertices, and Flush uploads and
 * draws what is pending. A flush happens when the texture or its kind changes, when the batch is
 * full, and at End, so quads reach GL in the order they were added. Quads still pending at a new
 * Begin are dropped, so End must come first.
 */
#include "render/SpriteBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace sk::render {

namespace {
// 4096 quads take 16384 vertices, so the highest index is 16383.
constexpr int kMaxQuads = 4096;  // 16-bit indices

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// The factor 1.6 lifts a coverage of 0.5 to 0.8 and makes everything from 0.625 up solid.
// Discarded fragments write neither colour nor depth.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
in vec4 v_Color;
uniform sampler2D u_Texture;
uniform int u_AlphaTexture;
out vec4 o_Color;
void main() {
    vec4 t = texture(u_Texture, v_Uv);
    // Glyph coverage, firmed up: minified text otherwise fades to a haze.
    if (u_AlphaTexture != 0) t = vec4(1.0, 1.0, 1.0, clamp(t.r * 1.6, 0.0, 1.0));
    o_Color = v_Color * t;
    if (o_Color.a <= 0.002) discard;
}
)";

// The clamp comes before the cast, as 1.2 would otherwise become 306 and wrap to 50.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
}  // namespace

SpriteBatch::~SpriteBatch() { Destroy(); }

bool SpriteBatch::Init(std::string* error) {
    if (!m_Shader.Build(kVertex, kFragment, error)) return false;
    glGenVertexArrays(1, &m_Vao);
    glGenBuffers(1, &m_Vbo);
    glGenBuffers(1, &m_Ibo);
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    std::vector<uint16_t> idx(kMaxQuads * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        // Two triangles share the diagonal from corner 0 to corner 2: quad 1 gets 4, 5, 6 and 4,
        // 6, 7. The pattern never changes, so the index buffer is filled once.
        auto b = static_cast<uint16_t>(q * 4);
        uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                            b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        std::copy(quad, quad + 6, idx.begin() + q * 6);
    }
    // The vertex array records this binding, so it must be bound at this point; Flush then only
    // needs to bind the vertex array to get the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint16_t), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE maps bytes 0 to 255 onto 0 to 1 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    m_Vertices.reserve(kMaxQuads * 4);
    return true;
}

void SpriteBatch::Destroy() {
    if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
    if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
    if (m_Ibo) glDeleteBuffers(1, &m_Ibo);
    m_Vao = m_Vbo = m_Ibo = 0;
    m_Shader.Destroy();
}

void SpriteBatch::Begin(const Matrix4& viewProjection) {
    m_ViewProjection = viewProjection;
    m_Vertices.clear();
    m_DrawCalls = 0;
    m_Quads = 0;
}

void SpriteBatch::AddQuad(unsigned texture, bool alphaTexture, const Vector3 corners[4], const Vector2 uvs[4],
                          const Color& color) {
    // Must run before m_Texture and m_AlphaTexture are overwritten, because Flush draws the
    // pending quads with those members.
    if (!m_Vertices.empty() && (texture != m_Texture || alphaTexture != m_AlphaTexture)) Flush();
    if (m_Vertices.size() >= static_cast<size_t>(kMaxQuads) * 4) Flush();
    m_Texture = texture;
    m_AlphaTexture = alphaTexture;
    uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
    for (int i = 0; i < 4; ++i)
        m_Vertices.push_back({corners[i].x, corners[i].y, corners[i].z, uvs[i].x, uvs[i].y, r, g, b, a});
    ++m_Quads;
}

void SpriteBatch::End() { Flush(); }

void SpriteBatch::Flush() {
    if (m_Vertices.empty()) return;
    m_Shader.Use();
    glUniformMatrix4fv(m_Shader.Uniform("u_ViewProj"), 1, GL_FALSE, m_ViewProjection.m);
    glUniform1i(m_Shader.Uniform("u_Texture"), 0);
    glUniform1i(m_Shader.Uniform("u_AlphaTexture"), m_AlphaTexture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    // Fresh storage of just the quads drawn, so the driver need not wait for
    // the last draw; the software rasteriser keeps every flush of a frame
    // until the frame is done, so a full-size buffer each time would add up.
    glBufferData(GL_ARRAY_BUFFER, m_Vertices.size() * sizeof(Vertex), m_Vertices.data(), GL_STREAM_DRAW);
    // Four vertices give six indices: three quads hold 12 vertices and draw 18 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_Vertices.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++m_DrawCalls;
    m_Vertices.clear();
}

}  // namespace sk::render
