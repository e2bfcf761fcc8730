/*
 * Runs a purchase from the price check to the reward. Buy first asks TooDear; an item that cannot
 * be paid either shakes or goes on to WatchVideo, and one that can is charged before its grant
 * runs. The grant runs within the call for a paid item but later, from the ad callback, for a
 * video, so a grant must not count on the store still being loaded; ForStore wraps one to check
 * that.
 */
#include "game/ui/PanelPurchase.h"

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIElements.h"
#include "game/services/ADComponent.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/world/ShoppingGame.h"
#include "game/model/MoneyLedger.h"
#include "game/ui/PanelItem.h"

namespace sk::game {

namespace {

// Charges the purse; a free tier costs nothing (the purse refuses a change of zero).
bool Charge(CharacterComponent& purse, int64_t price, PanelPurchase::Shown shown) {
    // A free tier also stays out of the ledger.
    if (price <= 0) return true;
    const bool paid = shown == PanelPurchase::Shown::AtOnce ? purse.AddMoneyRightNow(-price) : purse.AddMoney(-price);
    // Recorded only after the purse accepted the charge, so a refused purchase does not count as
    // spending.
    if (paid) MoneyLedger::Purchase(price);
    return paid;
}

}  // namespace

bool PanelPurchase::TooDear(const CharacterComponent* purse, int64_t price) {
    // Both balances have to cover the price, and an exact match is enough. With Money 100 and
    // TempMoney 60, a price of 80 is too dear. A missing purse counts as too dear as well.
    return !purse || purse->Money < price || purse->TempMoney < price;
}

void PanelPurchase::ShowTabs(Button* tab1, Button* tab2, bool secondOpen) {
    // A missing tab, image or label is skipped, so a panel with a single tab can use this too.
    auto paint = [](Button* tab, bool open) {
        if (!tab) return;
        if (auto* image = tab->gameObject().GetComponent<Image>())
            image->Color = open ? Color::Hex(0xf0a33a) : Color::Hex(0xe8d8bf);
        if (auto* label = tab->gameObject().GetComponentInChildren<Text>(true))
            label->Color = open ? Color::White() : Color::Hex(0x9a7a55);
    };
    paint(tab1, !secondOpen);
    paint(tab2, secondOpen);
}

void PanelPurchase::Shake(Button* button) {
    RectTransform* rect = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!rect) return;
    Tweens::KillTarget(rect, true);
    // Read only after the earlier shake was ended, because each swing is measured from this
    // position; a value taken in the middle of a swing would leave the button off its place.
    const float rest = rect->AnchoredPosition.x;
    // Shared by the getter and the setter, which both run after this function has returned.
    auto phase = std::make_shared<float>(0.0f);
    Ref<Component> handle(rect);
    Tweens::To([phase] { return *phase; },
               [phase, handle, rest](float t) {
                   *phase = t;
                   auto* r = static_cast<RectTransform*>(handle.Get());
                   if (!r) return;
                   // Three swings of 12 px, dying away; at the end exactly at rest.
                   const float swing = t >= 1 ? 0.0f : 12.0f * std::sin(t * 6.0f * 3.14159265f) * (1 - t);
                   r->AnchoredPosition.x = rest + swing;
               },
               1.0f, ShakeSeconds)
        .SetEase(Ease::Linear)
        .SetTarget(rect);
}

PanelPurchase::Result PanelPurchase::Buy(CharacterComponent* purse, const Item& item, Grant grant, Grant rebuild) {
    if (!purse) {
        Log::Warning("{}: no player to pay with", item.Panel);
        return Result::Unavailable;
    }
    // Checked before charging, so an item with a video offer gets its video instead of a refusal.
    if (TooDear(purse, item.Price)) {
        // The panel may have been drawn while the purse could still pay.
        PanelItem::ShowTooDear(item.ItemButton, true, item.VideoWhenTooDear);
        if (!item.VideoWhenTooDear) {
            Shake(item.ItemButton);
            return Result::TooDear;
        }
        // Nothing is charged on this path; both callbacks move into the ad request and must not be
        // used here afterwards.
        return WatchVideo(item.Panel, std::move(grant), std::move(rebuild));
    }
    // The purse has the last word: when it refuses, the item is greyed and neither grant nor
    // rebuild runs, and no video is started.
    if (!Charge(*purse, item.Price, item.Pay)) {
        Log::Info("{}: the balance {} cannot pay {}", item.Panel, purse->TempMoney, item.Price);
        PanelItem::ShowTooDear(item.ItemButton, true, item.VideoWhenTooDear);
        return Result::Refused;
    }
    // The grant comes before the rebuild, so the panel is redrawn with the new state.
    if (grant) grant();
    if (rebuild) rebuild();
    return Result::Bought;
}

PanelPurchase::Result PanelPurchase::WatchVideo(const char* panel, Grant grant, Grant rebuild) {
    ADComponent* ad = GameEntry::AD.Need();
    if (!ad) {
        Log::Warning("{}: no ad service to play a video", panel);
        return Result::Unavailable;
    }
    ad->PlayVideo(ADResultCallbacks([grant = std::move(grant), rebuild = std::move(rebuild)](const ADResult& result) {
        // Any code but 0 ends the request without a reward and leaves the panel as it was.
        if (result.Code != 0) return;
        if (grant) grant();
        if (rebuild) rebuild();
    }));
    // Says only that the video was asked for; whether the reward comes is decided in the callback.
    return Result::VideoRequested;
}

PanelPurchase::Grant PanelPurchase::ForStore(ShoppingGame& store, std::function<void(ShoppingGame&)> apply) {
    Ref<ShoppingGame> handle(&store);
    // Copied now, since the store can no longer be asked for its level when the warning is needed.
    const int32_t level = store.Level;
    return [handle, level, apply = std::move(apply)] {
        if (ShoppingGame* game = handle.Get()) {
            apply(*game);
            return;
        }
        Log::Warning("a reward for level {} came after the level was left; it is dropped", level);
    };
}

void PanelPurchase::SaveUpgradeValue(ShoppingGame& store, const std::string& key, double value) {
    // Set before saving; in the other order the new value would miss this save.
    store.UpgradeItems[key].Value = value;
    store.SaveUpgradeItems();
}

}  // namespace sk::game
