/*
 * Turns the level's upgrade tiers into five offers and sells them. InitData runs the game's
 * loaders, picks one offer per item into the optional members, then fills labels, buttons and
 * markers from them. Those members are the shared state: OfferPrice, Buy and Grant read them
 * without searching the tiers again, so InitData has to run first, which OnOpen and both tab
 * clicks see to. A click goes to Buy, which takes the offer's price and a function from Grant and
 * hands both to PanelPurchase; that function writes the new value to the store world and to the
 * save.
 */
#include "game/ui/VipUpgradeForm.h"

#include "game/services/MyAndroid.h"
#include "game/characters/CustomerManager.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/FormManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/ui/PanelItem.h"
#include "game/ui/PanelPurchase.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

// The qualifying tier with the smallest value; on a tie the one listed first.
template <class T, class V, class Q>
std::optional<T> NearestAbove(const std::vector<T>& tiers, V value, Q qualifies) {
    // The pointer refers into tiers and is copied out at the end. With values 10, 5, 5, 8 and a
    // current value of 4, the 10 is taken first, then the first 5; the second 5 is not smaller and
    // the 8 is larger, so the first 5 wins. The list therefore needs no sorting, and an empty one
    // gives nullopt.
    const T* best = nullptr;
    for (const T& t : tiers)
        if (qualifies(t) && (!best || value(t) < value(*best))) best = &t;
    return best ? std::optional<T>(*best) : std::nullopt;
}

// Needs a non-null game. A missing record is logged and returned as null, so InitData skips that
// item and its offer stays empty.
const UpgradeConfig* Family(ShoppingGame* game, const char* key) {
    const UpgradeConfig* f = game->FindUpgrade(key);
    if (!f) Log::Warning("VipUpgradeForm: the level has no upgrade record '{}'", key);
    return f;
}

// Looked up afresh on each call, so the panel keeps no pointer to the character. Null when no
// store world is running or it has no main character.
CharacterComponent* Player() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    return game ? game->MainCharacter.Get() : nullptr;
}


}  // namespace

// The strings are the names the fields are exposed under. The VIP count label is
// UpgradeVipCountLabel, without the "Price" that the other four labels carry.
void VipUpgradeForm::Reflect(FieldList<VipUpgradeForm>& f) {
    f("CloseButton", &VipUpgradeForm::CloseButton)("Tab1Button", &VipUpgradeForm::Tab1Button)(
        "Tab2Button", &VipUpgradeForm::Tab2Button)("Tab1", &VipUpgradeForm::Tab1)("Tab2", &VipUpgradeForm::Tab2)(
        "UpgradeVipCountButton", &VipUpgradeForm::UpgradeVipCountButton)(
        "UpgradeVipTipsButton", &VipUpgradeForm::UpgradeVipTipsButton)(
        "UpgradeCapacityButton", &VipUpgradeForm::UpgradeCapacityButton)(
        "UpgradeSpeedButton", &VipUpgradeForm::UpgradeSpeedButton)(
        "UpgradeExtraMoneyButton", &VipUpgradeForm::UpgradeExtraMoneyButton)(
        "UpgradeVipCountLabel", &VipUpgradeForm::UpgradeVipCountLabel)(
        "UpgradeVipTipsPriceLabel", &VipUpgradeForm::UpgradeVipTipsPriceLabel)(
        "UpgradeCapacityPriceLabel", &VipUpgradeForm::UpgradeCapacityPriceLabel)(
        "UpgradeSpeedPriceLabel", &VipUpgradeForm::UpgradeSpeedPriceLabel)(
        "UpgradeExtraMoneyPriceLabel", &VipUpgradeForm::UpgradeExtraMoneyPriceLabel);
}

void VipUpgradeForm::OnInit(const UserData& userData) {
    GuiForm::OnInit(userData);
    Ref<Component> self(this);
    // Skips a button that is not set, so a layout may leave some out. The listener captures a Ref
    // by value and tests it at each click, because a bare this could dangle if the button outlived
    // the form.
    auto bind = [&](Button* button, void (VipUpgradeForm::*fn)()) {
        if (!button) return;
        button->AddListener([self, fn] {
            if (auto* form = static_cast<VipUpgradeForm*>(self.Get())) (form->*fn)();
        });
    };
    bind(CloseButton.Get(), &VipUpgradeForm::OnCloseButtonClick);
    bind(Tab1Button.Get(), &VipUpgradeForm::OnTab1ButtonClick);
    bind(Tab2Button.Get(), &VipUpgradeForm::OnTab2ButtonClick);
    bind(UpgradeVipCountButton.Get(), &VipUpgradeForm::OnUpgradeVipCountButtonClick);
    bind(UpgradeVipTipsButton.Get(), &VipUpgradeForm::OnUpgradeVipTipsButtonClick);
    bind(UpgradeCapacityButton.Get(), &VipUpgradeForm::OnUpgradeCapacityButtonClick);
    bind(UpgradeSpeedButton.Get(), &VipUpgradeForm::OnUpgradeSpeedButtonClick);
    bind(UpgradeExtraMoneyButton.Get(), &VipUpgradeForm::OnUpgradeExtraMoneyButtonClick);
}

