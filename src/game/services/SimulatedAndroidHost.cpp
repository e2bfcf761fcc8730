/*
 * Plays the part of the phone's host by turning method names into changes of a few screen fields.
 * CallVoidMethod compares the name and sets the video, dialog, page or banner state; Update then
 * runs the video and the closing timers. A video that reaches its end posts its reason to the
 * object and method stored by setHostInfo, so that call has to come before the video ends.
 * AttachTo makes the engine call Update, and Detach, which the destructor also runs, undoes it.
 */
#include "game/services/SimulatedAndroidHost.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneMessages.h"

namespace sk::game {

namespace {
// A missing argument, or one of another type, reads as an empty string, so a short list is not
// indexed past its end.
std::string TextArg(const std::vector<HostArg>& args, size_t i) {
    if (i < args.size())
        if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}
}  // namespace

SimulatedAndroidHost::~SimulatedAndroidHost() { Detach(); }

// The handles carry no information: CallVoidMethod ignores the instance it gets, so this object
// serves for any class or field name.
IAndroidHost::ClassHandle SimulatedAndroidHost::FindClass(const std::string&) { return this; }
IAndroidHost::InstanceHandle SimulatedAndroidHost::GetStaticObject(ClassHandle, const std::string&) { return this; }

void SimulatedAndroidHost::CallVoidMethod(InstanceHandle, const std::string& method, const std::vector<HostArg>& args) {
    if (method == "setHostInfo") {
        m_ReceiverObject = TextArg(args, 0);
        m_ReceiverMethod = TextArg(args, 1);
    } else if (method == "initAds") {
        m_AdsReady = true;
    } else if (method == "showBanner") {
        m_Banner = true;
    } else if (method == "showDialogAd") {
        // A video on screen hides nothing behind it; the dialog waits its turn.
        m_Dialog = true;
        m_DialogAge = 0;
    } else if (method == "showVideoAd") {
        // A newer request takes over the screen; the old video ends unwatched.
        if (VideoPlaying()) ++m_VideosClosedEarly;
        m_VideoReason = TextArg(args, 0);
        m_VideoLeft = VideoSeconds;
    } else if (method == "xxBackPressed") {
        Back();
    } else if (method == "moreGames") {
        m_Page = Page::MoreGames;
        m_PageAge = 0;
    } else if (method == "gotoYinsiActivity") {
        m_Page = Page::PrivacyPolicy;
        m_PageAge = 0;
    } else if (method == "gotoFuwuxieyiActivity") {
        m_Page = Page::UserAgreement;
        m_PageAge = 0;
    }
    // "report" and "checkResumeAd" change nothing on screen.
}

void SimulatedAndroidHost::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::Scheduler, [this] { Update(Time::deltaTime()); });
}

void SimulatedAndroidHost::Detach() {
    // Token 0 means not registered. The stored pointer is compared with the live engine before it
    // is used, because the engine may have been destroyed first.
    if (m_SystemToken != 0 && m_Engine != nullptr && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_SystemToken = 0;
    m_Engine = nullptr;
}

void SimulatedAndroidHost::Update(float seconds) {
    if (VideoPlaying()) {
        m_VideoLeft -= seconds;
        if (m_VideoLeft <= 0) {
            // Copied out first, since a non-empty m_VideoReason is what marks a video as playing
            // and clearing it ends the playback.
            std::string reason = m_VideoReason;
            m_VideoReason.clear();
            m_VideoLeft = 0;
            ++m_VideosWatched;
            Log::Info("simulated host: video watched, answering {}", reason);
            if (!m_ReceiverObject.empty()) SceneMessages::Get().Post(m_ReceiverObject, m_ReceiverMethod, reason);
        }
    }
    if (!AutoClose) return;
    // The age grows only while the dialog is open, as the && skips the addition otherwise. Steps
    // of 0.5 s close it on the fourth, at 2.0.
    if (m_Dialog && (m_DialogAge += seconds) >= AutoCloseSeconds) CloseDialog();
    if (m_Page != Page::None && (m_PageAge += seconds) >= AutoCloseSeconds) ClosePage();
}

void SimulatedAndroidHost::CloseVideo() {
    if (!VideoPlaying()) return;
    Log::Info("simulated host: video closed {:.1f} s early, no reward", m_VideoLeft);
    m_VideoReason.clear();
    m_VideoLeft = 0;
    ++m_VideosClosedEarly;
}

void SimulatedAndroidHost::CloseDialog() { m_Dialog = false; }
void SimulatedAndroidHost::ClosePage() { m_Page = Page::None; }

void SimulatedAndroidHost::Back() {
    // The back key closes what lies on top: a page, then a video, then a dialog.
    if (m_Page != Page::None) {
        ClosePage();
    } else if (VideoPlaying()) {
        CloseVideo();
    } else if (m_Dialog) {
        CloseDialog();
    } else if (BackWithNothingOpen) {
        BackWithNothingOpen();
    }
}

}  // namespace sk::game
