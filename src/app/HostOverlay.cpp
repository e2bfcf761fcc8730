/*
 * Paints a simulated phone host's adverts and pages over the game and keeps presses away from the
 * game while one of them covers it. Draw stores the window size, and Handle works out the same
 * layout from it through Place, so a press is tested against the buttons as last drawn. What is
 * showing is asked of the host each time; the overlay itself keeps nothing but the size. Draw
 * paints from the bottom layer up and Handle asks from the top layer down, so the two orders must
 * be changed together.
 */
#include "app/HostOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/services/SimulatedAndroidHost.h"

namespace sk::game {

namespace {
using render::Rect;

// The edges count as inside, so a press exactly on a button's border works.
bool Inside(const Rect& r, float x, float y) { return x >= r.X && x <= r.X + r.Width && y >= r.Y && y <= r.Y + r.Height; }

const char* PageTitle(SimulatedAndroidHost::Page p) {
    switch (p) {
        case SimulatedAndroidHost::Page::PrivacyPolicy: return "Privacy policy";
        case SimulatedAndroidHost::Page::UserAgreement: return "User agreement";
        case SimulatedAndroidHost::Page::MoreGames: return "More games";
        default: return "";
    }
}

const char* PageText(SimulatedAndroidHost::Page p) {
    switch (p) {
        case SimulatedAndroidHost::Page::PrivacyPolicy:
            return "Shopkeeper keeps its progress on this device only.\nNothing is sent anywhere.";
        case SimulatedAndroidHost::Page::UserAgreement:
            return "Play, build your store and have fun.\nOn a phone the host app shows its agreement here.";
        case SimulatedAndroidHost::Page::MoreGames:
            return "On a phone the host app lists its other games here.";
        default: return "";
    }
}

void Button(render::Overlay& o, const Rect& r, const char* label, float size) {
    o.FillRect(r, Color{0.85f, 0.25f, 0.22f, 1});
    o.DrawText(label, {r.X + r.Width / 2, r.Y + r.Height / 2}, size, Color::White(), {0.5f, 0.5f});
}
}  // namespace

// The y axis points up: the banner at y 0 lies along the bottom, and the close buttons near h sit
// at the top. Sizes follow the window height with a floor: a height of 1080 gives a unit of 60,
// while 360 would give 20 and is raised to 24. At 1080 the page's close button is then 72 wide and
// starts 96 from the right edge.
HostOverlay::Layout HostOverlay::Place() const {
    const float w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    const float unit = std::max(24.0f, h / 18);
    Layout l;
    l.Dialog = {w * 0.25f, h * 0.3f, w * 0.5f, h * 0.4f};
    l.DialogClose = {l.Dialog.X + l.Dialog.Width - unit * 1.2f, l.Dialog.Y + l.Dialog.Height - unit * 1.2f, unit, unit};
    l.VideoClose = {w - unit * 3.6f, h - unit * 1.6f, unit * 3.2f, unit * 1.2f};
    l.PageClose = {w - unit * 1.6f, h - unit * 1.6f, unit * 1.2f, unit * 1.2f};
    l.Banner = {0, 0, w, SimulatedAndroidHost::BannerHeight(m_Height)};
    return l;
}

// The banner is left out because it takes no presses: the game stays playable while it shows.
// Without a host nothing covers the game.
bool HostOverlay::Covers() const {
    return m_Host && (m_Host->VideoPlaying() || m_Host->DialogShown() ||
                      m_Host->OpenPage() != SimulatedAndroidHost::Page::None);
}

bool HostOverlay::Handle(const render::InputEvent& e) {
    // The width is 0 until the first Draw, and with no size there is no layout to test a press
    // against.
    if (!Covers() || m_Width == 0) return false;
    using render::InputEventType;
    if (e.Type == InputEventType::KeyDown || e.Type == InputEventType::KeyUp || e.Type == InputEventType::Quit ||
        e.Type == InputEventType::Resize || e.Type == InputEventType::PointerUp)
        return false;  // the back key, a lifted finger and the window's own events still reach the game
    // Moves and other events not let through above are swallowed here, so a drag over the cover
    // does not steer the game.
    if (e.Type != InputEventType::PointerDown) return true;
    Layout l = Place();
    // The top-most part takes the press: a page, then the video, then the dialog.
    if (m_Host->OpenPage() != SimulatedAndroidHost::Page::None) {
        if (Inside(l.PageClose, e.X, e.Y)) m_Host->ClosePage();
    } else if (m_Host->VideoPlaying()) {
        if (Inside(l.VideoClose, e.X, e.Y)) m_Host->CloseVideo();
    } else if (m_Host->DialogShown()) {
        if (Inside(l.DialogClose, e.X, e.Y)) m_Host->CloseDialog();
    }
    // A press that misses the close button is still used up, or it would reach the game
    // underneath.
    return true;
}

void HostOverlay::Draw(render::Overlay& o, int width, int height) {
    // The size is stored before the host is tested, because Handle depends on it.
    m_Width = width;
    m_Height = height;
    if (!m_Host) return;
    Layout l = Place();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Text sizes come from the banner's height, not from the unit inside Place, so changing one
    // does not change the other.
    const float unit = l.Banner.Height / 1.4f;
    if (m_Host->BannerShown()) {
        o.FillRect(l.Banner, Color{0.1f, 0.1f, 0.12f, 0.92f});
        o.DrawText("AD  Banner advert (shown by the host)", {w / 2, l.Banner.Height / 2}, unit * 0.6f,
                   Color{1, 0.85f, 0.3f, 1}, {0.5f, 0.5f});
    }
    // From here on each layer is painted over the ones before it: the dialog, then the video, then
    // the page. If several are open, the last one painted is also the one Handle lets the player
    // close.
    if (m_Host->DialogShown()) {
        o.FillRect({0, 0, w, h}, Color{0, 0, 0, 0.45f});
        o.FillRect(l.Dialog, Color{0.97f, 0.95f, 0.9f, 1});
        o.DrawText("Advert", {l.Dialog.X + l.Dialog.Width / 2, l.Dialog.Y + l.Dialog.Height * 0.7f}, unit,
                   Color{0.15f, 0.15f, 0.15f, 1}, {0.5f, 0.5f});
        o.DrawText("An interstitial advert from the host", {l.Dialog.X + l.Dialog.Width / 2, l.Dialog.Y + l.Dialog.Height * 0.4f},
                   unit * 0.55f, Color{0.3f, 0.3f, 0.3f, 1}, {0.5f, 0.5f});
        Button(o, l.DialogClose, "X", unit * 0.7f);
    }
    if (m_Host->VideoPlaying()) {
        o.FillRect({0, 0, w, h}, Color{0.02f, 0.02f, 0.05f, 0.97f});
        // A bar that fills as the video plays.
        float played = 1 - m_Host->VideoSecondsLeft() / SimulatedAndroidHost::VideoSeconds;
        o.FillRect({w * 0.2f, h * 0.35f, w * 0.6f, unit * 0.3f}, Color{0.3f, 0.3f, 0.3f, 1});
        // The clamp keeps the bar inside its track if the time left is ever below 0 or above the
        // full length.
        o.FillRect({w * 0.2f, h * 0.35f, w * 0.6f * std::clamp(played, 0.0f, 1.0f), unit * 0.3f}, Color{0.3f, 0.8f, 0.4f, 1});
        o.DrawText("Rewarded video", {w / 2, h * 0.62f}, unit * 1.2f, Color::White(), {0.5f, 0.5f});
        // Rounded up, so 2.3 seconds left shows 3, and 0 appears only when no time is left.
        int left = static_cast<int>(std::ceil(m_Host->VideoSecondsLeft()));
        o.DrawText("Reward in " + std::to_string(left) + " s", {w / 2, h * 0.48f}, unit * 0.8f,
                   Color{1, 0.85f, 0.3f, 1}, {0.5f, 0.5f});
        o.DrawText("Closing now earns nothing", {w / 2, h * 0.25f}, unit * 0.5f, Color{0.7f, 0.7f, 0.7f, 1},
                   {0.5f, 0.5f});
        Button(o, l.VideoClose, "Close", unit * 0.6f);
    }
    if (m_Host->OpenPage() != SimulatedAndroidHost::Page::None) {
        o.FillRect({0, 0, w, h}, Color{0.96f, 0.96f, 0.98f, 1});
        o.DrawText(PageTitle(m_Host->OpenPage()), {w / 2, h * 0.8f}, unit * 1.1f, Color{0.1f, 0.1f, 0.2f, 1},
                   {0.5f, 0.5f});
        o.DrawText(PageText(m_Host->OpenPage()), {w / 2, h * 0.55f}, unit * 0.6f, Color{0.25f, 0.25f, 0.3f, 1},
                   {0.5f, 0.5f});
        Button(o, l.PageClose, "X", unit * 0.7f);
    }
}

}  // namespace sk::game
