/*
 * Turns a plain description of a store into a running game that tests can step. StoreSceneJson
 * writes a StoreLayout out as scene JSON, and the CharacterWorld constructor loads it, picks up
 * the resulting ShoppingGame and then sets stock and tuning values. Tests go on from there by
 * showing figures, stepping frames and asking with In which state a figure is in. The scene refers
 * to its objects by path, so names and paths in the JSON have to change together.
 */
#pragma once
// A small walled-in store for the figure tests: a floor the navigation mesh
// is baked from, shelves and a checkstand that block the way, a storage, a
// door and the store world that ties them together. The wall clock is manual.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/model/StoreNavFilter.h"
#include "game/characters/Assistant.h"
#include "game/characters/AssistantStates.h"
#include "game/characters/Customer.h"
#include "game/characters/CustomerManager.h"
#include "game/characters/CustomerStates.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/services/GameEntry.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestWorld.h"
#include "game/characters/EntityExtension.h"
#include "game/world/ShoppingGame.h"

namespace sk::test {

// Slots is how many goods objects the shelf gets, and Stocked how many of them, from the first on,
// are showing at the start.
struct ShelfPlan {
    Vector3 Position;
    int Slots = 6;
    int Stocked = 0;
};

// Center is the middle of the base, not of the box: the collider is raised by half its height, so
// a box 3 high at y 0 fills 0 to 3.
struct BlockPlan {
    Vector3 Center;
    Vector3 Size;
};

struct StoreLayout {
    std::vector<ShelfPlan> Shelves;
    Vector3 Spawn{0, 0, -12};
    Vector3 Checkstand{8, 0, 8};
    Vector3 Storage{-10, 0, 8};
    std::vector<BlockPlan> Blocks;  // extra solid boxes
    // Number of empty child objects under the desk, which the scene names as the place for the
    // money pile.
    int DeskPieces = 40;
    bool Cashier = false;
    // The player is placed at x and z -18, so a value below 18 leaves him off the floor.
    float FloorHalfSize = 20;
};

// Half extents of the solid boxes, for "never inside" checks.
inline const Vector3 kShelfSize{2, 2, 1};
inline const Vector3 kDeskSize{3, 1, 1.2f};
inline const Vector3 kStorageSize{2, 2, 2};

// The size is in full edge lengths and centerY lifts the collider above the object's origin. A
// shelf 2 high with centerY 1 stands on the floor and reaches up to 2.
inline nlohmann::json Box(const Vector3& size, float centerY) {
    return {{"type", "BoxCollider"}, {"Size", {size.x, size.y, size.z}}, {"Center", {0, centerY, 0}}};
}
inline nlohmann::json At(const Vector3& p) { return {p.x, p.y, p.z}; }

inline std::string StoreSceneJson(const StoreLayout& s) {
    using nlohmann::json;
    // Filled side by side: a shelf, checkstand or storage adds its object to the first and an
    // activity with paths into that object to the second. Shelves go in first and in layout order,
    // which Shelf(i) and Stock(i) count on.
    json store = json::array(), activities = json::array();
    for (size_t i = 0; i < s.Shelves.size(); ++i) {
        const ShelfPlan& sh = s.Shelves[i];
        // Names count from 1 while indices count from 0, so the first good of shelf 0 is
        // Store/Shelf_1/Goods/Item_1.
        std::string n = "Shelf_" + std::to_string(i + 1);
        json goods = json::array(), list = json::array();
        for (int g = 0; g < sh.Slots; ++g) {
            goods.push_back({{"name", "Item_" + std::to_string(g + 1)}, {"position", {0, 1, 0}}});
            list.push_back("Store/" + n + "/Goods/Item_" + std::to_string(g + 1));
        }
        // The operate point lies in front of the collider, where a figure can stand: the shelf's
        // face is at z -0.5 and the point at -1.6. The checkstand and the storage keep 1 m between
        // face and point.
        store.push_back({{"name", n},
                         {"position", At(sh.Position)},
                         {"components", {Box(kShelfSize, 1)}},
                         {"children", {{{"name", "Goods"}, {"children", goods}}, {{"name", "Op"}, {"position", {0, 0, -1.6}}}}}});
        activities.push_back({{"TargetObject", "Store/" + n},
                              {"ActivityType", "Shelf"},
                              {"ShelfConfig", {{"GoodsList", list}, {"OperatePosition", "Store/" + n + "/Op"}}}});
    }
    json pieces = json::array();
    for (int i = 0; i < s.DeskPieces; ++i) pieces.push_back({{"name", fmt::format("M{}", i)}});
    store.push_back({{"name", "Checkstand"},
                     {"position", At(s.Checkstand)},
                     {"components", {Box(kDeskSize, 0.5f)}},
                     {"children", {{{"name", "Op"}, {"position", {0, 0, -1.6}}}, {{"name", "Desk"}, {"position", {0, 1, 0}}, {"children", pieces}}}}});
    activities.push_back({{"TargetObject", "Store/Checkstand"},
                          {"ActivityType", "Checkstand"},
                          {"CheckstandConfig", {{"OperatePosition", "Store/Checkstand/Op"}, {"MoneyPileOnDesk", "Store/Checkstand/Desk"}}}});
    store.push_back({{"name", "Storage"},
                     {"position", At(s.Storage)},
                     {"components", {Box(kStorageSize, 1)}},
                     {"children", {{{"name", "Pile"}}, {{"name", "Op"}, {"position", {0, 0, -2}}}}}});
    activities.push_back({{"TargetObject", "Store/Storage"},
                          {"ActivityType", "Storage"},
                          {"StorageOutPosition", "Store/Storage/Pile"},
                          {"StorageOperatePosition", "Store/Storage/Op"}});
    // Blocks get no activity, so to the game they are mere obstacles.
    for (size_t i = 0; i < s.Blocks.size(); ++i)
        store.push_back({{"name", "Block_" + std::to_string(i + 1)},
                         {"position", At(s.Blocks[i].Center)},
                         {"components", {Box(s.Blocks[i].Size, s.Blocks[i].Size.y / 2)}}});
    // Present with or without a cashier; the layout's flag decides whether an upgrade of price 0
    // points at it.
    store.push_back({{"name", "Cashier"}});
    store.push_back({{"name", "Spawn"}, {"position", At(s.Spawn)}});
    json upgrades = json::array();
    if (s.Cashier)
        upgrades.push_back({{"UpgradeType", "Cashier"}, {"CashierConfig", {{"Id", 20}, {"Price", 0}, {"TargetObject", "Store/Cashier"}}}});
    // The default half size of 20 gives a floor 40 m across. It is 0.2 thick and centred at y
    // -0.1, which puts its top at exactly 0.
    float f = s.FloorHalfSize * 2;
    json floor = {{"name", "Floor"}, {"position", {0, -0.1, 0}}, {"components", {{{"type", "BoxCollider"}, {"Size", {f, 0.2, f}}}}}};
    json game = {{"name", "Game"},
                 {"components",
                  {{{"type", "ShoppingGame"},
                    {"Level", 2},
                    {"MainCharacterObject", "Player"},
                    {"ActivityList", activities},
                    {"UpgradeList", upgrades},
                    {"OtherConfig",
                     {{"CustomerConfig", {{"BornPosition", "Store/Spawn"}}}, {"AssistantConfig1", {{"BornPosition", "Store/Spawn"}}}}}}}}};
    json player = {{"name", "Player"}, {"position", {-18, 0, -18}}, {"components", {{{"type", "DefaultCharacter"}}}}};
    return json{{"objects", {floor, player, {{"name", "Store"}, {"children", store}}, game}}}.dump();
}

class CharacterWorld {
public:
    // The clock, the navigation and its bake settings are in place before the scene loads, so a
    // bake from that scene finds them. World can be fetched only after loading, and stock and
    // tuning need World, so they come last.
    explicit CharacterWorld(const StoreLayout& layout, uint64_t seed = TestWorld::kSeed) : w(nullptr, seed), m_Layout(layout) {
        auto clock = std::make_unique<ManualWallClock>();
        // The engine takes over ownership on the next line; this plain pointer lets tests go on
        // moving the clock and is valid while the engine keeps it.
        Clock = clock.get();
        w.engine.SetWallClock(std::move(clock));
        nav.AttachTo(w.engine);
        nav.BakeFilter = sk::game::StoreNavFilter();
        nav.BakeSettings = sk::game::StoreNavSettings();
        w.LoadScene(StoreSceneJson(layout));
        World = game::GameEntry::ShoppingGame;
        for (size_t i = 0; i < layout.Shelves.size(); ++i) Stock(i, layout.Shelves[i].Stocked);
        World->CustomerSpeed = 4;
        World->CustomerCapacity = 3;
        World->AssistantSpeed = 4;
        World->AssistantCapacity = 4;
        World->GoodsPrice = 60;
        World->SingleMoneyPileAmount = 20;
    }

