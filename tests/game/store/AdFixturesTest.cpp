// The advert fixtures through real trigger volumes and fixed steps: how long
// the player must stand, when a video is asked for, what a watched one grants
// and when the fixture offers again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "game/services/ADComponent.h"
#include "game/services/EditorPlatform.h"
#include "game/services/GameEntry.h"
#include "game/services/MyAndroid.h"
#include "game/services/TaskManager.h"
#include "game/model/AdRewardEvent.h"
#include "game/model/Constant.h"
#include "game/store/AdAssistantComponent.h"
#include "game/store/AdBalanceCarComponent.h"
#include "game/store/AdMoneyComponent.h"
#include "game/store/AdStorageComponent.h"
#include "game/store/CharacterComponent.h"
#include "game/store/StorageComponent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider.h"
#include "game/ui/GuiForm.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;

namespace {

// The four fixtures stand 20 units from their nearest neighbours and their triggers are 2 units
// wide, so the player can never be in two at once. This spot is outside all of them.
const Vector3 kAway{50, 0, 50};
const Vector3 kMoneyAt{-10, 0, -10};
const Vector3 kStorageAt{10, 0, -10};
const Vector3 kAssistantAt{-10, 0, 10};
const Vector3 kCarAt{10, 0, 10};
constexpr float kStep = 0.02f;  // one fixed step a frame

// With a height of 2 and its centre at 1, the volume reaches from the floor to y = 2, the same
// span as the player's collider.
json Trigger() { return {{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {2, 2, 2}}, {"Center", {0, 1, 0}}}; }

// Extends the standard store scene with the four advert fixtures. It relies on that scene's order:
// object 0 is the player, and object 1 is the store, whose children the fixtures become.
// Components refer to their parts by path from the root, so the names here and the path strings
// must agree.
json Fixtures() {
    json doc = test::StoreScene(test::StoreLayout{});
    json& player = doc["objects"][0];
    player["position"] = {kAway.x, kAway.y, kAway.z};
    // The player's own box is what meets the trigger volumes as it moves between fixtures.
    player["components"].push_back({{"type", "BoxCollider"}, {"Size", {0.6, 2, 0.6}}, {"Center", {0, 1, 0}}});
    json notes = json::array();
    for (int i = 0; i < 3; ++i) notes.push_back({{"name", "Note_" + std::to_string(i)}});
    // Fields that all four fixtures share. The ring path expects the Holder and Ring objects built
    // just below, and the icon path a child named Icon.
    auto common = [](const std::string& path) {
        return json{{"ProgressbarRenderer", "Store/" + path + "/Holder/Ring"}, {"VideoIcon", "Store/" + path + "/Icon"}};
    };
    // In these nested braces a list of pairs that start with a string becomes a JSON object, and
    // one more level around it an array. Dropping a level would turn the children array into a
    // single object.
    json ring = {{"name", "Holder"}, {"children", {{{"name", "Ring"}, {"components", {{{"type", "MeshRenderer"}}}}}}}};
    json money = {{"name", "AdMoney"},
                  {"position", {kMoneyAt.x, kMoneyAt.y, kMoneyAt.z}},
                  {"components", {Trigger()}},
                  {"children",
                   {{{"name", "Pile"}, {"children", notes}, {"components", {{{"type", "BoxCollider"}, {"Size", {0.5, 0.5, 0.5}}}}}},
                    {{"name", "Label"}, {"components", {{{"type", "TextMesh"}}}}},
                    {{"name", "Icon"}},
                    ring}}};
    json m = common("AdMoney");
    m["type"] = "AdMoneyComponent";
    m["MoneyPile"] = "Store/AdMoney/Pile";
    m["MoneyLabel"] = "Store/AdMoney/Label";
    m["Money"] = 500;
    money["components"].push_back(m);
    // The storage the player unlocks sits on the same object as the advert component that switches
    // it on and off.
    json storage = {{"name", "AdStorage"},
                    {"position", {kStorageAt.x, kStorageAt.y, kStorageAt.z}},
                    {"components", {Trigger(), {{"type", "StorageComponent"}}}},
                    {"children", {{{"name", "Label"}, {"components", {{{"type", "TextMesh"}}}}}, {{"name", "Icon"}}, ring}}};
    json st = common("AdStorage");
    st["type"] = "AdStorageComponent";
    st["TimeLable"] = "Store/AdStorage/Label";
    // Not a whole number of minutes, so the label must pad the seconds: 65 is 1 minute and 5
    // seconds, shown as 1 : 05.
    st["Duration"] = 65;
    storage["components"].push_back(st);
    json assistant = {{"name", "AdAssistant"},
                      {"position", {kAssistantAt.x, kAssistantAt.y, kAssistantAt.z}},
                      {"components", {Trigger()}},
                      {"children",
                       {{{"name", "Figure"}, {"components", {{{"type", "Animator"}}}}},
                        {{"name", "Label"}, {"components", {{{"type", "TextMesh"}}}}},
                        {{"name", "Icon"}},
                        ring}}};
    json a = common("AdAssistant");
    a["type"] = "AdAssistantComponent";
    a["DefaultAssistant"] = "Store/AdAssistant/Figure";
    a["TimeLable"] = "Store/AdAssistant/Label";
    a["Duration"] = 90;
    assistant["components"].push_back(a);
    json car = {{"name", "AdCar"},
                {"position", {kCarAt.x, kCarAt.y, kCarAt.z}},
                {"components", {Trigger()}},
                {"children",
                 {{{"name", "Car"}}, {{"name", "Label"}, {"components", {{{"type", "TextMesh"}}}}}, {{"name", "Icon"}}, ring}}};
    json c = common("AdCar");
    c["type"] = "AdBalanceCarComponent";
    c["LockedTarget"] = "Store/AdCar/Car";
    c["TimeLable"] = "Store/AdCar/Label";
    c["Duration"] = 30;
    c["MoveSpeed"] = 9.5;
    car["components"].push_back(c);
    // push_back copies the JSON, so each fixture must have all its components before it is added
    // to the store.
    doc["objects"][1]["children"].push_back(assistant);
    doc["objects"][1]["children"].push_back(car);
    doc["objects"][1]["children"].push_back(money);
    doc["objects"][1]["children"].push_back(storage);
    return doc;
}

// The raw pointers refer to objects the world owns and are looked up again for each test. Rewards
// collects every reward event sent after the scene has loaded.
struct AdFixtureTest : ::testing::Test {
    test::TestWorld w;
    EditorPlatform platform;
    ShoppingGame* game = nullptr;
    CharacterComponent* purse = nullptr;
    AdMoneyComponent* money = nullptr;
    AdStorageComponent* storage = nullptr;
    AdAssistantComponent* assistant = nullptr;
    AdBalanceCarComponent* car = nullptr;
    std::vector<AdRewardEvent> rewards;

