/*
 * Takes the car off display when the reward is granted, announces the ride in an AdRewardEvent and
 * brings the car back later. m_RestTimer holds the state: -1 while on offer, 0 or more while
 * resting, when Resting() makes the base class pause its count. Update runs the timer and calls
 * Reset, which tries again through TaskManager while no video is ready.
 */
#include "game/store/AdBalanceCarComponent.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/model/AdRewardEvent.h"
#include "game/services/GameEntry.h"
#include "game/services/IPlatformHelper.h"
#include "game/services/TaskManager.h"

namespace sk::game {

void AdBalanceCarComponent::Init() {
    WriteLabel(TimeLable.Get(), TimeLabelText(LabelKey, Duration));
}

void AdBalanceCarComponent::OnDestroy() {
    if (GameEntry::TaskManager.Need()) GameEntry::TaskManager->Clean(this);
}

void AdBalanceCarComponent::ShowLabel(bool shown) {
    if (TextMesh* label = TimeLable.Get()) label->gameObject().SetActive(shown);
}

void AdBalanceCarComponent::OnPlayerEnter() { ShowLabel(true); }
// Runs only for the player, as AnyColliderLeaves() is false here, so another collider leaving does
// not hide the label.
void AdBalanceCarComponent::OnLeave() { ShowLabel(false); }

void AdBalanceCarComponent::Reward() {
    ShowIcon(false);
    m_RestTimer = 0;
    if (GameObject* car = LockedTarget.Get()) car->SetActive(false);
    if (GameEntry::Event.Need()) {
        auto ride = std::make_shared<AdRewardEvent>();
        ride->Key = "BalanceCar";
        ride->Duration = static_cast<float>(Duration);
        ride->MoveSpeed = MoveSpeed;
        GameEntry::Event->FireNow(this, ride);
    }
}

void AdBalanceCarComponent::Update() {
    // While m_Resetting is set the delayed task owns the retry; without this check Update would
    // call Reset on each frame and pile up tasks.
    if (m_RestTimer < 0 || m_Resetting) return;
    m_RestTimer += Time::deltaTime();
    if (m_RestTimer > ResetInterval) Reset();
}

void AdBalanceCarComponent::Reset() {
    IPlatformHelper* platform = GameEntry::PlatformHelper.Need();
    if (!platform || !platform->VideoIsReady()) {
        // Keeps its used look and asks again in a while; the frame count stops meanwhile.
        m_Resetting = true;
        if (TaskManager* tasks = GameEntry::TaskManager.Need()) {
            Ref<AdBalanceCarComponent> self(this);
            tasks->AddDelayTask([self] { if (auto* f = self.Get()) f->Reset(); }, this, RetrySeconds);
        }
        return;
    }
    m_Resetting = false;
    if (GameObject* car = LockedTarget.Get()) car->SetActive(true);
    ShowIcon(true);
    m_RestTimer = -1;
}

}  // namespace sk::game
