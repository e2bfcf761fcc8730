/*
 * Turns UTF-8 text into textured quads, rasterising glyphs with stb_truetype from a memory-mapped
 * font file. Load maps the file, works out the scale and line metrics and empties the atlas;
 * GetGlyph then draws a code point into the atlas on first request and answers from a cache
 * afterwards. Layout takes its widths and quads from GetGlyph, so even measuring a text can add
 * glyphs and widen the dirty row range.
 */
#include "render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace sk::render {

// A bad sequence emits U+FFFD and skips a single byte, so valid text straight after the damage is
// still read. The bytes C0 80 thus give two U+FFFD: the pair decodes to 0, below the two-byte
// minimum of 0x80, and 80 alone cannot start a sequence.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A stray continuation byte has length 0; a sequence cut off by the end of the text is
        // refused before its missing bytes are read.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The lead byte gives its low bits and each later byte six more: E4 BD A0 goes 0x4, 0x13D,
        // 0x4F60.
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

namespace {
// The font file mapped read-only. The game's CJK font is several megabytes of
// which a few hundred glyphs are ever read: mapped, only the pages read are in
// memory, and they are the file's own (the kernel drops them when it needs room).
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() {
        if (m_Data) munmap(m_Data, m_Size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // `why` must not be null and is written only on failure. The descriptor is closed whether or
    // not mapping succeeds, since a mapping stays valid without it.
    bool Open(const std::string& path, std::string* why) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return (*why = "cannot open the font file", false);
        struct stat st {};
        // Opening a folder read-only succeeds, so the file type is checked as well.
        bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (!ok) *why = "not a regular file";
        else if (st.st_size == 0) *why = "the font file is empty", ok = false;
        if (ok) {
            void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p == MAP_FAILED) {
                *why = "cannot map the font file";
                ok = false;
            } else {
                m_Data = static_cast<unsigned char*>(p);
                m_Size = static_cast<size_t>(st.st_size);
                // Glyph outlines are read here and there, never in sequence.
                madvise(m_Data, m_Size, MADV_RANDOM);
            }
        }
        ::close(fd);
        return ok;
    }
    const unsigned char* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Data == nullptr; }

private:
    unsigned char* m_Data = nullptr;
    size_t m_Size = 0;
};
}  // namespace

// The font record points into the mapped bytes instead of copying them, so both must live and go
// together.
struct Font::Impl {
    MappedFile data;
    stbtt_fontinfo info{};
    float scale = 1;
    std::unordered_map<char32_t, Glyph> glyphs;
};

Font::Font() : m_Impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::IsLoaded() const { return !m_Impl->data.empty(); }

std::string Font::LocateDefault() {
    // The override is returned without checking that it opens, so a wrong path shows up as an
    // error from Load; an empty variable counts as unset.
    if (const char* env = std::getenv("SHOPKEEPER_FONT"); env && *env) return env;
    static const char* kCandidates[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
        "/usr/local/share/fonts/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* p : kCandidates)
        if (std::ifstream(p, std::ios::binary).good()) return p;
    return "";
}

// A failed load also drops the font held before: fail installs an empty Impl, which makes IsLoaded
// false. Either outcome destroys the glyph cache, so references from GetGlyph do not survive a
// call.
bool Font::Load(const std::string& path, float pixelHeight, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        m_Impl = std::make_unique<Impl>();
        return false;
    };
    auto impl = std::make_unique<Impl>();
    std::string why;
    if (!impl->data.Open(path, &why)) return fail(why);
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset))
        return fail("not a TrueType font");
    m_Impl = std::move(impl);
    m_Path = path;
    m_PixelHeight = pixelHeight;
    m_Impl->scale = stbtt_ScaleForPixelHeight(&m_Impl->info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_Impl->info, &ascent, &descent, &gap);
    m_Ascent = ascent * m_Impl->scale;
    // descent is negative below the baseline, so subtracting it adds. With ascent 800, descent
    // -200, gap 100 and 48 pixels the scale is 0.048 and a line takes 1100 * 0.048 = 52.8 pixels.
    m_LineHeight = (ascent - descent + gap) * m_Impl->scale;
    m_Atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    m_PenX = m_PenY = 1;
    m_RowHeight = 0;
    m_DirtyBegin = m_DirtyEnd = 0;
    m_WarnedFull = false;
    return true;
}

