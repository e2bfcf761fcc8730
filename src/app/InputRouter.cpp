/*
 * Sends window input to the form under the pointer, to the on-screen joystick or to the back key.
 * A pointer that goes down on the form or the cover is remembered until it is lifted, and its
 * moves are kept from the joystick. Held keys are collected in a set, and the direction they add
 * up to is handed to the joystick after each event.
 */
#include "app/InputRouter.h"

#include "app/SoundCues.h"
#include "engine/framework/FormManager.h"
#include "game/services/ForAndroid.h"
#include "game/services/GameEntry.h"
#include "game/ui/MySplash.h"
#include "game/ui/UITouchForm.h"

namespace sk::game {

namespace {

// Looked up afresh for each event, so no pointer to a closed form is kept. The result is null when
// there is no UI or no such form, and callers must test for it.
UITouchForm* TouchForm() {
    if (!GameEntry::UI.Need()) return nullptr;
    return dynamic_cast<UITouchForm*>(GameEntry::UI->GetUIForm(std::string(FormManager::FormAssetPrefix) + "UITouchForm"));
}

// The held movement keys as a stick direction (y up = forward).
Vector2 KeyDirection(const std::set<render::Key>& held) {
    using render::Key;
    // Opposite keys cancel out, and W with Up counts once. W with D gives (1, 1), which is not
    // shortened to length 1 here.
    Vector2 d{};
    if (held.count(Key::W) || held.count(Key::Up)) d.y += 1;
    if (held.count(Key::S) || held.count(Key::Down)) d.y -= 1;
    if (held.count(Key::D) || held.count(Key::Right)) d.x += 1;
    if (held.count(Key::A) || held.count(Key::Left)) d.x -= 1;
    return d;
}

}  // namespace

void InputRouter::Handle(const render::InputEvent& e, const UiFrame& ui) {
    using render::InputEventType;
    UITouchForm* touch = TouchForm();
    Vector2 p = ui.screen.ToCanvas({e.X, e.Y});
    switch (e.Type) {
        case InputEventType::PointerDown: {
            if (MySplash::TakePress()) {
                // Its drag steers nothing either.
                m_UiPointers.insert(e.PointerId);
                break;
            }
            // The form is tested before the joystick. A hit on a part without a button clicks
            // nothing but still claims the pointer, so dragging from a panel does not steer.
            UiHit hit = HitTest(ui, p);
            if (hit) {
                if (hit.button) {
                    SoundCues::Play(SoundCues::Click);
                    hit.button->Click();
                }
                m_UiPointers.insert(e.PointerId);
            } else if (touch) {
                touch->PointerDown(e.PointerId, p, {ui.screen.Width, ui.screen.Height});
            }
            break;
        }
        case InputEventType::PointerMove:
            if (touch && !m_UiPointers.count(e.PointerId)) touch->PointerMove(e.PointerId, p);
            break;
        case InputEventType::PointerUp:
            m_UiPointers.erase(e.PointerId);
            if (touch) touch->PointerUp(e.PointerId);
            break;
        case InputEventType::KeyDown:
            if (e.KeyCode == render::Key::F11) break;  // the window's own key
            // Only a fresh press sends the cover away; the repeats of a key held since before do
            // not.
            if (!e.Repeat && MySplash::TakePress()) break;
            if (e.KeyCode == render::Key::Escape) {
                // The phone's back key: the host bridge passes it on.
                if (!e.Repeat) ForAndroid::PressBackKey();
            } else {
                m_Keys.insert(e.KeyCode);
            }
            break;
        case InputEventType::KeyUp:
            m_Keys.erase(e.KeyCode);
            break;
        default:
            break;
    }
    // Sent after key releases too, so letting go of the last key brings the direction back to
    // zero.
    if (touch) touch->SetKeyDirection(KeyDirection(m_Keys));
}

}  // namespace sk::game
