#pragma once
// The heads-up form that stays open during play: the purse, the settings
// panel with the sound switch, the background music and the countdown bars
// of timed boosts.
#include <string>

#include "game/store/ParticleManager.h"
#include "engine/scene3d/Camera.h"
#include "game/ui/GuiForm.h"
#include "game/ui/TimingBarComponent.h"

namespace sk::game {

class UIMoneyForm : public GuiForm, public MoneyHudSource {
public:
    static constexpr float MusicDelay = 3.0f;
    static constexpr int BackgroundMusicId = 1;

    Ref<Text> MoneyLabel;
    Ref<GameObject> SettingWall;
    Ref<Button> SoundOn, SoundOff;
    Ref<GameObject> TimingBox;
    std::string TimingBarTemplate;  // asset name of the bar template
    Ref<Camera> UICamera;
    Ref<GameObject> MoneyTemplate, MoneyLabelTemplate, MoneyIcon, GuideArrow;

    Ref<GameObject> Mask;
    bool Playing = false;

private:
    // What the purse label was last given.
    bool m_LabelWritten = false;
    int64_t m_LabelMoney = 0;
    const Text* m_LabelFor = nullptr;
    std::string m_LabelText;
public:

    TimingBarComponent* AddTimingBar(const std::string& key, float duration);

    void Btn_Setting();
    void Btn_CloseSetting();
    void Btn_SoundOnClick();
    void Btn_SoundOffClick();
    void Btn_YinSi();
    void Btn_XieYi();
    void Btn_More();
    // The open-time request: music 1, once per form instance.
    void RequestMusic();

    MoneyHudParts HudParts() const override;

    // The purse the label shows: the purse's own count-up (`counting`,
    // ending at the `balance`), held back while coins carrying `inFlight`
    // of it are still flying to it, so it counts up as they land. Once no
    // coin flies it is the count itself.
    static int64_t ShownPurse(int64_t counting, int64_t balance, int64_t inFlight);

    // A countdown bar for a boost an advert fixture granted, counted down every second.
    void ShowBoostBar(const std::string& key, float duration);
    // Pixels between two running countdown bars.
    static constexpr float TimingBarGap = 10.0f;

    void Awake() override;
    void LateUpdate() override;
    void OnInit(const UserData& userData) override;
    void OnOpen(const UserData& userData) override;
    void OnClose(bool isShutdown, const UserData& userData) override;
    void OnDestroy() override;
    const char* TypeName() const override { return "UIMoneyForm"; }
    static void Reflect(FieldList<UIMoneyForm>& f);

private:
    void StackTimingBars();
    int m_AdRewardToken = 0;
    void BindButtons();
    void ShowSoundSwitch(bool on);
    void StopListening();
    int m_LeavingToken = 0;
};

}  // namespace sk::game