    void SetUp() override {
        MyAndroid::ClearPendingVideos();
        GameObject* services = w.engine.PersistentScene().CreateGameObject("Services");
        GameEntry::AD = services->AddComponent<ADComponent>();
        // The services are put in place before the scene is loaded, so its components do not start
        // without them.
        GameEntry::TaskManager = services->AddComponent<TaskManager>();
        // The editor platform reports no video ready until Init. After it, tests can turn
        // readiness off and on.
        platform.Init();
        GameEntry::PlatformHelper = &platform;
        std::vector<std::string> errors;
        w.LoadScene(Fixtures().dump(), &errors);
        // Load errors fail the test without stopping it, so all of them are reported together.
        for (auto& e : errors) ADD_FAILURE() << e;
        game = GameEntry::ShoppingGame;
        ASSERT_NE(game, nullptr);
        purse = game->MainCharacter.Get();
        money = w.engine.Find("AdMoney")->GetComponent<AdMoneyComponent>();
        storage = w.engine.Find("AdStorage")->GetComponent<AdStorageComponent>();
        assistant = w.engine.Find("AdAssistant")->GetComponent<AdAssistantComponent>();
        car = w.engine.Find("AdCar")->GetComponent<AdBalanceCarComponent>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers unchecked.
        ASSERT_TRUE(purse && money && storage && assistant && car);
        w.events.Subscribe<AdRewardEvent>(AdRewardEvent::EventId(),
                                          [this](const void*, const AdRewardEvent& e) { rewards.push_back(e); });
        w.Step(2, kStep);
    }
    void TearDown() override { MyAndroid::ClearPendingVideos(); }

    // Moves the player in one jump and runs a single step, so the trigger sees the arrival or
    // departure before the test goes on. That step already counts as 0.02 s of standing.
    void PlayerTo(const Vector3& at) {
        purse->gameObject().transform().SetPosition(at);
        w.Step(1, kStep);
    }
    // Turns seconds into steps of 0.02 s, rounded to the nearest: 1.9 s is 95 steps and 2.1 s is
    // 105. It does not move the player, so it also serves to let time pass at kAway.
    void Stand(float seconds) { w.Step(static_cast<int>(seconds / kStep + 0.5f), kStep); }
    // The shader angle behind the progress ring. It is 361 while the ring is at rest and lower
    // while the player is being timed.
    float Ring(AdComponentBase* f) { return f->ProgressbarRenderer->GetFloat("_Angle"); }
};

}  // namespace

