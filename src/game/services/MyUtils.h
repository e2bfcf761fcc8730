#pragma once
// Where the game runs: inside a host that plays adverts (the Android build,
// or the desktop with a host standing in for it), or on its own.
namespace sk::game {

class MyUtils {
public:
    static bool IsAndroid();
    static bool IsPC() { return !IsAndroid(); }
};

}  // namespace sk::game
