/*
 * Runs the upgrade panel: OnInit wires the buttons, and each OnOpen runs InitData, which turns the
 * level's upgrade records and the current store and player values into offers kept in the optional
 * config members. The click handlers read those stored offers rather than the records, so the
 * offers must be current for a click to sell the right tier. Purchases go through Sell, or through
 * HireForVideo for the two assistants without a price, and both give PanelPurchase a grant
 * function and a rebuild of this panel. UpdateButtonState marks what the purse can pay, after
 * InitData and after each tab switch.
 */
#include "game/ui/UpgradeForm.h"

#include <fmt/format.h>

#include <map>
#include <string>

#include "game/services/MyAndroid.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/FormManager.h"
#include "engine/content/Localization.h"
#include "engine/core/Log.h"
#include "engine/ui/UIElements.h"
#include "engine/framework/SettingsStore.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/ui/PanelItem.h"
#include "game/ui/PanelPurchase.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

void UpgradeForm::Reflect(FieldList<UpgradeForm>& f) {
    f("CloseButton", &UpgradeForm::CloseButton)("Tab1Button", &UpgradeForm::Tab1Button)(
        "Tab2Button", &UpgradeForm::Tab2Button)("Tab1", &UpgradeForm::Tab1)("Tab2", &UpgradeForm::Tab2)(
        "Tab2Pointer", &UpgradeForm::Tab2Pointer)("CashierButton", &UpgradeForm::CashierButton)(
        "Assistant1Button", &UpgradeForm::Assistant1Button)("Assistant2Button", &UpgradeForm::Assistant2Button)(
        "Assistant3Button", &UpgradeForm::Assistant3Button)("Assistant4VideoButton", &UpgradeForm::Assistant4VideoButton)(
        "Assistant5VideoButton", &UpgradeForm::Assistant5VideoButton)(
        "UpgradeCapacityButton", &UpgradeForm::UpgradeCapacityButton)(
        "UpgradeChargeSpeedButton", &UpgradeForm::UpgradeChargeSpeedButton)(
        "UpgradeAssistantSpeedButton", &UpgradeForm::UpgradeAssistantSpeedButton)(
        "UpgradeAssistantCapacityButton", &UpgradeForm::UpgradeAssistantCapacityButton)(
        "CashierPriceLabel", &UpgradeForm::CashierPriceLabel)("Assistant1PriceLabel", &UpgradeForm::Assistant1PriceLabel)(
        "Assistant2PriceLabel", &UpgradeForm::Assistant2PriceLabel)(
        "Assistant3PriceLabel", &UpgradeForm::Assistant3PriceLabel)(
        "UpgradeCapacityPriceLabel", &UpgradeForm::UpgradeCapacityPriceLabel)(
        "UpgradeChargeSpeedPriceLabel", &UpgradeForm::UpgradeChargeSpeedPriceLabel)(
        "UpgradeAssistantSpeedPriceLabel", &UpgradeForm::UpgradeAssistantSpeedPriceLabel)(
        "UpgradeAssistantCapacityPriceLabel", &UpgradeForm::UpgradeAssistantCapacityPriceLabel);
}

namespace {

ShoppingGame* Store() { return GameEntry::ShoppingGame; }
// Null when no store world is open or the world has no main character, so callers must test the
// result.
CharacterComponent* Player() {
    ShoppingGame* game = Store();
    return game ? game->MainCharacter.Get() : nullptr;
}
// Feeds the log lines of the click handlers; without a player it reports 0 rather than failing.
int64_t Money() {
    CharacterComponent* player = Player();
    return player ? player->Money : 0;
}

void ShowButton(Button* button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}
void ShowPrice(Text* label, int64_t price) {
    if (label) label->Value = Extensions::FormatNumber(price, 0);
}

// The nearest tier strictly better than `current`; the first listed wins a tie.
template <class Tier, class Value, class Better>
std::optional<Tier> Nearest(const std::vector<Tier>& tiers, Value current, Value Tier::*field, Better better) {
    // `better` must be a strict comparison. For current 5 and tiers 10, 7, 7 with "greater", 10 is
    // taken first, the first 7 replaces it because 10 is better than 7, and the second 7 does not,
    // because 7 is not better than 7.
    const Tier* best = nullptr;
    for (const Tier& t : tiers) {
        if (!better(t.*field, current)) continue;
        if (!best || better(best->*field, t.*field)) best = &t;
    }
    // The tier is copied out, so the offer does not depend on the `tiers` vector staying alive. No
    // better tier gives an empty result, which the panel treats as nothing to sell.
    return best ? std::optional<Tier>(*best) : std::nullopt;
}

// Paid hires and video hires both end here, so an assistant arrives in the same state either way.
void UnlockAssistant(ShoppingGame& game, int32_t id) {
    game.UnlockFunction(id);
    game.LoadAssistant(id);
}

}  // namespace

