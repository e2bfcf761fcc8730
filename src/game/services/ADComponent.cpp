/*
 * Takes the close callback out of a video request and calls it with code 0, from the bridge's
 * reward handler or straight away; the show and click callbacks are not used.
 */
#include "game/services/ADComponent.h"

#include "game/services/MyAndroid.h"
#include "game/services/MyUtils.h"
#include "engine/core/Log.h"

namespace sk::game {

int32_t ADComponent::PlayVideo(const ADResultCallbacks& callbacks) {
    Log::Info("PlayVideo Called!");
    // Copied because the reward handler may run after the caller's callbacks object is gone.
    ADResultCallback onClose = callbacks.OnCloseCallback();
    if (MyUtils::IsAndroid()) {
        MyAndroid::PlayVideoAd(VideoReason, [onClose] {
            MyAndroid::Report(VideoReportKey);
            if (onClose) onClose(ADResult(0, "", -1));
        });
    } else if (onClose) {
        // With no host to play it, every video counts as watched.
        onClose(ADResult(0, "", -1));
    }
    return 0;
}

bool ADComponent::OnHostMessage(const std::string& text) { return MyAndroid::OnAndroidMsg(text); }

}  // namespace sk::game
