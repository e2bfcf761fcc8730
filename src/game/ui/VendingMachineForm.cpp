#include "game/ui/VendingMachineForm.h"

#include <memory>

#include "game/services/ADComponent.h"
#include "game/services/MyAndroid.h"
#include "game/store/CharacterComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/model/VendingMachineFormData.h"
#include "game/services/GameEntry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

CharacterComponent* Player() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    return game ? game->MainCharacter : nullptr;
}

GameObject* VideoMarker(Button* button) {
    if (!button) return nullptr;
    for (auto& child : button->gameObject().Children())
        if (child->name() == "VideoButton") return child.get();
    return nullptr;
}

// The tier of `type` nearest past `current`: the smallest value above it
// for the stock, the largest below it for the speed; ties go to the first listed.
std::optional<VendingMachineUpgradeConfig> NextTier(const std::vector<VendingMachineUpgradeConfig>& tiers,
                                                    const char* type, double current, bool upward) {
    const VendingMachineUpgradeConfig* best = nullptr;
    for (const auto& t : tiers) {
        if (t.UpgradeType != type) continue;
        if (upward ? !(t.Value > current) : !(t.Value < current)) continue;
        if (!best || (upward ? t.Value < best->Value : t.Value > best->Value)) best = &t;
    }
    return best ? std::optional<VendingMachineUpgradeConfig>(*best) : std::nullopt;
}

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
    if (RefreshInterval <= 0) {
        Log::Warning("VendingMachineForm: RefreshInterval {} is not a frame count; 30 is used", RefreshInterval);
        RefreshInterval = 30;
    }
    Ref<Component> self(this);
    auto bind = [&](Button* button, void (VendingMachineForm::*fn)()) {
        if (!button) return;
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
    if (m_Tick % RefreshInterval == 0) UpdateButtonState();
}

void VendingMachineForm::OnCloseButtonClick() { Close(true); }

VendingMachineComponent* VendingMachineForm::FindMachine() const {
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game) return nullptr;
    for (const ActivityConfig* a : game->LockedFunctions()) {
        if (!a->HasLockedFunctionConfig || a->LockedFunctionConfig.Id != FunctionId) continue;
        GameObject* target = a->LockedFunctionConfig.TargetObject.Get();
        return target ? target->GetComponent<VendingMachineComponent>() : nullptr;
    }
    return nullptr;
}

void VendingMachineForm::InitData() {
    VendingMachineStockConfig.reset();
    VendingMachineSpeedConfig.reset();
    ShoppingGame* game = GameEntry::ShoppingGame;
    VendingMachineComponent* machine = FindMachine();
    const UpgradeConfig* family = game ? game->FindUpgrade("VendingMachineUpgrade") : nullptr;
    if (!machine) Log::Warning("VendingMachineForm: no vending machine behind function {}", FunctionId);
    else if (!family) Log::Warning("VendingMachineForm: the level has no upgrade record 'VendingMachineUpgrade'");
    if (machine && family) {
        const auto& tiers = family->VendingMachineUpgradeConfig;
        VendingMachineStockConfig = NextTier(tiers, "Capacity", static_cast<double>(machine->Capacity), true);
        VendingMachineSpeedConfig = NextTier(tiers, "Speed", machine->Speed, false);
    }
    ShowOffer(UpgradeStockButton.Get(), UpgradeStockPriceLabel.Get(), VendingMachineStockConfig);
    ShowOffer(UpgradeSpeedButton.Get(), UpgradeSpeedPriceLabel.Get(), VendingMachineSpeedConfig);
    UpdateButtonState();
}

void VendingMachineForm::UpdateButtonState() {
    CharacterComponent* player = Player();
    if (!player) return;
    if (VendingMachineStockConfig)
        if (GameObject* marker = VideoMarker(UpgradeStockButton.Get()))
            marker->SetActive(player->Money < VendingMachineStockConfig->Price);
    if (VendingMachineSpeedConfig)
        if (GameObject* marker = VideoMarker(UpgradeSpeedButton.Get()))
            marker->SetActive(player->Money < VendingMachineSpeedConfig->Price);
}

void VendingMachineForm::OnUpgradeStockButtonClick() { Buy(true); }
void VendingMachineForm::OnUpgradeSpeedButtonClick() { Buy(false); }

// The reward comes only for a video watched to its end; it is applied even
// when the panel has been closed meanwhile, and the closed panel is rebuilt.
void VendingMachineForm::PlayVideoThen(std::function<void(VendingMachineForm&)> apply) {
    if (!GameEntry::AD) {
        Log::Warning("VendingMachineForm: no ad service to play a video");
        return;
    }
    Ref<Component> self(this);
    GameEntry::AD->PlayVideo(ADResultCallbacks([self, apply](const ADResult& result) {
        if (result.Code != 0) return;
        auto* form = static_cast<VendingMachineForm*>(self.Get());
        if (!form) return;
        apply(*form);
        form->InitData();
    }));
}

void VendingMachineForm::Buy(bool stock) {
    const auto& offer = stock ? VendingMachineStockConfig : VendingMachineSpeedConfig;
    CharacterComponent* player = Player();
    if (!player || !offer) return;
    const VendingMachineUpgradeConfig level = *offer;
    if (player->Money < level.Price) {
        PlayVideoThen([stock, level](VendingMachineForm& form) { form.Apply(stock, level); });
        return;
    }
    // A free tier costs nothing; the purse refuses a change of zero.
    if (level.Price > 0 && !player->AddMoney(-level.Price)) {
        Log::Info("VendingMachineForm: the balance {} cannot pay {}", player->TempMoney, level.Price);
        return;
    }
    Apply(stock, level);
    InitData();
}

void VendingMachineForm::Apply(bool stock, const VendingMachineUpgradeConfig& level) {
    ShoppingGame* game = GameEntry::ShoppingGame;
    VendingMachineComponent* machine = FindMachine();
    if (!game || !machine) {
        Log::Warning("VendingMachineForm: no vending machine behind function {} to upgrade", FunctionId);
        return;
    }
    // The stock key carries the level number twice: every machine of a level
    // shares the saved stock, while the speed is kept per machine.
    std::string key;
    if (stock) {
        machine->Capacity = static_cast<int64_t>(level.Value);
        key = FormatKey(Constant::Setting::VendingMachineCapacity, game->Level, FunctionId);
    } else {
        machine->Speed = level.Value;
        key = FormatKey(Constant::Setting::VendingMachineSpeed, game->Level, FunctionId);
    }
    machine->RefreshMoney();
    game->UpgradeItems[key].Value = level.Value;
    game->SaveUpgradeItems();
}

}  // namespace sk::game