std::optional<CapacityConfig> UpgradeForm::NextCapacity(const std::vector<CapacityConfig>& tiers, int32_t current) {
    return Nearest(tiers, current, &CapacityConfig::Capacity, [](int32_t a, int32_t b) { return a > b; });
}
// From an interval of 2.0 with tiers 1.0 and 1.5 the result is 1.5, the largest value still below
// the current one, so the player climbs one tier at a time.
std::optional<ChargeLevel> UpgradeForm::NextChargeLevel(const std::vector<ChargeLevel>& tiers, float current) {
    // A shorter interval is faster.
    return Nearest(tiers, current, &ChargeLevel::Speed, [](float a, float b) { return a < b; });
}
std::optional<SpeedConfig> UpgradeForm::NextSpeed(const std::vector<SpeedConfig>& tiers, float current) {
    return Nearest(tiers, current, &SpeedConfig::Speed, [](float a, float b) { return a > b; });
}

// Called once, from OnInit. A second call would add every listener again, and one click would then
// run its handler twice.
void UpgradeForm::BindButtons() {
    Ref<Component> self(this);
    auto bind = [&](Button* button, void (UpgradeForm::*fn)()) {
        if (!button) return;
        // The listener holds a Ref instead of a bare `this` and looks the form up at each click;
        // when the Ref comes back empty, the click does nothing.
        button->AddListener([self, fn] {
            if (auto* form = static_cast<UpgradeForm*>(self.Get())) (form->*fn)();
        });
    };
    bind(Tab1Button.Get(), &UpgradeForm::OnTab1ButtonClick);
    bind(Tab2Button.Get(), &UpgradeForm::OnTab2ButtonClick);
    bind(CashierButton.Get(), &UpgradeForm::OnCashierButtonClick);
    bind(Assistant1Button.Get(), &UpgradeForm::OnAssistant1ButtonClick);
    bind(Assistant2Button.Get(), &UpgradeForm::OnAssistant2ButtonClick);
    bind(Assistant3Button.Get(), &UpgradeForm::OnAssistant3ButtonClick);
    bind(Assistant4VideoButton.Get(), &UpgradeForm::OnAssistant4VideoButtonClick);
    bind(Assistant5VideoButton.Get(), &UpgradeForm::OnAssistant5VideoButtonClick);
    bind(UpgradeCapacityButton.Get(), &UpgradeForm::OnUpgradeCapacityButtonClick);
    bind(UpgradeChargeSpeedButton.Get(), &UpgradeForm::OnUpgradeChargeSpeedButtonClick);
    bind(UpgradeAssistantSpeedButton.Get(), &UpgradeForm::OnUpgradeAssistantSpeedButtonClick);
    bind(UpgradeAssistantCapacityButton.Get(), &UpgradeForm::OnUpgradeAssistantCapacityButtonClick);

    // Buttons the content binds by name (the close button).
    const std::map<std::string, void (UpgradeForm::*)()> named{{"OnCloseButtonClick", &UpgradeForm::OnCloseButtonClick}};
    // CloseButton is not in the list above, so it works only if its Handler text names
    // OnCloseButtonClick. A button already bound above should keep its Handler empty or it gets a
    // second listener.
    for (Button* b : gameObject().GetComponentsInChildren<Button>(true)) {
        if (b->Handler.empty()) continue;
        auto it = named.find(b->Handler);
        // An unknown name is logged and skipped, so one wrong entry in the content does not stop
        // the remaining buttons from being bound.
        if (it == named.end()) {
            Log::Warning("UpgradeForm: button '{}' names no handler '{}'", b->gameObject().name(), b->Handler);
            continue;
        }
        bind(b, it->second);
    }
}

void UpgradeForm::OnInit(const UserData& userData) {
    GuiForm::OnInit(userData);
    BindButtons();
}

