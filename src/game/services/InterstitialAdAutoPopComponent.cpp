/*
 * Sums frame time and, on reaching the interval, drops the surplus and requests the advert through
 * MyAndroid.
 */
#include "game/services/InterstitialAdAutoPopComponent.h"

#include "game/services/MyAndroid.h"
#include "engine/core/Engine.h"

namespace sk::game {

void InterstitialAdAutoPopComponent::Update() {
    m_Tick += Time::deltaTime();
    if (m_Tick >= Interval) {
        m_Tick = 0;
        MyAndroid::ShowDialogAd(0, false);
    }
}

}  // namespace sk::game
