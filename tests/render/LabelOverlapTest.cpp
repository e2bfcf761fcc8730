#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW
#include <string>
#include <vector>

#include "render/LabelOverlap.h"

using namespace sk::render;

// Of labels with the same words that overlap on screen or nearly touch, only
// the nearest is drawn; different words, or the same words apart, are all drawn.
TEST(LabelOverlap, OnlyTheNearestOfOverlappingSameLabelsIsDrawn) {
    const std::string vip = "VIP", price = "120$";
    constexpr float kGap = 20;  // labels 20 px tall
    auto box = [](float x, float y, const std::string& words, bool onScreen = true) {
        return LabelBox{x, y, x + 40, y + 20, &words, onScreen};
    };
    struct Case {
        const char* name;
        std::vector<LabelBox> nearestFirst;
        std::vector<bool> drawn;
    };
    const Case cases[] = {
        {"three VIPs queueing close", {box(100, 100, vip), box(110, 104, vip), box(122, 108, vip)}, {true, false, false}},
        {"VIPs apart", {box(100, 100, vip), box(170, 100, vip)}, {true, true}},
        {"side by side", {box(100, 100, vip), box(142, 100, vip)}, {true, false}},
        {"one under the other", {box(100, 100, vip), box(104, 70, vip)}, {true, false}},
        {"a line and more below", {box(100, 100, vip), box(100, 55, vip)}, {true, true}},
        {"a price under a VIP", {box(100, 100, vip), box(105, 105, price)}, {true, true}},
        {"a hidden near one hides nothing", {box(100, 100, vip, false), box(105, 105, vip)}, {false, true}},
        // The third overlaps only the second, which is not drawn: it shows.
        {"a chain", {box(100, 100, vip), box(150, 100, vip), box(200, 100, vip)}, {true, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelsToDraw(c.nearestFirst, kGap), c.drawn) << c.name;
}
#else
TEST(LabelOverlap, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