void VipUpgradeForm::OnOpen(const UserData& userData) {
    GuiForm::OnOpen(userData);
    // The offers are rebuilt at every opening, since the values and the level may have changed
    // while the panel was closed.
    InitData();
    MyAndroid::ShowDialogAd(0, false);
}

void VipUpgradeForm::OnCloseButtonClick() { Close(true); }

// The tabs are switched before InitData because it reads Tab2's active state to decide which tab
// button to mark.
void VipUpgradeForm::OnTab1ButtonClick() {
    if (Tab1) Tab1->SetActive(true);
    if (Tab2) Tab2->SetActive(false);
    InitData();
}

void VipUpgradeForm::OnTab2ButtonClick() {
    if (Tab1) Tab1->SetActive(false);
    if (Tab2) Tab2->SetActive(true);
    InitData();
}

void VipUpgradeForm::InitData() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game) return;
    // The loaders run before any current value is read below, so the offers are measured against
    // what they have loaded.
    game->LoadUserData();
    game->LoadVipUpgrade();
    game->LoadCustomer();

    // Cleared first, because a family without a record is skipped below and would otherwise keep
    // the offer of an earlier call.
    VipCountConfig.reset();
    VipTipsConfig.reset();
    CustomerCapacityConfig.reset();
    CustomerSpeedConfig.reset();
    ExtraMoneyConfig.reset();
    if (const UpgradeConfig* f = Family(game, "VipCount")) {
        const int32_t current = game->CustomerManager->VipCount;
        // The member VipCountConfig hides the type of the same name inside the class, hence the
        // game:: prefix; name lookup before :: ignores the local pointer game. The comparison is
        // strict, so with a count of 2 and tiers 2, 4 and 6 the offer is 4, and with a count of 6
        // there is none.
        VipCountConfig = NearestAbove(
            f->VipCountConfig, [](const game::VipCountConfig& t) { return t.Count; },
            [&](const game::VipCountConfig& t) { return t.Count > current; });
    }
    if (const UpgradeConfig* f = Family(game, "VipTips")) {
        const int64_t current = game->VipTips;
        // The second condition keeps a tier of 0 from being offered even if the current amount is
        // negative. The other four items have no such floor.
        VipTipsConfig = NearestAbove(
            f->VipTipsConfig, [](const TipsConfig& t) { return t.Amount; },
            [&](const TipsConfig& t) { return t.Amount > current && t.Amount > 0; });
    }
    if (const UpgradeConfig* f = Family(game, "CustomerCapacity")) {
        const int32_t current = game->CustomerCapacity;
        CustomerCapacityConfig = NearestAbove(
            f->CustomerCapacityConfig, [](const CapacityConfig& t) { return t.Capacity; },
            [&](const CapacityConfig& t) { return t.Capacity > current; });
    }
    if (const UpgradeConfig* f = Family(game, "CustomerSpeed")) {
        const float current = game->CustomerSpeed;
        CustomerSpeedConfig = NearestAbove(
            f->CustomerSpeedConfig, [](const SpeedConfig& t) { return t.Speed; },
            [&](const SpeedConfig& t) { return t.Speed > current; });
    }
    if (const UpgradeConfig* f = Family(game, "ExtraMoney")) {
        const int64_t current = game->ExtraMoney;
        ExtraMoneyConfig = NearestAbove(
            f->ExtraMoneyConfig, [](const TipsConfig& t) { return t.Amount; },
            [&](const TipsConfig& t) { return t.Amount > current; });
    }

    // This must follow the selection above, as OfferPrice reads the members just set.
    ShowOffer(UpgradeVipCountButton.Get(), UpgradeVipCountLabel.Get(), OfferPrice(Item::VipCount));
    ShowOffer(UpgradeVipTipsButton.Get(), UpgradeVipTipsPriceLabel.Get(), OfferPrice(Item::VipTips));
    ShowOffer(UpgradeCapacityButton.Get(), UpgradeCapacityPriceLabel.Get(), OfferPrice(Item::CustomerCapacity));
    ShowOffer(UpgradeSpeedButton.Get(), UpgradeSpeedPriceLabel.Get(), OfferPrice(Item::CustomerSpeed));
    ShowOffer(UpgradeExtraMoneyButton.Get(), UpgradeExtraMoneyPriceLabel.Get(), OfferPrice(Item::ExtraMoney));

    // What each item does, now and next, or that it is at its top tier.
    auto next = [](const auto& offer, auto field) {
        // The field is a pointer to member, so one lambda serves Count, Amount, Capacity and
        // Speed. An empty offer gives nullopt, which stands for the top tier.
        return offer ? std::optional<double>(static_cast<double>((*offer).*field)) : std::nullopt;
    };
    PanelItem::ShowLevel(UpgradeVipCountButton.Get(), "UI.VipUpgrade.Info.VipCount", game->CustomerManager->VipCount,
                         next(VipCountConfig, &game::VipCountConfig::Count));
    PanelItem::ShowLevel(UpgradeVipTipsButton.Get(), "UI.VipUpgrade.Info.VipTips", static_cast<double>(game->VipTips),
                         next(VipTipsConfig, &TipsConfig::Amount));
    PanelItem::ShowLevel(UpgradeCapacityButton.Get(), "UI.VipUpgrade.Info.CustomerCapacity", game->CustomerCapacity,
                         next(CustomerCapacityConfig, &CapacityConfig::Capacity));
    PanelItem::ShowLevel(UpgradeSpeedButton.Get(), "UI.VipUpgrade.Info.CustomerSpeed", game->CustomerSpeed,
                         next(CustomerSpeedConfig, &SpeedConfig::Speed));
    PanelItem::ShowLevel(UpgradeExtraMoneyButton.Get(), "UI.VipUpgrade.Info.ExtraMoney", static_cast<double>(game->ExtraMoney),
                         next(ExtraMoneyConfig, &TipsConfig::Amount));

    // Without a Tab2 object the flag is false, as if the first tab were open.
    PanelPurchase::ShowTabs(Tab1Button.Get(), Tab2Button.Get(), Tab2 && Tab2->ActiveSelf());
    UpdateButtonState();
}