    TestWorld w;
    // Declared after the world whose engine it is attached to, so it is destroyed first, while
    // that engine still exists.
    NavWorld nav;
    ManualWallClock* Clock = nullptr;
    game::ShoppingGame* World = nullptr;

    game::CustomerManager& Manager() { return *World->CustomerManager; }
    game::ShelfComponent& Shelf(size_t i) { return *World->Shelfs.at(i).Get(); }
    game::CheckstandComponent& Desk() { return *World->Checkstand.Get(); }

    // Shows the first `n` goods places of shelf `i` and hides the rest.
    void Stock(size_t i, int n) {
        // Stock is set purely through the goods' active flags, so it can be changed in the middle
        // of a test. An n above the number of places shows them all, and 0 hides them all.
        auto& goods = Shelf(i).GoodsList;
        for (size_t g = 0; g < goods.size(); ++g) goods[g]->SetActive(static_cast<int>(g) < n);
    }

    void Step(int frames = 1) { w.Step(frames); }
    // Steps until `done` holds (checked after each frame); the frames taken, or -1.
    int StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // A frame is stepped before the first check, so a condition that already holds returns 1,
        // never 0. Callers can therefore test for a result above 0.
        for (int i = 1; i <= maxFrames; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }

    // The speed is copied from World now, so set CustomerSpeed before the call. One frame is
    // stepped before the lookup; the result is null if no Customer is found under the id.
    game::Customer* ShowCustomer(bool vip, const Vector3& at) {
        int id = game::EntityExtension::GenerateSerialId(nullptr);
        auto data = vip ? std::make_shared<game::CustomerData>(id, game::Customer::VipTypeId) : std::make_shared<game::CustomerData>(id);
        data->SetPosition(at);
        data->BornPosition = at;
        data->MoveSpeed = World->CustomerSpeed;
        data->IsVip = vip;
        game::EntityExtension::ShowCustomer(game::GameEntry::Entity, data);
        Step();
        return dynamic_cast<game::Customer*>(w.entities->GetEntity(id));
    }

