/*
 * Turns a StoreLayout into the JSON text model of a whole scene with three root objects: the
 * player, the store and the game. StoreScene fills two lists side by side: the objects under
 * Store, and the activity entries that point at those objects by path. A path such as
 * "Store/Shelf_1/Op" is matched by name alone, so renaming an object means changing each path that
 * names it. Upgrades form a third list, and all of it is joined at the end. Callers load the
 * result or edit it first through Named.
 */
#pragma once
// Builds store-world scenes for tests: a level with shelves, locked functions,
// a desk pile, a cashier and upgrade families, as a designer would author it.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sk::test {

// The ids of shelves, the cashier (20), the assistants and the vending machines (30 + i) share one
// number space, because each serves as the id of a function that can be unlocked. Keep new ids
// apart from these. With the defaults, shelf 1 is free and shelf 2 costs 100.
struct StoreLayout {
    int level = 1;
    struct Shelf {
        int id;
        int slots;
        long long price = 0;
    };
    std::vector<Shelf> shelves = {{1, 6, 0}, {2, 6, 100}};
    bool storage = true;
    bool checkstand = true;
    int deskPieces = 10;
    // Takes effect only with `families` on, since the cashier's entry is part of the upgrade list.
    // Zero makes the cashier free.
    int cashierPrice = 300;
    int vendingMachines = 0;  // each guarded by function 30 + i
    // At most the first three are used; further ids are dropped without a message.
    std::vector<int> assistantIds = {21, 22, 23};
    // When false the upgrade list stays empty, which also leaves out the cashier and assistant
    // entries.
    bool families = true;
};

// The object named `name` in a JSON list of objects (a test failure if none).
inline nlohmann::json& Named(nlohmann::json& list, const std::string& name) {
    // The reference returned points into the caller's list, so a change made through it edits the
    // scene itself.
    for (auto& o : list)
        if (o["name"] == name) return o;
    // ADD_FAILURE marks the test as failed but does not leave the function, so something must
    // still be returned. On an empty array the index below appends a null and returns that.
    ADD_FAILURE() << "no object " << name;
    return list[0];
}