void UpgradeForm::OnOpen(const UserData& userData) {
    GuiForm::OnOpen(userData);
    // Offers are rebuilt at every opening, not just in OnInit, because the level, the unlocks and
    // the player's values can change between two openings.
    InitData();
    MyAndroid::ShowDialogAd(0, false);
    Log::Info("UpgradeForm OnOpen Called!");
}

void UpgradeForm::InitData() {
    ShoppingGame* game = Store();
    // Without a store world the offers and buttons stay as they were; clicks still sell nothing,
    // because Sell and HireForVideo both stop when there is no world.
    if (!game) {
        Log::Warning("UpgradeForm: no store world to offer upgrades for");
        return;
    }
    // Runs before the unlock flags and upgrade values are read, so the offers below reflect
    // whatever it changes.
    game->LoadUserData();

    // Finds the record "Assistant1" to "Assistant3" by number and reads the field `pick` points
    // to. The offer is returned even when that assistant is already unlocked: only the button is
    // hidden, and `hired` further down needs the id to tell a hired assistant from a missing
    // record.
    auto hireOffer = [&](int n, game::AssistantConfig UpgradeConfig::*pick, Button* button, Text* label) {
        std::string type = "Assistant" + std::to_string(n);
        const UpgradeConfig* family = game->FindUpgrade(type);
        std::optional<game::AssistantConfig> offer;
        if (!family) Log::Warning("UpgradeForm: the level has no '{}' upgrade", type);
        else offer = family->*pick;
        if (offer) ShowPrice(label, offer->Price);
        // An empty offer hides the button too; the && keeps `offer->Id` from being read in that
        // case.
        ShowButton(button, offer && !game->IsUnlocked(offer->Id));
        return offer;
    };
    const UpgradeConfig* cashier = game->FindUpgrade("Cashier");
    // A record without its cashier part is treated like a missing record, so its CashierConfig is
    // never offered.
    if (cashier && !cashier->HasCashierConfig) cashier = nullptr;
    // Cleared first, so that a cashier offered by an earlier level cannot remain for sale when
    // this level has none.
    CashierConfig.reset();
    if (!cashier) Log::Warning("UpgradeForm: the level has no 'Cashier' upgrade");
    else CashierConfig = cashier->CashierConfig;
    if (CashierConfig) ShowPrice(CashierPriceLabel.Get(), CashierConfig->Price);
    ShowButton(CashierButton.Get(), CashierConfig && !game->IsUnlocked(CashierConfig->Id));
    AssistantConfig1 = hireOffer(1, &UpgradeConfig::AssistantConfig1, Assistant1Button.Get(), Assistant1PriceLabel.Get());
    AssistantConfig2 = hireOffer(2, &UpgradeConfig::AssistantConfig2, Assistant2Button.Get(), Assistant2PriceLabel.Get());
    AssistantConfig3 = hireOffer(3, &UpgradeConfig::AssistantConfig3, Assistant3Button.Get(), Assistant3PriceLabel.Get());

    // These two have no offer and no price; the unlock flag alone decides whether the button
    // shows.
    ShowButton(Assistant4VideoButton.Get(), !game->IsUnlocked(game->Assistant4Id));
    ShowButton(Assistant5VideoButton.Get(), !game->IsUnlocked(game->Assistant5Id));

    CharacterComponent* player = Player();
    const UpgradeConfig* capacity = game->FindUpgrade("PlayerCapacity");
    const UpgradeConfig* storage = game->FindUpgrade("Storage");
    const UpgradeConfig* speed = game->FindUpgrade("AssistantSpeed");
    const UpgradeConfig* carry = game->FindUpgrade("AssistantCapacity");
    // Capacity and charge speed belong to the player, the other two values to the store world.
    // Without a player the first two offers are empty and their buttons hide, while the assistant
    // upgrades still work. With MaxCapacity 4 and tiers 4, 6 and 8, the offer is 6.
    PlayerCapacityConfig = capacity && player ? NextCapacity(capacity->PlayerCapacityConfig, player->MaxCapacity) : std::nullopt;
    ChargeSpeedConfig = storage && player ? NextChargeLevel(storage->StorageConfig.ChargeSpeedList, player->ChargeSpeed) : std::nullopt;
    AssistantSpeedConfig = speed ? NextSpeed(speed->AssistantSpeedConfig, game->AssistantSpeed) : std::nullopt;
    AssistantCapacityConfig = carry ? NextCapacity(carry->AssistantCapacityConfig, game->AssistantCapacity) : std::nullopt;
    // An empty offer here means either the top tier or a missing record; both hide the button, and
    // the label keeps its old text unseen.
    auto levelItem = [](const auto& offer, Button* button, Text* label) {
        if (offer) ShowPrice(label, offer->Price);
        ShowButton(button, offer.has_value());
    };
    levelItem(PlayerCapacityConfig, UpgradeCapacityButton.Get(), UpgradeCapacityPriceLabel.Get());
    levelItem(ChargeSpeedConfig, UpgradeChargeSpeedButton.Get(), UpgradeChargeSpeedPriceLabel.Get());
    levelItem(AssistantSpeedConfig, UpgradeAssistantSpeedButton.Get(), UpgradeAssistantSpeedPriceLabel.Get());
    levelItem(AssistantCapacityConfig, UpgradeAssistantCapacityButton.Get(), UpgradeAssistantCapacityPriceLabel.Get());

    // What each item does, now and next, or that it is done.
    auto hired = [&](const auto& offer) { return offer && game->IsUnlocked(offer->Id); };
    PanelItem::ShowHire(CashierButton.Get(), "UI.Upgrade.Info.Cashier", hired(CashierConfig));
    PanelItem::ShowHire(Assistant1Button.Get(), "UI.Upgrade.Info.Assistant", hired(AssistantConfig1));
    PanelItem::ShowHire(Assistant2Button.Get(), "UI.Upgrade.Info.Assistant", hired(AssistantConfig2));
    PanelItem::ShowHire(Assistant3Button.Get(), "UI.Upgrade.Info.Assistant", hired(AssistantConfig3));
    PanelItem::ShowHire(Assistant4VideoButton.Get(), "UI.Upgrade.Info.Assistant", game->IsUnlocked(game->Assistant4Id));
    PanelItem::ShowHire(Assistant5VideoButton.Get(), "UI.Upgrade.Info.Assistant", game->IsUnlocked(game->Assistant5Id));
    // Gives the next value as an optional double, so integer and float tiers can share one
    // ShowLevel call; an empty result stands for no next tier.
    auto value = [](const auto& offer, auto field) {
        return offer ? std::optional<double>((*offer).*field) : std::nullopt;
    };
    if (player) {
        PanelItem::ShowLevel(UpgradeCapacityButton.Get(), "UI.Upgrade.Info.PlayerCapacity", player->MaxCapacity,
                             value(PlayerCapacityConfig, &CapacityConfig::Capacity));
        PanelItem::ShowLevel(UpgradeChargeSpeedButton.Get(), "UI.Upgrade.Info.ChargeSpeed", player->ChargeSpeed,
                             value(ChargeSpeedConfig, &ChargeLevel::Speed));
    }
    PanelItem::ShowLevel(UpgradeAssistantSpeedButton.Get(), "UI.Upgrade.Info.AssistantSpeed", game->AssistantSpeed,
                         value(AssistantSpeedConfig, &SpeedConfig::Speed));
    PanelItem::ShowLevel(UpgradeAssistantCapacityButton.Get(), "UI.Upgrade.Info.AssistantCapacity", game->AssistantCapacity,
                         value(AssistantCapacityConfig, &CapacityConfig::Capacity));

    game->LoadCustomer();
    ShowTabs();
    // Comes last because it prices the offers computed above and reads which tab is open.
    UpdateButtonState();
}

