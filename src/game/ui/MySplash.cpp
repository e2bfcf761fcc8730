/*
 * Shows a cover for a set time, then fades it out and destroys its object. Start registers the
 * cover as the one that TakePress asks, and either the delay or a press begins the fade, whichever
 * comes first. Both ways end in FadeOut, which hides the object before destroying it.
 */
#include "game/ui/MySplash.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIElements.h"
#include "game/services/ComponentExt.h"

namespace sk::game {

void MySplash::Start() {
    s_Shown = this;
    Log::Info("1 >>>> {}", Time::time());
    ComponentExt::DelayRun(this, ShowSeconds, [this] {
        Log::Info("2 >>>> {}", Time::time());
        // A press may have started the quick fade already; a second fade would compete with it.
        if (!m_Fading) FadeOut(FadeSeconds);
    });
}

float MySplash::Opacity() const {
    const CanvasGroup* group = GetComponent<CanvasGroup>();
    return group ? group->Alpha : 1.0f;
}

bool MySplash::TakePress() {
    MySplash* cover = s_Shown.Get();
    if (!cover || !cover->gameObject().ActiveInHierarchy()) return false;
    return cover->Dismiss();
}

bool MySplash::Dismiss() {
    // A second press, or one that comes when the cover is under half opacity, is left for the
    // game.
    if (m_Dismissed || Opacity() < TakesPressesAbove) return false;
    m_Dismissed = true;
    // A running slow fade gives way to the quick one from where it stands.
    Tweens::KillTarget(&gameObject());
    FadeOut(DismissSeconds);
    return true;
}

void MySplash::FadeOut(float seconds) {
    m_Fading = true;
    Ref<CanvasGroup> group = GetComponent<CanvasGroup>();
    Ref<GameObject> self(&gameObject());
    auto finish = [self] {
        if (GameObject* go = self.Get()) {
            go->SetActive(false);
            go->Destroy();
        }
    };
    // Without a canvas group there is nothing to fade, so the cover goes at once.
    if (!group) {
        finish();
        return;
    }
    // The tween is tagged with the game object, which is how Dismiss finds and stops a slow fade.
    // The callbacks hold handles, so they do not rely on the group or the object still being
    // there.
    DOFade([group] { return group ? group->Alpha : 0.0f; },
           [group](float a) {
               if (CanvasGroup* g = group.Get()) g->Alpha = a;
           },
           0, seconds)
        .SetTarget(&gameObject())
        .OnComplete(finish);
}

}  // namespace sk::game
