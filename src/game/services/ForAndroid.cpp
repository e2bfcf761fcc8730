/*
 * Joins a scene component to the host bridge. Awake listens for messages under the object's name,
 * and Start registers that name with the host before asking for adverts. Back presses are counted
 * by PressBackKey and handled later in Update, while pause changes are handled at once.
 */
#include "game/services/ForAndroid.h"

#include <atomic>

#include "game/services/GameEntry.h"
#include "game/services/MyAndroid.h"
#include "game/services/MyUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/FormManager.h"
#include "engine/framework/SceneMessages.h"
#include "engine/framework/SettingsStore.h"

namespace sk::game {

namespace {
// Presses since the last update; the window may report several in one frame.
std::atomic<int>& PendingBackPresses() {
    static std::atomic<int> presses{0};
    return presses;
}

// Compares the end of the asset name, so the folder in front does not matter.
bool IsHudForm(const std::string& asset) {
    return asset.ends_with("UITouchForm") || asset.ends_with("UIMoneyForm");
}
}  // namespace

void ForAndroid::Awake() {
    instance = this;
    // Wiping the save in Awake leaves the starting money that Start writes intact.
    if (m_Debug && m_ResetGameData && GameEntry::Setting.Need()) GameEntry::Setting->RemoveAllSettings();
    m_ListenToken = SceneMessages::Get().Listen(gameObject(), MessageMethod, [this](const std::string& text) {
        OnAndroidMsg(text);
    });
}

void ForAndroid::Start() {
    MyAndroid::RegistAndroid(gameObject().name(), MessageMethod);
    MyAndroid::InitAds();
    if (m_Debug && GameEntry::Setting.Need()) GameEntry::Setting->SetString("Setting.UserMoney", std::to_string(m_InitMoney));
}

void ForAndroid::Update() {
    // Reads and clears the count in one step, so a press arriving during the loop is kept for the
    // next update.
    int presses = PendingBackPresses().exchange(0);
    for (int i = 0; i < presses; ++i) {
        ++m_BackPresses;
        MyAndroid::BackPressed();
        if (!MyUtils::IsAndroid()) CloseTopPanel();
    }
}

void ForAndroid::OnDestroy() {
    if (m_ListenToken) SceneMessages::Get().Unlisten(m_ListenToken);
    m_ListenToken = 0;
    // Cleared only if still ours, since a later instance may have taken the pointer over in its
    // Awake.
    if (instance == this) instance = nullptr;
}

void ForAndroid::OnAndroidMsg(const std::string& msg) {
    Log::Info("OnAndroidMsg: {}", msg);
    MyAndroid::OnAndroidMsg(msg);
}

void ForAndroid::PressBackKey() { ++PendingBackPresses(); }

void ForAndroid::OnApplicationPause(bool paused) {
    if (paused) {
        Log::Info("====================游戏进入到后台!");
    } else {
        Log::Info("====================游戏回到前台!");
        MyAndroid::CheckResumeAd();
    }
}

void ForAndroid::CloseTopPanel() {
    FormManager* forms = GameEntry::UI.Need();
    if (!forms) return;
    FormLogic* top = nullptr;
    for (FormLogic* f : forms->GetAllLoadedUIForms()) {
        if (IsHudForm(f->UIFormAssetName())) continue;
        // The strict comparison keeps the first listed form when depths are equal.
        if (!top || f->DepthInGroup() > top->DepthInGroup()) top = f;
    }
    if (top) forms->CloseUIForm(top);
}

}  // namespace sk::game
