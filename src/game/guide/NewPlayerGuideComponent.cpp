/*
 * Turns one saved number into a running guide. Start reads the progress and either destroys the
 * component or hides the level's markers and hands the number to Init, which hides the zones,
 * brings back those already reached, builds the states and starts the machine at the matching one.
 * The manager owns the machine under FsmName, so code that acts on it later goes through LiveFsm
 * instead of trusting the stored reference. The guide ends through the level-leaving event or
 * OnDestroy, and both accept that the machine is already gone.
 */
#include "game/guide/NewPlayerGuideComponent.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/EventBus.h"
#include "engine/framework/SettingsStore.h"
#include "game/characters/CameraFollower.h"
#include "game/guide/GuideStates.h"
#include "game/model/Constant.h"
#include "game/model/LevelLeavingEvent.h"
#include "game/services/GameEntry.h"
#include "game/store/ParticleManager.h"
#include "game/store/ShelfComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

void NewPlayerGuideComponent::Reflect(FieldList<NewPlayerGuideComponent>& f) {
    f("StorageGuideTransform", &NewPlayerGuideComponent::StorageGuideTransform)(
        "ShelfGuideTransform", &NewPlayerGuideComponent::ShelfGuideTransform)(
        "ShowShelfMoney", &NewPlayerGuideComponent::ShowShelfMoney)(
        "UnlockShelfGuide", &NewPlayerGuideComponent::UnlockShelfGuide)(
        "ShowAreaMoney", &NewPlayerGuideComponent::ShowAreaMoney)(
        "NextAreaGuideTransform", &NewPlayerGuideComponent::NextAreaGuideTransform)(
        "AreaGuide", &NewPlayerGuideComponent::AreaGuide)(
        "UpgradeGuideTransform", &NewPlayerGuideComponent::UpgradeGuideTransform)(
        "VipUpgradeGuideTransform", &NewPlayerGuideComponent::VipUpgradeGuideTransform)(
        "CheckstandGuideTransform", &NewPlayerGuideComponent::CheckstandGuideTransform)(
        "AddGoodsGuide", &NewPlayerGuideComponent::AddGoodsGuide)(
        "UpgradeObject", &NewPlayerGuideComponent::UpgradeObject)(
        "VipUpgradeObject", &NewPlayerGuideComponent::VipUpgradeObject)(
        "StorageObject", &NewPlayerGuideComponent::StorageObject)(
        "ShelfObject", &NewPlayerGuideComponent::ShelfObject)(
        "NextAreaObject", &NewPlayerGuideComponent::NextAreaObject)(
        "VipUpgradeAreaObject", &NewPlayerGuideComponent::VipUpgradeAreaObject)(
        "NextAreaFunctionId", &NewPlayerGuideComponent::NextAreaFunctionId);
}

namespace {
// An unset reference is skipped, so a level can leave out guided objects it does not have.
void Hide(const Ref<GameObject>& go) {
    if (GameObject* g = go.Get()) g->SetActive(false);
}
}  // namespace

int32_t NewPlayerGuideComponent::SavedProgress() {
    // Without a settings service the progress reads as 0, so the guide begins at its first step.
    return GameEntry::Setting.Need() ? GameEntry::Setting->GetInt(Constant::Setting::GuideProgress, 0) : 0;
}

void NewPlayerGuideComponent::SaveProgress(int32_t progress) {
    if (GameEntry::Setting.Need()) GameEntry::Setting->SetInt(Constant::Setting::GuideProgress, progress);
}

void NewPlayerGuideComponent::Start() {
    int32_t progress = SavedProgress();
    if (progress >= FinishedProgress) {
        // The guide was finished in an earlier run; it never runs again.
        sk::Destroy(this);
        return;
    }
    // The markers and ShelfObject are hidden only here; Init hides the other zones but not these,
    // so calling Init directly leaves them as they stand.
    Hide(StorageGuideTransform);
    Hide(ShelfGuideTransform);
    Hide(NextAreaGuideTransform);
    Hide(UpgradeGuideTransform);
    Hide(VipUpgradeGuideTransform);
    Hide(ShelfObject);
    // A negative saved value counts as 0. With the finished check above, Init receives 0 to 6 from
    // here.
    Init(std::max(progress, 0));
}

