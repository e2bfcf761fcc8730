/*
 * Drives a splash overlay's progress bar from two sources: a simulated value that grows each frame
 * while simulate is on, and a real value that callers add to. Refresh takes the larger of the two
 * as the target and hides the bar's object while that is zero. Update then eases the fill towards
 * the target, so the bar trails the numbers instead of jumping.
 */
#include "game/ui/SplashView.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/ui/GuiForm.h"
#include "game/services/Extensions.h"

namespace sk::game {

void SplashView::Reflect(FieldList<SplashView>& f) {
    f("simulateSpeed", &SplashView::simulateSpeed)("maxSimuProgressValue", &SplashView::maxSimuProgressValue);
}

void SplashView::Awake() {
    instance = this;
    mainGroup = GetComponent<CanvasGroup>();
    if (Transform* p = Extensions::FindChildByChild(&transform(), "Progress")) progress = &p->gameObject();
    if (Transform* b = Extensions::FindChildByChild(&transform(), "Progressbar"))
        progressBar = b->gameObject().GetComponent<Image>();
}

void SplashView::OnDestroy() {
    // A later splash may have taken over instance in its own Awake, and must stay registered.
    if (instance == this) instance = nullptr;
}

void SplashView::Start() { Refresh(); }

void SplashView::Refresh() {
    progressValueToShow = std::max(SimuProgressValue, RealProgressValue);
    GameObject* p = progress.Get();
    if (!p) return;
    if (progressValueToShow <= 0) p->SetActive(false);
    else if (!p->ActiveInHierarchy()) p->SetActive(true);
}

void SplashView::AddSimuProgress(float value) {
    SimuProgressValue = std::clamp(SimuProgressValue + value, 0.0f, maxSimuProgressValue);
    Refresh();
}

void SplashView::SetRealProgress(float value) {
    // The value is a step, not a new total: calls with 0.3 and 0.5 give 0.8.
    RealProgressValue = std::clamp(RealProgressValue + value, 0.0f, 1.0f);
    Refresh();
}

void SplashView::Update() {
    // Closes half the gap each frame: with a target of 0.8 the fill goes 0, 0.4, 0.6, 0.7.
    if (Image* bar = progressBar.Get()) bar->FillAmount += (progressValueToShow - bar->FillAmount) * 0.5f;
    if (simulate) {
        SimuProgressValue =
            std::clamp(SimuProgressValue + simulateSpeed * Time::deltaTime(), 0.0f, maxSimuProgressValue);
        Refresh();
    }
}

void SplashView::DestroySelf() {
    simulate = false;
    gameObject().Destroy();
}

void SplashView::DestroySelfByAnim() {
    Routine r;
    r.Wait(0.6f);
    r.Then([this] {
        Routine fade = FadeCanvasGroup(mainGroup, 0.5f, 0.1f);
        fade.Then([this] { DestroySelf(); });
        StartRoutine(std::move(fade));
    });
    StartRoutine(std::move(r));
}

}  // namespace sk::game
