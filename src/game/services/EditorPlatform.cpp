/*
 * Answers both forms of video request on the spot: the completed callback runs before the call
 * returns, and success and failed are ignored.
 */
#include "game/services/EditorPlatform.h"

#include "engine/core/Log.h"

namespace sk::game {

int32_t EditorPlatform::ShowVideo(Callback, Callback, Callback completed) {
    Log::Info("play video.");
    // No response object exists here, so the callback must accept null.
    if (completed) completed(nullptr);
    return 0;
}

int32_t EditorPlatform::ShowVideo(std::function<void()> completed) {
    Log::Info("play video.");
    if (completed) completed();
    return 0;
}

}  // namespace sk::game
