/*
 * Loads a font and keeps a single-channel GL texture in step with the glyph atlas the font holds
 * in memory. Init uploads the whole atlas; after that Sync sends only the rows the font reports as
 * dirty. Call Sync once the needed glyphs are in the atlas and before drawing with the texture,
 * with the GL context current.
 */
#include "render/TextAtlas.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace sk::render {

TextAtlas::~TextAtlas() { Destroy(); }

bool TextAtlas::Init(const std::string& requested, float pixelHeight) {
    std::string path = requested.empty() ? Font::LocateDefault() : requested;
    if (path.empty()) {
        Log::Warning("no font found (install fonts-wqy-microhei or set SHOPKEEPER_FONT); text is not drawn");
        return false;
    }
    std::string error;
    if (!m_Font.Load(path, pixelHeight, &error)) {
        Log::Warning("cannot load the font: {}; text is not drawn", error);
        return false;
    }
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    // Rows are packed single bytes; GL's default alignment of 4 would expect padding at widths not
    // divisible by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 m_Font.AtlasPixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Everything is uploaded, so the first Sync sends only later changes.
    m_Font.MarkAtlasClean();
    return true;
}

void TextAtlas::Destroy() {
    if (m_Texture) glDeleteTextures(1, &m_Texture);
    m_Texture = 0;
}

unsigned TextAtlas::Sync() {
    if (!m_Texture) return 0;
    int begin = m_Font.DirtyRowBegin(), end = m_Font.DirtyRowEnd();
    if (end > begin) {
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Full-width rows, end excluded: begin 10 and end 14 send four rows, starting 10 *
        // kAtlasSize bytes in.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, begin, Font::kAtlasSize, end - begin, GL_RED, GL_UNSIGNED_BYTE,
                        m_Font.AtlasPixels().data() + static_cast<size_t>(begin) * Font::kAtlasSize);
        // The smaller levels are not updated by the upload, and minified text samples them.
        glGenerateMipmap(GL_TEXTURE_2D);
        m_Font.MarkAtlasClean();
    }
    return m_Texture;
}

}  // namespace sk::render
