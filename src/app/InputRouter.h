#pragma once
// Routes the user's input in a window: a press on a form element goes to the
// UI (a button under it is clicked), any other press in the lower screen
// takes the joystick; keys drive the same joystick, Escape is the phone's
// back key. While the start-up cover still hides the game, the first press
// of any kind only sends the cover away.
#include <set>

#include "engine/ui/UILayout.h"
#include "render/InputEvent.h"

namespace sk::game {

class InputRouter {
public:
    // `ui` is the user interface as it was last drawn: presses are tested
    // against what the player saw.
    void Handle(const render::InputEvent& e, const UiFrame& ui);

private:
    std::set<int> m_UiPointers;  // pointers that went down on the UI (or the cover)
    std::set<render::Key> m_Keys;
};

}  // namespace sk::game
