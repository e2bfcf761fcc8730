/*
 * Runs the form that shows the purse, the settings panel and the boost bars during play. Reward
 * events lead to ShowBoostBar, which reuses or creates a bar and puts its countdown on the task
 * scheduler, while LateUpdate restacks the bars and refreshes the purse label every frame.
 * Callbacks that can come late hold a Ref to the form and do nothing once it is gone. The reward
 * subscription lasts from Awake to OnDestroy, but the one for leaving a level only from OnOpen to
 * OnClose.
 */
#include "game/ui/UIMoneyForm.h"

#include <algorithm>
#include <cstdint>

#include <functional>
#include <map>

#include "game/services/MyAndroid.h"
#include "game/model/AdRewardEvent.h"
#include "game/services/TaskManager.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ui/GameSound.h"
#include "game/services/ComponentExt.h"
#include "game/services/Extensions.h"
#include "game/services/TaskManager.h"
#include "game/world/ShoppingGame.h"
#include "game/world/UserComponent.h"
#include "game/model/LevelLeavingEvent.h"
#include "engine/framework/EventBus.h"

namespace sk::game {

void UIMoneyForm::Reflect(FieldList<UIMoneyForm>& f) {
    f("MoneyLabel", &UIMoneyForm::MoneyLabel)("SettingWall", &UIMoneyForm::SettingWall)(
        "SoundOn", &UIMoneyForm::SoundOn)("SoundOff", &UIMoneyForm::SoundOff)("TimingBox", &UIMoneyForm::TimingBox)(
        "TimingBarTemplate", &UIMoneyForm::TimingBarTemplate)("UICamera", &UIMoneyForm::UICamera)(
        "MoneyTemplate", &UIMoneyForm::MoneyTemplate)("MoneyLabelTemplate", &UIMoneyForm::MoneyLabelTemplate)(
        "MoneyIcon", &UIMoneyForm::MoneyIcon)("GuideArrow", &UIMoneyForm::GuideArrow);
}

void UIMoneyForm::Awake() {
    if (!UICamera)
        if (GameObject* cam = Engine::Get().FindWithTag("UICamera")) UICamera = cam->GetComponent<Camera>();
    if (GameEntry::Event.Need()) {
        Ref<Component> self(this);
        m_AdRewardToken = GameEntry::Event->Subscribe<AdRewardEvent>(
            AdRewardEvent::EventId(), [self](const void*, const AdRewardEvent& e) {
                if (auto* form = static_cast<UIMoneyForm*>(self.Get())) form->ShowBoostBar(e.Key, e.Duration);
            });
    }
}

void UIMoneyForm::ShowBoostBar(const std::string& key, float duration) {
    TimingBarComponent* bar = AddTimingBar(key, duration);
    if (!bar) return;
    StackTimingBars();
    if (!GameEntry::TaskManager.Need()) return;
    // The task must be added after AddTimingBar, because Init inside it makes the owner handle
    // that later stops this countdown. The task holds a Ref, so a bar destroyed in the meantime is
    // skipped.
    Ref<TimingBarComponent> ref(bar);
    GameEntry::TaskManager->AddLoopTask([ref] { if (auto* b = ref.Get()) b->UpdateTimeLabel(); }, bar->Owner(), 1.0f);
}

// Places each active bar below the one before, in sibling order. Bars 40 high with the gap of 10
// land at y 0, -50 and -100. Hidden bars take no space, and since LateUpdate calls this every
// frame, the rest move up when one ends.
void UIMoneyForm::StackTimingBars() {
    GameObject* box = TimingBox.Get();
    if (!box) return;
    // Running bars one under the other, oldest on top, closing up as bars end.
    float y = 0;
    for (auto& child : box->Children()) {
        if (!child->IsAlive() || !child->ActiveSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        rt->AnchoredPosition = {rt->AnchoredPosition.x, y};
        y -= rt->SizeDelta.y + TimingBarGap;
    }
}

void UIMoneyForm::BindButtons() {
    const std::map<std::string, void (UIMoneyForm::*)()> handlers{
        {"Btn_Setting", &UIMoneyForm::Btn_Setting},         {"Btn_CloseSetting", &UIMoneyForm::Btn_CloseSetting},
        {"Btn_SoundOnClick", &UIMoneyForm::Btn_SoundOnClick}, {"Btn_SoundOffClick", &UIMoneyForm::Btn_SoundOffClick},
        {"Btn_YinSi", &UIMoneyForm::Btn_YinSi},             {"Btn_XieYi", &UIMoneyForm::Btn_XieYi},
        {"Btn_More", &UIMoneyForm::Btn_More},
    };
    Ref<Component> self(this);
    for (Button* b : gameObject().GetComponentsInChildren<Button>(true)) {
        // A button without a handler name is left alone silently; only a name missing from the
        // table is worth a warning.
        if (b->Handler.empty()) continue;
        auto it = handlers.find(b->Handler);
        if (it == handlers.end()) {
            Log::Warning("UIMoneyForm: button '{}' names no handler '{}'", b->gameObject().name(), b->Handler);
            continue;
        }
        // The member pointer is copied out because the table is local and gone by the time the
        // button is pressed.
        auto fn = it->second;
        b->AddListener([self, fn] {
            if (auto* form = static_cast<UIMoneyForm*>(self.Get())) (form->*fn)();
        });
    }
}

void UIMoneyForm::OnInit(const UserData& userData) {
    GuiForm::OnInit(userData);
    if (Transform* mask = Extensions::FindChildByChild(&transform(), "Mask")) Mask = &mask->gameObject();
    if (Mask) Mask->SetActive(false);
    if (SettingWall) SettingWall->SetActive(false);
    Playing = false;
    BindButtons();
}

void UIMoneyForm::OnOpen(const UserData& userData) {
    GuiForm::OnOpen(userData);
    if (SettingWall) SettingWall->SetActive(false);
    if (Mask) Mask->SetActive(false);
    // On the scheduler rather than a routine of the form: the fades restart
    // the form's routines, and the request must survive them.
    Ref<Component> self(this);
    auto request = [self] {
        if (auto* form = static_cast<UIMoneyForm*>(self.Get())) form->RequestMusic();
    };
    if (GameEntry::TaskManager.Need()) GameEntry::TaskManager->AddDelayTask(request, this, MusicDelay);
    else ComponentExt::DelayRun(this, MusicDelay, request);
    // The timing bars of a level end with it.
    if (m_LeavingToken == 0 && GameEntry::Event.Need())
        m_LeavingToken = GameEntry::Event->Subscribe<LevelLeavingEvent>(
            LevelLeavingEvent::EventId(), [self](const void*, const LevelLeavingEvent&) {
                auto* form = static_cast<UIMoneyForm*>(self.Get());
                // The bars are hidden rather than destroyed, so AddTimingBar can take them up
                // again in the next level.
                if (GameObject* box = form ? form->TimingBox.Get() : nullptr)
                    Extensions::ActiveAllChildren(&box->transform(), false);
            });
}

void UIMoneyForm::OnClose(bool isShutdown, const UserData& userData) {
    StopListening();
    GuiForm::OnClose(isShutdown, userData);
}

void UIMoneyForm::OnDestroy() {
    StopListening();
    if (m_AdRewardToken && GameEntry::Event.Need()) GameEntry::Event->Unsubscribe(AdRewardEvent::EventId(), m_AdRewardToken);
    m_AdRewardToken = 0;
    GuiForm::OnDestroy();
}

// Zero means not subscribed. Resetting the token lets OnClose and OnDestroy both call this without
// unsubscribing twice, and lets the next OnOpen subscribe again.
void UIMoneyForm::StopListening() {
    if (m_LeavingToken != 0 && GameEntry::Event.Need()) GameEntry::Event->Unsubscribe(LevelLeavingEvent::EventId(), m_LeavingToken);
    m_LeavingToken = 0;
}

// Each OnOpen schedules a request, so the flag keeps reopening the form from starting the music
// again. OnInit clears it.
void UIMoneyForm::RequestMusic() {
    if (Playing) return;
    GameSound::PlayMusic(BackgroundMusicId);
    Playing = true;
}

// With a balance of 500, 200 of it still flying and the count at 450, 300 has landed and 300 is
// shown. The landed amount is worked out behind a check that compares first, so subtracting from a
// very low balance cannot overflow and stops at INT64_MIN instead.
int64_t UIMoneyForm::ShownPurse(int64_t counting, int64_t balance, int64_t inFlight) {
    // Nothing on its way: the purse's own count (which ends at the balance).
    if (inFlight <= 0) return counting;
    // Coins on their way: what has landed, never more than the count.
    const int64_t landed = balance > INT64_MIN + inFlight ? balance - inFlight : INT64_MIN;
    int64_t shown = std::min(counting, landed);
    // More can be in flight than the balance holds, say 80 against 50, which would show -30. The
    // label stops at 0 then, but a count that is itself negative is still shown as negative.
    if (shown < 0 && counting >= 0) shown = 0;
    return shown;
}

void UIMoneyForm::LateUpdate() {
    StackTimingBars();
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game || !game->MainCharacterObject) return;
    auto* character = game->MainCharacterObject->GetComponent<CharacterComponent>();
    if (!character) return;
    Text* label = MoneyLabel.Get();
    if (!label) return;
    const ParticleManager* coins = GameEntry::ParticleManager;
    // Money is the count running on screen and TempMoney the balance it is heading for, so the
    // order of these arguments matters. Without a particle manager nothing counts as in flight.
    const int64_t shown = ShownPurse(character->Money, character->TempMoney, coins ? coins->MoneyInFlight() : 0);
    // The text is made again only when the purse shown has changed (or the
    // label was given another text since).
    if (m_LabelWritten && shown == m_LabelMoney && label == m_LabelFor && label->Value == m_LabelText) return;
    // The four remembered values are updated together with the label. If one were left behind, the
    // check above would either rewrite the text every frame or miss a change.
    m_LabelMoney = shown;
    m_LabelFor = label;
    m_LabelText = Extensions::FormatNumber(shown, 0);
    label->Value = m_LabelText;
    m_LabelWritten = true;
}

// Exactly one of the two buttons is shown, the one named for the current state. That is why
// Btn_SoundOnClick turns the sound off and Btn_SoundOffClick turns it on.
void UIMoneyForm::ShowSoundSwitch(bool on) {
    if (SoundOn) SoundOn->gameObject().SetActive(on);
    if (SoundOff) SoundOff->gameObject().SetActive(!on);
}

void UIMoneyForm::Btn_Setting() {
    MyAndroid::ShowDialogAd(0, false);
    if (SettingWall) SettingWall->SetActive(true);
    if (Mask) Mask->SetActive(true);
    ShowSoundSwitch(GameSound::SoundOn());
}

void UIMoneyForm::Btn_CloseSetting() {
    if (SettingWall) SettingWall->SetActive(false);
    if (Mask) Mask->SetActive(false);
}

void UIMoneyForm::Btn_SoundOnClick() {
    if (GameEntry::User.Need()) GameEntry::User->CloseSound();
    GameSound::StopMusic();
    ShowSoundSwitch(false);
}

void UIMoneyForm::Btn_SoundOffClick() {
    if (GameEntry::User.Need()) GameEntry::User->OpenSound();
    // Plays the music directly instead of through RequestMusic, since Playing stays true after
    // StopMusic and the request would be ignored.
    GameSound::PlayMusic(BackgroundMusicId);
    ShowSoundSwitch(true);
}

// The pages behind these buttons belong to the host; until it is there the
// request is written to the log.
void UIMoneyForm::Btn_YinSi() { MyAndroid::ShowYinSi(); }
void UIMoneyForm::Btn_XieYi() { MyAndroid::ShowFuWuXieYi(); }
void UIMoneyForm::Btn_More() { MyAndroid::MoreGame(); }

// Returns a started bar, or null when there is no box, no resource service, no instance of the
// template or no TimingBarComponent on it. Callers have to check for null before using the bar.
TimingBarComponent* UIMoneyForm::AddTimingBar(const std::string& key, float duration) {
    GameObject* box = TimingBox.Get();
    if (!box) {
        Log::Warning("UIMoneyForm: no TimingBox for the timing bar '{}'", key);
        return nullptr;
    }
    GameObject* bar = nullptr;
    // A child that is inactive has finished its countdown or was hidden with its level, so it is
    // free for reuse. One already marked for destruction is passed over, as it would vanish during
    // the new countdown.
    for (auto& child : box->Children())
        if (child->IsAlive() && !child->DestroyRequested() && !child->ActiveInHierarchy()) {
            bar = child.get();
            bar->SetActive(true);
            break;
        }
    if (!bar) {
        if (!GameEntry::Resource.Need()) return nullptr;
        ContentLoader loader(*GameEntry::Resource.Need());
        bar = loader.Instantiate(TimingBarTemplate, *box->scene(), box);
        if (!bar) return nullptr;
        bar->SetActive(true);
    }
    // The newest bar stands last among its siblings.
    Transform& t = bar->transform();
    // Detaching and attaching again moves a reused bar behind its siblings. Without this it would
    // keep its old place, and the stack would no longer run from oldest to newest.
    if (t.GetSiblingIndex() != box->transform().ChildCount() - 1) {
        t.SetParent(nullptr, false);
        t.SetParent(&box->transform(), false);
    }
    auto* timing = bar->GetComponent<TimingBarComponent>();
    if (!timing) {
        Log::Warning("UIMoneyForm: the timing bar template '{}' has no TimingBarComponent", TimingBarTemplate);
        return nullptr;
    }
    // Init comes last because it starts the countdown: it resets the tick left from an earlier use
    // and writes the first label.
    timing->Init(key, duration);
    return timing;
}

// The parts are matched by position, so their order here has to follow MoneyHudParts.
MoneyHudParts UIMoneyForm::HudParts() const { return {MoneyTemplate, MoneyLabelTemplate, MoneyIcon, GuideArrow}; }

}  // namespace sk::game
