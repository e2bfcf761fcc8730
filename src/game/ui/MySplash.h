#pragma once
// A start-up cover: stays as shown for 4 seconds after it starts, then
// fades its canvas group out over 1 second and removes itself.
//
// The cover is drawn above every form, so while it hides the game it also
// takes the player's presses: the first tap, click or key goes to the cover
// and sends it away at once (a quick fade) instead of reaching a button or
// the joystick the player cannot see.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace sk::game {

class MySplash : public sk::Component {
public:
    static constexpr float ShowSeconds = 4;
    static constexpr float FadeSeconds = 1;
    // How fast a cover sent away by a press fades.
    static constexpr float DismissSeconds = 0.25f;
    // Below this opacity the game shows through well enough to be played,
    // so presses go to it.
    static constexpr float TakesPressesAbove = 0.5f;

    void Start() override;
    const char* TypeName() const override { return "MySplash"; }
    static void Reflect(FieldList<MySplash>&) {}

    // Offers a press of the player's to the cover: true when a cover still
    // hides the game and took it (it is on its way out now, and the press
    // does nothing else); false when no cover is in the way.
    static bool TakePress();
    // Starts the quick fade, unless one already runs. Returns whether this
    // cover was still in the player's way.
    bool Dismiss();
    bool Dismissed() const { return m_Dismissed; }
    // The cover's opacity (1 without a canvas group).
    float Opacity() const;

private:
    void FadeOut(float seconds);

    bool m_Dismissed = false;
    bool m_Fading = false;
    static inline Ref<MySplash> s_Shown;
};

}  // namespace sk::game
