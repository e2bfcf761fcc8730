// Plays the game in a window under a display with a script and checks the
// saved screenshot for faults a player would see: the purse drawn over by the
// world or by a panel, a panel item showing neither a price nor a video mark.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "render/Texture.h"

namespace {
namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // Pixel at (x, y) from the top-left corner, as the screen shows it.
    const unsigned char* At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return &px[(static_cast<size_t>(y) * w + x) * 4];
    }
};

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Runs the game for `frames` frames with `script` and returns its last frame.
// A scripted run in a window steps fixed frames with the level's navigation
// baked in the frame, so frame N shows the same moment of play on a busy
// machine as on an idle one; the scripts wait long after their walks and
// `frames` leaves room.
Picture Play(const std::string& name, const std::string& script, int frames) {
    fs::path dir = sk::test::FreshScratchFolder("shot_" + name);
    std::ofstream(dir / "script.json") << script;
    // No host: its interstitials and banner would cover what these pictures check.
    std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY + " --ad-host none --save save.db --script script.json --frames " +
                      std::to_string(frames) + " --screenshot shot.png > run.log 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    Picture p;
    EXPECT_TRUE(sk::render::ReadImageRgba((dir / "shot.png").string(), p.w, p.h, p.px, nullptr)) << name;
    return p;
}

bool Gold(const unsigned char* p) { return p[0] > 215 && p[1] > 150 && p[2] < 100; }
bool White(const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool Blue(const unsigned char* p) { return p[2] > 150 && p[0] < 120 && p[2] > p[0] + 60; }

struct Box {
    int x0, y0, x1, y1;
};

int CountGold(const Picture& pic, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) n += Gold(pic.At(x, y));
    return n;
}

// The play mark: a small white screen with a triangle cut out, so on many
// rows a short white run, a blue run and a white run again lie within the
// mark's width. A plain white circle next to a word does not look like that.
bool HasPlayMark(const Picture& pic, const Box& b) {
    int rows = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        struct Run {
            char kind;
            int start, length;
        };
        std::vector<Run> runs;
        for (int x = b.x0; x < b.x1; ++x) {
            const unsigned char* p = pic.At(x, y);
            char k = White(p) ? 'w' : Blue(p) ? 'b' : '.';
            if (runs.empty() || runs.back().kind != k)
                runs.push_back({k, x, 1});
            else
                ++runs.back().length;
        }
        // The edges between white and blue are smoothed: a few pixels of
        // neither belong to the edge, not to the picture.
        std::vector<Run> merged;
        for (const Run& r : runs) {
            if (r.kind == '.' && r.length <= 3 && !merged.empty()) continue;
            if (!merged.empty() && merged.back().kind == r.kind)
                merged.back().length = r.start + r.length - merged.back().start;
            else
                merged.push_back(r);
        }
        runs = merged;
        bool found = false;
        for (size_t i = 0; i + 2 < runs.size() && !found; ++i) {
            const Run &l = runs[i], &m = runs[i + 1], &r = runs[i + 2];
            int span = r.start + r.length - l.start;
            found = l.kind == 'w' && m.kind == 'b' && r.kind == 'w' && m.length >= 3 && m.length <= 30 && span <= 46;
        }
        rows += found;
    }
    return rows >= 6;
}

const char* kSettings = R"("settings": {"Setting.UserMoney": "450", "Setting.GuideProgress": 7})";

// Whether anything lies over the purse: its bar is solid #3b2f2a (the money
// bar of the HUD) everywhere but on its coin and its number, which are left
// out. A panel, or the dimming behind one, over the bar changes that colour.
int PixelsOverThePurse(const Picture& pic) {
    const Box strips[] = {{562, 24, 600, 84}, {736, 24, 772, 84}};
    int off = 0;
    for (const Box& b : strips)
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const unsigned char* p = pic.At(x, y);
                off += std::abs(p[0] - 0x3b) + std::abs(p[1] - 0x2f) + std::abs(p[2] - 0x2a) > 18;
            }
    return off;
}

// The digits of a price: white on the button, right of its coin.
int CountWhite(const Picture& pic, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) n += White(pic.At(x, y));
    return n;
}

// Whether a button's face is greyed (an item too dear) rather than coloured:
// its left end, clear of the coin, is a grey with no hue.
bool Greyed(const Picture& pic, int left, int cy) {
    const unsigned char* p = pic.At(left + 6, cy);
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi - lo < 24 && hi > 120 && hi < 200;
}

