#pragma once
// A font and the GL texture that mirrors its glyph atlas.
#include <string>

#include "render/Font.h"

namespace sk::render {

class TextAtlas {
public:
    TextAtlas() = default;
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // Loads the font at `path` (empty: the default font). Without a font
    // the game runs on with its text left out, after one log line.
    bool Init(const std::string& path, float pixelHeight);
    void Destroy();
    bool Ready() const { return m_Font.IsLoaded() && m_Texture != 0; }

    Font& font() { return m_Font; }
    // Uploads glyphs added since the last call and returns the texture.
    unsigned Sync();

private:
    Font m_Font;
    unsigned m_Texture = 0;
};

}  // namespace sk::render
