#pragma once
// Calls to the host activity that embeds the game. On a desktop there is no
// host: each call is written to the log so a run shows what the host was asked.
#include <functional>
#include <string>

namespace sk::game {

class MyAndroid {
public:
    static void ShowBanner();
    static void ShowDialogAd(int type, bool flag);
    static void Call(const std::string& method);

    // Asks the host to play a rewarded video for `reason` and keeps
    // `successAction` until the host answers with that reason; a newer
    // request under the same reason replaces the older action.
    static void PlayVideoAd(const std::string& reason, std::function<void()> successAction);
    // An analytics key for the host.
    static void Report(const std::string& key);
    // A message from the host: a pending reason runs its action once and is
    // forgotten; anything else is ignored. Returns whether an action ran.
    static bool OnAndroidMsg(const std::string& msg);
    static bool HasPendingVideo(const std::string& reason);
    // Forgets every unanswered video (between runs in one process).
    static void ClearPendingVideos();
};

}  // namespace sk::game
