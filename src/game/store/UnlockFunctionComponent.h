#pragma once
// An unlock zone: the player pays its price down by standing still in it.
// Each stay starts a one-second payment of as much of the price as the purse
// holds; leaving pauses it, and the next stay pays on from the price reached.
// When the price reaches 0 the function is unlocked and its object grows in.
#include <string>

#include "game/store/ActivityBaseComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/TextMesh.h"
#include "engine/tween/Tween.h"

namespace sk::game {

class ISteeredFigure;

class UnlockFunctionComponent : public ActivityBaseComponent {
public:
    // Seconds one payment takes.
    static constexpr float PaymentSeconds = 1.0f;
    // How much bigger the price label grows while the player stands in the zone.
    static constexpr float LabelGrowth = 1.5f;
    static constexpr float LabelScaleSeconds = 0.2f;
    // The unlocked object grows from this scale to full size ...
    static constexpr float GrowFromScale = 0.1f;
    // (overshooting a little before it settles, so it pops in)
    static constexpr float GrowSeconds = 0.3f;
    // ... and its box colliders come back this long after it is full size.
    static constexpr float CollidersOffSeconds = 2.0f;
    // A player who moved further than this (metres) since the last physics
    // step is not standing still.
    static constexpr float StillDistance = 0.001f;
    // The fixture grows in on the plate the player stands on to pay for it;
    // a player inside its footprint steps out of it over this long, to just
    // past its side toward the plate (the nearer side when the plate is
    // under its middle), this far clear of it.
    static constexpr float StepOutSeconds = 0.2f;
    static constexpr float StepOutClearance = 0.05f;

    Ref<TextMesh> PriceLabel;

    // Records the function, shows its object with the grow animation and
    // hides what its configuration lists.
    void Unlock();

    // The id text every payment tween of this zone carries: "unlock{Id}".
    std::string PaymentTweenId() const;
    // True while a payment runs (not paused, not finished).
    bool Paying() const { return m_PaymentTween.IsPlaying(); }
    // True once this zone unlocked its function.
    bool Unlocked() const { return m_Unlocked; }
    // Money paid into this zone and not yet spent on its function.
    int64_t PaidIn() const { return m_PaidIn; }
    // How much of the configured price is paid, 0 to 1; the green ring
    // round the plate ("PayRing", made at the first payment) shows it.
    float PaidShare() const;
    MeshRenderer* PayRing() const { return m_PayRing.Get(); }
    static constexpr float FullRingAngle = 361.0f;
    // The ring is this much wider than the plate it goes round.
    static constexpr float RingOverPlate = 1.15f;
    static constexpr float DefaultPlateSize = 2.0f;
    // Metres across the plate: its pad's size, else its trigger's.
    float PlateSize() const;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDestroy() override;

    const char* TypeName() const override { return "UnlockFunctionComponent"; }
    static void Reflect(FieldList<UnlockFunctionComponent>& f) {
        f.Inherit<ActivityBaseComponent>()("PriceLabel", &UnlockFunctionComponent::PriceLabel);
    }

private:
    void StartPayment();
    void SetPrice(int64_t price);
    void ShowPaidShare();
    void StepPlayerOutOf(GameObject& fixture);

    // The player that entered last; its Moving flag holds the payment back.
    Ref<Component> m_Player;  // the steered figure in the zone
    Ref<MeshRenderer> m_PayRing;
    Tween m_PaymentTween;
    Vector3 m_LabelScale{1, 1, 1};
    Vector3 m_LastPosition{};
    bool m_Unlocked = false;
    int64_t m_PaidIn = 0;
};

}  // namespace sk::game