// The pointer is switched off once at the start, and the calls below can only switch it on. If the
// capacity tier is affordable and the speed tier is not, the capacity call lights it and the speed
// call leaves it lit, so the order of the calls does not matter.
void UpgradeForm::UpdateButtonState() {
    if (Tab2Pointer) Tab2Pointer->SetActive(false);
    CharacterComponent* player = Player();
    // Too dear, every item but the cashier offers a video instead.
    auto mark = [&](const auto& offer, Button* button, bool secondTab, bool videoWhenTooDear = true) {
        // Without an offer there is no price to compare; InitData has already hidden that button.
        if (!offer) return;
        bool tooDear = PanelPurchase::TooDear(player, static_cast<int64_t>(offer->Price));
        PanelItem::ShowTooDear(button, tooDear, videoWhenTooDear);
        // The badge calls the player to the other tab; on the open tab it has done its work.
        const bool tab2Open = Tab2 && Tab2->ActiveSelf();
        if (secondTab && !tooDear && !tab2Open && Tab2Pointer) Tab2Pointer->SetActive(true);
    };
    // The last argument must agree with the video flag OnCashierButtonClick passes to Sell, or the
    // button would promise something the click does not do. The same holds for the default `true`
    // and the other items.
    mark(CashierConfig, CashierButton.Get(), false, false);
    mark(AssistantConfig1, Assistant1Button.Get(), false);
    mark(AssistantConfig2, Assistant2Button.Get(), false);
    mark(AssistantConfig3, Assistant3Button.Get(), false);
    mark(PlayerCapacityConfig, UpgradeCapacityButton.Get(), true);
    mark(ChargeSpeedConfig, UpgradeChargeSpeedButton.Get(), true);
    mark(AssistantSpeedConfig, UpgradeAssistantSpeedButton.Get(), true);
    mark(AssistantCapacityConfig, UpgradeAssistantCapacityButton.Get(), true);
}

