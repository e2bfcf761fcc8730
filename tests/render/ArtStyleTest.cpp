/*
 * Checks the art style data and the model code that draws with it. A style is loaded from the
 * shipped file or parsed from inline JSON, then asked for roles, figure looks and level palettes.
 * The model tests need no style file: one builds a figure into a batch and measures its vertices,
 * the other maps placeholder names to prop kinds. Without the window renderer a single skipped
 * test stands in for them.
 */
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW
#include "render/ArtStyle.h"
#include "render/WorldModels.h"

#include <algorithm>
#include <cmath>

using namespace sk;
using namespace sk::render;

TEST(ArtStyle, ShippedLookNamesEveryRoleAndLevel) {
    ArtStyle style;
    std::string error;
    ASSERT_TRUE(style.Load(std::string(SHOPKEEPER_CONTENT_DIR) + "/Art/Style.json", &error)) << error;
    // The longer name wins: a VIP customer is not dressed as a customer.
    EXPECT_EQ(style.RoleFor("VipCustomer"), "vip");
    EXPECT_EQ(style.RoleFor("Customer"), "customer");
    EXPECT_EQ(style.RoleFor("Player"), "player");
    // A name that matches no role gives an empty string, not a default role.
    EXPECT_EQ(style.RoleFor("Shelf_1"), "");
    EXPECT_EQ(style.Look("vip", 0).Hat, "crown");
    EXPECT_TRUE(style.Look("assistant", 3).Apron);
    // A level without its own palette shows the default one.
    EXPECT_EQ(style.Palette("level_9").FloorA.r, style.Palette("").FloorA.r);
}

TEST(ArtStyle, LevelsOverrideOnlyWhatTheyNameAndBadFilesChangeNothing) {
    ArtStyle style;
    std::string error;
    ASSERT_TRUE(style.Parse(R"({"levels": {"default": {"wall": "#FF0000"}, "level_2": {"floor": "#00FF00",
                                 "goods": {"model": "bottle", "colors": ["#0000FF"]}}}})",
                            &error))
        << error;
    // level_2 names a floor and goods but no wall, so its wall must come from the default entry.
    const LevelPalette& two = style.Palette("level_2");
    EXPECT_FLOAT_EQ(two.FloorA.g, 1);
    EXPECT_FLOAT_EQ(two.Wall.r, 1);  // from the default
    EXPECT_EQ(two.Goods.Model, "bottle");
    ASSERT_EQ(two.Goods.Colors.size(), 1u);

    struct Case {
        const char* json;
        const char* says;
    };
    // Each case fails for a different reason: a colour that is not hex, a number for a skin, an
    // empty colour list, and a root that is an array.
    const Case bad[] = {
        {R"({"levels": {"level_1": {"floor": "green"}}})", "floor"},
        {R"({"figures": {"player": {"skin": 12}}})", "skin"},
        {R"({"levels": {"level_1": {"goods": {"colors": []}}}})", "goods.colors"},
        {"[1, 2]", "JSON object"},
    };
    // The same style object takes every bad text in turn, so a failed Parse must leave the level_2
    // look from the good one untouched.
    for (const Case& c : bad) {
        std::string why;
        EXPECT_FALSE(style.Parse(c.json, &why)) << c.json;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(style.Palette("level_2").Goods.Model, "bottle") << "a bad file replaced the look: " << c.json;
    }
}

TEST(WorldModels, FigureStandsOnItsFeetWithinItsHeight) {
    ModelBatch batch;
    FigureLook look;
    look.Hat = "crown";
    FigurePose walk;
    walk.LegSwing = 30;
    walk.ArmsRaised = 75;
    batch.AddFigure({3, 0, 4}, Quaternion::Identity(), 1.8f, look, walk);
    ASSERT_FALSE(batch.Vertices.empty());
    // The bounds start reversed, so the first vertex sets both.
    float lo = 1e9f, hi = -1e9f;
    for (const BatchVertex& v : batch.Vertices) {
        lo = std::min(lo, v.Position.y);
        hi = std::max(hi, v.Position.y);
        // The figure stands at x 3, z 4, so its vertices must keep within 2.4 to 3.6 and 3.2 to
        // 4.8, even in mid-stride with raised arms.
        EXPECT_LT(std::fabs(v.Position.x - 3), 0.6f);
        EXPECT_LT(std::fabs(v.Position.z - 4), 0.8f);
        EXPECT_NEAR(v.Normal.Magnitude(), 1, 1e-3);
    }
    EXPECT_NEAR(lo, 0, 0.05f);
    EXPECT_GT(hi, 1.6f);
    EXPECT_LT(hi, 2.1f);  // a crown stands a little above the head
}

TEST(WorldModels, PlaceholdersAreKnownByTheirNames) {
    struct Case {
        const char* name;
        const char* parent;
        PrimitiveShape shape;
        PropKind kind;
    };
    // The object's name alone does not decide: Body is a shelf under Shelf_3, a vending machine
    // under VendingMachine_1, and nothing as a capsule under Armature.
    const Case cases[] = {
        {"Body", "Shelf_3", PrimitiveShape::Box, PropKind::Shelf},
        {"Body", "VendingMachine_1", PrimitiveShape::Box, PropKind::Vending},
        {"Body", "Armature", PrimitiveShape::Capsule, PropKind::None},
        {"Box", "Bag_1", PrimitiveShape::Box, PropKind::Goods},
        {"Item_4", "Goods", PrimitiveShape::Box, PropKind::Goods},
        {"Money_7", "DeskMoney", PrimitiveShape::Box, PropKind::Banknotes},
        {"Desk", "Checkstand", PrimitiveShape::Box, PropKind::Counter},
        {"EmptyIcon", "Shelf_1", PrimitiveShape::Sphere, PropKind::EmptySign},
        {"Pad", "Unlock_Shelf_1", PrimitiveShape::Quad, PropKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(PropKindFor(c.name, c.parent, c.shape), c.kind) << c.name << " in " << c.parent;
}
#else
TEST(ArtStyle, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
