#include "game/ui/VipUpgradeForm.h"

#include "game/services/ADComponent.h"
#include "game/services/MyAndroid.h"
#include "game/characters/CustomerManager.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/FormManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"
#include "game/model/Constant.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

// The qualifying tier with the smallest value; on a tie the one listed first.
template <class T, class V, class Q>
std::optional<T> NearestAbove(const std::vector<T>& tiers, V value, Q qualifies) {
    const T* best = nullptr;
    for (const T& t : tiers)
        if (qualifies(t) && (!best || value(t) < value(*best))) best = &t;
    return best ? std::optional<T>(*best) : std::nullopt;
}

const UpgradeConfig* Family(ShoppingGame* game, const char* key) {
    const UpgradeConfig* f = game->FindUpgrade(key);
    if (!f) Log::Warning("VipUpgradeForm: the level has no upgrade record '{}'", key);
    return f;
}

CharacterComponent* Player() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    return game ? game->MainCharacter : nullptr;
}

// Writes one upgrade value of the current level and saves them all.
void SaveUpgradeValue(ShoppingGame* game, const char* pattern, double value) {
    if (UpgradeItem* item = game->GetUpgradeItem(pattern)) item->Value = value;
    else game->UpgradeItems[FormatKey(pattern, game->Level, game->Level)].Value = value;
    game->SaveUpgradeItems();
}

GameObject* VideoMarker(Button* button) {
    if (!button) return nullptr;
    for (auto& child : button->gameObject().Children())
        if (child->name() == "VideoButton") return child.get();
    return nullptr;
}

}  // namespace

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
    InitData();
    MyAndroid::ShowDialogAd(0, false);
}

void VipUpgradeForm::OnCloseButtonClick() { Close(true); }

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
    game->LoadUserData();
    game->LoadVipUpgrade();
    game->LoadCustomer();

    VipCountConfig.reset();
    VipTipsConfig.reset();
    CustomerCapacityConfig.reset();
    CustomerSpeedConfig.reset();
    ExtraMoneyConfig.reset();
    if (const UpgradeConfig* f = Family(game, "VipCount")) {
        const int32_t current = game->CustomerManager->VipCount;
        VipCountConfig = NearestAbove(
            f->VipCountConfig, [](const game::VipCountConfig& t) { return t.Count; },
            [&](const game::VipCountConfig& t) { return t.Count > current; });
    }
    if (const UpgradeConfig* f = Family(game, "VipTips")) {
        const int64_t current = game->VipTips;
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

    ShowOffer(UpgradeVipCountButton.Get(), UpgradeVipCountLabel.Get(), OfferPrice(Item::VipCount));
    ShowOffer(UpgradeVipTipsButton.Get(), UpgradeVipTipsPriceLabel.Get(), OfferPrice(Item::VipTips));
    ShowOffer(UpgradeCapacityButton.Get(), UpgradeCapacityPriceLabel.Get(), OfferPrice(Item::CustomerCapacity));
    ShowOffer(UpgradeSpeedButton.Get(), UpgradeSpeedPriceLabel.Get(), OfferPrice(Item::CustomerSpeed));
    ShowOffer(UpgradeExtraMoneyButton.Get(), UpgradeExtraMoneyPriceLabel.Get(), OfferPrice(Item::ExtraMoney));
    UpdateButtonState();
}

void VipUpgradeForm::ShowOffer(Button* button, Text* label, std::optional<int64_t> price) {
    if (price && label) label->Value = Extensions::FormatNumber(*price, 0);
    if (button) button->gameObject().SetActive(price.has_value());
}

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
        if (!price) continue;
        if (GameObject* marker = VideoMarker(button)) marker->SetActive(player->Money < *price);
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
    return std::nullopt;
}

void VipUpgradeForm::OnUpgradeVipCountButtonClick() { Buy(Item::VipCount); }
void VipUpgradeForm::OnUpgradeVipTipsButtonClick() { Buy(Item::VipTips); }
void VipUpgradeForm::OnUpgradeCapacityButtonClick() { Buy(Item::CustomerCapacity); }
void VipUpgradeForm::OnUpgradeSpeedButtonClick() { Buy(Item::CustomerSpeed); }
void VipUpgradeForm::OnUpgradeExtraMoneyButtonClick() { Buy(Item::ExtraMoney); }

// The reward comes only for a video watched to its end; it is applied even
// when the panel has been closed meanwhile, and the closed panel is rebuilt.
void VipUpgradeForm::PlayVideoThen(std::function<void(VipUpgradeForm&)> apply) {
    if (!GameEntry::AD) {
        Log::Warning("VipUpgradeForm: no ad service to play a video");
        return;
    }
    Ref<Component> self(this);
    GameEntry::AD->PlayVideo(ADResultCallbacks([self, apply](const ADResult& result) {
        if (result.Code != 0) return;
        auto* form = static_cast<VipUpgradeForm*>(self.Get());
        if (!form) return;
        apply(*form);
        form->InitData();
    }));
}

void VipUpgradeForm::Buy(Item item) {
    CharacterComponent* player = Player();
    std::optional<int64_t> price = OfferPrice(item);
    if (!player || !price) return;
    if (player->Money < *price) {
        PlayVideoThen([item](VipUpgradeForm& form) { form.Apply(item); });
        return;
    }
    // A free tier costs nothing; the purse refuses a change of zero.
    if (*price > 0 && !player->AddMoney(-*price)) {
        // The shown purse may still be counting down from the last purchase.
        Log::Info("VipUpgradeForm: the balance {} cannot pay {}", player->TempMoney, *price);
        return;
    }
    Apply(item);
    InitData();
}

void VipUpgradeForm::Apply(Item item) {
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game) return;
    switch (item) {
        case Item::VipCount:
            if (!VipCountConfig) return;
            game->CustomerManager->VipCount = VipCountConfig->Count;
            SaveUpgradeValue(game, Constant::Setting::VipPopularity, VipCountConfig->Count);
            break;
        case Item::VipTips:
            if (!VipTipsConfig) return;
            game->VipTips = VipTipsConfig->Amount;
            SaveUpgradeValue(game, Constant::Setting::VipTips, static_cast<double>(VipTipsConfig->Amount));
            break;
        case Item::CustomerCapacity:
            if (!CustomerCapacityConfig) return;
            game->CustomerCapacity = CustomerCapacityConfig->Capacity;
            SaveUpgradeValue(game, Constant::Setting::CustomerCapacity, CustomerCapacityConfig->Capacity);
            break;
        case Item::CustomerSpeed:
            if (!CustomerSpeedConfig) return;
            game->CustomerSpeed = CustomerSpeedConfig->Speed;
            SaveUpgradeValue(game, Constant::Setting::CustomerSpeed, CustomerSpeedConfig->Speed);
            break;
        case Item::ExtraMoney:
            if (!ExtraMoneyConfig) return;
            game->ExtraMoney = ExtraMoneyConfig->Amount;
            SaveUpgradeValue(game, Constant::Setting::ExtraMoney, static_cast<double>(ExtraMoneyConfig->Amount));
            break;
    }
}

}  // namespace sk::game