void UpgradeForm::OnCloseButtonClick() {
    if (GameEntry::UI.Need()) GameEntry::UI->CloseUIForm(this);
}

// Tab2's active flag is the only record of which tab is open. When Tab2 is missing, the first tab
// counts as open.
void UpgradeForm::ShowTabs() {
    PanelPurchase::ShowTabs(Tab1Button.Get(), Tab2Button.Get(), Tab2 && Tab2->ActiveSelf());
}

// The tab objects are switched before the two calls below, since both read Tab2's active flag.
// Going back to this tab can light the pointer again if something on the second tab is affordable.
void UpgradeForm::OnTab1ButtonClick() {
    if (Tab1) Tab1->SetActive(true);
    if (Tab2) Tab2->SetActive(false);
    ShowTabs();
    UpdateButtonState();
}

// With Tab2 active, UpdateButtonState leaves the pointer off even when an upgrade is affordable.
void UpgradeForm::OnTab2ButtonClick() {
    if (Tab1) Tab1->SetActive(false);
    if (Tab2) Tab2->SetActive(true);
    ShowTabs();
    UpdateButtonState();
}

// The price and the grant are fixed at the click. `apply` may run later, after a video, so
// handlers must capture the values they sell by copy and use the world passed to them instead of
// reading this form's offers or calling Store again.
PanelPurchase::Result UpgradeForm::Sell(int64_t price, Button* button, bool videoWhenTooDear,
                                        std::function<void(ShoppingGame&)> apply) {
    ShoppingGame* game = Store();
    if (!game) return PanelPurchase::Result::Unavailable;
    PanelPurchase::Item item{"UpgradeForm", price, button, videoWhenTooDear, PanelPurchase::Shown::AtOnce};
    return PanelPurchase::Buy(Player(), item, PanelPurchase::ForStore(*game, std::move(apply)),
                              PanelPurchase::RebuildOf(*this));
}

void UpgradeForm::OnCashierButtonClick() {
    if (!CashierConfig) return;
    // The button hides once the cashier is hired; a click that still arrives
    // (a stale press, a driven button) must not sell the same cashier again.
    if (ShoppingGame* game = Store(); game && game->IsUnlocked(CashierConfig->Id)) return;
    Log::Info("OnCashierButtonClick##GameEntry.ShoppingGame.MainCharacter.Money:{},CashierConfig.Price:{}", Money(),
              CashierConfig->Price);
    // Too dear, the cashier offers no video.
    Sell(CashierConfig->Price, CashierButton.Get(), false, [id = CashierConfig->Id](ShoppingGame& game) {
        game.UnlockFunction(id);
        game.LoadCashier();
    });
}

// The three hire buttons differ only in their offer and button; `number` is used for the log line
// alone, where {0} fills both places it appears.
void UpgradeForm::BuyAssistant(const std::optional<game::AssistantConfig>& offer, Button* button, int number) {
    if (!offer) return;
    Log::Info("OnAssistant{0}ButtonClick##GameEntry.ShoppingGame.MainCharacter.Money:{1},AssistantConfig{0}.Price:{2}",
              number, Money(), offer->Price);
    Sell(offer->Price, button, true, [id = offer->Id](ShoppingGame& game) { UnlockAssistant(game, id); });
}

