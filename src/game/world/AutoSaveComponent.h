#pragma once
// Saves shelf contents every SaveInterval frames, and desk money in every
// frame that changed it. A periodic save whose shelves and desk are as last
// written leaves the save alone (and allocates nothing).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "game/model/ItemCapacityModel.h"
#include "game/world/IslandComponent.h"

namespace sk::game {

class AutoSaveComponent : public IslandComponent {
public:
    int32_t SaveInterval = 300;
    void Start() override;
    void LateUpdate() override;
    void SaveUserData();
    int64_t Tick() const { return m_Tick; }
    const char* TypeName() const override { return "AutoSaveComponent"; }
    static void Reflect(FieldList<AutoSaveComponent>& f) { f("SaveInterval", &AutoSaveComponent::SaveInterval); }

private:
    bool DeskMoneyChanged() const;

    int64_t m_Tick = 0;
    // The shelves and desk as gathered now, and as last written under m_Key
    // (kept between saves, so gathering them allocates nothing).
    std::vector<ItemCapacityModel> m_List;
    std::vector<ItemCapacityModel> m_Written;
    std::string m_Key;
    int32_t m_KeyLevel = -1;
    bool m_HasWritten = false;
    // Desk money as last written; none before the first save of the level.
    std::optional<int32_t> m_SavedDesk;
};

}  // namespace sk::game