void NewPlayerGuideComponent::Init(int32_t guideStep) {
    // Hiding comes before the reveals below; the other way round, a resumed guide would lose the
    // zones it had already shown.
    Hide(StorageObject);
    Hide(UpgradeObject);
    Hide(VipUpgradeObject);
    Hide(NextAreaObject);

    std::vector<std::unique_ptr<sk::FsmState<NewPlayerGuideComponent>>> states;
    states.push_back(std::make_unique<GuideCheckstandState>());
    states.push_back(std::make_unique<GuideWaitState>());
    states.push_back(std::make_unique<GuideShowStorageState>());
    states.push_back(std::make_unique<GuideAddGoodsState>());
    states.push_back(std::make_unique<GuideShowShelfState>());
    states.push_back(std::make_unique<GuideShowNextAreaState>());
    states.push_back(std::make_unique<GuideShowUpgradeState>());
    states.push_back(std::make_unique<GuideShowVipUpgradeState>());

    if (Engine* e = Engine::TryGet())
        if (GameObject* cam = e->FindWithTag("MainCamera")) CameraFollower = cam->GetComponent<game::CameraFollower>();

    // What the earlier steps revealed comes back on a restart.
    if (guideStep >= 2) Reveal(StorageObject.Get());
    // Each threshold is the index of the step that needs the object. Resuming at 5 brings back the
    // storage, the shelf zone and the next area, while the upgrade and VIP zones stay hidden.
    if (guideStep >= 4) Reveal(ShelfObject.Get());
    if (guideStep >= 5) Reveal(NextAreaObject.Get());
    if (guideStep >= 6) Reveal(UpgradeObject.Get());
    if (guideStep >= 7) Reveal(VipUpgradeObject.Get());
    // This test goes by function id, whereas Reveal goes by target object, so a bought area hides
    // its entrance even if Reveal has just shown it.
    if (ShoppingGame* game = Game(); game && game->IsUnlocked(NextAreaFunctionId)) Hide(NextAreaObject);

    FsmManager* fsms = GameEntry::Fsm.Need();
    // The zones are already hidden or revealed at this point, so the level keeps that state
    // without a running guide and no event is subscribed.
    if (!fsms) {
        Log::Warning("The new-player guide has no state-machine manager and does not run.");
        return;
    }
    // A guide left running by an earlier load of this level is replaced.
    if (auto* old = fsms->GetFsm<NewPlayerGuideComponent>(FsmName)) fsms->DestroyFsm(old);
    Fsm = fsms->CreateFsm<NewPlayerGuideComponent>(FsmName, this, std::move(states));
    if (!Fsm) return;

    if (EventBus* bus = GameEntry::Event.Need()) {
        // The handler holds a reference and resolves it at each event, so a guide that is gone is
        // skipped. Game() can fall back to the global store world, hence the extra check that the
        // leaving world sits on this guide's own object.
        Ref<NewPlayerGuideComponent> self(this);
        m_LeavingToken = bus->Subscribe(LevelLeavingEvent::EventId(), [self](const void* sender, const EventArgs&) {
            NewPlayerGuideComponent* guide = self.Get();
            if (guide && sender == static_cast<const void*>(guide->Game()) && guide->Game() &&
                &guide->Game()->gameObject() == &guide->gameObject())
                guide->DestroyGuideFsm();
        });
        // The flag, not the token's value, tells OnDestroy whether there is a subscription to
        // remove.
        m_Subscribed = true;
    }

    // Out-of-range steps are pulled to the nearest end: -3 starts the first state and 12 becomes
    // 7, which takes the default branch.
    switch (std::clamp(guideStep, 0, StepCount - 1)) {
        case 0: Fsm->Start<GuideCheckstandState>(); break;
        case 1: Fsm->Start<GuideWaitState>(); break;
        case 2: Fsm->Start<GuideShowStorageState>(); break;
        case 3: Fsm->Start<GuideAddGoodsState>(); break;
        case 4: Fsm->Start<GuideShowShelfState>(); break;
        case 5: Fsm->Start<GuideShowNextAreaState>(); break;
        case 6: Fsm->Start<GuideShowUpgradeState>(); break;
        default: Fsm->Start<GuideShowVipUpgradeState>(); break;
    }
}

