#pragma once
// The outcome of an advert request and the callbacks a caller hands in.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace sk::game {

struct ADResult {
    int32_t Tag = -1;   // -1 for rewarded videos
    int32_t Code = 0;   // 0: the reward was earned; grant only for 0
    std::string Msg;
    std::string Scene;  // placement name

    ADResult(int32_t code, std::string msg, int32_t tag) : Tag(tag), Code(code), Msg(std::move(msg)) {}
    ADResult(int32_t code, std::string msg, int32_t tag, std::string scene)
        : Tag(tag), Code(code), Msg(std::move(msg)), Scene(std::move(scene)) {}
};

using ADResultCallback = std::function<void(const ADResult&)>;

// The callbacks of one request; fixed once made. A missing callback is empty.
class ADResultCallbacks {
public:
    ADResultCallbacks(ADResultCallback onShow, ADResultCallback onClose, ADResultCallback onClick)
        : m_OnShow(std::move(onShow)), m_OnClose(std::move(onClose)), m_OnClick(std::move(onClick)) {}
    ADResultCallbacks(ADResultCallback onClose, ADResultCallback onClick)
        : m_OnClose(std::move(onClose)), m_OnClick(std::move(onClick)) {}
    explicit ADResultCallbacks(ADResultCallback onClose) : m_OnClose(std::move(onClose)) {}

    const ADResultCallback& OnShowCallback() const { return m_OnShow; }
    const ADResultCallback& OnCloseCallback() const { return m_OnClose; }
    const ADResultCallback& OnClickCallback() const { return m_OnClick; }

private:
    ADResultCallback m_OnShow;
    ADResultCallback m_OnClose;
    ADResultCallback m_OnClick;
};

}  // namespace sk::game
