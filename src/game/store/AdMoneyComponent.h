#pragma once
// A pile of money that is the player's for a watched video; it comes back
// after resting ResetInterval seconds.
#include <cstdint>

#include "game/store/AdComponentBase.h"

namespace sk {
class BoxCollider;
}

namespace sk::game {

class AdMoneyComponent : public AdComponentBase {
public:
    Ref<GameObject> MoneyPile;  // its children are the money models
    Ref<TextMesh> MoneyLabel;
    int64_t Money = 0;
    int32_t MoneyIndex = 0;

    const char* Kind() const override { return "money"; }
    bool Resting() const override { return m_RestTimer >= 0; }
    float RestTimer() const { return m_RestTimer; }

    void Update() override;
    const char* TypeName() const override { return "AdMoneyComponent"; }
    static void Reflect(FieldList<AdMoneyComponent>& f) {
        ReflectCommon(f);
        f("MoneyPile", &AdMoneyComponent::MoneyPile)("MoneyLabel", &AdMoneyComponent::MoneyLabel)(
            "Money", &AdMoneyComponent::Money)("MoneyIndex", &AdMoneyComponent::MoneyIndex);
    }

protected:
    void Init() override;
    void Reward() override;

private:
    void ResetPile();
    float m_RestTimer = -1;
    Ref<Collider> m_Solid;
};

}  // namespace sk::game
