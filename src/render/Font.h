#pragma once
// Glyphs of one TrueType font at one raster size, rasterised on first use
// into a single-channel atlas (CJK text cannot be baked up front: the font
// holds tens of thousands of glyphs and a level uses a few hundred). The
// renderer uploads the atlas when it changed; everything here is CPU work.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace sk::render {

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

class Font {
public:
    // Room for about 450 CJK glyphs at the renderer's 48 pixels, several times
    // what every text of the game takes in both languages (the test of the
    // shipped texts keeps it so); a megabyte here and a third more in mipmaps
    // on the driver's side.
    static constexpr int kAtlasSize = 1024;
    // The size the game's text is rasterised at: sharp up to the largest
    // captions, scaled down for the rest.
    static constexpr float kGamePixels = 48;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The first font of the file (a .ttc collection holds several).
    bool Load(const std::string& path, float pixelHeight, std::string* error);
    bool IsLoaded() const;
    const std::string& Path() const { return m_Path; }
    // The game's font if installed, else a common Latin one, else "".
    // SHOPKEEPER_FONT overrides the search.
    static std::string LocateDefault();

    float PixelHeight() const { return m_PixelHeight; }
    float Ascent() const { return m_Ascent; }  // pixels above the baseline
    float LineHeight() const { return m_LineHeight; }

    struct Glyph {
        bool InAtlas = false;  // false for blanks and when the atlas is full
        int AtlasX = 0, AtlasY = 0, Width = 0, Height = 0;
        float OffsetX = 0, OffsetY = 0;  // bitmap corner from the pen on the baseline, y down
        float Advance = 0;
    };
    const Glyph& GetGlyph(char32_t codepoint);

    struct Quad {
        float X0, Y0, X1, Y1;  // pixels, y down from the top of the block
        float U0, V0, U1, V1;
    };
    // Lays text out with the top of the first line at y = 0, each line moved
    // by `align` (0 left, 0.5 centred, 1 right) of the room the longest line
    // leaves. Returns the size of the block.
    Vector2 Layout(std::string_view utf8, float align, std::vector<Quad>* out);
    Vector2 Measure(std::string_view utf8) { return Layout(utf8, 0, nullptr); }

    const std::vector<uint8_t>& AtlasPixels() const { return m_Atlas; }
    // Rows changed since the last MarkAtlasClean ([first, end), empty if none).
    int DirtyRowBegin() const { return m_DirtyBegin; }
    int DirtyRowEnd() const { return m_DirtyEnd; }
    void MarkAtlasClean() { m_DirtyBegin = m_DirtyEnd = 0; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    std::string m_Path;
    float m_PixelHeight = 0, m_Ascent = 0, m_LineHeight = 0;
    std::vector<uint8_t> m_Atlas;
    int m_PenX = 1, m_PenY = 1, m_RowHeight = 0;
    int m_DirtyBegin = 0, m_DirtyEnd = 0;
    bool m_WarnedFull = false;
};

}  // namespace sk::render
