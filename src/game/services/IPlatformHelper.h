#pragma once
// A distribution platform's advert and device services behind one
// replaceable object. The game reads only VideoIsReady; rewarded videos go
// through the ad service.
#include <any>
#include <cstdint>
#include <functional>

#include "game/services/IPlatformResponse.h"
#include "game/services/ReportEventEnum.h"

namespace sk::game {

class IPlatformHelper {
public:
    // A callback with the helper's answer, or none.
    using Callback = std::function<void(IPlatformResponse*)>;

    virtual ~IPlatformHelper() = default;

    virtual bool VideoIsReady() const = 0;
    virtual void VideoIsReady(bool value) = 0;
    virtual void Init() = 0;
    virtual void LoadVideo(Callback success, Callback failed) = 0;
    virtual int32_t ShowVideo(Callback success, Callback failed, Callback completed) = 0;
    virtual int32_t ShowVideo(std::function<void()> completed) = 0;
    virtual void ShowInterstitial(Callback success, Callback failed) = 0;
    virtual void ShowBanner(Callback success, Callback failed) = 0;
    virtual void ShowSingleIcon(Callback success, Callback failed) = 0;
    virtual void ShowGrid(Callback success, Callback failed) = 0;
    virtual void ReportEvent(ReportEventEnum e, const std::any& data) = 0;
};

}  // namespace sk::game
