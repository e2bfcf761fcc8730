#pragma once
// The platform helper of a game with no distribution platform behind it:
// videos count as played at once.
#include "game/services/EditorPlatformResponse.h"
#include "game/services/PlatformHelperBase.h"

namespace sk::game {

class EditorPlatform : public PlatformHelperBase<EditorPlatformResponse> {
public:
    using PlatformHelperBase::ShowVideo;
    void Init() override { VideoIsReady(true); }
    bool IsVideoReady() override { return true; }
    int32_t ShowVideo(Callback success, Callback failed, Callback completed) override;
    int32_t ShowVideo(std::function<void()> completed) override;
};

}  // namespace sk::game