// The reference stays valid while other glyphs are added, as unordered_map does not move its
// elements. A glyph that found no room is cached too, with its advance, so it keeps its space in a
// line and is not tried again until the next Load.
const Font::Glyph& Font::GetGlyph(char32_t cp) {
    auto& cache = m_Impl->glyphs;
    if (auto it = cache.find(cp); it != cache.end()) return it->second;
    Glyph g;
    if (!IsLoaded()) return cache[cp] = g;
    const stbtt_fontinfo* info = &m_Impl->info;
    int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
    g.Advance = advance * m_Impl->scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, m_Impl->scale, m_Impl->scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(info, index)) {
        const int pad = 2;  // keeps neighbours out of the filtered edge
        // Glyphs fill rows from left to right, and a new row starts below the tallest glyph of the
        // last one. With glyphs 48 wide the pen goes 1, 51, 101 up to 951; the next would need
        // 1001 + 50 > 1024 and wraps.
        if (m_PenX + w + pad > kAtlasSize) {
            m_PenX = 1;
            m_PenY += m_RowHeight + pad;
            m_RowHeight = 0;
        }
        if (m_PenY + h + pad > kAtlasSize) {
            if (!m_WarnedFull) Log::Warning("font atlas of {} is full; further glyphs are left out", m_Path);
            m_WarnedFull = true;
        } else {
            unsigned char* dst = m_Atlas.data() + static_cast<size_t>(m_PenY) * kAtlasSize + m_PenX;
            stbtt_MakeGlyphBitmap(info, dst, w, h, kAtlasSize, m_Impl->scale, m_Impl->scale, index);
            g.InAtlas = true;
            g.AtlasX = m_PenX;
            g.AtlasY = m_PenY;
            g.Width = w;
            g.Height = h;
            g.OffsetX = static_cast<float>(x0);
            g.OffsetY = static_cast<float>(y0);
            // Equal ends mean nothing is dirty; taking the minimum with that resting 0 would mark
            // rows from the top as changed.
            if (m_DirtyBegin == m_DirtyEnd) {
                m_DirtyBegin = m_PenY;
                m_DirtyEnd = m_PenY + h;
            } else {
                m_DirtyBegin = std::min(m_DirtyBegin, m_PenY);
                m_DirtyEnd = std::max(m_DirtyEnd, m_PenY + h);
            }
            m_PenX += w + pad;
            m_RowHeight = std::max(m_RowHeight, h);
        }
    }
    return cache[cp] = g;
}

// Quads are appended to `out`, whose earlier contents stay. Empty text still measures one line,
// and a trailing newline adds another.
Vector2 Font::Layout(std::string_view utf8, float align, std::vector<Quad>* out) {
    std::u32string text = DecodeUtf8(utf8);
    // Line widths first, so each line can be aligned in the block.
    std::vector<float> widths(1, 0.0f);
    for (char32_t cp : text) {
        if (cp == U'\n')
            widths.push_back(0);
        else if (cp != U'\r')
            widths.back() += GetGlyph(cp).Advance;
    }
    float blockWidth = *std::max_element(widths.begin(), widths.end());
    Vector2 size{blockWidth, m_LineHeight * static_cast<float>(widths.size())};
    if (!out) return size;
    const float inv = 1.0f / kAtlasSize;
    size_t line = 0;
    float penX = (blockWidth - widths[0]) * align;
    float baseline = m_Ascent;
    for (char32_t cp : text) {
        if (cp == U'\n') {
            ++line;
            // In a block 100 wide, a line of 60 with align 0.5 starts at 20.
            penX = (blockWidth - widths[line]) * align;
            baseline += m_LineHeight;
            continue;
        }
        if (cp == U'\r') continue;
        const Glyph& g = GetGlyph(cp);
        if (g.InAtlas) {
            // Only the drawn corner is rounded; the pen keeps its fraction, so rounding errors do
            // not add up along the line.
            float x0 = std::round(penX + g.OffsetX), y0 = baseline + g.OffsetY;
            out->push_back({x0, y0, x0 + g.Width, y0 + g.Height, g.AtlasX * inv, g.AtlasY * inv,
                            (g.AtlasX + g.Width) * inv, (g.AtlasY + g.Height) * inv});
        }
        penX += g.Advance;
    }
    return size;
}

}  // namespace sk::render
