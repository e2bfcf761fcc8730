#pragma once
// A stand-in for the host activity on the desktop, so the game's host branch
// runs without a phone. It keeps what a phone would show: a rewarded video
// counting down (closing it early earns nothing), a banner strip, an
// interstitial dialog and the privacy policy, user agreement and more-games
// pages. A video that plays to its end sends its reason back to the
// receiver named in "setHostInfo", as the activity does. The window draws
// this state and closes its parts; without a window, dialogs and pages close
// by themselves after a moment.
#include <algorithm>
#include <functional>
#include <string>

#include "game/services/IAndroidHost.h"

namespace sk {
class Engine;
}

namespace sk::game {

class SimulatedAndroidHost : public IAndroidHost {
public:
    enum class Page { None, PrivacyPolicy, UserAgreement, MoreGames };

    // Game seconds a rewarded video plays.
    static constexpr float VideoSeconds = 5.0f;
    // Game seconds a dialog or page stays when nobody closes it (headless).
    static constexpr float AutoCloseSeconds = 2.0f;

    SimulatedAndroidHost() = default;
    ~SimulatedAndroidHost() override;

    const char* Name() const override { return "simulated"; }
    bool IsAndroid() const override { return true; }
    ClassHandle FindClass(const std::string& className) override;
    InstanceHandle GetStaticObject(ClassHandle cls, const std::string& field) override;
    void CallVoidMethod(InstanceHandle instance, const std::string& method, const std::vector<HostArg>& args) override;

    // Counts the video (and, with AutoClose, dialogs and pages) down in game time.
    void AttachTo(Engine& engine);
    void Detach();
    void Update(float seconds);

    // Dialogs and pages close by themselves (no window to close them).
    bool AutoClose = true;
    // What the back key does when nothing of the host is open: the game's own
    // idea (the window closes the top-most panel).
    std::function<void()> BackWithNothingOpen;

    // The user's buttons. Closing a video before its end earns nothing.
    void CloseVideo();
    void CloseDialog();
    void ClosePage();

    bool VideoPlaying() const { return !m_VideoReason.empty(); }
    const std::string& VideoReason() const { return m_VideoReason; }
    float VideoSecondsLeft() const { return m_VideoLeft; }
    bool BannerShown() const { return m_Banner; }
    // The banner strip's height in pixels along the bottom of a window
    // `pixelHeight` tall.
    static float BannerHeight(int pixelHeight) { return std::max(24.0f, pixelHeight / 18.0f) * 1.4f; }
    bool DialogShown() const { return m_Dialog; }
    Page OpenPage() const { return m_Page; }
    bool AdsReady() const { return m_AdsReady; }
    const std::string& ReceiverObject() const { return m_ReceiverObject; }
    const std::string& ReceiverMethod() const { return m_ReceiverMethod; }
    int VideosWatched() const { return m_VideosWatched; }
    int VideosClosedEarly() const { return m_VideosClosedEarly; }

private:
    void Back();

    std::string m_ReceiverObject, m_ReceiverMethod;
    bool m_AdsReady = false;
    bool m_Banner = false;
    bool m_Dialog = false;
    float m_DialogAge = 0;
    Page m_Page = Page::None;
    float m_PageAge = 0;
    std::string m_VideoReason;
    float m_VideoLeft = 0;
    int m_VideosWatched = 0;
    int m_VideosClosedEarly = 0;
    Engine* m_Engine = nullptr;
    int m_SystemToken = 0;
};

}  // namespace sk::game