inline nlohmann::json StoreScene(const StoreLayout& s) {
    using nlohmann::json;
    // Started as arrays so that a list nothing is added to is written as [] and not as null.
    json store = json::array();
    json activities = json::array();
    auto zone = [&](const std::string& name) {
        // nlohmann reads a brace list of pairs that begin with a string as an object, so the extra
        // pair of braces is what makes "components" and "children" arrays of one object.
        store.push_back({{"name", name}, {"components", {{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {2, 0.2, 2}}}}},
                         {"children", {{{"name", "PriceLabel"}, {"components", {{{"type", "TextMesh"}}}}}}}});
    };
    for (auto& sh : s.shelves) {
        std::string n = "Shelf_" + std::to_string(sh.id);
        // `goods` holds the item objects and `list` their full paths, built in step: six slots
        // give Item_1 to Item_6 in both.
        json goods = json::array(), list = json::array();
        for (int i = 0; i < sh.slots; ++i) {
            goods.push_back({{"name", "Item_" + std::to_string(i + 1)}});
            list.push_back("Store/" + n + "/Goods/Item_" + std::to_string(i + 1));
        }
        store.push_back({{"name", n},
                         {"children",
                          {{{"name", "Goods"}, {"children", goods}},
                           {{"name", "Op"}, {"position", {0, 0, -1}}},
                           {{"name", "Empty"}},
                           {{"name", "Label"}, {"components", {{{"type", "TextMesh"}}}}}}}});
        activities.push_back({{"TargetObject", "Store/" + n},
                              {"ActivityType", "Shelf"},
                              {"ShelfConfig",
                               {{"GoodsList", list},
                                {"OperatePosition", "Store/" + n + "/Op"},
                                {"EmptyIcon", "Store/" + n + "/Empty"},
                                {"CapacityLabel", "Store/" + n + "/Label"}}}});
        // A free shelf gets a zone and a locked function too, with price 0; being open from the
        // start is decided on loading, not here.
        zone("Unlock_" + n);
        activities.push_back({{"TargetObject", "Store/Unlock_" + n},
                              {"ActivityType", "LockedFunction"},
                              {"LockedFunctionConfig",
                               {{"Id", sh.id},
                                {"TargetObject", "Store/" + n},
                                {"Price", sh.price},
                                {"PriceLabel", "Store/Unlock_" + n + "/PriceLabel"}}}});
    }
    if (s.storage) {
        store.push_back({{"name", "Storage"},
                         {"children",
                          {{{"name", "Pile"}},
                           {{"name", "Op"}, {"position", {0, 0, -2}}},
                           {{"name", "Ring"}, {"components", {{{"type", "MeshRenderer"}, {"Mesh", "Ring"}}}}}}}});
        activities.push_back({{"TargetObject", "Store/Storage"},
                              {"ActivityType", "Storage"},
                              {"StorageOutPosition", "Store/Storage/Pile"},
                              {"StorageOperatePosition", "Store/Storage/Op"},
                              {"ChargeProgressbar", "Store/Storage/Ring"}});
    }
    if (s.checkstand) {
        json pieces = json::array();
        for (int i = 0; i < s.deskPieces; ++i) pieces.push_back({{"name", fmt::format("M{}", i)}});
        store.push_back({{"name", "Checkstand"},
                         {"children", {{{"name", "Op"}, {"position", {1, 0, 1}}}, {{"name", "Desk"}, {"children", pieces}}}}});
        activities.push_back({{"TargetObject", "Store/Checkstand"},
                              {"ActivityType", "Checkstand"},
                              {"CheckstandConfig", {{"OperatePosition", "Store/Checkstand/Op"}, {"MoneyPileOnDesk", "Store/Checkstand/Desk"}}}});
    }
    for (int i = 0; i < s.vendingMachines; ++i) {
        std::string n = "Machine_" + std::to_string(i + 1);
        json pile = {{"name", "Pile"}, {"children", json::array({json{{"name", "B1"}}, json{{"name", "B2"}}})}};
        // json::array keeps the single pile a list of one; plain braces around one json value may
        // copy the value instead, depending on the compiler.
        store.push_back({{"name", n}, {"children", json::array({pile})}});
        activities.push_back({{"TargetObject", "Store/" + n}, {"ActivityType", "VendingMachine"}, {"VendingMachineConfig", {{"Money", "Store/" + n + "/Pile"}}}});
        zone("Unlock_" + n);
        activities.push_back({{"TargetObject", "Store/Unlock_" + n},
                              {"ActivityType", "LockedFunction"},
                              {"LockedFunctionConfig", {{"Id", 30 + i}, {"TargetObject", "Store/" + n}, {"Price", 400}}}});
    }
    store.push_back({{"name", "Cashier"}});
    store.push_back({{"name", "Spawn"}, {"position", {5, 0, 5}}});
    json upgrades = json::array();
    if (s.families) {
        // Several lists put a priced entry before the free one, so picking by position shows up in
        // the tests: PlayerCapacity starts with 10, yet a first start must give 6.
        upgrades = json::parse(R"([
          {"UpgradeType": "PlayerCapacity", "PlayerCapacityConfig": [{"Price": 100, "Capacity": 10}, {"Price": 0, "Capacity": 6}, {"Price": 300, "Capacity": 14}]},
          {"UpgradeType": "Storage", "StorageConfig": {"ChargeSpeedList": [{"Price": 150, "Speed": 0.35}, {"Price": 0, "Speed": 0.5}, {"Price": 400, "Speed": 0.25}]}},
          {"UpgradeType": "AssistantSpeed", "AssistantSpeedConfig": [{"Price": 0, "Speed": 2.5}, {"Price": 1, "Speed": 3.5}]},
          {"UpgradeType": "AssistantCapacity", "AssistantCapacityConfig": [{"Price": 0, "Capacity": 3}, {"Price": 1, "Capacity": 5}]},
          {"UpgradeType": "CustomerSpeed", "CustomerSpeedConfig": [{"Price": 1, "Speed": 3}, {"Price": 0, "Speed": 2}]},
          {"UpgradeType": "CustomerCapacity", "CustomerCapacityConfig": [{"Price": 0, "Capacity": 2}, {"Price": 1, "Capacity": 4}]},
          {"UpgradeType": "VipTips", "VipTipsConfig": [{"Price": 1, "Amount": 40}, {"Price": 0, "Amount": 20}]},
          {"UpgradeType": "VendingMachineUpgrade", "VendingMachineUpgradeConfig": [
             {"Price": 0, "UpgradeType": "Capacity", "Value": 50}, {"Price": 1, "UpgradeType": "Capacity", "Value": 100},
             {"Price": 0, "UpgradeType": "Speed", "Value": 3}, {"Price": 1, "UpgradeType": "Speed", "Value": 2}]}
        ])");
        upgrades.push_back({{"UpgradeType", "Cashier"}, {"CashierConfig", {{"Id", 20}, {"Price", s.cashierPrice}, {"TargetObject", "Store/Cashier"}}}});
        const char* names[] = {"Assistant1", "Assistant2", "Assistant3"};
        // The index picks both names: the second id goes to Assistant2 under the key
        // AssistantConfig2. The bound of 3 keeps it inside `names`.
        for (size_t i = 0; i < s.assistantIds.size() && i < 3; ++i)
            upgrades.push_back({{"UpgradeType", names[i]},
                                {std::string("AssistantConfig") + std::to_string(i + 1), {{"Id", s.assistantIds[i]}, {"Price", 500}}}});
    }
    json game = {{"name", "Game"},
                 {"components",
                  {{{"type", "ShoppingGame"},
                    {"Level", s.level},
                    {"MainCharacterObject", "Player"},
                    {"ActivityList", activities},
                    {"UpgradeList", upgrades},
                    {"OtherConfig", {{"AssistantConfig1", {{"BornPosition", "Store/Spawn"}}}}}}}}};
    json player = {{"name", "Player"}, {"components", {{{"type", "DefaultCharacter"}}}}};
    return {{"objects", {player, {{"name", "Store"}, {"children", store}}, game}}};
}

}  // namespace sk::test
