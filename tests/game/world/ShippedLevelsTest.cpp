// The seven shipped levels, each started headless from a save that stands in
// it: every level is its own store, the stores grow and get dearer level by
// level, the exits chain 1 to 7, and every level carries its effects.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/TextMesh.h"
#include "engine/content/ContentLoader.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/services/Extensions.h"
#include "game/services/GameEntry.h"
#include "game/store/CashierAnimationController.h"
#include "game/store/HideByBoundary.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/world/ShoppingGame.h"

using namespace sk;
using namespace sk::game;

namespace {

// One frame is a sixtieth of a second of game time, so the counts below are simulated time: 300
// frames are 5 s and 90 frames are 1.5 s, however fast the test machine runs.
constexpr float kDt = 1.0f / 60;
constexpr int kLevels = 7;

// The tests boot the same level more than once under the same file name, so the old save has to go
// first. The "-wal" and "-shm" files are SQLite's companions to a database and go with it; a file
// that does not exist is no error for remove.
std::string FreshSave(const std::string& name) {
    std::string p = sk::test::ScratchDir() + name;
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(p + ext);
    return p;
}

// What a level showed when it started, to compare levels with each other.
struct Seen {
    int shelves = 0;
    // Taken from the first shelf alone and later multiplied by the shelf count, so it stands for
    // every shelf of the level.
    int slots = 0;
    // Product of the floor's x and z scale, good for comparing levels but not necessarily square
    // metres.
    float floorArea = 0;
    int64_t goodsPrice = 0;
    int64_t lockedTotal = 0;   // price of everything the floor sells
    int64_t cashierPrice = 0;
    Color floorColour;
    std::string goodsShape;
};

// Runs one game at a time. Boot writes a save, starts the app on it and steps frames until the
// wanted level is up; Game and Find then read the running level through GameEntry's static
// pointer. A test that goes through several levels calls Stop before the next Boot, and pointers
// taken from a level are good only until that Stop.
class ShippedLevels : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        // Also covers a test that an ASSERT ended before its own Stop. After a normal end app is
        // already null, and Stop skips the shutdown.
        Stop();
        Log::SetConsoleEnabled(true);
    }
    void Stop() {
        // The order matters: shut down while the app still exists, then destroy it, then reset
        // GameEntry, whose static state would otherwise outlive the app and meet the next Boot.
        if (app) app->Shutdown();
        app.reset();
        GameEntry::Reset();
    }
    void Boot(int level, nlohmann::json unlocked = nlohmann::json::array(), const std::string& language = "") {
        std::string path = FreshSave("shipped_" + std::to_string(level) + ".db");
        {
            // The inner block ends this handle's life before GameApp opens the same path, so the
            // app starts from settings already written.
            auto store = SettingsStore::Open(path);
            // An empty language writes no setting at all, which leaves the choice to the game.
            if (!language.empty()) store->SetString("Setting.Language", language);
            store->SetInt("Setting.CurrentLevel", level);
            store->SetInt("Setting.GuideProgress", 7);
            // The key carries the level number, such as "Setting.UnlockedFunctions3" for level 3.
            // The default empty array means that nothing has been bought there yet.
            store->SetJson("Setting.UnlockedFunctions" + std::to_string(level), unlocked);
            store->SetJson("Setting.User", {{"IsSoundOn", false}, {"IsNewPlayer", false}});
        }
        app = std::make_unique<GameApp>(AppOptions{SHOPKEEPER_CONTENT_DIR, path});
        ASSERT_TRUE(app->Boot(nullptr));
        // The level comes up over several frames, so this steps until Game() exists and reports
        // the wanted level, for at most 300 frames. Game() is tested first because it can still be
        // null.
        for (int i = 0; i < 300 && !(Game() && Game()->Level == level); ++i) app->Frame(kDt);
        ASSERT_NE(Game(), nullptr);
        Step(3);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) app->Frame(kDt);
    }
    static ShoppingGame* Game() { return GameEntry::ShoppingGame; }
    // Searches the scene that holds the running game, so it needs a finished Boot. Callers check
    // the result for null, since a path may not exist.
    static GameObject* Find(const std::string& path) { return Game()->gameObject().scene()->FindByPath(path); }

    std::unique_ptr<GameApp> app;
};

// The "ChangeView" values a level's zones carry.
std::vector<float> ViewsOf(ShoppingGame& game) {
    std::vector<float> views;
    // The view is stored as the name of the marker's first child: a child named "60" gives 60.0.
    // Zones without a target, a marker or a child are passed over, so the list can be shorter than
    // the list of locked functions.
    for (const ActivityConfig* a : game.LockedFunctions())
        if (GameObject* zone = a->TargetObject.Get())
            if (Transform* marker = Extensions::FindChildByChild(&zone->transform(), "ChangeView"))
                if (marker->ChildCount() > 0) views.push_back(std::stof(marker->GetChild(0)->name()));
    return views;
}

}  // namespace

