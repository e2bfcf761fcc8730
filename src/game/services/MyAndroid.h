#pragma once
// The game's calls into the host application, one operation per host
// method. Each writes its log line, then, unless host calls are switched off
// (bIgnoreAndroid), reads the running activity from the activity class's
// static "gActivity" anew and calls the method on it. Nothing comes back from
// a call; the host answers a rewarded video later with a message
// (ForAndroid::OnAndroidMsg).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/services/IAndroidHost.h"

namespace sk::game {

class MyAndroid {
public:
    // The host activity class, in the application's Java package.
    static constexpr const char* ActivityClassName = "com/shopkeeper/game/CusActivity";
    static constexpr const char* ActivityField = "gActivity";

    // The activity class, looked up on first use and kept.
    static inline IAndroidHost::ClassHandle actActivity = nullptr;
    // When set, every call into the host is skipped (pending videos are still kept).
    static inline bool bIgnoreAndroid = false;
    // Success actions of rewarded videos waiting for the host's answer, by reason.
    static inline std::map<std::string, std::function<void()>> mVideoCallbackDict;

    // The host every call goes to (not owned); none until one is set. Setting
    // a host forgets the class looked up in the last one.
    static void SetHost(IAndroidHost* host);
    static IAndroidHost& Host();

    static bool CanExecAndroid() { return !bIgnoreAndroid; }

    static void RegistAndroid(const std::string& name, const std::string& methodName);
    static void InitAds();
    static void ShowBanner();
    static void ShowDialogAd(int32_t y, bool bOnly);
    // Asks for a rewarded video for `reason` and keeps `successAction` until
    // the host answers with that reason; a newer request under the same
    // reason replaces the older action.
    static void PlayVideoAd(const std::string& reason, std::function<void()> successAction);
    static void Report(const std::string& key);
    static void CheckResumeAd();
    static void BackPressed();
    static void MoreGame();
    static void ShowYinSi();
    static void ShowFuWuXieYi();

    // A message from the host: a pending reason runs its action once and is
    // forgotten; anything else is ignored. Returns whether an action ran.
    static bool OnAndroidMsg(const std::string& msg);
    static bool HasPendingVideo(const std::string& reason);
    static std::vector<std::string> PendingReasons();
    // The last host calls made, oldest first, as "showDialogAd(0, false)".
    static const std::deque<std::string>& LastCalls();
    static constexpr size_t LastCallsKept = 20;

    // Forgets every unanswered video and the call history (between runs in
    // one process).
    static void ClearPendingVideos();

private:
    static void CallHost(const std::string& method, const std::vector<HostArg>& args = {});
};

}  // namespace sk::game
