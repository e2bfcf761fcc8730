#pragma once
// Asks the host for an interstitial advert every `Interval` seconds of game
// time for as long as it is active.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class InterstitialAdAutoPopComponent : public Component {
public:
    float Interval = 60.0f;

    void Update() override;
    float Tick() const { return m_Tick; }

    const char* TypeName() const override { return "InterstitialAdAutoPopComponent"; }
    static void Reflect(FieldList<InterstitialAdAutoPopComponent>& f) {
        f("Interval", &InterstitialAdAutoPopComponent::Interval);
    }

private:
    float m_Tick = 0;
};

}  // namespace sk::game