TEST_F(ShippedLevels, EachLevelIsItsOwnStoreGrowingAndDearerThanTheOneBefore) {
    // Levels 1 to 3 run their own class; the levels missing from this map, 4 to 7, are expected to
    // run plain ShoppingGame.
    const std::map<int, std::string> storeClass = {{1, "Level1"}, {2, "Level2"}, {3, "Level3"}};
    std::vector<Seen> seen;
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Created before Boot so that messages from loading are caught too, and anew for each
        // level so that one level's warnings are not counted against the next.
        LogCapture log;
        Boot(level);
        ShoppingGame& game = *Game();
        EXPECT_EQ(game.Level, level);
        EXPECT_EQ(game.TypeName(), storeClass.count(level) ? storeClass.at(level) : std::string("ShoppingGame"));
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the messages themselves.
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
        EXPECT_EQ(log.Errors(), std::vector<std::string>{});

        Seen s;
        s.shelves = static_cast<int>(game.Shelfs.size());
        ASSERT_GT(s.shelves, 0);
        s.slots = game.Shelfs.front()->Capacity();
        GameObject* floor = Find("Environment/Floor");
        ASSERT_NE(floor, nullptr);
        s.floorArea = floor->transform().LocalScale().x * floor->transform().LocalScale().z;
        s.floorColour = floor->GetComponent<MeshRenderer>()->EffectiveColor();
        s.goodsShape = PrimitiveShapeName(game.Shelfs.front()->GoodsList.front()->GetComponent<MeshRenderer>()->Mesh);
        s.goodsPrice = game.GoodsPrice;
        for (const ActivityConfig* a : game.LockedFunctions()) s.lockedTotal += a->LockedFunctionConfig.Price;
        s.cashierPrice = game.FindUpgrade("Cashier")->CashierConfig.Price;

        // Only the first shelf is free; the first shelf of levels 1 and 5 starts full.
        int freeShelves = 0;
        for (auto& shelf : game.Shelfs) freeShelves += shelf->gameObject().ActiveSelf();
        EXPECT_EQ(freeShelves, 1);
        EXPECT_EQ(game.Shelfs.front()->IsFull(), level == 1 || level == 5);

        // The exit leads on; the last level's last purchase leads nowhere.
        ChangeLevelComponent* exit = game.ChangeLevelComponent.Get();
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->TargetLevel, level < kLevels ? level + 1 : 0);
        EXPECT_FALSE(exit->gameObject().ActiveSelf());  // bought, not given

        // Effects: unlock burst, fireworks (hidden until the exit is bought),
        // storage sparkle, boundary, money pickups, the cashier's controller.
        ASSERT_NE(game.UnlockParticle.Get(), nullptr);
        EXPECT_FALSE(ContentLoader::TemplateOf(game.UnlockParticle.Get()).empty());
        ASSERT_NE(game.YanHua.Get(), nullptr);
        EXPECT_FALSE(game.YanHua->ActiveSelf());
        EXPECT_NE(game.StorageTriggerParticle.Get(), nullptr);
        int boundaries = 0, pickups = 0;
        for (auto& root : game.gameObject().scene()->RootObjects())
            for (auto* b : root->GetComponentsInChildren<HideByBoundary>(true)) boundaries += b != nullptr;
        // Counts only piles that belong to neither a checkstand nor a vending machine, and that
        // hold money and have a nonzero id.
        for (auto& root : game.gameObject().scene()->RootObjects())
            for (auto* p : root->GetComponentsInChildren<MoneyPileComponent>(true))
                pickups += !p->CheckstandComponent && !p->VendingMachineComponent && p->Money > 0 && p->Id != 0;
        EXPECT_EQ(boundaries, 1);
        EXPECT_GE(pickups, 3);
        GameObject* cashier = game.FindUpgrade("Cashier")->CashierConfig.TargetObject.Get();
        ASSERT_NE(cashier, nullptr);
        auto* controller = cashier->GetComponent<CashierAnimationController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->CheckoutAnimation, "Ani_NPCCollect1");

        // The four advert fixtures are on every floor.
        for (const char* ad : {"Store/Ad_Money", "Store/Ad_Assistant", "Store/Ad_BalanceCar", "Store/Ad_Storage"})
            EXPECT_NE(Find(ad), nullptr) << ad;

        // Camera views widen beyond the starting 45 degrees as the store opens.
        std::vector<float> views = ViewsOf(game);
        ASSERT_GE(views.size(), 3u);
        for (float v : views) {
            EXPECT_GT(v, 45.0f);
            EXPECT_LE(v, 80.0f);
        }
        // Seen holds plain copies, so the figures stay usable after Stop destroys the level they
        // came from.
        seen.push_back(s);
        Stop();
    }
    for (size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1) + " after level " + std::to_string(i));
        EXPECT_GE(seen[i].shelves, seen[i - 1].shelves);
        // The shelf count may stay equal, but total room must grow by at least one: after 6
        // shelves of 8 (48), another 6 of 8 fails while 6 of 9 (54) passes.
        EXPECT_GE(seen[i].shelves * seen[i].slots, seen[i - 1].shelves * seen[i - 1].slots + 1);
        EXPECT_GT(seen[i].floorArea, seen[i - 1].floorArea);
        EXPECT_GT(seen[i].goodsPrice, seen[i - 1].goodsPrice);
        EXPECT_GT(seen[i].lockedTotal, seen[i - 1].lockedTotal);
        EXPECT_GT(seen[i].cashierPrice, seen[i - 1].cashierPrice);
        // Compares with every earlier level, not just the one before, so no two levels share a
        // floor colour.
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(seen[i].floorColour == seen[j].floorColour) << "level " << j + 1;
    }
}

