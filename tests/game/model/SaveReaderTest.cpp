// Reading a level's saved objects from a save that may have been edited by
// hand or damaged: the readers keep every good member, skip a bad one with a
// warning naming the key and the member, and warn about a key of the wrong type.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/SaveReader.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;

namespace {
// GoogleTest builds a new fixture for each test, so settings and captured warnings start out empty
// and nothing carries over from one test to the next.
struct SaveReaderTest : ::testing::Test {
    std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();
    LogCapture log;
    // Matches a fragment anywhere in a warning, so tests can check the quoted key and member
    // without fixing the rest of the wording. It looks at everything captured since the test began
    // or since the last log.Clear().
    bool Warned(const std::string& part) const {
        for (auto& w : log.Warnings())
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
};
}  // namespace

TEST_F(SaveReaderTest, OneBadUpgradeEntryIsSkippedAndTheRestKept) {
    // Two entries are bad in different ways: VipTips1 has no "Value" member because the name is
    // cut short, and ExtraMoney1 holds its number as text. AssistantSpeed1 shows that a whole
    // number is accepted where a double is read.
    store->SetJson("Setting.UpgradeItem1", json::parse(R"({
        "Setting.CustomerSpeed": {"Value": 2.5},
        "Setting.VipTips1": {"Valu": 3},
        "Setting.ExtraMoney1": {"Value": "7"},
        "Setting.AssistantSpeed1": {"Value": 1}})"));
    UpgradeItemMap items = SaveReader::ReadUpgradeItems(*store, "Setting.UpgradeItem1");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items["Setting.CustomerSpeed"].Value, 2.5);
    EXPECT_DOUBLE_EQ(items["Setting.AssistantSpeed1"].Value, 1);
    EXPECT_TRUE(Warned("\"Setting.UpgradeItem1\" member \"Setting.VipTips1\""));
    EXPECT_TRUE(Warned("\"Setting.UpgradeItem1\" member \"Setting.ExtraMoney1\""));
}

TEST_F(SaveReaderTest, OneBadShelfRecordIsSkippedAndTheOtherShelvesKept) {
    // Shelf 2 has no capacity, shelf 3 a negative one, and "x" is not a record at all. The last
    // record stays although its Id is -1: a negative Id is valid here, a negative capacity is not.
    store->SetJson("Setting.ShelfData1",
                   json::parse(R"([{"Id":1,"Capacity":6},{"Id":2},{"Id":3,"Capacity":-4},"x",{"Id":-1,"Capacity":45}])"));
    auto list = SaveReader::ReadCapacityList(*store, "Setting.ShelfData1");
    EXPECT_EQ(list, (std::vector<ItemCapacityModel>{{1, 6}, {-1, 45}}));
    // The numbers in the warnings are zero-based positions in the saved array, not shelf Ids, so
    // the record with Id 2 is reported as member [1].
    for (const char* member : {"member [1]", "member [2]", "member [3]"})
        EXPECT_TRUE(Warned(std::string("\"Setting.ShelfData1\" ") + member)) << member;
}

TEST_F(SaveReaderTest, IdListKeepsGoodIdsOnceInOrder) {
    // Three members are unusable: "3" is text, 1.5 has a fraction, and 99999999999 is above the
    // int32_t limit of 2147483647. The repeats of 20 and 1 are dropped at their second place,
    // which leaves 1, 20, 4 in the order of first appearance.
    store->SetJson("Setting.UnlockedFunctions1", json::parse(R"([1, 20, "3", 20, 1.5, 4, 1, 99999999999])"));
    EXPECT_EQ(SaveReader::ReadIdList(*store, "Setting.UnlockedFunctions1"), (std::vector<int32_t>{1, 20, 4}));
    EXPECT_TRUE(Warned("\"Setting.UnlockedFunctions1\" member [2]"));
    EXPECT_TRUE(Warned("\"Setting.UnlockedFunctions1\" member [7]"));
}

