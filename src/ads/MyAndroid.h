#pragma once
// Calls to the host activity that embeds the game. On a desktop there is no
// host: each call is written to the log so a run shows what the host was asked.
#include <string>

namespace sk::game {

class MyAndroid {
public:
    static void ShowBanner();
    static void ShowDialogAd(int type, bool flag);
    static void Call(const std::string& method);
};

}  // namespace sk::game
