/*
 * Runs the money HUD in a test world with silent sound and checks its purse label, flying coins,
 * music, sound switch and countdown bars. HudWorld puts the sound service and the user into
 * GameEntry before the form opens. Tests about the purse also build a player and a store there,
 * and clear those pointers before the world goes away. Time is mostly driven by Step, so frames
 * times frame length gives the moment being checked; some countdown tests tick the bars by hand
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/store/CharacterComponent.h"
#include "game/store/ParticleManager.h"
#include "engine/scene3d/Camera.h"
#include "game/services/GameEntry.h"
#include "engine/framework/Sound.h"
#include "game/services/TaskManager.h"
#include "support/RecordingAndroidHost.h"
#include "support/TestWorld.h"
#include "game/ui/UIMoneyForm.h"
#include "game/ui/SoundEffects.h"
#include "app/SoundCues.h"
#include "game/world/ShoppingGame.h"
#include "game/world/UserComponent.h"

using namespace sk;
using namespace sk::game;

namespace {
constexpr const char* kMoney = "Assets/GameMain/UI/UIForms/UIMoneyForm";

struct HudWorld : test::TestWorld {
    std::unique_ptr<SoundService> sound = SoundService::CreateSilent(resolver);
    UserComponent* user = nullptr;
    HudWorld() {
        RegisterUiForms();
        sound->LoadTables();
        GameEntry::Sound = sound.get();
        GameObject* entry = engine.PersistentScene().CreateGameObject("Entry");
        user = entry->AddComponent<UserComponent>();
        GameEntry::User = user;
    }
    // Returns null if the opened form is missing or of another type, so callers assert on the
    // result before using it.
    UIMoneyForm* Open() {
        int id = forms->OpenUIForm(kMoney, "Default", 50, false);
        return dynamic_cast<UIMoneyForm*>(forms->GetUIForm(id));
    }
    // The cast is not checked at run time; it relies on the service having been made by
    // CreateSilent.
    const std::string& Music() { return static_cast<SilentSoundBackend&>(sound->backend()).Music(); }
};
}  // namespace

TEST(MoneyHud, ShowsTheShownPurseWithTheShortSuffix) {
    HudWorld w;
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->MoneyLabel);
    hud->MoneyLabel->Value = "before";
    w.Step(1);
    EXPECT_EQ(hud->MoneyLabel->Value, "before");  // no store world: untouched

    Scene& s = w.engine.CreateScene("level");
    GameObject* store = s.CreateGameObject("Store");
    store->SetActive(false);  // the store world is only a holder here
    auto* game = store->AddComponent<ShoppingGame>();
    GameObject* player = s.CreateGameObject("Player");
    auto* character = player->AddComponent<DefaultCharacter>();
    game->MainCharacterObject = player;
    GameEntry::ShoppingGame = game;
    struct Case {
        int64_t money;
        const char* text;
    };
    // 9999 is still written in full, while 12345 drops its last three digits without rounding up:
    // 12345 / 1000 gives 12, shown as 12K.
    for (const Case& c : {Case{0, "0"}, Case{9999, "9999"}, Case{12345, "12K"}}) {
        character->Money = c.money;
        w.Step(1);
        EXPECT_EQ(hud->MoneyLabel->Value, c.text) << c.money;
    }
    GameEntry::ShoppingGame = nullptr;
}

// The purse on screen while coins fly to it: the count, held back by what
// is still on its way; the count itself once nothing flies.
TEST(MoneyHud, TheShownPurseWaitsForTheCoinsAndEndsAtTheCount) {
    struct Case {
        const char* name;
        int64_t counting, balance, inFlight, shown;
    };
    // While coins fly, the expected values are the smaller of the count and the balance less the
    // money in flight, but not below zero. With a count of 1080, a balance of 1100 and 40 in
    // flight, 1100 - 40 = 1060 wins; with a count of 1030 the count wins.
    const Case cases[] = {
        {"nothing flying: the count", 1040, 1100, 0, 1040},
        {"just collected: nothing landed yet", 1000, 1100, 100, 1000},
        {"some landed, the count ahead", 1080, 1100, 40, 1060},
        {"some landed, the count behind", 1030, 1100, 40, 1030},
        {"spending while coins fly: never above the count", 900, 700, 50, 650},
        {"a purse of nothing and coins", 0, 30, 30, 0},
        {"never below zero for a purse that is not", 10, 20, 500, 0},
        {"the count ended, a coin still flying", 1100, 1100, 5, 1095},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIMoneyForm::ShownPurse(c.counting, c.balance, c.inFlight), c.shown) << c.name;
}

// Collecting a pile: coins fly on an arc from the pile to the purse's coin,
// the purse on screen counts up as they land and ends exactly at the balance.
TEST(MoneyHud, ThePurseCountsUpAsTheCoinsLand) {
    HudWorld w;
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    Scene& s = w.engine.CreateScene("level");
    GameObject* camera = s.CreateGameObject("Camera");
    camera->SetTag("MainCamera");
    // Ten up and ten back with a pitch of 45 degrees points the camera at the origin, where the
    // pile lies.
    camera->transform().SetPosition({0, 10, -10});
    camera->transform().SetRotation(Quaternion::Euler(45, 0, 0));
    camera->AddComponent<Camera>();
    GameObject* store = s.CreateGameObject("Store");
    store->SetActive(false);
    auto* game = store->AddComponent<ShoppingGame>();
    GameObject* player = s.CreateGameObject("Player");
    auto* character = player->AddComponent<DefaultCharacter>();
    game->MainCharacterObject = player;
    GameEntry::ShoppingGame = game;
    ParticleManager coins;
    GameEntry::ParticleManager = &coins;
    // This adds the money without a count-up, so one frame is enough for the label to show the
    // starting 1000.
    ASSERT_TRUE(character->AddMoneyRightNow(1000));
    w.Step(1);
    ASSERT_EQ(hud->MoneyLabel->Value, "1000");
    ASSERT_TRUE(SoundEffects::EnsureWavs(std::string(SHOPKEEPER_CONTENT_DIR) + "/Sounds"));
    SoundCues cues;
    cues.Update(1.0f / 60);  // the first look only takes note
    auto& speaker = static_cast<SilentSoundBackend&>(w.sound->backend());
    // Taken after the first look, so the comparisons below count just the sounds that follow it.
    const int soundsBefore = speaker.SoundsPlayed();

    // AddMoney raises the balance (TempMoney) at once, while the count (Money) catches up over
    // later frames. The coins must carry the same 100, so that the purse starts at 1100 - 100 =
    // 1000.
    ASSERT_TRUE(character->AddMoney(100));
    const std::vector<Vector3> pile = {{0, 0, 0}, {0.3f, 0, 0}, {0.6f, 0, 0}, {0, 0.2f, 0}, {0.3f, 0.2f, 0}};
    coins.ShowUIMoney(pile, 100);
    ASSERT_EQ(coins.CoinsInFlight(), 5u);
    EXPECT_EQ(coins.MoneyInFlight(), 100);
    // The coins fly beside their template, under the settings panel and its
    // mask (drawn later), so none crosses an open panel.
    Transform* effects = hud->transform().Find("Effects");
    ASSERT_NE(effects, nullptr);
    // Held by a Ref: the coin is destroyed when it lands, and a plain pointer would dangle.
    const Ref<GameObject> first = &effects->GetChild(effects->ChildCount() - 5)->gameObject();
    // Gives the place among the HUD's direct children, or -1 for anything else. Later siblings are
    // drawn on top of earlier ones.
    auto index = [&](const Transform* child) {
        for (int i = 0; i < hud->transform().ChildCount(); ++i)
            if (hud->transform().GetChild(i) == child) return i;
        return -1;
    };
    EXPECT_LT(index(effects), index(&hud->SettingWall->transform()));
    EXPECT_LT(index(effects), index(hud->transform().Find("Mask")));
    const Vector3 from = first->transform().Position();
    const Vector3 to = hud->HudParts().MoneyIcon->transform().Position();
    float offLine = 0;  // the farthest a coin strays from the straight line
    int64_t last = 1000;
    bool between = false;
    // The 120 frames make 2 s, which must be enough for the last coin to land and for the count to
    // reach the balance.
    for (int frame = 0; frame < 120; ++frame) {
        w.Step(1, 1.0f / 60);
        cues.Update(1.0f / 60);
        if (coins.CoinsLanded() == 0) {
            EXPECT_EQ(speaker.SoundsPlayed(), soundsBefore) << "the coin rings when a coin lands, not before";
        }
        const int64_t shown = std::stoll(hud->MoneyLabel->Value);
        EXPECT_GE(shown, last) << "counts up, never down, at frame " << frame;
        EXPECT_LE(shown, character->TempMoney);
        between = between || (shown > 1000 && shown < 1100);
        last = shown;
        // A landed coin may be gone already or only marked for destruction, so its position is
        // read only while it is neither.
        if (first && first->IsAlive() && !first->DestroyRequested()) {
            const Vector3 p = first->transform().Position();
            const float dx = to.x - from.x, dy = to.y - from.y;
            // The distance from the line is the cross product divided by the line's length. For a
            // line of (30, 40) and a coin at (0, 50) from its start, that is |0 * 40 - 50 * 30| /
            // 50 = 30.
            offLine = std::max(offLine, std::fabs((p.x - from.x) * dy - (p.y - from.y) * dx) / std::sqrt(dx * dx + dy * dy));
            EXPECT_GE(p.y, std::min(from.y, to.y) - 1) << "never dips below where it started";
        }
        if (frame == 0) {
            EXPECT_EQ(shown, 1000) << "nothing is shown before a coin is there";
        }
    }
    EXPECT_TRUE(between) << "the purse counts up in steps as coins land";
    EXPECT_GT(offLine, 40.0f) << "a coin flies on an arc, not in a straight line";
    EXPECT_EQ(coins.CoinsInFlight(), 0u);
    EXPECT_EQ(coins.CoinsLanded(), 5u);
    EXPECT_GE(speaker.SoundsPlayed(), soundsBefore + 1) << "landing coins ring";
    // Five coins may ring at most five times; the lower bound of one leaves room for landings
    // close together to share a sound.
    EXPECT_LE(speaker.SoundsPlayed(), soundsBefore + 5);
    EXPECT_EQ(coins.MoneyInFlight(), 0);
    EXPECT_EQ(hud->MoneyLabel->Value, "1100");
    EXPECT_EQ(character->Money, character->TempMoney);
    GameEntry::ParticleManager = nullptr;
    GameEntry::ShoppingGame = nullptr;
}

TEST(MoneyHud, MusicStartsThreeSecondsAfterOpenAndOnlyOnce) {
    HudWorld w;
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    w.Step(59, 0.05f);  // 2.95 s
    EXPECT_FALSE(w.sound->IsMusicPlaying());
    // Two more frames reach 3.05 s, so the check does not depend on rounding at exactly 3 s.
    w.Step(2, 0.05f);
    EXPECT_EQ(w.sound->CurrentMusicId(), 1);
    EXPECT_NE(w.Music().find("bgm_1"), std::string::npos);
    EXPECT_TRUE(hud->Playing);
    // A second open of the same instance asks no more.
    hud->Close(true);
    // With the music stopped by hand, anything heard after the reopening would have to come from a
    // new request.
    w.sound->StopMusic();
    w.Open();
    // These 4 s outlast the 3-second delay, so a second request would show here.
    w.Step(80, 0.05f);
    EXPECT_FALSE(w.sound->IsMusicPlaying());
}

TEST(MoneyHud, SoundSwitchStopsAndStartsTheMusicAtOnce) {
    HudWorld w;
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    w.Step(1);
    hud->Btn_Setting();
    EXPECT_TRUE(hud->SettingWall->ActiveSelf());
    EXPECT_TRUE(hud->Mask->ActiveSelf());
    // SoundOn is visible while sound is on, and clicking it turns the sound off; SoundOff does the
    // reverse.
    EXPECT_TRUE(hud->SoundOn->gameObject().ActiveSelf());
    EXPECT_FALSE(hud->SoundOff->gameObject().ActiveSelf());
    EXPECT_TRUE(test::HostCalled("showDialogAd(0, false)"));

    // On before the 3-second request: the switch plays at once, the request starts it anew.
    hud->Btn_SoundOnClick();
    EXPECT_FALSE(w.user->GetSoundSwitch());
    EXPECT_FALSE(w.sound->IsMusicPlaying());
    EXPECT_TRUE(hud->SoundOff->gameObject().ActiveSelf());
    hud->Btn_SoundOffClick();
    EXPECT_TRUE(w.user->GetSoundSwitch());
    EXPECT_EQ(w.sound->CurrentMusicId(), 1);
    EXPECT_EQ(w.sound->MusicStarts(), 1);
    // 200 frames of 0.02 s make 4 s, so the delayed request falls within them and raises the
    // number of starts from 1 to 2.
    w.Step(200, 0.02f);
    EXPECT_EQ(w.sound->MusicStarts(), 2);

    hud->Btn_CloseSetting();
    EXPECT_FALSE(hud->SettingWall->ActiveSelf());
    EXPECT_FALSE(hud->Mask->ActiveSelf());
}

TEST(MoneyHud, WithSoundSavedOffOpeningPlaysNothing) {
    HudWorld w;
    // The switch must be off before the form opens, since this test is about a saved setting and
    // not about a click.
    w.user->CloseSound();
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    w.Step(100, 0.05f);
    EXPECT_FALSE(w.sound->IsMusicPlaying());
    EXPECT_TRUE(hud->Playing);  // the request was made all the same
    hud->Btn_Setting();
    EXPECT_FALSE(hud->SoundOn->gameObject().ActiveSelf());
    EXPECT_TRUE(hud->SoundOff->gameObject().ActiveSelf());
}

TEST(TimingBar, CountsDownInMinutesAndSecondsAndHidesAfterOne) {
    HudWorld w;
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    // Seconds are padded to two digits and minutes are not: 125 = 2 * 60 + 5 gives 2:05.
    for (auto [seconds, text] : {std::pair{90, "1:30"}, {125, "2:05"}, {600, "10:00"}, {5, "0:05"}})
        EXPECT_EQ(TimingBarComponent::FormatTime(seconds), text);

    TimingBarComponent* bar = hud->AddTimingBar("BalanceCar", 90);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->TimeLabel->Value, "1:30");
    // A new bar is not empty: its fill already stands one step in, at 1/90 for a countdown of 90
    // s.
    EXPECT_NEAR(bar->Fill()->FillAmount, 1.0f / 90, 1e-5);
    for (auto& icon : bar->Icons()) EXPECT_EQ(icon->ActiveSelf(), icon->name() == "BalanceCar");
    // Each call takes one second off, so the test can tick the bar without waiting for the
    // scheduler.
    bar->UpdateTimeLabel();
    EXPECT_EQ(bar->TimeLabel->Value, "1:29");

    // No icon goes by this name, so none is shown, yet the bar counts down like the others.
    TimingBarComponent* short_ = hud->AddTimingBar("Nothing", 2);
    for (auto& icon : short_->Icons()) EXPECT_FALSE(icon->ActiveSelf());
    EXPECT_EQ(short_->TimeLabel->Value, "0:02");
    short_->UpdateTimeLabel();
    EXPECT_EQ(short_->TimeLabel->Value, "0:01");
    EXPECT_TRUE(short_->gameObject().ActiveSelf());
    short_->UpdateTimeLabel();  // the step that would show 0:00 hides the bar
    EXPECT_EQ(short_->TimeLabel->Value, "0:00");
    EXPECT_FALSE(short_->gameObject().ActiveSelf());
}

TEST(TimingBar, AFourthBoostReusesTheFirstEndedBarAndStandsLast) {
    HudWorld w;
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    TimingBarComponent* a = hud->AddTimingBar("Assistant", 1);
    TimingBarComponent* b = hud->AddTimingBar("BalanceCar", 60);
    TimingBarComponent* c = hud->AddTimingBar("Storage", 60);
    ASSERT_TRUE(a && b && c);
    Transform& box = hud->TimingBox->transform();
    ASSERT_EQ(box.ChildCount(), 3);
    EXPECT_EQ(box.GetChild(2), &c->transform());
    // Copied as a string, because the same bar object gets a new Id when it is reused.
    std::string firstId = a->Id;
    a->UpdateTimeLabel();
    // The one-second bar already reaches 0:00 on the first call; this one falls on a hidden bar,
    // which must stay hidden.
    a->UpdateTimeLabel();
    ASSERT_FALSE(a->gameObject().ActiveSelf());
    TimingBarComponent* d = hud->AddTimingBar("Storage", 30);
    EXPECT_EQ(d, a);
    EXPECT_EQ(box.ChildCount(), 3);
    // Reuse also moves the bar from the first place to the last, so the order in the box follows
    // the order in which boosts began.
    EXPECT_EQ(box.GetChild(2), &d->transform());
    EXPECT_NE(d->Id, firstId);
    EXPECT_EQ(d->TimeLabel->Value, "0:30");
}

TEST(TimingBar, BoostBarsStandOneUnderTheOtherAndCloseUpWhenOneEnds) {
    HudWorld w;
    // The boost bars tick through the task manager, so it has to be in GameEntry before they are
    // shown.
    GameEntry::TaskManager = w.engine.PersistentScene().CreateGameObject("Tasks")->AddComponent<TaskManager>();
    UIMoneyForm* hud = w.Open();
    ASSERT_NE(hud, nullptr);
    w.Step(1);
    hud->ShowBoostBar("BalanceCar", 2);
    hud->ShowBoostBar("Assistant", 90);
    Transform& box = hud->TimingBox->transform();
    ASSERT_EQ(box.ChildCount(), 2);
    auto y = [&](int i) { return box.GetChild(i)->gameObject().GetComponent<RectTransform>()->AnchoredPosition.y; };
    const float height = box.GetChild(0)->gameObject().GetComponent<RectTransform>()->SizeDelta.y;
    EXPECT_FLOAT_EQ(y(0), 0.0f);
    // Positions go down from the top as negative values, so the second bar stands one bar height
    // and one gap below the first.
    EXPECT_FLOAT_EQ(y(1), -(height + UIMoneyForm::TimingBarGap));
    // The short bar runs out on the scheduler, once a second; the other moves up.
    w.Step(200);
    EXPECT_FALSE(box.GetChild(0)->gameObject().ActiveSelf());
    // The ended bar is hidden but stays child 0 of the box, so the remaining bar is still child 1
    // and takes over the top place.
    EXPECT_FLOAT_EQ(y(1), 0.0f);
}