// One money item of a panel, as the screen shows it: its buy button (the coin
// at its left part, the price right of the coin) with the video badge at its
// top right corner.
struct ShownItem {
    const char* name;
    int left, right, cy;  // the button, in screen pixels
    int digitsFrom;       // where the price's digits start
    bool tooDear;         // the purse cannot pay it
    bool videoOffered;    // too dear, it offers a video (all but the cashier)
};

void CheckItems(const Picture& pic, std::initializer_list<ShownItem> items) {
    for (const ShownItem& it : items) {
        SCOPED_TRACE(it.name);
        const bool coin = CountGold(pic, {it.left, it.cy - 32, it.right, it.cy + 32}) > 40;
        const bool digits = CountWhite(pic, {it.digitsFrom, it.cy - 12, it.digitsFrom + 78, it.cy + 16}) > 25;
        const bool video = HasPlayMark(pic, {it.left, it.cy - 58, it.right + 24, it.cy + 32});
        EXPECT_TRUE(coin && digits) << "the price with its coin should stay readable";
        EXPECT_EQ(Greyed(pic, it.left, it.cy), it.tooDear) << (it.tooDear ? "too dear, it should be greyed" : "payable, it should not be greyed");
        const bool marked = it.tooDear && it.videoOffered;
        EXPECT_EQ(video, marked) << (marked ? "too dear, it should show the video it offers" : "it offers no video now and shows a mark");
    }
}

// The customers and vending machine panels: item cards 440 wide in the middle
// of the screen, each buy button 170 x 64 at its card's right end.
ShownItem CardItem(const char* name, int cy, bool tooDear) { return {name, 676, 846, cy, 722, tooDear, true}; }
// The upgrade panel: cards 200 wide, the buy button as wide as its card.
ShownItem UpgradeItem(const char* name, int cx, int cy, bool tooDear, bool videoOffered = true) {
    return {name, cx - 100, cx + 100, cy, cx - 30, tooDear, videoOffered};
}

std::string PanelScript(int money, const std::string& target, const std::string& unlocked,
                        const std::string& press = "") {
    return std::string(R"({"settings": {"Setting.UserMoney": ")") + std::to_string(money) +
           R"(", "Setting.GuideProgress": 7, "Setting.UnlockedFunctions1": )" + unlocked +
           R"(}, "steps": [{"wait_frames": 80}, {"walk_to": ")" + target + R"(", "within": 0.3}, )" +
           (press.empty() ? "" : R"({"press": ")" + press + R"("}, )") + R"({"wait_frames": 2000}]})";
}

}  // namespace

TEST(ScreenshotCheck, NothingOfTheWorldShowsInThePurse) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // The same purse over two different parts of the store.
    Picture here = Play("purse_start", std::string("{") + kSettings + R"(, "steps": [{"wait_frames": 330}]})", 330);
    Picture there = Play("purse_desk", std::string("{") + kSettings +
                                           R"(, "steps": [{"wait_frames": 80}, {"walk_to": "checkstand", "within": 0.6}, {"wait_frames": 2000}]})",
                         520);
    ASSERT_EQ(here.w, 1280);
    ASSERT_EQ(there.w, 1280);
    // The money bar: 300 x 72 pixels, 18 below the top, in the middle; its
    // round corners (18 pixels) let the world show, so they are left out.
    const Box purse{490 + 18, 18 + 2, 790 - 18, 90 - 2};
    int differing = 0;
    for (int y = purse.y0; y < purse.y1; ++y)
        for (int x = purse.x0; x < purse.x1; ++x) {
            const unsigned char *a = here.At(x, y), *b = there.At(x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) ++differing;
        }
    EXPECT_EQ(differing, 0) << "pixels of the purse change with what lies behind it";
}

TEST(ScreenshotCheck, EveryUpgradeItemShowsAPriceOrAVideoMark) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    Picture pic = Play("panel", std::string("{") + kSettings +
                                    R"(, "steps": [{"wait_frames": 80}, {"walk_to": "upgrade_zone", "within": 0.3}, {"wait_frames": 2000}]})",
                       800);
    ASSERT_EQ(pic.w, 1280);
    // The staff tab: four items in the first row, two in the second, each a
    // 200 x 64 button (with the video badge poking out at its top right).
    struct Item {
        const char* name;
        int cx, top;
    };
    const Item items[] = {{"cashier", 310, 350}, {"assistant 1", 530, 350}, {"assistant 2", 750, 350},
                          {"assistant 3", 970, 350}, {"assistant 4", 530, 550}, {"assistant 5", 750, 550}};
    for (const Item& it : items) {
        Box b{it.cx - 100, it.top - 22, it.cx + 124, it.top + 64};
        bool price = CountGold(pic, b) > 40;
        bool video = HasPlayMark(pic, b);
        EXPECT_TRUE(price || video) << it.name << " shows neither a price with its coin nor a video mark";
    }
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the upgrade panel covers the purse";
}

