#pragma once
// The panel of one vending machine: raises its till limit (stock) and
// shortens the interval at which it earns (speed). Each item offers the
// nearest configured tier; it is paid with money, or with a rewarded video
// while the money is short, and its button hides at the top tier. The video
// markers follow the purse every RefreshInterval frames while it is open.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/ui/UIElements.h"
#include "game/ui/GuiForm.h"
#include "game/model/UpgradeConfig.h"

namespace sk::game {

class VendingMachineComponent;
class ShoppingGame;

class VendingMachineForm : public GuiForm {
public:
    Ref<Button> CloseButton, UpgradeStockButton, UpgradeSpeedButton;
    Ref<Text> UpgradeStockPriceLabel, UpgradeSpeedPriceLabel;
    // The machine's locked-function id, taken from the open parameter.
    int32_t FunctionId = 0;
    std::optional<VendingMachineUpgradeConfig> VendingMachineStockConfig;
    std::optional<VendingMachineUpgradeConfig> VendingMachineSpeedConfig;
    // Frames between two refreshes of the video markers.
    int32_t RefreshInterval = 30;

    // Frames counted while open; keeps running across openings.
    int64_t Tick() const { return m_Tick; }
    // The machine of FunctionId, or null.
    VendingMachineComponent* FindMachine() const;
    static VendingMachineComponent* FindMachine(ShoppingGame& game, int32_t functionId);

    // Recomputes both offers, their price labels and video markers.
    void InitData();
    void UpdateButtonState();

    void OnCloseButtonClick();
    void OnUpgradeStockButtonClick();
    void OnUpgradeSpeedButtonClick();

    void OnInit(const UserData& userData) override;
    void OnOpen(const UserData& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    const char* TypeName() const override { return "VendingMachineForm"; }
    static void Reflect(FieldList<VendingMachineForm>& f);

private:
    void Buy(bool stock);
    // Puts `level` on the machine of `functionId` and into the level's saved upgrades.
    static void Apply(ShoppingGame& game, int32_t functionId, bool stock, const VendingMachineUpgradeConfig& level);
    int64_t m_Tick = 0;
};

}  // namespace sk::game