// Looks the machine up by name and then compares it with the stored one, so a machine that another
// guide created under the same name is not taken for this one.
sk::Fsm<NewPlayerGuideComponent>* NewPlayerGuideComponent::LiveFsm() const {
    if (!Fsm || !GameEntry::Fsm.Need()) return nullptr;
    auto* live = GameEntry::Fsm->GetFsm<NewPlayerGuideComponent>(FsmName);
    return live == Fsm && !live->IsDestroyed() ? live : nullptr;
}

void NewPlayerGuideComponent::Update() {
    auto* fsm = LiveFsm();
    if (!fsm) {
        // Once the machine has ended, the reference is dropped and the name emptied, so inspection
        // does not show a stale step.
        Fsm = nullptr;
        FsmState.clear();
        return;
    }
    // The name is made again only when the step has changed.
    if (fsm->CurrentStateType() == m_NamedState && !FsmState.empty()) return;
    m_NamedState = fsm->CurrentStateType();
    std::string name = fsm->CurrentStateName();
    // Keeps what follows the last scope mark: "sk::game::GuideWaitState" becomes "GuideWaitState".
    // A name without "::" stays whole.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    FsmState = std::move(name);
}

// Can be called repeatedly: a second call finds no live machine and just clears the fields and
// hides the arrow again.
void NewPlayerGuideComponent::DestroyGuideFsm() {
    if (auto* fsm = LiveFsm()) GameEntry::Fsm->DestroyFsm(fsm);
    Fsm = nullptr;
    FsmState.clear();
    HideGuideArrow();
}

void NewPlayerGuideComponent::OnDestroy() {
    // The bus is tested again because it may be gone by the time the component is destroyed.
    if (m_Subscribed && GameEntry::Event.Need()) GameEntry::Event->Unsubscribe(LevelLeavingEvent::EventId(), m_LeavingToken);
    m_Subscribed = false;
    if (auto* fsm = LiveFsm()) GameEntry::Fsm->DestroyFsm(fsm);
    Fsm = nullptr;
}

void NewPlayerGuideComponent::ShowGuideArrow(const Vector3& targetPosition) {
    // The target is stored even without a particle manager, so ArrowTarget reports what was asked
    // for, not what is drawn.
    m_ArrowTarget = targetPosition;
    if (ParticleManager* particles = GameEntry::ParticleManager) particles->ShowGuideArrow(targetPosition);
}

void NewPlayerGuideComponent::HideGuideArrow() {
    m_ArrowTarget.reset();
    if (ParticleManager* particles = GameEntry::ParticleManager) particles->HideGuideArrow();
}

ShoppingGame* NewPlayerGuideComponent::Game() const {
    // A store world on the guide's own object wins over the global one.
    if (auto* own = GetComponent<ShoppingGame>()) return own;
    return GameEntry::ShoppingGame;
}

ShelfComponent* NewPlayerGuideComponent::FirstShelf() const {
    ShoppingGame* game = Game();
    // The emptiness test must come before front(), which is undefined on an empty list. The result
    // can still be null when the first entry no longer resolves.
    if (!game || game->Shelfs.empty()) return nullptr;
    return game->Shelfs.front().Get();
}

int NewPlayerGuideComponent::ActiveShelfCount() const {
    ShoppingGame* game = Game();
    if (!game) return 0;
    int n = 0;
    // Counted afresh on each call. A shelf under an inactive parent does not count, even if it is
    // active itself.
    for (auto& s : game->Shelfs)
        if (ShelfComponent* shelf = s.Get(); shelf && shelf->gameObject().ActiveInHierarchy()) ++n;
    return n;
}

void NewPlayerGuideComponent::Reveal(GameObject* go) const {
    if (!go) return;
    // The object stays hidden only if a locked function both targets it and is bought. Without a
    // store world, or with no matching record, it is shown.
    if (ShoppingGame* game = Game())
        for (const ActivityConfig* a : game->LockedFunctions())
            if (a->HasLockedFunctionConfig && a->TargetObject.Get() == go && game->IsUnlocked(a->LockedFunctionConfig.Id))
                return;
    go->SetActive(true);
}

}  // namespace sk::game
