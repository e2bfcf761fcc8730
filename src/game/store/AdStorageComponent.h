#pragma once
// A second storage, small and closed until a watched video opens it for
// Duration seconds; then it hands out goods like the main storage. It offers
// itself again once a video is ready.
#include <cstdint>

#include "game/store/AdComponentBase.h"

namespace sk::game {

class StorageComponent;

class AdStorageComponent : public AdComponentBase {
public:
    static constexpr const char* LabelKey = "Ad.UnlockStorage";
    static constexpr float RetrySeconds = 5.0f;

    AdStorageComponent() { ProgressLength = 0.8f; }

    Ref<TextMesh> TimeLable;
    int32_t Duration = 60;

    const char* Kind() const override { return "storage"; }
    // Open and handing out goods.
    bool Resting() const override { return !Enabled(); }
    StorageComponent* Storage() const;

    void OnDestroy() override;
    const char* TypeName() const override { return "AdStorageComponent"; }
    static void Reflect(FieldList<AdStorageComponent>& f) {
        ReflectCommon(f);
        f("TimeLable", &AdStorageComponent::TimeLable)("Duration", &AdStorageComponent::Duration);
    }

protected:
    void Init() override;
    void Reward() override;
    bool Blocked() const override { return !Enabled(); }
    bool AnyColliderLeaves() const override { return false; }
    float IconEnterScale() const override { return 5.0f; }
    float IconLeaveScale() const override { return 3.0f; }

private:
    void Reset();
    void SetStorageEnabled(bool enabled);
};

}  // namespace sk::game
