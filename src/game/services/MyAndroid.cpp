#include "game/services/MyAndroid.h"

#include <map>

#include "engine/core/Log.h"

namespace sk::game {

namespace {
std::map<std::string, std::function<void()>>& PendingVideos() {
    static std::map<std::string, std::function<void()>> pending;
    return pending;
}
}  // namespace

void MyAndroid::Call(const std::string& method) { Log::Info("host call: {}", method); }
void MyAndroid::ShowBanner() { Call("showBanner"); }
void MyAndroid::ShowDialogAd(int type, bool flag) { Call("showDialogAd(" + std::to_string(type) + ", " + (flag ? "true" : "false") + ")"); }

void MyAndroid::PlayVideoAd(const std::string& reason, std::function<void()> successAction) {
    Log::Info("PlayVideoAd");
    PendingVideos()[reason] = std::move(successAction);
    Call("showVideoAd(" + reason + ")");
}

void MyAndroid::Report(const std::string& key) {
    Log::Info("Report {}", key);
    Call("report(" + key + ")");
}

bool MyAndroid::OnAndroidMsg(const std::string& msg) {
    Log::Info("host message: {}", msg);
    auto& pending = PendingVideos();
    auto it = pending.find(msg);
    if (it == pending.end()) return false;
    // Taken out before it runs: the action may ask for the next video.
    std::function<void()> action = std::move(it->second);
    pending.erase(it);
    if (action) action();
    return true;
}

bool MyAndroid::HasPendingVideo(const std::string& reason) { return PendingVideos().count(reason) > 0; }
void MyAndroid::ClearPendingVideos() { PendingVideos().clear(); }

}  // namespace sk::game