TEST_F(AdFixtureTest, StandingTooShortAsksNothingAndComingBackStartsTheRingAnew) {
    // While this object lives, requests go to it and are recorded but not answered. The tests that
    // do not declare one get their reward straight away.
    test::RecordingAndroidHost host;
    PlayerTo(kMoneyAt);
    Stand(1.9f);
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_LT(Ring(money), 361.0f);
    PlayerTo(kAway);
    EXPECT_FLOAT_EQ(Ring(money), 361.0f);
    PlayerTo(kMoneyAt);
    // Only the step inside PlayerTo has been counted, about 0.02 s. A timer that kept its earlier
    // 1.9 s would fail here, and the stand below would then ask for a video.
    EXPECT_LT(money->RequestTimer(), 0.05f);  // counted from zero again
    Stand(1.9f);
    EXPECT_TRUE(host.Calls.empty());
}

TEST_F(AdFixtureTest, OneVideoPerVisitAndTheRewardOnlyOnTheAnswer) {
    test::RecordingAndroidHost host;
    int64_t before = purse->TempMoney;
    PlayerTo(kMoneyAt);
    Stand(2.1f);
    ASSERT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "showVideoAd(myVideoTag)"), 1);
    // A timer of -1 means that nothing is being counted, which is why staying longer cannot ask
    // again.
    EXPECT_EQ(money->RequestTimer(), -1.0f);
    Stand(5.0f);  // staying on asks no second video
    EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "showVideoAd(myVideoTag)"), 1);
    EXPECT_EQ(purse->TempMoney, before);
    EXPECT_TRUE(money->Shown());

    // Plays the host's part by sending back the tag of the request. Only this pays out and puts
    // the pile to rest.
    ASSERT_TRUE(MyAndroid::OnAndroidMsg("myVideoTag"));
    EXPECT_EQ(purse->TempMoney, before + 500);
    EXPECT_FALSE(money->Shown());
    EXPECT_TRUE(money->Resting());
}

TEST_F(AdFixtureTest, WithoutAHostTheMoneyComesAtOnceAndThePileIsBackAfterItsRest) {
    int64_t before = purse->TempMoney;
    GameObject* pile = money->MoneyPile.Get();
    PlayerTo(kMoneyAt);
    Stand(2.1f);
    EXPECT_EQ(purse->TempMoney, before + 500);
    EXPECT_FALSE(pile->ActiveSelf());
    EXPECT_FALSE(money->MoneyLabel->gameObject().ActiveSelf());
    EXPECT_EQ(money->MoneyLabel->Text, "+500");
    PlayerTo(kAway);
    // The reward came about 2 s into the 2.1 s stand, so the rest is now at about 4.9 s, just
    // short of its 5 s.
    Stand(4.8f);
    EXPECT_TRUE(money->Resting());
    Stand(0.3f);  // 5 s of rest
    EXPECT_FALSE(money->Resting());
    EXPECT_TRUE(pile->ActiveSelf());
    EXPECT_TRUE(money->Shown());
    // Entering again earns again.
    PlayerTo(kMoneyAt);
    Stand(2.1f);
    EXPECT_EQ(purse->TempMoney, before + 1000);
}

// This fixture needs 0.8 s of standing instead of the 2 s of the others. Once earned, the storage
// serves for its Duration and then closes, but only if another video can be offered.
TEST_F(AdFixtureTest, TheSecondStorageOpensAfterEightTenthsAndOffersAgainOnlyWhenAVideoIsReady) {
    StorageComponent* goods = storage->Storage();
    ASSERT_NE(goods, nullptr);
    EXPECT_FALSE(goods->Enabled());
    EXPECT_EQ(storage->TimeLable->Text, "Second storage\n1 : 05");
    PlayerTo(kStorageAt);
    // With the arrival step this makes about 0.72 s, still under 0.8; the next 0.15 s brings it to
    // about 0.87.
    Stand(0.7f);
    EXPECT_TRUE(storage->Enabled());
    Stand(0.15f);
    EXPECT_FALSE(storage->Enabled());  // rewarded: the fixture's own counting stops
    Stand(0.4f);                       // the grow tween ends
    EXPECT_TRUE(goods->Enabled());
    EXPECT_FALSE(storage->Shown());

    platform.VideoIsReady(false);
    PlayerTo(kAway);
    // The 65 s of service run out during this wait, while no video is ready.
    Stand(65.0f);
    EXPECT_TRUE(goods->Enabled());  // no video ready: it keeps serving and asks again in 5 s
    platform.VideoIsReady(true);
    // Long enough for the next 5 s check, which now finds a video, closes the storage and shows
    // the offer again.
    Stand(5.1f);
    EXPECT_FALSE(goods->Enabled());
    EXPECT_TRUE(storage->Enabled());
    EXPECT_TRUE(storage->Shown());
}