// Visibility depends on whether a price exists, not on its amount, so an offer costing 0 still
// shows its button. Without an offer the label keeps its old text, which matters little as the
// button is hidden.
void VipUpgradeForm::ShowOffer(Button* button, Text* label, std::optional<int64_t> price) {
    if (price && label) label->Value = Extensions::FormatNumber(*price, 0);
    if (button) button->gameObject().SetActive(price.has_value());
}

// Compares each offered price with the player's purse. With no player there is nothing to compare,
// and the markers stay as they were.
void VipUpgradeForm::UpdateButtonState() {
    CharacterComponent* player = Player();
    if (!player) return;
    const std::pair<Button*, Item> items[] = {
        {UpgradeVipCountButton.Get(), Item::VipCount},
        {UpgradeVipTipsButton.Get(), Item::VipTips},
        {UpgradeCapacityButton.Get(), Item::CustomerCapacity},
        {UpgradeSpeedButton.Get(), Item::CustomerSpeed},
        {UpgradeExtraMoneyButton.Get(), Item::ExtraMoney},
    };
    for (auto [button, item] : items) {
        std::optional<int64_t> price = OfferPrice(item);
        // No offer means ShowOffer has already hidden this button, so it needs no marker.
        if (!price) continue;
        PanelItem::ShowTooDear(button, PanelPurchase::TooDear(player, *price), true);
    }
}