TEST(ScreenshotCheck, UpgradePanelItemsTooDearAreGreyedAndOnlyThoseWithAVideoShowItsMark) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // 120 in the purse: the cashier (300) offers nothing when too dear, the
    // assistants (500 and more) a video each.
    Picture pic = Play("upgrade_too_dear", PanelScript(120, "upgrade_zone", "[1]"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckItems(pic, {UpgradeItem("cashier", 310, 382, true, false), UpgradeItem("assistant 1", 530, 382, true),
                     UpgradeItem("assistant 2", 750, 382, true), UpgradeItem("assistant 3", 970, 382, true)});
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the upgrade panel covers the purse";
}

TEST(ScreenshotCheck, UpgradePanelAbilitiesShowTheirPriceAndTheVideoWhileTooDear) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // 120 in the purse: carrying more (100) is payable, the rest (150 and more) too dear.
    Picture pic = Play("upgrade_abilities", PanelScript(120, "upgrade_zone", "[1]", "UpgradeForm/Panel/Tab2Button"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckItems(pic, {UpgradeItem("carry more", 310, 477, false), UpgradeItem("stock faster", 530, 477, true),
                     UpgradeItem("assistant speed", 750, 477, true), UpgradeItem("assistant carry", 970, 477, true)});
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the upgrade panel covers the purse";
}

TEST(ScreenshotCheck, CustomersPanelItemsShowTheirPriceAndTheVideoWhileTooDearAndLeaveThePurseFree) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // 100 in the purse: on level 1 the first VIP costs 150, the tips and the
    // extra money 300 each, all too dear.
    Picture pic = Play("vip_panel", PanelScript(100, "vip_zone", "[1]"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckItems(pic, {CardItem("more VIPs", 370, true), CardItem("VIP tips", 480, true), CardItem("extra money", 590, true)});
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the customers panel covers the purse";
}

TEST(ScreenshotCheck, CustomersPanelSecondTabShowsItsPricesAndTheVideoWhileTooDear) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // Both cost 200 with 100 in the purse.
    Picture pic = Play("vip_panel_tab2", PanelScript(100, "vip_zone", "[1]", "VipUpgradeForm/Panel/Tab2Button"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckItems(pic, {CardItem("bigger baskets", 370, true), CardItem("faster customers", 480, true)});
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the customers panel covers the purse";
}

TEST(ScreenshotCheck, CustomersPanelItemAtItsTopTierKeepsItsCardSayingSo) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // VIP tips saved at their top tier (80 on level 1); 1000 in the purse.
    Picture pic = Play("vip_panel_max", R"({"settings": {"Setting.UserMoney": "1000", "Setting.GuideProgress": 7,
        "Setting.UpgradeItem1": {"Setting.VipTips1": {"Value": 80}}},
        "steps": [{"wait_frames": 80}, {"walk_to": "vip_zone", "within": 0.3}, {"wait_frames": 2000}]})", 800);
    ASSERT_EQ(pic.w, 1280);
    // Nothing left to buy: no button, no price, no video mark ...
    const int cy = 480;
    EXPECT_LT(CountGold(pic, {676, cy - 32, 846, cy + 32}), 10) << "a price is still shown";
    EXPECT_FALSE(HasPlayMark(pic, {676, cy - 58, 870, cy + 32}));
    // ... but the card's line still says why (its brown letters on the card).
    int letters = 0;
    for (int y = cy + 8; y < cy + 34; ++y)
        for (int x = 436; x < 640; ++x) {
            const unsigned char* p = pic.At(x, y);
            letters += p[0] < 190 && p[2] < 130 && p[0] > p[2] + 30;
        }
    EXPECT_GT(letters, 30) << "the card of a finished item should say it is at its top";
    CheckItems(pic, {CardItem("more VIPs", 370, false), CardItem("extra money", 590, false)});
}

TEST(ScreenshotCheck, VendingPanelItemsShowTheirPriceAndTheVideoWhileTooDearAndLeaveThePurseFree) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // Both items cost 300; the machine's till adds a little on the way.
    Picture pic = Play("vending_panel", PanelScript(100, "vending:30", "[1, 30]"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckItems(pic, {CardItem("more stock", 290, true), CardItem("faster earning", 400, true)});
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the vending machine panel covers the purse";
}

#else
TEST(ScreenshotCheck, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
