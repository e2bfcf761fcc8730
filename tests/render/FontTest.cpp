// Text decoding, glyph rasterising and layout, on the CPU.
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "render/Font.h"

using namespace sk;
using namespace sk::render;

// Broken input gives one U+FFFD for each byte that cannot be used, not one for each sequence: the
// cut-short E4 BB gives two, the surrogate ED A0 80 three. Decoding goes on at the next byte,
// which is why the z after a lone 80 survives.
TEST(Utf8Test, DecodesTextAndReplacesBrokenBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "$120", U"$120"},
        {"chinese", "缺少仓库", U"缺少仓库"},
        {"four bytes", "\xF0\x9F\x92\xB0", U"\U0001F4B0"},
        {"lone continuation byte", "a\x80z", U"a\uFFFDz"},
        {"cut short at the end", "a\xE4\xBB", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"empty", "", U""},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.what;
}

namespace {
struct FontFixture : ::testing::Test {
    Font font;
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests on this
    // fixture can count on a loaded font.
    void SetUp() override {
        std::string path = Font::LocateDefault();
        if (path.empty()) GTEST_SKIP() << "no font installed";
        std::string error;
        ASSERT_TRUE(font.Load(path, 32, &error)) << error;
    }
};
}  // namespace

TEST(FontLoadTest, MissingOrBrokenFilesFailWithTheirName) {
    Font f;
    std::string error;
    EXPECT_FALSE(f.Load("/nonexistent/font.ttf", 32, &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.Measure("abc").x, 0) << "an unloaded font lays out nothing";
}

TEST_F(FontFixture, GlyphsLandInTheAtlasIncludingChinese) {
    for (char32_t cp : {U'A', U'$', U'仓', U'库'}) {
        const Font::Glyph& g = font.GetGlyph(cp);
        ASSERT_TRUE(g.InAtlas) << static_cast<uint32_t>(cp);
        EXPECT_GT(g.Advance, 0);
        // Counts the clearly inked pixels inside the glyph's own rectangle. The atlas holds one
        // value per pixel, row after row, so a pixel is at row * kAtlasSize + column. A glyph that
        // was given a place but never drawn would fail here.
        int ink = 0;
        for (int y = 0; y < g.Height; ++y)
            for (int x = 0; x < g.Width; ++x)
                ink += font.AtlasPixels()[static_cast<size_t>(g.AtlasY + y) * Font::kAtlasSize + g.AtlasX + x] > 128;
        EXPECT_GT(ink, 10) << static_cast<uint32_t>(cp);
    }
    EXPECT_LT(font.DirtyRowBegin(), font.DirtyRowEnd()) << "new glyphs mark rows for upload";
    // A space has nothing to draw and takes no atlas room, yet its advance still has to move the
    // pen.
    const Font::Glyph& space = font.GetGlyph(U' ');
    EXPECT_FALSE(space.InAtlas);
    EXPECT_GT(space.Advance, 0);
    // Glyphs never overlap.
    const Font::Glyph& a = font.GetGlyph(U'A');
    const Font::Glyph& b = font.GetGlyph(U'仓');
    // Two rectangles are apart when one ends before the other begins, across or down. Touching
    // edges count as apart.
    bool apart = a.AtlasX + a.Width <= b.AtlasX || b.AtlasX + b.Width <= a.AtlasX ||
                 a.AtlasY + a.Height <= b.AtlasY || b.AtlasY + b.Height <= a.AtlasY;
    EXPECT_TRUE(apart);
}

TEST_F(FontFixture, LayoutMeasuresLinesAndAlignsThem) {
    Vector2 one = font.Measure("Money");
    EXPECT_NEAR(one.y, font.LineHeight(), 1e-4f);
    Vector2 two = font.Measure("Money\nMo");
    EXPECT_NEAR(two.x, one.x, 1e-4f) << "the block is as wide as its longest line";
    EXPECT_NEAR(two.y, 2 * font.LineHeight(), 1e-4f);

    struct Case {
        float align;
        float shift;  // of the short line, as a share of the spare room
    } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}};
    float shortWidth = font.Measure("Mo").x;
    for (const Case& c : cases) {
        std::vector<Font::Quad> quads;
        font.Layout("Money\nMo", c.align, &quads);
        // Five quads for "Money" and two for "Mo"; the line break gives none. So quads[5] is the
        // first letter of the second line.
        ASSERT_EQ(quads.size(), 7u);
        float firstLineLeft = quads[0].X0, secondLineLeft = quads[5].X0;
        // Both lines begin with M, so the gap between the letter's left edge and the line's start
        // cancels out. If the lines were 80 and 40 wide, centring would move the short one by 20.
        // The 1.5 leaves room for rounding to pixels.
        EXPECT_NEAR(secondLineLeft - firstLineLeft, (one.x - shortWidth) * c.shift, 1.5f) << c.align;
        EXPECT_GT(quads[5].Y0, quads[0].Y0) << "the second line is lower";
        for (const Font::Quad& q : quads) {
            EXPECT_GE(q.Y0, 0);
            EXPECT_LE(q.Y1, two.y + 1);
            EXPECT_LT(q.U0, q.U1);
        }
    }
}