TEST_F(SaveReaderTest, KeysOfTheWrongTypeWarnWithWhatWasExpected) {
    store->SetInt("Setting.UserMoney", 500);
    // The text "[]" would parse as an empty array, but a string setting is not parsed on the
    // reader's behalf; the stored type has to match.
    store->SetString("Setting.ShelfData1", "[]");
    store->SetJson("Setting.UpgradeItem1", json::array({1, 2}));
    EXPECT_EQ(SaveReader::ReadMoney(*store, "Setting.UserMoney"), 0);
    EXPECT_TRUE(SaveReader::ReadCapacityList(*store, "Setting.ShelfData1").empty());
    EXPECT_TRUE(SaveReader::ReadUpgradeItems(*store, "Setting.UpgradeItem1").empty());
    EXPECT_TRUE(Warned("\"Setting.UserMoney\" is an int, expected a string"));
    EXPECT_TRUE(Warned("\"Setting.ShelfData1\" is a string, expected an array"));
    EXPECT_TRUE(Warned("\"Setting.UpgradeItem1\" is [1,2], expected an object"));
}

TEST_F(SaveReaderTest, MoneyTextIsReadWholeOrNotAtAll) {
    struct Case {
        const char* text;
        int64_t money;
        bool warns;
    };
    // Text with trailing characters, a sign or an exponent gives 0, not the digits that could be
    // read: "12abc" is not 12. Only overflow differs: twenty nines are clamped to the int64_t
    // maximum with a warning, while the exact maximum reads silently.
    for (const Case& c : {Case{"120", 120, false}, Case{"0", 0, false}, Case{"1e30", 0, true}, Case{"abc", 0, true},
                          Case{"12abc", 0, true}, Case{"-5", 0, true}, Case{"", 0, true},
                          Case{"99999999999999999999", std::numeric_limits<int64_t>::max(), true},
                          Case{"9223372036854775807", std::numeric_limits<int64_t>::max(), false}}) {
        SCOPED_TRACE(c.text);
        // Without this, a warning from an earlier case would count for the next one.
        log.Clear();
        store->SetString("Setting.UserMoney", c.text);
        EXPECT_EQ(SaveReader::ReadMoney(*store, "Setting.UserMoney"), c.money);
        EXPECT_EQ(!log.Warnings().empty(), c.warns);
    }
    store->RemoveSetting("Setting.UserMoney");
    EXPECT_EQ(SaveReader::ReadMoney(*store, "Setting.UserMoney"), 0) << "a fresh save has an empty purse";
}

TEST_F(SaveReaderTest, UserRecordKeepsTheGoodFlag) {
    // The text "no" is not taken as false. The bad member leaves IsNewPlayer true, while its good
    // neighbour is still read.
    store->SetJson("Setting.User", json::parse(R"({"IsSoundOn": false, "IsNewPlayer": "no"})"));
    UserSetting u = SaveReader::ReadUser(*store, "Setting.User");
    EXPECT_FALSE(u.IsSoundOn);
    EXPECT_TRUE(u.IsNewPlayer);
    EXPECT_TRUE(Warned("\"Setting.User\" member \"IsNewPlayer\""));
}

TEST_F(SaveReaderTest, CarryingNumbersOutOfRangeFallBackToTheConfiguredOnes) {
    struct Case {
        float charge;
        int32_t capacity;
        float chargeRead;
        int32_t capacityRead;
    };
    // A rejected value reads as 0. The pairs cover NaN, a negative and infinity for the speed, and
    // a negative and an excessive number for the capacity; the final capacity of 0 is unchanged by
    // reading.
    for (const Case& c : {Case{0.4f, 8, 0.4f, 8}, Case{std::numeric_limits<float>::quiet_NaN(), -3, 0, 0},
                          Case{-1, 2000000, 0, 0}, Case{std::numeric_limits<float>::infinity(), 0, 0, 0}}) {
        SCOPED_TRACE(c.charge);
        log.Clear();
        store->SetFloat("Setting.ChargeSpeed", c.charge);
        store->SetInt("Setting.MaxCapacity", c.capacity);
        EXPECT_EQ(SaveReader::ReadChargeSpeed(*store, "Setting.ChargeSpeed"), c.chargeRead);
        EXPECT_EQ(SaveReader::ReadCapacity(*store, "Setting.MaxCapacity"), c.capacityRead);
        // No warning is expected exactly when both values come back as stored. NaN equals nothing,
        // so its case correctly counts as changed.
        EXPECT_EQ(log.Warnings().empty(), c.chargeRead == c.charge && c.capacityRead == c.capacity);
    }
    store->SetString("Setting.MaxCapacity", "8");
    EXPECT_EQ(SaveReader::ReadCapacity(*store, "Setting.MaxCapacity"), 0);
    EXPECT_TRUE(Warned("\"Setting.MaxCapacity\" is a string, expected an int"));
}
