#pragma once
// A shop assistant on display who works for the player for Duration seconds
// after a watched video. The display comes back after ResetInterval seconds.
#include <cstdint>

#include "engine/scene3d/Animator.h"
#include "game/store/AdComponentBase.h"

namespace sk::game {

class AdAssistantComponent : public AdComponentBase {
public:
    static constexpr const char* IdleAnimation = "Ani_NPCSRun1_1";
    static constexpr const char* LabelKey = "Ad.UnlockAssistant";

    Ref<GameObject> DefaultAssistant;
    Ref<TextMesh> TimeLable;
    int32_t Duration = 60;

    const char* Kind() const override { return "assistant"; }
    // The temporary assistant's entity id while one was granted, else 0.
    int32_t GrantedAssistantId() const { return m_AssistantId; }

    void Start() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "AdAssistantComponent"; }
    static void Reflect(FieldList<AdAssistantComponent>& f) {
        ReflectCommon(f);
        f("DefaultAssistant", &AdAssistantComponent::DefaultAssistant)("TimeLable", &AdAssistantComponent::TimeLable)(
            "Duration", &AdAssistantComponent::Duration);
    }

protected:
    void Init() override;
    void Reward() override;

private:
    void SetBoxesEnabled(bool enabled);
    Animator* DisplayAnimator() const;
    int32_t m_AssistantId = 0;
};

}  // namespace sk::game
