#pragma once
// A level exit: a trigger zone that moves the player to another level. When
// the player walks in, the level being left is saved and frozen, its scene
// is unloaded, the target level's scene is loaded after it, and the loading
// screen covers the switch.
#include "game/model/UIFormId.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class ChangeLevelComponent : public Component {
public:
    // The form-table row of the loading screen.
    static constexpr int LoadingFormId = UIFormId::LoadingForm;

    int32_t TargetLevel = 0;  // 0 or less disables the exit

    // True once the player has walked in; the exit then ignores everyone,
    // so a second collider of the player cannot start a second switch.
    bool Leaving() const { return m_Leaving; }
    // True when the target level has a scene to load.
    bool TargetExists() const;

    void OnTriggerEnter(Collider& other) override;
    const char* TypeName() const override { return "ChangeLevelComponent"; }
    static void Reflect(FieldList<ChangeLevelComponent>& f) { f("TargetLevel", &ChangeLevelComponent::TargetLevel); }

private:
    void Leave();
    bool m_Leaving = false;
    bool m_WarnedMissing = false;
};

}  // namespace sk::game