    // The id is fixed by default, so a second assistant in the same world needs one of its own.
    game::Assistant* ShowAssistant(const Vector3& at, int id = 900001) {
        auto data = std::make_shared<game::AssistantData>(id);
        data->SetPosition(at);
        game::EntityExtension::ShowAssistant(game::GameEntry::Entity, data);
        Step();
        return dynamic_cast<game::Assistant*>(w.entities->GetEntity(id));
    }

    template <class TLogic>
    int CountShown() const {
        int n = 0;
        for (EntityLogic* l : w.entities->GetAllLoadedEntities())
            if (dynamic_cast<TLogic*>(l) && l->Visible()) ++n;
        return n;
    }

    const StoreLayout& Layout() const { return m_Layout; }

private:
    StoreLayout m_Layout;
};

// Also true for a state derived from TState. A null owner, or one without a state machine, gives
// false, so it can be polled from StepUntil at once.
template <class TState, class TOwner>
bool In(const TOwner* owner) {
    return owner && owner->Fsm && dynamic_cast<TState*>(owner->Fsm->CurrentState()) != nullptr;
}

// True when `p` (seen from above) lies inside the box of `size` centred at `center`.
inline bool InsideFootprint(const Vector3& p, const Vector3& center, const Vector3& size) {
    // Strict comparisons: a point right on the edge is outside. For the desk at (8, 0, 8), inside
    // means x between 6.5 and 9.5 and z between 7.4 and 8.6.
    return std::fabs(p.x - center.x) < size.x / 2 && std::fabs(p.z - center.z) < size.z / 2;
}

}  // namespace sk::test
