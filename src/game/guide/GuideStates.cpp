/*
 * Leads a new player through the shop in a chain of eight states, each pointing something out or
 * waiting for the player to act. They read the world through the guide component that owns the
 * state machine, and switch on money, goods or shelf counts, or after a number of frames. In
 * several states m_Counter is a two-phase switch: -1 waits for the condition, and later values
 * mean the hint is on show. Six of the states save a progress number on entry; the waiting and the
 * stocking state save none.
 */
#include "game/guide/GuideStates.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/characters/CameraFollower.h"
#include "game/guide/NewPlayerGuideComponent.h"
#include "game/store/CharacterComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {
using Guide = NewPlayerGuideComponent;

// An unset reference is skipped silently, so hints that are not wired up do not stop a state; the
// ones a state depends on go through Missing.
void SetShown(const Ref<GameObject>& go, bool shown) {
    if (GameObject* g = go.Get()) g->SetActive(shown);
}

void ArrowTo(Guide& guide, const Ref<GameObject>& target) {
    if (GameObject* t = target.Get()) guide.ShowGuideArrow(t->transform().Position());
}

void LookAt(Guide& guide, GameObject* target) {
    if (guide.CameraFollower && target) guide.CameraFollower->SetGuideTarget(&target->transform());
}

// Null while there is no game or no main character yet; callers have to check.
DefaultCharacter* Player(Guide& guide) {
    ShoppingGame* game = guide.Game();
    return game ? game->MainCharacter.Get() : nullptr;
}

// Reads as 0 without a player, so the first state's test for money above 0 cannot pass too early.
int64_t ShownMoney(Guide& guide) {
    DefaultCharacter* p = Player(guide);
    return p ? p->Money : 0;
}
}  // namespace

// True means the caller must return. The check runs again on the next update, so a state goes on
// by itself once the reference is set. The warning is given once per state object, since updates
// come every frame.
bool GuideStateBase::Missing(GuideFsm& fsm, const void* ref, const char* field) {
    if (ref) return false;
    if (!m_Warned) {
        std::string state = fsm.CurrentStateName();
        // Keeps the part after the last "::", so "sk::game::GuideWaitState" is logged as
        // "GuideWaitState".
        if (auto colon = state.rfind("::"); colon != std::string::npos) state = state.substr(colon + 2);
        Log::Warning("The new-player guide stops at {0}: '{1}' is not set.", state, field);
        m_Warned = true;
    }
    return true;
}

// 1. Serve the first customers.
void GuideCheckstandState::OnEnter(GuideFsm&) {
    m_Counter = -1;
    Guide::SaveProgress(1);
}

void GuideCheckstandState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    if (Missing(fsm, guide.CheckstandGuideTransform.Get(), "CheckstandGuideTransform")) return;
    ArrowTo(guide, guide.CheckstandGuideTransform);
    // First phase: wait until the first shelf is no longer full. Money is looked at only from the
    // next update on, because this branch returns either way.
    if (m_Counter == -1) {
        ShelfComponent* shelf = guide.FirstShelf();
        if (Missing(fsm, shelf, "first shelf")) return;
        // A customer has taken a good: now the desk is where the money will be.
        if (!shelf->IsFull()) {
            SetShown(guide.CheckstandGuideTransform, true);
            m_Counter = 0;
        }
        return;
    }
    if (ShownMoney(guide) > 0) {
        SetShown(guide.CheckstandGuideTransform, false);
        ChangeState<GuideWaitState>(fsm);
    }
}

void GuideCheckstandState::OnLeave(GuideFsm& fsm, bool) { fsm.Owner()->HideGuideArrow(); }

// 2. Wait until the first shelf is sold out.
void GuideWaitState::OnUpdate(GuideFsm& fsm, float, float) {
    ShelfComponent* shelf = fsm.Owner()->FirstShelf();
    if (Missing(fsm, shelf, "first shelf")) return;
    // The shelf must be completely empty; a partly sold shelf keeps the guide waiting.
    if (shelf->IsEmpty()) ChangeState<GuideShowStorageState>(fsm);
}

// 3. Fetch goods from the storage.
void GuideShowStorageState::OnEnter(GuideFsm& fsm) {
    Guide& guide = *fsm.Owner();
    ShoppingGame* game = guide.Game();
    if (StorageComponent* storage = game ? game->Storage.Get() : nullptr) LookAt(guide, &storage->gameObject());
    SetShown(guide.StorageGuideTransform, true);
    guide.Reveal(guide.StorageObject.Get());
    // The waiting state before this one leaves the saved 1 in place, so progress moves to 2 only
    // here.
    Guide::SaveProgress(2);
}

void GuideShowStorageState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    if (Missing(fsm, guide.StorageGuideTransform.Get(), "StorageGuideTransform")) return;
    ArrowTo(guide, guide.StorageGuideTransform);
    DefaultCharacter* player = Player(guide);
    // Capacity is the number of goods in hand, so picking up a single one completes this step.
    if (player && player->Capacity > 0) {
        SetShown(guide.StorageGuideTransform, false);
        ChangeState<GuideAddGoodsState>(fsm);
    }
}

// 4. Stock the first shelf.
void GuideAddGoodsState::OnEnter(GuideFsm& fsm) { fsm.Owner()->HideGuideArrow(); }