void UpgradeForm::OnAssistant1ButtonClick() { BuyAssistant(AssistantConfig1, Assistant1Button.Get(), 1); }
void UpgradeForm::OnAssistant2ButtonClick() { BuyAssistant(AssistantConfig2, Assistant2Button.Get(), 2); }
void UpgradeForm::OnAssistant3ButtonClick() { BuyAssistant(AssistantConfig3, Assistant3Button.Get(), 3); }

// Bypasses Sell because there is no price to charge: the video is the whole payment. The grant is
// the same UnlockAssistant that a paid hire uses.
void UpgradeForm::HireForVideo(int32_t id) {
    ShoppingGame* game = Store();
    if (!game) return;
    PanelPurchase::WatchVideo("UpgradeForm",
                              PanelPurchase::ForStore(*game, [id](ShoppingGame& g) { UnlockAssistant(g, id); }),
                              PanelPurchase::RebuildOf(*this));
}

void UpgradeForm::OnAssistant4VideoButtonClick() {
    // The id comes from the world open at the click and is passed by value, so the later grant
    // does not have to read it again.
    if (ShoppingGame* game = Store()) HireForVideo(game->Assistant4Id);
}
void UpgradeForm::OnAssistant5VideoButtonClick() {
    if (ShoppingGame* game = Store()) HireForVideo(game->Assistant5Id);
}

// The new value goes both to the live player, so it counts at once, and to the settings. The key
// holds no level number, so one saved capacity serves all levels.
void UpgradeForm::OnUpgradeCapacityButtonClick() {
    if (!PlayerCapacityConfig) return;
    Sell(PlayerCapacityConfig->Price, UpgradeCapacityButton.Get(), true,
         [capacity = PlayerCapacityConfig->Capacity](ShoppingGame& game) {
             // If the player is gone when the grant runs, the value is still saved below, so the
             // purchase is not lost.
             if (CharacterComponent* player = game.MainCharacter.Get()) player->MaxCapacity = capacity;
             if (GameEntry::Setting.Need()) GameEntry::Setting->SetInt(Constant::Setting::MaxCapacity, capacity);
         });
}

// Follows the capacity upgrade, but saves a float. The value is an interval, so each purchase
// lowers ChargeSpeed.
void UpgradeForm::OnUpgradeChargeSpeedButtonClick() {
    if (!ChargeSpeedConfig) return;
    Sell(ChargeSpeedConfig->Price, UpgradeChargeSpeedButton.Get(), true,
         [speed = ChargeSpeedConfig->Speed](ShoppingGame& game) {
             if (CharacterComponent* player = game.MainCharacter.Get()) player->ChargeSpeed = speed;
             if (GameEntry::Setting.Need()) GameEntry::Setting->SetFloat(Constant::Setting::ChargeSpeed, speed);
         });
}

// Assistant speed belongs to the store world, so no player is needed to apply it. The key includes
// the level number, so unlike the player's own values it is saved separately for each level.
void UpgradeForm::OnUpgradeAssistantSpeedButtonClick() {
    if (!AssistantSpeedConfig) return;
    Sell(AssistantSpeedConfig->Price, UpgradeAssistantSpeedButton.Get(), true,
         [speed = AssistantSpeedConfig->Speed](ShoppingGame& game) {
             game.AssistantSpeed = speed;
             // The level is read from the world that receives the upgrade, which keeps the key and
             // the changed value in the same level.
             PanelPurchase::SaveUpgradeValue(game, FormatKey(Constant::Setting::AssistantSpeed, game.Level), speed);
         });
}

// Changes the shared capacity in the store world rather than on one assistant, and saves it under
// a key for this level.
void UpgradeForm::OnUpgradeAssistantCapacityButtonClick() {
    if (!AssistantCapacityConfig) return;
    Sell(AssistantCapacityConfig->Price, UpgradeAssistantCapacityButton.Get(), true,
         [capacity = AssistantCapacityConfig->Capacity](ShoppingGame& game) {
             game.AssistantCapacity = capacity;
             PanelPurchase::SaveUpgradeValue(game, FormatKey(Constant::Setting::AssistantCapacity, game.Level), capacity);
         });
}

}  // namespace sk::game
