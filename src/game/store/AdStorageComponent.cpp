/*
 * Swaps between two states, with this component's own enabled flag as the switch: while it is
 * enabled the storage is closed and the offer stands, while it is disabled the storage is open.
 * Init sets the closed state, Reward opens the storage and books Reset, and Reset closes it again.
 */
#include "game/store/AdStorageComponent.h"

#include "engine/tween/Tween.h"
#include "game/model/AdRewardEvent.h"
#include "game/services/GameEntry.h"
#include "game/services/IPlatformHelper.h"
#include "game/services/TaskManager.h"
#include "game/store/StorageComponent.h"

namespace sk::game {

StorageComponent* AdStorageComponent::Storage() const { return gameObject().GetComponent<StorageComponent>(); }

void AdStorageComponent::SetStorageEnabled(bool enabled) {
    if (StorageComponent* s = Storage()) s->SetEnabled(enabled);
}

void AdStorageComponent::Init() {
    SetStorageEnabled(false);
    DOScale(gameObject().transform(), 0.5f, 0.5f);
    WriteLabel(TimeLable.Get(), TimeLabelText(LabelKey, Duration));
}

void AdStorageComponent::OnDestroy() {
    if (GameEntry::TaskManager.Need()) GameEntry::TaskManager->Clean(this);
}

void AdStorageComponent::Reward() {
    SetEnabled(false);
    ShowIcon(false);
    PlayParticle();
    Ref<AdStorageComponent> self(this);
    // The storage opens when the 0.3 second growth ends, while the Duration delay below is booked
    // at once. With Duration 60, goods are therefore available for about 59.7 seconds before the
    // first Reset.
    DOScale(gameObject().transform(), 1.0f, 0.3f).OnComplete([self] {
        if (auto* f = self.Get()) f->SetStorageEnabled(true);
    });
    if (TaskManager* tasks = GameEntry::TaskManager.Need())
        tasks->AddDelayTask([self] { if (auto* f = self.Get()) f->Reset(); }, this, static_cast<float>(Duration));
    if (GameEntry::Event.Need()) {
        auto bar = std::make_shared<AdRewardEvent>();
        bar->Key = "Storage";
        bar->Duration = static_cast<float>(Duration);
        GameEntry::Event->FireNow(this, bar);
    }
}

void AdStorageComponent::Reset() {
    IPlatformHelper* platform = GameEntry::PlatformHelper.Need();
    // Nothing changes before this check, so the storage stays open past Duration until a video is
    // ready. If one becomes ready at 63 seconds, the tries at 60 and 65 close it at 65.
    if (!platform || !platform->VideoIsReady()) {
        Ref<AdStorageComponent> self(this);
        if (TaskManager* tasks = GameEntry::TaskManager.Need())
            tasks->AddDelayTask([self] { if (auto* f = self.Get()) f->Reset(); }, this, RetrySeconds);
        return;
    }
    SetEnabled(true);
    SetStorageEnabled(false);
    DOScale(gameObject().transform(), 0.5f, 0.5f);
    WriteLabel(TimeLable.Get(), TimeLabelText(LabelKey, Duration));
    ShowIcon(true);
}

}  // namespace sk::game