TEST_F(AdFixtureTest, TheAssistantTakesAFreeIdAndGrantsNothingOnceAllAreTaken) {
    // A single free id, so the first reward uses up the list and the second visit finds nothing to
    // grant.
    Constant::GameData::AssistantIdList = {{-101, false}};
    GameObject* figure = assistant->DefaultAssistant.Get();
    EXPECT_EQ(assistant->TimeLable->Text, "Free assistant\n1 : 30");
    PlayerTo(kAssistantAt);
    Stand(2.1f);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].Key, "Assistant");  // the HUD's bar key and the world's show
    EXPECT_EQ(rewards[0].AssistantId, -101);
    EXPECT_FLOAT_EQ(rewards[0].Duration, 90.0f);
    // 0 is the answer when no id is free.
    EXPECT_EQ(Constant::GameData::GetAssistantId(), 0);  // the id is taken
    EXPECT_FALSE(figure->ActiveSelf());
    EXPECT_FALSE(assistant->Shown());
    PlayerTo(kAway);
    Stand(5.1f);  // the display is back after ResetInterval
    EXPECT_TRUE(figure->ActiveSelf());
    EXPECT_TRUE(assistant->Shown());
    // Every id in use: the video is watched but nothing is granted, and the used look stays.
    PlayerTo(kAssistantAt);
    Stand(2.1f);
    EXPECT_EQ(rewards.size(), 1u);
    EXPECT_FALSE(figure->ActiveSelf());
    // The id list is static, so it is emptied to keep this entry out of later tests.
    Constant::GameData::AssistantIdList.clear();
}

TEST_F(AdFixtureTest, TheBalanceCarRidesForItsDurationAndComesBackAfterItsRest) {
    GameObject* shown = car->LockedTarget.Get();
    EXPECT_EQ(car->TimeLable->Text, "Balance car\n0 : 30");
    PlayerTo(kCarAt);
    EXPECT_TRUE(car->TimeLable->gameObject().ActiveSelf());
    Stand(2.1f);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].Key, "BalanceCar");
    EXPECT_FLOAT_EQ(rewards[0].Duration, 30.0f);
    EXPECT_FLOAT_EQ(rewards[0].MoveSpeed, 9.5f);
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(car->Resting());
    PlayerTo(kAway);
    EXPECT_FALSE(car->TimeLable->gameObject().ActiveSelf());
    platform.VideoIsReady(false);
    // The rest of about 5 s ends during this wait. Readiness is looked at then, so the car stays
    // hidden and the fixture goes on resting.
    Stand(5.2f);
    EXPECT_FALSE(shown->ActiveSelf());  // no video ready: still used, asks again in 5 s
    platform.VideoIsReady(true);
    Stand(5.1f);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(car->Resting());
}

// Minutes are the whole part of seconds / 60, without padding, and the remainder always takes two
// digits: 65 gives 1 and 05, 600 gives 10 and 00.
TEST(AdFixtureTime, LabelsShowMinutesAndTwoDigitSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (const Case& c : {Case{90, "1 : 30"}, Case{65, "1 : 05"}, Case{59, "0 : 59"}, Case{600, "10 : 00"}, Case{0, "0 : 00"}})
        EXPECT_EQ(AdComponentBase::TimeText(c.seconds), c.text) << c.seconds;
}

TEST(AdFixtureLabels, AreWrittenInTheFormsMainFont) {
    Engine engine;
    TextMesh* label = engine.CreateScene("s").CreateGameObject("Label")->AddComponent<TextMesh>();
    // The shared fonts are static: they must be loaded before a label is written and are reset at
    // the end, so that other tests do not find them loaded.
    GuiForm::LoadSharedFonts();
    AdComponentBase::WriteLabel(label, "Balance car\n0 : 30");
    EXPECT_EQ(label->Text, "Balance car\n0 : 30");
    EXPECT_EQ(label->FontName, GuiForm::MainFontAsset()->Name);
    EXPECT_EQ(label->FontMaterialName, GuiForm::MainFontAsset()->MaterialName);
    GuiForm::ResetSharedFonts();
}
