// The shipped figures' bag slots, in the order they fill: every carried
// stack starts at the hands and grows straight up, one good on the next, so
// it never floats above the figure or splits in two as the capacity grows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/characters/Assistant.h"
#include "game/store/CharacterComponent.h"

namespace {
using nlohmann::json;

struct Slot {
    double x, y, z;
};

json Read(const std::string& rel) {
    std::ifstream in(std::string(SHOPKEEPER_CONTENT_DIR) + "/" + rel);
    return json::parse(in, nullptr, false);
}

const json* Child(const json& o, const std::string& name) {
    auto it = o.find("children");
    if (it == o.end() || !it->is_array()) return nullptr;
    for (const json& c : *it)
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

Slot Pos(const json& o, Slot base = {0, 0, 0}) {
    json p = o.value("position", json::array({0, 0, 0}));
    return {base.x + p[0].get<double>(), base.y + p[1].get<double>(), base.z + p[2].get<double>()};
}

// The slots under `holder` in fill order: a model with at least `minSlots`
// slots starts filling at slot `turnBy` (the game's rule).
std::vector<Slot> FillOrder(const json& holder, Slot base, size_t minSlots, size_t turnBy) {
    std::vector<Slot> found;
    Slot h = Pos(holder, base);
    for (const json& c : holder.value("children", json::array()))
        if (c.value("name", "") == "Bag_1") found.push_back(Pos(c, h));
    size_t n = found.size(), turn = n >= minSlots && n > 0 ? turnBy % n : 0;
    std::vector<Slot> order;
    for (size_t i = 0; i < n; ++i) order.push_back(found[(i + turn) % n]);
    return order;
}

void ExpectOneColumnFromTheHands(const std::vector<Slot>& slots, const std::string& who) {
    ASSERT_GE(slots.size(), 3u) << who;
    EXPECT_GT(slots[0].y, 0.4) << who << ": the first good sits below the hands";
    EXPECT_LT(slots[0].y, 1.3) << who << ": the first good floats above the hands";
    EXPECT_LT(std::hypot(slots[0].x, slots[0].z), 0.8) << who << ": the stack stands away from the body";
    for (size_t i = 1; i < slots.size(); ++i) {
        double dy = slots[i].y - slots[i - 1].y;
        EXPECT_GT(dy, 0.1) << who << ": good " << i + 1 << " is not on top of good " << i;
        EXPECT_LT(dy, 0.3) << who << ": a gap opens above good " << i;
        EXPECT_NEAR(slots[i].x, slots[0].x, 1e-6) << who;
        EXPECT_NEAR(slots[i].z, slots[0].z, 1e-6) << who;
    }
}

}  // namespace

TEST(CarriedStackLayout, PlayersOfEveryShippedLevelStackFromTheHandsUp) {
    std::vector<std::string> levels;
    for (const auto& e : std::filesystem::directory_iterator(std::string(SHOPKEEPER_CONTENT_DIR) + "/Scenes"))
        if (e.path().filename().string().rfind("level_", 0) == 0) levels.push_back("Scenes/" + e.path().filename().string());
    ASSERT_GE(levels.size(), 2u);
    for (const std::string& level : levels) {
        json doc = Read(level);
        ASSERT_TRUE(doc.is_object()) << level;
        for (const json& o : doc["objects"]) {
            if (o.value("name", "") != "Player") continue;
            const json* back = Child(o, "Back");
            ASSERT_NE(back, nullptr) << level;
            std::vector<Slot> slots =
                FillOrder(*back, {0, 0, 0}, sk::game::CharacterComponent::BagRotation, sk::game::CharacterComponent::BagRotation);
            ExpectOneColumnFromTheHands(slots, level);
            // On the back, where the camera behind the player sees it.
            if (!slots.empty()) {
                EXPECT_LT(slots[0].z, 0) << level << ": the player's stack is not on the back";
            }
        }
    }
}

TEST(CarriedStackLayout, CustomersAndAssistantsHoldTheirGoodsInFront) {
    for (const char* entity : {"Entities/Customer.json", "Entities/VipCustomer.json", "Entities/Assistant.json"}) {
        json doc = Read(entity);
        ASSERT_TRUE(doc.is_object()) << entity;
        const json* arm = Child(doc["object"], "Bip001 R UpperArm");
        ASSERT_NE(arm, nullptr) << entity;
        // Customers fill from their first slot; assistants turn like the player once they have enough slots.
        bool assistant = std::string(entity).find("Assistant") != std::string::npos;
        const size_t turn = sk::game::Assistant::BagRotation;
        std::vector<Slot> slots = FillOrder(*arm, {0, 0, 0}, assistant ? turn + 1 : 1000, turn);
        ExpectOneColumnFromTheHands(slots, entity);
        EXPECT_GT(slots[0].z, 0.2) << entity << ": the goods are not in front";
    }
}