void GuideAddGoodsState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    ShelfComponent* shelf = guide.FirstShelf();
    if (Missing(fsm, shelf, "first shelf")) return;
    DefaultCharacter* player = Player(guide);
    // A stocked shelf needs no hint, and an empty one gets it while the player has goods to put
    // there. With an empty shelf and empty hands neither branch runs, and the hint stays as it
    // was.
    if (shelf->GoodsCount() > 0) {
        guide.HideGuideArrow();
        SetShown(guide.AddGoodsGuide, false);
    } else if (player && player->Capacity > 0) {
        guide.ShowGuideArrow(shelf->transform().Position());
        SetShown(guide.AddGoodsGuide, true);
    }
    // Tested apart from the shelf, so enough money moves the guide on even while the shelf is
    // empty.
    if (ShownMoney(guide) >= guide.ShowShelfMoney) ChangeState<GuideShowShelfState>(fsm);
}

// The money test can end the state while the hint is still showing, so it is taken down here too.
void GuideAddGoodsState::OnLeave(GuideFsm& fsm, bool) {
    fsm.Owner()->HideGuideArrow();
    SetShown(fsm.Owner()->AddGoodsGuide, false);
}

// 5. Point out the next shelf.
void GuideShowShelfState::OnEnter(GuideFsm& fsm) {
    Guide& guide = *fsm.Owner();
    m_Counter = 0;
    LookAt(guide, guide.UnlockShelfGuide.Get());
    guide.Reveal(guide.ShelfObject.Get());
    SetShown(guide.ShelfGuideTransform, true);
    // Stocking the shelf saves nothing, so the number goes from 2 to 4.
    Guide::SaveProgress(4);
}

void GuideShowShelfState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    if (Missing(fsm, guide.ShelfGuideTransform.Get(), "ShelfGuideTransform")) return;
    ArrowTo(guide, guide.ShelfGuideTransform);
    // Counting starts at 0 on entry, so the switch comes on update number Frames.
    if (++m_Counter >= Frames) {
        ChangeState<GuideShowNextAreaState>(fsm);
        SetShown(guide.ShelfGuideTransform, false);
    }
}

void GuideShowShelfState::OnLeave(GuideFsm& fsm, bool) { fsm.Owner()->HideGuideArrow(); }

// 6. Point out the next area.
void GuideShowNextAreaState::OnEnter(GuideFsm&) {
    m_Counter = -1;
    Guide::SaveProgress(5);
}

void GuideShowNextAreaState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    if (m_Counter == -1) {
        // Money is tested before the reference, so a missing marker is reported only once it is
        // needed.
        if (ShownMoney(guide) < guide.ShowAreaMoney) return;
        if (Missing(fsm, guide.NextAreaGuideTransform.Get(), "NextAreaGuideTransform")) return;
        LookAt(guide, guide.AreaGuide.Get());
        SetShown(guide.AreaGuide, true);
        SetShown(guide.NextAreaGuideTransform, true);
        guide.Reveal(guide.NextAreaObject.Get());
        // This has to follow Reveal, so that for an area already unlocked the hiding has the last
        // word.
        if (ShoppingGame* game = guide.Game(); game && game->IsUnlocked(guide.NextAreaFunctionId))
            SetShown(guide.NextAreaObject, false);
        // The set-up update counts as the first frame, which is why counting starts at 1 and not
        // 0.
        m_Counter = 1;
        return;
    }
    if (++m_Counter >= Frames) {
        ChangeState<GuideShowUpgradeState>(fsm);
        SetShown(guide.NextAreaGuideTransform, false);
    }
}

// 7. Point out the upgrade zone.
void GuideShowUpgradeState::OnEnter(GuideFsm&) {
    m_Counter = -1;
    Guide::SaveProgress(6);
}

void GuideShowUpgradeState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    if (m_Counter == -1) {
        // Waits for a third active shelf; two are not enough.
        if (guide.ActiveShelfCount() <= 2) return;
        if (Missing(fsm, guide.UpgradeObject.Get(), "UpgradeObject")) return;
        LookAt(guide, guide.UpgradeObject.Get());
        SetShown(guide.UpgradeGuideTransform, true);
        guide.Reveal(guide.UpgradeObject.Get());
        m_Counter = 1;
        return;
    }
    if (++m_Counter >= Frames) {
        SetShown(guide.UpgradeGuideTransform, false);
        ChangeState<GuideShowVipUpgradeState>(fsm);
    }
}

// 8. Point out the VIP zone; then the guide is over.
void GuideShowVipUpgradeState::OnEnter(GuideFsm&) {
    m_Counter = -1;
    Guide::SaveProgress(7);
}

void GuideShowVipUpgradeState::OnUpdate(GuideFsm& fsm, float, float) {
    Guide& guide = *fsm.Owner();
    if (m_Counter == -1) {
        GameObject* area = guide.VipUpgradeAreaObject.Get();
        if (Missing(fsm, area, "VipUpgradeAreaObject")) return;
        // True only when the area and all its parents are active, so the hint waits until the zone
        // is really in the scene.
        if (!area->ActiveInHierarchy()) return;
        SetShown(guide.VipUpgradeGuideTransform, true);
        guide.Reveal(guide.VipUpgradeObject.Get());
        LookAt(guide, guide.VipUpgradeGuideTransform.Get());
        m_Counter = 1;
        return;
    }
    if (++m_Counter >= Frames) {
        SetShown(guide.VipUpgradeGuideTransform, false);
        // Ends the state machine that is running this state, so nothing may touch the state or the
        // machine after it.
        guide.DestroyGuideFsm();
    }
}

}  // namespace sk::game
