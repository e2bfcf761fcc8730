#pragma once
// The panel in which the player raises what governs the customers: how many
// VIPs come, how much a VIP tips, how many goods a customer takes, how fast
// customers walk and the extra money of each sale. Each item offers the
// nearest configured tier above the current value; it is paid with money, or
// with a rewarded video while the money is short, and its button hides once
// the value is at its top tier.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ui/UIElements.h"
#include "game/ui/GuiForm.h"
#include "game/model/UpgradeConfig.h"

namespace sk::game {

class ShoppingGame;

class VipUpgradeForm : public GuiForm {
public:
    Ref<Button> CloseButton;
    Ref<Button> Tab1Button, Tab2Button;
    Ref<GameObject> Tab1, Tab2;
    Ref<Button> UpgradeVipCountButton, UpgradeVipTipsButton, UpgradeCapacityButton, UpgradeSpeedButton,
        UpgradeExtraMoneyButton;
    Ref<Text> UpgradeVipCountLabel, UpgradeVipTipsPriceLabel, UpgradeCapacityPriceLabel, UpgradeSpeedPriceLabel,
        UpgradeExtraMoneyPriceLabel;

    // Current offers; none once the value is at its top tier.
    std::optional<game::VipCountConfig> VipCountConfig;
    std::optional<TipsConfig> VipTipsConfig;
    std::optional<CapacityConfig> CustomerCapacityConfig;
    std::optional<SpeedConfig> CustomerSpeedConfig;
    std::optional<TipsConfig> ExtraMoneyConfig;

    // Recomputes every offer, price label and video marker.
    void InitData();

    void OnCloseButtonClick();
    void OnTab1ButtonClick();
    void OnTab2ButtonClick();
    void OnUpgradeVipCountButtonClick();
    void OnUpgradeVipTipsButtonClick();
    void OnUpgradeCapacityButtonClick();
    void OnUpgradeSpeedButtonClick();
    void OnUpgradeExtraMoneyButtonClick();

    void OnInit(const UserData& userData) override;
    void OnOpen(const UserData& userData) override;
    const char* TypeName() const override { return "VipUpgradeForm"; }
    static void Reflect(FieldList<VipUpgradeForm>& f);

private:
    enum class Item { VipCount, VipTips, CustomerCapacity, CustomerSpeed, ExtraMoney };
    // The offer's price, or none while the item has no offer.
    std::optional<int64_t> OfferPrice(Item item) const;
    Button* ItemButton(Item item) const;
    void Buy(Item item);
    // What buying the current offer gives: its value into the store world and
    // the level's saved upgrades. Empty while the item has no offer.
    std::function<void(ShoppingGame&)> Grant(Item item) const;
    void ShowOffer(Button* button, Text* label, std::optional<int64_t> price);
    void UpdateButtonState();
};

}  // namespace sk::game
