/*
 * Sells stock and speed upgrades for one vending machine, chosen by the FunctionId that arrives
 * with OnOpen. InitData finds the machine, picks the next tier of each kind and shows it; OnUpdate
 * refreshes the price marks at intervals while the panel is open. A click goes through Buy to
 * PanelPurchase, which later runs Apply on the store world. Apply works without the form, from
 * values copied at the click, so a late video reward still reaches the right machine.
 */
#include "game/ui/VendingMachineForm.h"

#include <memory>

#include "game/services/MyAndroid.h"
#include "game/store/CharacterComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/model/VendingMachineFormData.h"
#include "game/services/GameEntry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/ui/PanelItem.h"
#include "game/ui/PanelPurchase.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

// Null when there is no store world or no main character.
CharacterComponent* Player() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    return game ? game->MainCharacter.Get() : nullptr;
}


// The tier of `type` nearest past `current`: the smallest value above it
// for the stock, the largest below it for the speed; ties go to the first listed.
std::optional<VendingMachineUpgradeConfig> NextTier(const std::vector<VendingMachineUpgradeConfig>& tiers,
                                                    const char* type, double current, bool upward) {
    // Upward from 10 with tiers 30, 20, 20: 30 is taken, the first 20 replaces it, and the second
    // 20 is not smaller, so the first stays.
    const VendingMachineUpgradeConfig* best = nullptr;
    for (const auto& t : tiers) {
        // Stock and speed tiers share one list, so the type must be checked before the values can
        // be compared.
        if (t.UpgradeType != type) continue;
        if (upward ? !(t.Value > current) : !(t.Value < current)) continue;
        if (!best || (upward ? t.Value < best->Value : t.Value > best->Value)) best = &t;
    }
    return best ? std::optional<VendingMachineUpgradeConfig>(*best) : std::nullopt;
}

// Without an offer the label keeps its old price, which nobody sees because the button is hidden.
void ShowOffer(Button* button, Text* label, const std::optional<VendingMachineUpgradeConfig>& offer) {
    if (offer && label) label->Value = Extensions::FormatNumber(offer->Price, 0);
    if (button) button->gameObject().SetActive(offer.has_value());
}

}  // namespace

void VendingMachineForm::Reflect(FieldList<VendingMachineForm>& f) {
    f("CloseButton", &VendingMachineForm::CloseButton)("UpgradeStockButton", &VendingMachineForm::UpgradeStockButton)(
        "UpgradeSpeedButton", &VendingMachineForm::UpgradeSpeedButton)(
        "UpgradeStockPriceLabel", &VendingMachineForm::UpgradeStockPriceLabel)(
        "UpgradeSpeedPriceLabel", &VendingMachineForm::UpgradeSpeedPriceLabel)(
        "RefreshInterval", &VendingMachineForm::RefreshInterval);
}

void VendingMachineForm::OnInit(const UserData& userData) {
    GuiForm::OnInit(userData);
    // OnUpdate uses this value as a divisor, so zero must be replaced before the first update.
    if (RefreshInterval <= 0) {
        Log::Warning("VendingMachineForm: RefreshInterval {} is not a frame count; 30 is used", RefreshInterval);
        RefreshInterval = 30;
    }
    Ref<Component> self(this);
    auto bind = [&](Button* button, void (VendingMachineForm::*fn)()) {
        if (!button) return;
        // The listener looks the form up through a Ref at each click and does nothing if the Ref
        // is empty.
        button->AddListener([self, fn] {
            if (auto* form = static_cast<VendingMachineForm*>(self.Get())) (form->*fn)();
        });
    };
    bind(CloseButton.Get(), &VendingMachineForm::OnCloseButtonClick);
    bind(UpgradeStockButton.Get(), &VendingMachineForm::OnUpgradeStockButtonClick);
    bind(UpgradeSpeedButton.Get(), &VendingMachineForm::OnUpgradeSpeedButtonClick);
}

void VendingMachineForm::OnOpen(const UserData& userData) {
    GuiForm::OnOpen(userData);
    // The pointer form of any_cast gives null for another type instead of throwing, and `*data`
    // also turns away an empty shared_ptr. FunctionId must be set before InitData, which finds the
    // machine by it.
    if (auto* data = std::any_cast<std::shared_ptr<VendingMachineFormData>>(&userData); data && *data)
        FunctionId = (*data)->FunctionId;
    else
        Log::Warning("VendingMachineForm: opened without a machine; keeps function {}", FunctionId);
    InitData();
    MyAndroid::ShowDialogAd(0, false);
}

void VendingMachineForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    GuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    ++m_Tick;
    // At an interval of 30 the marks refresh on ticks 30, 60 and so on, so money earned while the
    // panel is open shows up. The offers themselves are not recomputed here.
    if (m_Tick % RefreshInterval == 0) UpdateButtonState();
}

void VendingMachineForm::OnCloseButtonClick() { Close(true); }

// Looks up the machine this panel shows now. The overload below takes the world and the id
// instead, so that Apply can use it without a form.
VendingMachineComponent* VendingMachineForm::FindMachine() const {
    ShoppingGame* game = GameEntry::ShoppingGame;
    return game ? FindMachine(*game, FunctionId) : nullptr;
}

