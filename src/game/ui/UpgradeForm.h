#pragma once
// The panel where the player spends money on staff and on their own
// abilities. The first tab hires the cashier and the assistants; the second
// raises four values one tier at a time. An item the purse cannot pay shows
// greyed with its video mark, and pressing it then asks for a rewarded video
// instead; the cashier alone offers nothing when too dear: greyed without a
// video mark, it shakes when pressed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/GuiForm.h"
#include "game/model/UpgradeConfig.h"
#include "game/ui/PanelPurchase.h"

namespace sk::game {

class ShoppingGame;
class CharacterComponent;

class UpgradeForm : public GuiForm {
public:
    // Authored references.
    Ref<Button> CloseButton;
    Ref<Button> Tab1Button, Tab2Button;
    Ref<GameObject> Tab1, Tab2;
    Ref<GameObject> Tab2Pointer;
    Ref<Button> CashierButton, Assistant1Button, Assistant2Button, Assistant3Button;
    Ref<Button> Assistant4VideoButton, Assistant5VideoButton;
    Ref<Button> UpgradeCapacityButton, UpgradeChargeSpeedButton, UpgradeAssistantSpeedButton,
        UpgradeAssistantCapacityButton;
    Ref<Text> CashierPriceLabel, Assistant1PriceLabel, Assistant2PriceLabel, Assistant3PriceLabel;
    Ref<Text> UpgradeCapacityPriceLabel, UpgradeChargeSpeedPriceLabel, UpgradeAssistantSpeedPriceLabel,
        UpgradeAssistantCapacityPriceLabel;

    // The current offers, recomputed on every rebuild; none when sold or complete.
    std::optional<game::CashierConfig> CashierConfig;
    std::optional<game::AssistantConfig> AssistantConfig1, AssistantConfig2, AssistantConfig3;
    std::optional<CapacityConfig> PlayerCapacityConfig;
    std::optional<ChargeLevel> ChargeSpeedConfig;
    std::optional<SpeedConfig> AssistantSpeedConfig;
    std::optional<CapacityConfig> AssistantCapacityConfig;

    // Next tiers: the nearest tier strictly better than `current`; among
    // equal values the one listed first. None when the family is complete.
    static std::optional<CapacityConfig> NextCapacity(const std::vector<CapacityConfig>& tiers, int32_t current);
    static std::optional<ChargeLevel> NextChargeLevel(const std::vector<ChargeLevel>& tiers, float current);
    static std::optional<SpeedConfig> NextSpeed(const std::vector<SpeedConfig>& tiers, float current);

    // Re-reads the store and the player, recomputes every offer and the buttons.
    void InitData();
    void UpdateButtonState();

    void OnCloseButtonClick();
    void OnTab1ButtonClick();
    void OnTab2ButtonClick();
    void OnCashierButtonClick();
    void OnAssistant1ButtonClick();
    void OnAssistant2ButtonClick();
    void OnAssistant3ButtonClick();
    void OnAssistant4VideoButtonClick();
    void OnAssistant5VideoButtonClick();
    void OnUpgradeCapacityButtonClick();
    void OnUpgradeChargeSpeedButtonClick();
    void OnUpgradeAssistantSpeedButtonClick();
    void OnUpgradeAssistantCapacityButtonClick();

    void OnInit(const UserData& userData) override;
    void OnOpen(const UserData& userData) override;
    const char* TypeName() const override { return "UpgradeForm"; }
    static void Reflect(FieldList<UpgradeForm>& f);

private:
    void BindButtons();
    // Marks the open tab as selected and the other as not.
    void ShowTabs();
    // Sells one item through the panels' shared rules (charged at once);
    // `apply` gives it to the store world that was open at the click.
    PanelPurchase::Result Sell(int64_t price, Button* button, bool videoWhenTooDear,
                               std::function<void(ShoppingGame&)> apply);
    void BuyAssistant(const std::optional<game::AssistantConfig>& offer, Button* button, int number);
    void HireForVideo(int32_t id);
};

}  // namespace sk::game
