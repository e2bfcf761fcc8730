#pragma once
// What the simulated host shows in the window, drawn over the game: a
// rewarded video counting down with a close button (closing it early earns
// nothing), a banner strip along the bottom, an interstitial dialog, and the
// privacy policy, user agreement and more-games pages. While any of them
// covers the game, presses go to it and not to the game.
#include "render/InputEvent.h"
#include "render/Overlay.h"

namespace sk::game {

class SimulatedAndroidHost;

class HostOverlay {
public:
    explicit HostOverlay(SimulatedAndroidHost* host) : m_Host(host) {}

    // True when the event was the overlay's (a press on it while it covers the game).
    bool Handle(const render::InputEvent& e);
    void Draw(render::Overlay& overlay, int width, int height);

private:
    struct Layout {
        render::Rect Dialog, DialogClose, VideoClose, PageClose, Banner;
    };
    Layout Place() const;
    bool Covers() const;

    SimulatedAndroidHost* m_Host;
    int m_Width = 0, m_Height = 0;
};

}  // namespace sk::game
