#pragma once
// A platform helper that does nothing: every operation returns at once and
// can be overridden one by one. K is the helper's answer type.
#include <concepts>
#include <cstdint>

#include "game/services/IPlatformHelper.h"

namespace sk::game {

template <class K>
    requires std::derived_from<K, IPlatformResponse>
class PlatformHelperBase : public IPlatformHelper {
public:
    bool VideoIsReady() const override { return m_VideoIsReady; }
    void VideoIsReady(bool value) override { m_VideoIsReady = value; }
    void Init() override {}
    void LoadVideo(Callback, Callback) override {}
    int32_t ShowVideo(Callback, Callback, Callback) override { return 0; }
    int32_t ShowVideo(std::function<void()>) override { return 0; }
    void ShowInterstitial(Callback, Callback) override {}
    void ShowBanner(Callback, Callback) override {}
    void ShowSingleIcon(Callback, Callback) override {}
    void ShowGrid(Callback, Callback) override {}
    void ReportEvent(ReportEventEnum, const std::any&) override {}

    virtual bool IsVideoReady() { return false; }
    virtual void HideBanner() {}
    virtual void SetIntervalOfInterstitial(int32_t /*second*/) {}
    virtual void VibrateShort() {}
    virtual void VibrateLong() {}

    // 1, 2, 3, ... on successive calls; one count per answer type.
    static int32_t GetVideoSeralId() { return ++s_VideoSerialId; }

private:
    bool m_VideoIsReady = false;
    static inline int32_t s_VideoSerialId = 0;
};

}  // namespace sk::game