std::optional<int64_t> VipUpgradeForm::OfferPrice(Item item) const {
    switch (item) {
        case Item::VipCount: return VipCountConfig ? std::optional<int64_t>(VipCountConfig->Price) : std::nullopt;
        case Item::VipTips: return VipTipsConfig ? std::optional<int64_t>(VipTipsConfig->Price) : std::nullopt;
        case Item::CustomerCapacity:
            return CustomerCapacityConfig ? std::optional<int64_t>(CustomerCapacityConfig->Price) : std::nullopt;
        case Item::CustomerSpeed:
            return CustomerSpeedConfig ? std::optional<int64_t>(CustomerSpeedConfig->Price) : std::nullopt;
        case Item::ExtraMoney: return ExtraMoneyConfig ? std::optional<int64_t>(ExtraMoneyConfig->Price) : std::nullopt;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new Item is not handled.
    return std::nullopt;
}

void VipUpgradeForm::OnUpgradeVipCountButtonClick() { Buy(Item::VipCount); }
void VipUpgradeForm::OnUpgradeVipTipsButtonClick() { Buy(Item::VipTips); }
void VipUpgradeForm::OnUpgradeCapacityButtonClick() { Buy(Item::CustomerCapacity); }
void VipUpgradeForm::OnUpgradeSpeedButtonClick() { Buy(Item::CustomerSpeed); }
void VipUpgradeForm::OnUpgradeExtraMoneyButtonClick() { Buy(Item::ExtraMoney); }

// Price and effect are both read from the current offer before the purchase starts, so they belong
// to the same tier even if InitData later replaces it.
void VipUpgradeForm::Buy(Item item) {
    ShoppingGame* game = GameEntry::ShoppingGame;
    std::optional<int64_t> price = OfferPrice(item);
    std::function<void(ShoppingGame&)> apply = Grant(item);
    // An empty function marks an item without an offer; stopping here keeps the player from paying
    // for nothing.
    if (!game || !price || !apply) return;
    PanelPurchase::Item sold{"VipUpgradeForm", *price, ItemButton(item), true, PanelPurchase::Shown::Counted};
    // Takes over apply by move, so it must not be used after this call. The last argument ties the
    // purchase to a rebuild of this panel, as a bought tier makes the old offer stale.
    PanelPurchase::Buy(Player(), sold, PanelPurchase::ForStore(*game, std::move(apply)), PanelPurchase::RebuildOf(*this));
}

Button* VipUpgradeForm::ItemButton(Item item) const {
    switch (item) {
        case Item::VipCount: return UpgradeVipCountButton.Get();
        case Item::VipTips: return UpgradeVipTipsButton.Get();
        case Item::CustomerCapacity: return UpgradeCapacityButton.Get();
        case Item::CustomerSpeed: return UpgradeSpeedButton.Get();
        case Item::ExtraMoney: return UpgradeExtraMoneyButton.Get();
    }
    return nullptr;
}

// The offer's value is taken now: the reward of a video may come after the
// panel has been rebuilt, closed or destroyed.
std::function<void(ShoppingGame&)> VipUpgradeForm::Grant(Item item) const {
    // Captures nothing, so each returned function can hold its own copy without referring to this
    // call's frame. The key is built from the level of the game passed in when the function runs.
    auto save = [](ShoppingGame& game, const char* pattern, double value) {
        PanelPurchase::SaveUpgradeValue(game, FormatKey(pattern, game.Level, game.Level), value);
    };
    switch (item) {
        case Item::VipCount:
            if (!VipCountConfig) return {};
            return [count = VipCountConfig->Count, save](ShoppingGame& game) {
                // The count lives in the CustomerManager, where InitData reads it back; the other
                // four values are fields of the game itself.
                game.CustomerManager->VipCount = count;
                save(game, Constant::Setting::VipPopularity, count);
            };
        case Item::VipTips:
            if (!VipTipsConfig) return {};
            return [amount = VipTipsConfig->Amount, save](ShoppingGame& game) {
                game.VipTips = amount;
                // Saved values are doubles, which hold whole numbers exactly up to 2^53.
                save(game, Constant::Setting::VipTips, static_cast<double>(amount));
            };
        case Item::CustomerCapacity:
            if (!CustomerCapacityConfig) return {};
            return [capacity = CustomerCapacityConfig->Capacity, save](ShoppingGame& game) {
                game.CustomerCapacity = capacity;
                save(game, Constant::Setting::CustomerCapacity, capacity);
            };
        case Item::CustomerSpeed:
            if (!CustomerSpeedConfig) return {};
            return [speed = CustomerSpeedConfig->Speed, save](ShoppingGame& game) {
                game.CustomerSpeed = speed;
                // Widening a float to double loses nothing, so the exact speed of the tier is
                // handed to the save.
                save(game, Constant::Setting::CustomerSpeed, speed);
            };
        case Item::ExtraMoney:
            if (!ExtraMoneyConfig) return {};
            return [amount = ExtraMoneyConfig->Amount, save](ShoppingGame& game) {
                game.ExtraMoney = amount;
                save(game, Constant::Setting::ExtraMoney, static_cast<double>(amount));
            };
    }
    return {};
}

}  // namespace sk::game
