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
    // Its own folder per test process: other runs of the suite may play at the same time.
    fs::path dir = fs::path(sk::test::ScratchDir()) / ("shot_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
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

// A panel of the customers and vending machine kind: item cards 440 wide in
// the middle of the screen, each with its buy button (170 x 64) at the card's
// right end; `rows` are the buttons' middles from the top of the screen.
void CheckCardItems(const Picture& pic, const std::vector<std::pair<const char*, int>>& rows, bool tooDear) {
    for (auto [name, cy] : rows) {
        SCOPED_TRACE(name);
        const Box button{676, cy - 32, 846, cy + 32};
        const Box withBadge{676, cy - 58, 870, cy + 32};
        const bool coin = CountGold(pic, button) > 40;
        const bool digits = CountWhite(pic, {722, cy - 12, 800, cy + 16}) > 25;
        const bool video = HasPlayMark(pic, withBadge);
        EXPECT_TRUE(coin && digits) << "the price with its coin should stay readable";
        EXPECT_EQ(video, tooDear) << (tooDear ? "too dear, the item should offer its video" : "payable, no video mark");
    }
}

std::string PanelScript(int money, const std::string& target, const std::string& unlocked) {
    return std::string(R"({"settings": {"Setting.UserMoney": ")") + std::to_string(money) +
           R"(", "Setting.GuideProgress": 7, "Setting.UnlockedFunctions1": )" + unlocked +
           R"(}, "steps": [{"wait_frames": 80}, {"walk_to": ")" + target +
           R"(", "within": 0.3}, {"wait_frames": 2000}]})";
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

TEST(ScreenshotCheck, CustomersPanelItemsShowTheirPriceAndTheVideoWhileTooDearAndLeaveThePurseFree) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // 100 in the purse: more VIPs costs nothing on level 1, the tips and the
    // extra money 300 each.
    Picture pic = Play("vip_panel", PanelScript(100, "vip_zone", "[1]"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckCardItems(pic, {{"more VIPs", 370}}, false);
    CheckCardItems(pic, {{"VIP tips", 480}, {"extra money", 590}}, true);
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the customers panel covers the purse";
}

TEST(ScreenshotCheck, VendingPanelItemsShowTheirPriceAndTheVideoWhileTooDearAndLeaveThePurseFree) {
    if (!HasDisplay()) GTEST_SKIP() << "no display; run under xvfb-run -a";
    // Both items cost 300; the machine's till adds a little on the way.
    Picture pic = Play("vending_panel", PanelScript(100, "vending:30", "[1, 30]"), 800);
    ASSERT_EQ(pic.w, 1280);
    CheckCardItems(pic, {{"more stock", 290}, {"faster earning", 400}}, true);
    EXPECT_EQ(PixelsOverThePurse(pic), 0) << "the vending machine panel covers the purse";
}

#else
TEST(ScreenshotCheck, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
