#pragma once
// A balance car on display: after a watched video the player rides it at
// MoveSpeed for Duration seconds. It is back on display after resting
// ResetInterval seconds, once a video is ready again.
#include <cstdint>

#include "game/store/AdComponentBase.h"

namespace sk::game {

class AdBalanceCarComponent : public AdComponentBase {
public:
    static constexpr const char* LabelKey = "Ad.UnlockBalanceCar";
    static constexpr float RetrySeconds = 5.0f;

    Ref<GameObject> LockedTarget;
    Ref<TextMesh> TimeLable;
    int32_t Duration = 30;
    float MoveSpeed = 10.0f;

    const char* Kind() const override { return "balance_car"; }
    bool Resting() const override { return m_RestTimer >= 0; }

    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "AdBalanceCarComponent"; }
    static void Reflect(FieldList<AdBalanceCarComponent>& f) {
        ReflectCommon(f);
        f("LockedTarget", &AdBalanceCarComponent::LockedTarget)("TimeLable", &AdBalanceCarComponent::TimeLable)(
            "Duration", &AdBalanceCarComponent::Duration)("MoveSpeed", &AdBalanceCarComponent::MoveSpeed);
    }

protected:
    void Init() override;
    void Reward() override;
    bool AnyColliderLeaves() const override { return false; }
    void OnPlayerEnter() override;
    void OnLeave() override;

private:
    void Reset();
    void ShowLabel(bool shown);
    float m_RestTimer = -1;
    bool m_Resetting = false;
};

}  // namespace sk::game