// Stops at the first entry with this id. The result is null when no entry matches, when its target
// object is gone, or when the target has no VendingMachineComponent.
VendingMachineComponent* VendingMachineForm::FindMachine(ShoppingGame& game, int32_t functionId) {
    for (const ActivityConfig* a : game.LockedFunctions()) {
        if (!a->HasLockedFunctionConfig || a->LockedFunctionConfig.Id != functionId) continue;
        GameObject* target = a->LockedFunctionConfig.TargetObject.Get();
        return target ? target->GetComponent<VendingMachineComponent>() : nullptr;
    }
    return nullptr;
}

void VendingMachineForm::InitData() {
    // Both offers are cleared first, so a missing machine or record hides both buttons instead of
    // leaving the tiers of the machine shown before.
    VendingMachineStockConfig.reset();
    VendingMachineSpeedConfig.reset();
    ShoppingGame* game = GameEntry::ShoppingGame;
    VendingMachineComponent* machine = FindMachine();
    const UpgradeConfig* family = game ? game->FindUpgrade("VendingMachineUpgrade") : nullptr;
    if (!machine) Log::Warning("VendingMachineForm: no vending machine behind function {}", FunctionId);
    else if (!family) Log::Warning("VendingMachineForm: the level has no upgrade record 'VendingMachineUpgrade'");
    if (machine && family) {
        const auto& tiers = family->VendingMachineUpgradeConfig;
        // The two kinds move in opposite directions: stock grows, while speed takes the nearest
        // smaller value. From speed 3.0 with tiers 2.0 and 2.5 the offer is 2.5.
        VendingMachineStockConfig = NextTier(tiers, "Capacity", static_cast<double>(machine->Capacity), true);
        VendingMachineSpeedConfig = NextTier(tiers, "Speed", machine->Speed, false);
    }
    ShowOffer(UpgradeStockButton.Get(), UpgradeStockPriceLabel.Get(), VendingMachineStockConfig);
    ShowOffer(UpgradeSpeedButton.Get(), UpgradeSpeedPriceLabel.Get(), VendingMachineSpeedConfig);
    // What each item does, now and next, or that the machine is at its top tier.
    if (machine) {
        // An empty result tells ShowLevel that there is no next tier.
        auto next = [](const auto& offer) { return offer ? std::optional<double>(offer->Value) : std::nullopt; };
        PanelItem::ShowLevel(UpgradeStockButton.Get(), "UI.VendingMachine.Info.Stock", static_cast<double>(machine->Capacity),
                             next(VendingMachineStockConfig));
        PanelItem::ShowLevel(UpgradeSpeedButton.Get(), "UI.VendingMachine.Info.Speed", machine->Speed,
                             next(VendingMachineSpeedConfig));
    }
    UpdateButtonState();
}

void VendingMachineForm::UpdateButtonState() {
    CharacterComponent* player = Player();
    // Without a player there is no purse to compare, so the marks stay as they are.
    if (!player) return;
    if (VendingMachineStockConfig)
        PanelItem::ShowTooDear(UpgradeStockButton.Get(), PanelPurchase::TooDear(player, VendingMachineStockConfig->Price), true);
    if (VendingMachineSpeedConfig)
        PanelItem::ShowTooDear(UpgradeSpeedButton.Get(), PanelPurchase::TooDear(player, VendingMachineSpeedConfig->Price), true);
}

void VendingMachineForm::OnUpgradeStockButtonClick() { Buy(true); }
void VendingMachineForm::OnUpgradeSpeedButtonClick() { Buy(false); }

// `offer` refers to a form member that InitData resets, so the purchase works from the copy in
// `level`. The lambda captures values only and no `this`, which lets the grant run after the form
// is gone.
void VendingMachineForm::Buy(bool stock) {
    const auto& offer = stock ? VendingMachineStockConfig : VendingMachineSpeedConfig;
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game || !offer) return;
    // The machine and the tier are taken now: a video's reward may come after
    // the panel was reopened for another machine, or destroyed.
    const VendingMachineUpgradeConfig level = *offer;
    const int32_t functionId = FunctionId;
    PanelPurchase::Item sold{"VendingMachineForm", level.Price, stock ? UpgradeStockButton.Get() : UpgradeSpeedButton.Get(),
                             true, PanelPurchase::Shown::Counted};
    PanelPurchase::Buy(Player(), sold,
                       PanelPurchase::ForStore(*game, [stock, level, functionId](ShoppingGame& g) {
                           Apply(g, functionId, stock, level);
                       }),
                       PanelPurchase::RebuildOf(*this));
}

// Finds the machine again by id, because time may have passed since the click. If it is not found,
// nothing is changed or saved.
void VendingMachineForm::Apply(ShoppingGame& game, int32_t functionId, bool stock, const VendingMachineUpgradeConfig& level) {
    VendingMachineComponent* machine = FindMachine(game, functionId);
    if (!machine) {
        Log::Warning("VendingMachineForm: no vending machine behind function {} to upgrade", functionId);
        return;
    }
    // The stock key carries the level number twice: every machine of a level
    // shares the saved stock, while the speed is kept per machine.
    std::string key;
    if (stock) {
        // Tier values are stored as floating point; the cast drops any fraction, so 12.5 would
        // give a capacity of 12.
        machine->Capacity = static_cast<int64_t>(level.Value);
        key = FormatKey(Constant::Setting::VendingMachineCapacity, game.Level, functionId);
    } else {
        machine->Speed = level.Value;
        key = FormatKey(Constant::Setting::VendingMachineSpeed, game.Level, functionId);
    }
    // Called after the new capacity or speed is set, so it runs with the upgraded machine.
    machine->RefreshMoney();
    PanelPurchase::SaveUpgradeValue(game, key, level.Value);
}

}  // namespace sk::game
