#pragma once
// The rows of the form table (content/DataTables/UIForm.json) the game opens
// by id. The HUD forms are opened by name and need none.
#include <cstdint>

namespace sk::game {

struct UIFormId {
    static constexpr int32_t UpgradeForm = 1;         // staff and the player's own abilities
    static constexpr int32_t VipUpgradeForm = 4;      // what governs the customers
    static constexpr int32_t VendingMachineForm = 7;  // one vending machine's stock and speed
    static constexpr int32_t LoadingForm = 8;         // covers a level change
};

}  // namespace sk::game
