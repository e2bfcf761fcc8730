#pragma once
// Saves shelf contents and desk money every SaveInterval frames.
#include "engine/core/Reflect.h"
#include "game/world/IslandComponent.h"

namespace sk::game {

class AutoSaveComponent : public IslandComponent {
public:
    int32_t SaveInterval = 300;
    void LateUpdate() override;
    void SaveUserData();
    int64_t Tick() const { return m_Tick; }
    const char* TypeName() const override { return "AutoSaveComponent"; }
    static void Reflect(FieldList<AutoSaveComponent>& f) { f("SaveInterval", &AutoSaveComponent::SaveInterval); }

private:
    int64_t m_Tick = 0;
};

}  // namespace sk::game
