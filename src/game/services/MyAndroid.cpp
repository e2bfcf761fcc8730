/*
 * Turns the game's operations into host calls and matches the host's answers to waiting video
 * actions. The operations go through CallHost, which finds the activity class and its running
 * instance, records the call and makes it. PlayVideoAd stores an action under its reason, and
 * OnAndroidMsg later takes it out by the same text. Host, class handle, pending actions and
 * history are static, shared by the whole process.
 */
#include "game/services/MyAndroid.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace sk::game {

namespace {
NoAndroidHost& NoHost() {
    static NoAndroidHost none;
    return none;
}
// Returned by reference so SetHost can assign through it. As a local static it is built on first
// use, whatever the order in which other files' statics start.
IAndroidHost*& CurrentHost() {
    static IAndroidHost* host = &NoHost();
    return host;
}
std::deque<std::string>& Calls() {
    static std::deque<std::string> calls;
    return calls;
}
}  // namespace

std::string IAndroidHost::Describe(const std::string& method, const std::vector<HostArg>& args) {
    std::string out = method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        std::visit(
            [&out](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Without this branch a bool would reach std::to_string and show as 1 or 0.
                if constexpr (std::is_same_v<T, bool>)
                    out += v ? "true" : "false";
                else if constexpr (std::is_same_v<T, std::string>)
                    out += v;
                else
                    out += std::to_string(v);
            },
            args[i]);
    }
    return out + ")";
}

// Null brings back the host that does nothing, so Host can always dereference the pointer.
void MyAndroid::SetHost(IAndroidHost* host) {
    CurrentHost() = host ? host : &NoHost();
    actActivity = nullptr;
}

IAndroidHost& MyAndroid::Host() { return *CurrentHost(); }

// Each early return comes before the recording, so the history holds just the calls handed to the
// host. A class that was not found is looked up again on the next call.
void MyAndroid::CallHost(const std::string& method, const std::vector<HostArg>& args) {
    if (!CanExecAndroid()) return;
    IAndroidHost& host = Host();
    if (!actActivity) actActivity = host.FindClass(ActivityClassName);
    if (!actActivity) {
        Log::Warning("the host activity class {} is missing; {} not called", ActivityClassName, method);
        return;
    }
    IAndroidHost::InstanceHandle activity = host.GetStaticObject(actActivity, ActivityField);
    if (!activity) {
        Log::Warning("the host activity is not running; {} not called", method);
        return;
    }
    auto& calls = Calls();
    // Recorded before the call, so it is already listed if the host answers during it. With 20
    // kept, the 21st entry drops the first.
    calls.push_back(IAndroidHost::Describe(method, args));
    while (calls.size() > LastCallsKept) calls.pop_front();
    host.CallVoidMethod(activity, method, args);
    // The instance is good for one call, so it is given back here and not kept.
    host.ReleaseInstance(activity);
}

void MyAndroid::RegistAndroid(const std::string& name, const std::string& methodName) {
    Log::Info("RegistAndroid called!");
    CallHost("setHostInfo", {name, methodName});
}

void MyAndroid::InitAds() {
    Log::Info("InitAds...");
    CallHost("initAds");
}

void MyAndroid::ShowBanner() {
    Log::Info("ShowBanner...");
    CallHost("showBanner");
}

void MyAndroid::ShowDialogAd(int32_t y, bool bOnly) {
    Log::Info("{}", fmt::format("ShowDialogAd... y:{0}", y));
    CallHost("showDialogAd", {y, bOnly});
}

void MyAndroid::PlayVideoAd(const std::string& reason, std::function<void()> successAction) {
    Log::Info("PlayVideoAd");
    // Kept even when host calls are skipped: such a video simply never ends.
    mVideoCallbackDict[reason] = std::move(successAction);
    // Comes after the action is stored, so a host that answers within the call finds it.
    CallHost("showVideoAd", {reason});
}

void MyAndroid::Report(const std::string& key) {
    Log::Info("Report {}", key);
    CallHost("report", {key});
}

void MyAndroid::CheckResumeAd() {
    Log::Info("CheckResumeAd");
    CallHost("checkResumeAd");
}

// Unlike the other operations, writes no log line of its own.
void MyAndroid::BackPressed() { CallHost("xxBackPressed"); }

void MyAndroid::MoreGame() {
    Log::Info("MoreGame called!");
    CallHost("moreGames");
}

void MyAndroid::ShowYinSi() {
    Log::Info("ShowYinSi called!");
    CallHost("gotoYinsiActivity");
}

void MyAndroid::ShowFuWuXieYi() {
    Log::Info("ShowFuWuXieYi");
    CallHost("gotoFuwuxieyiActivity");
}

bool MyAndroid::OnAndroidMsg(const std::string& msg) {
    auto it = mVideoCallbackDict.find(msg);
    if (it == mVideoCallbackDict.end()) return false;
    // Taken out before it runs: the action may ask for the next video.
    std::function<void()> action = std::move(it->second);
    mVideoCallbackDict.erase(it);
    // An empty action is skipped, yet the message still counts as handled and returns true.
    if (action) action();
    return true;
}

bool MyAndroid::HasPendingVideo(const std::string& reason) { return mVideoCallbackDict.count(reason) > 0; }

// Sorted by reason, as the map keeps them, not by time of request.
std::vector<std::string> MyAndroid::PendingReasons() {
    std::vector<std::string> out;
    for (auto& [reason, action] : mVideoCallbackDict) out.push_back(reason);
    return out;
}

const std::deque<std::string>& MyAndroid::LastCalls() { return Calls(); }

// The host and the class handle stay as they are.
void MyAndroid::ClearPendingVideos() {
    mVideoCallbackDict.clear();
    Calls().clear();
}

}  // namespace sk::game
