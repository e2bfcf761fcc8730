#include "game/ui/LoadingForm.h"

#include "game/services/GameEntry.h"
#include "engine/framework/EventBus.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneService.h"

namespace sk::game {

void LoadingForm::Awake() {
    if (!GameEntry::Event.Need()) return;
    // Any scene that finishes loading ends the wait: a level change loads one scene.
    Ref<Component> self(this);
    m_Subscription = GameEntry::Event->Subscribe(LoadSceneSuccessEventArgs::EventId(), [self](const void*, const EventArgs&) {
        if (auto* form = static_cast<LoadingForm*>(self.Get())) form->m_LoadCompleted = true;
    });
}

void LoadingForm::OnDestroy() {
    if (GameEntry::Event.Need() && m_Subscription) GameEntry::Event->Unsubscribe(LoadSceneSuccessEventArgs::EventId(), m_Subscription);
    m_Subscription = 0;
}

void LoadingForm::OnInit(const UserData& userData) {
    GuiForm::OnInit(userData);
    if (!Progressbar) Log::Warning("LoadingForm: the form has no Progressbar image; the screen shows no bar");
}

void LoadingForm::OnOpen(const UserData& userData) {
    GuiForm::OnOpen(userData);
    // The cover is whole from its first frame: fading it in would show the
    // level being swapped behind it.
    StopAllRoutines();
    if (CanvasGroup* group = FormCanvasGroup()) group->Alpha = 1;
    m_Fill = 0;
    if (Image* bar = Progressbar.Get()) bar->FillAmount = m_Fill;
    m_LoadCompleted = false;
    m_Closing = false;
}

void LoadingForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    GuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    if (m_Fill < FillLimit) {
        m_Fill += FillStep;
        if (Image* bar = Progressbar.Get()) bar->FillAmount = m_Fill;
    } else if (m_LoadCompleted && !m_Closing) {
        // Once: a second request would restart the fade-out every frame.
        m_Closing = true;
        Close();
    }
}

}  // namespace sk::game
