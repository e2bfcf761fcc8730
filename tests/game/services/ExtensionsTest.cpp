#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"

using namespace sk;
using namespace sk::game;

TEST(Extensions, FormatNumberTable) {
    struct Case {
        int64_t data;
        int length;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {-1, 0, "-1"},
        {1000, 0, "1000"},  // below 10000 always in full
        {9999, 0, "9999"},
        {10000, 0, "10K"},
        {10999, 0, "10K"},  // length 0 rounds down
        {1999999, 0, "1M"},
        {15500, 1, "15.5K"},
        {12250, 1, "12.2K"},  // a tie goes to the even digit...
        {12750, 1, "12.8K"},  // ...up or down
        {1250000, 1, "1.2M"},
        {1000000, 1, "1M"},  // no trailing zeros, no point
        {999999, 1, "1000K"},  // rounding never moves to the next suffix
        {999999999, 2, "1000M"},
        {123456789, 2, "123.46M"},
        {1234567890123, 2, "1.23T"},
        {1000000000, 0, "1G"},
        {5000000000000000, 0, "5P"},
        {1000000000000000000, 0, "1E"},
        {-50000, 0, "-50000"},
        {std::numeric_limits<int64_t>::max(), 0, "9E"},
        {std::numeric_limits<int64_t>::max(), 3, "9.223E"},
        {std::numeric_limits<int64_t>::max(), 15, "9.22337203685478E"},  // at most 15 digits
        {98765, 15, "98.765K"},
        {5000, 16, "5000"},  // no rounding happens below 10000, so nothing fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << ", " << c.length);
        LogCapture log;
        EXPECT_EQ(Extensions::FormatNumber(c.data, c.length), c.text);
        EXPECT_TRUE(log.Warnings().empty());
    }
}

TEST(Extensions, FormatNumberWithAnImpossibleLengthWarnsAndGivesNothing) {
    for (int length : {-1, 16, 100}) {
        SCOPED_TRACE(length);
        LogCapture log;
        EXPECT_EQ(Extensions::FormatNumber(123456, length), "");
        auto warnings = log.Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("数字转换失败，", 0), 0u) << warnings[0];
        EXPECT_GT(warnings[0].size(), std::string("数字转换失败，").size()) << "the reason follows the prefix";
    }
}

TEST(Extensions, RandomPicksFromTheListWithAFreshSeedEachCall) {
    EXPECT_FALSE(Extensions::Random<int>(nullptr).has_value());
    std::vector<int> empty;
    EXPECT_FALSE(Extensions::Random(empty).has_value());
    std::vector<std::string> one{"only"};
    EXPECT_EQ(Extensions::Random(&one), std::optional<std::string>("only"));

    // A generator seeded the same way on every call would pick the same
    // element every time; fresh seeds reach all of them.
    std::vector<int> three{10, 20, 30};
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        auto pick = Extensions::Random(three);
        ASSERT_TRUE(pick.has_value());
        seen.insert(*pick);
    }
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
}

// Every random choice draws from one source: started again from a seed it
// gives the same numbers and picks, from another seed others.
TEST(Extensions, OneSeedRepeatsEveryDrawAndPick) {
    auto draws = [](uint64_t seed) {
        Extensions::SetSeed(seed);
        std::vector<int> shelves{1, 2, 3, 4, 5, 6};
        std::vector<uint64_t> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(Extensions::FreshSeed());
            out.push_back(static_cast<uint64_t>(*Extensions::Random(shelves)));
        }
        return out;
    };
    std::vector<uint64_t> a = draws(15);
    EXPECT_EQ(Extensions::Seed(), 15u);
    EXPECT_EQ(draws(15), a);
    EXPECT_NE(draws(16), a);
    // A seed from the system's entropy is seldom the same twice.
    EXPECT_NE(Extensions::EntropySeed(), Extensions::EntropySeed());
}

namespace {
struct Tree {
    Engine engine;
    Scene& scene = engine.CreateScene("s");
    GameObject* Add(const std::string& name, GameObject* parent = nullptr) { return scene.CreateGameObject(name, parent); }
};
}  // namespace

TEST(Extensions, FindChildByChildLooksAtEachLevelBeforeDescending) {
    Tree t;
    GameObject* root = t.Add("Root");
    GameObject* a = t.Add("A", root);
    GameObject* a1 = t.Add("A1", a);
    GameObject* deepUnderFirst = t.Add("X", t.Add("A2", a1));
    GameObject* b = t.Add("B", root);
    t.Add("X", b);
    // A match three levels under the first child beats one two levels under the second.
    EXPECT_EQ(Extensions::FindChildByChild(&root->transform(), "X"), &deepUnderFirst->transform());

    // A direct child beats any deeper match, even when it stands last and is inactive.
    GameObject* direct = t.Add("X", root);
    direct->SetActive(false);
    EXPECT_EQ(Extensions::FindChildByChild(&root->transform(), "X"), &direct->transform());
    // Within a1's subtree the child level is searched before A2's children.
    GameObject* nearer = t.Add("X", a1);
    EXPECT_EQ(Extensions::FindChildByChild(&a->transform(), "X"), &nearer->transform());

    EXPECT_EQ(Extensions::FindChildByChild(&root->transform(), "Missing"), nullptr);
    EXPECT_EQ(Extensions::FindChildByChild(&root->transform(), "Root"), nullptr) << "the start itself is not searched";
    EXPECT_EQ(Extensions::FindChildByChild(nullptr, "X"), nullptr);
}

TEST(Extensions, FindAllChildIsDepthFirstWithParentsBeforeDescendants) {
    Tree t;
    GameObject* root = t.Add("Bag_1");  // the start is never a match
    GameObject* outer = t.Add("Bag_1", root);
    GameObject* inner = t.Add("Bag_1", outer);
    GameObject* other = t.Add("Hand", root);
    GameObject* underOther = t.Add("Bag_1", other);
    t.Add("bag_1", other);  // case matters
    GameObject* last = t.Add("Bag_1", root);

    auto found = Extensions::FindAllChild(&root->transform(), "Bag_1");
    std::vector<Transform*> expected{&outer->transform(), &inner->transform(), &underOther->transform(),
                                     &last->transform()};
    EXPECT_EQ(found, expected);

    // A given list is appended to and returned whole.
    GameObject* before = t.Add("Before");
    std::vector<Transform*> result{&before->transform()};
    auto returned = Extensions::FindAllChild(&other->transform(), "Bag_1", &result);
    std::vector<Transform*> appended{&before->transform(), &underOther->transform()};
    EXPECT_EQ(result, appended);
    EXPECT_EQ(returned, appended);

    EXPECT_TRUE(Extensions::FindAllChild(nullptr, "Bag_1").empty());
}

TEST(Extensions, ActiveAllChildrenSwitchesDirectChildrenOnly) {
    Tree t;
    GameObject* box = t.Add("TimingBox");
    GameObject* bar1 = t.Add("Bar1", box);
    GameObject* bar2 = t.Add("Bar2", box);
    GameObject* grandchild = t.Add("Fill", bar1);
    grandchild->SetActive(false);

    Extensions::ActiveAllChildren(&box->transform(), false);
    EXPECT_FALSE(bar1->ActiveSelf());
    EXPECT_FALSE(bar2->ActiveSelf());
    EXPECT_TRUE(box->ActiveSelf());

    Extensions::ActiveAllChildren(&box->transform());
    EXPECT_TRUE(bar1->ActiveSelf());
    EXPECT_TRUE(bar2->ActiveSelf());
    EXPECT_FALSE(grandchild->ActiveSelf()) << "grandchildren are not visited";
}