namespace {
// Walks the whole document and adds the characters of object keys as well as values, since a key
// may itself be a text. Numbers, booleans and null add nothing.
void CollectStrings(const nlohmann::json& j, std::set<char32_t>& out) {
    if (j.is_string()) {
        for (char32_t cp : DecodeUtf8(j.get<std::string>())) out.insert(cp);
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            for (char32_t cp : DecodeUtf8(key)) out.insert(cp);
            CollectStrings(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) CollectStrings(v, out);
    }
}
}  // namespace

// The atlas is small on purpose; every text the game ships, in every
// language, must fit it at the game's size with room for as much again.
TEST(FontAtlasTest, EveryShippedTextFitsTheAtlasTwice) {
    std::string path = Font::LocateDefault();
    if (path.empty()) GTEST_SKIP() << "no font installed";
    Font font;
    std::string error;
    ASSERT_TRUE(font.Load(path, Font::kGamePixels, &error)) << error;
    std::set<char32_t> used;
    for (char c = ' '; c <= '~'; ++c) used.insert(static_cast<char32_t>(c));  // whatever a number or name needs
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SHOPKEEPER_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The false turns exceptions off: a file that does not parse comes back as a discarded
        // value and is passed over instead of ending the test.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) continue;
        CollectStrings(doc, used);
        ++files;
    }
    // Guards against an empty pass: with a wrong content directory few characters would be
    // collected and they would fit with ease.
    ASSERT_GT(files, 10);
    int chinese = 0, bottom = 0;
    for (char32_t cp : used) {
        chinese += cp >= 0x4E00 && cp <= 0x9FFF;
        // Control characters such as line breaks occur in texts but have no glyph to place.
        if (cp < U' ' || cp == 0x7F) continue;
        const Font::Glyph& g = font.GetGlyph(cp);
        // Blank characters have no size and need no place, so they are not required to be in the
        // atlas.
        if (g.Width > 0 && g.Height > 0) {
            ASSERT_TRUE(g.InAtlas) << "U+" << std::hex << static_cast<uint32_t>(cp) << " is left out";
            bottom = std::max(bottom, g.AtlasY + g.Height);
        }
    }
    EXPECT_GT(chinese, 20) << "the Chinese texts were read";
    // The lowest row in use must stay within the upper half, which leaves the lower half free for
    // as much text again.
    EXPECT_LE(bottom, Font::kAtlasSize / 2) << used.size() << " characters fill " << bottom << " rows";
}

#else
TEST(FontTest, NeedsTheWindowLibrary) { GTEST_SKIP() << "built without the window renderer"; }
#endif