TEST_F(ShippedLevels, BuyingTheExitSetsOffTheFireworksAndTheLastLevelEndsWithThem) {
    for (int level : {1, 4, kLevels}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Boot(level);
        ShoppingGame& game = *Game();
        GameObject* exitObject = &game.ChangeLevelComponent->gameObject();
        UnlockFunctionComponent* zone = nullptr;
        int64_t dearest = 0;
        for (const ActivityConfig* a : game.LockedFunctions()) {
            dearest = std::max(dearest, a->LockedFunctionConfig.Price);
            // Two targets are in play: the inner config's TargetObject is what the purchase opens,
            // the outer one is the zone on the floor that sells it. The exit is matched by the
            // first to find the second.
            if (a->LockedFunctionConfig.TargetObject.Get() == exitObject)
                zone = a->TargetObject->GetComponent<UnlockFunctionComponent>();
        }
        ASSERT_NE(zone, nullptr);
        // The exit (or the finale) is the dearest thing on the floor: the last buy.
        EXPECT_EQ(zone->Price, dearest);
        // Copied as a number before the purchase, because the camera's own field changes
        // afterwards.
        const float viewBefore = game.MainCharacterObject->scene()->FindByPath("Main Camera")->GetComponent<Camera>()->FieldOfView;
        // Called directly, with no walking or paying. The fireworks must be on at once; the exit
        // and the wider view are checked only after 90 more frames.
        zone->Unlock();
        EXPECT_TRUE(game.YanHua->ActiveSelf());
        ASSERT_GT(game.YanHua->transform().ChildCount(), 0u);
        auto* fireworks = game.YanHua->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>();
        ASSERT_NE(fireworks, nullptr);
        EXPECT_TRUE(fireworks->IsPlaying());
        Step(90);
        EXPECT_TRUE(exitObject->ActiveSelf());
        // The view must end more than 5 degrees wider: from 45, anything up to 50 fails.
        EXPECT_GT(game.MainCharacterObject->scene()->FindByPath("Main Camera")->GetComponent<Camera>()->FieldOfView,
                  viewBefore + 5);
        Stop();
    }
}

// The two panel pads on the floor say what they open, in the player's language.
TEST_F(ShippedLevels, ThePanelPadsSayWhatTheyOpen) {
    struct Case {
        const char* language;
        const char* upgrades;
        const char* customers;
    };
    for (const Case& c : {Case{"en", "Upgrades", "Customers"}, Case{"zh-CN", "升级", "顾客"}})
        for (int level = 1; level <= kLevels; ++level) {
            // The language goes into the save before the app starts, so each of the 14 pairs of
            // language and level gets a fresh boot.
            Boot(level, nlohmann::json::array(), c.language);
            for (const auto& [pad, title] : {std::pair{"Store/UpgradeZone/Label", c.upgrades}, std::pair{"Store/VipZone/Label", c.customers}}) {
                GameObject* label = Find(pad);
                ASSERT_NE(label, nullptr) << "level " << level << " has no " << pad;
                const auto* text = label->GetComponent<TextMesh>();
                ASSERT_NE(text, nullptr) << pad;
                EXPECT_EQ(text->Text, title) << "level " << level << " " << c.language;
                // Looks at the parents as well: a label that is on under a pad that is off would
                // not be seen.
                EXPECT_TRUE(label->ActiveInHierarchy()) << "level " << level << " " << pad;
            }
            Stop();
        }
}
