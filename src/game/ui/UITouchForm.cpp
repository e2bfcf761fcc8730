/*
 * Turns one tracked finger, or the movement keys when no finger is down, into a stick vector that
 * Update passes to the shared Joystick every frame. The pointer and key methods only store state;
 * nothing reaches the Joystick until Update reads it through Stick.
 */
#include "game/ui/UITouchForm.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Joystick.h"
#include "engine/core/Log.h"
#include "engine/ui/UIElements.h"
#include "game/services/Extensions.h"

namespace sk::game {

void UITouchForm::Reflect(FieldList<UITouchForm>& f) {
    f("JoystickBase", &UITouchForm::JoystickBase)("JoystickKnob", &UITouchForm::JoystickKnob);
}

void UITouchForm::OnInit(const UserData& userData) {
    GuiForm::OnInit(userData);
    if (!JoystickBase)
        if (Transform* t = Extensions::FindChildByChild(&transform(), "JoystickBase")) JoystickBase = &t->gameObject();
    if (!JoystickKnob)
        if (Transform* t = Extensions::FindChildByChild(&transform(), "JoystickKnob")) JoystickKnob = &t->gameObject();
    ShowStick(false);
}

void UITouchForm::OnClose(bool isShutdown, const UserData& userData) {
    GuiForm::OnClose(isShutdown, userData);
    m_Pointer = -1;
    m_Keys = {};
    ShowStick(false);
    // Only a hold this form started is released, so closing while idle leaves the shared Joystick
    // alone.
    if (m_WasHeld) Joystick::Get().Release();
    m_WasHeld = false;
}

void UITouchForm::ShowStick(bool shown) {
    if (JoystickBase) JoystickBase->SetActive(shown);
    if (JoystickKnob) JoystickKnob->SetActive(shown);
}

bool UITouchForm::PointerDown(int pointerId, const Vector2& p, const Vector2& screenSize) {
    // The first finger keeps the stick until its own PointerUp; a second press is refused.
    if (m_Pointer >= 0 || !Visible()) return false;
    if (p.y > screenSize.y * StickAreaTop) return false;
    m_Pointer = pointerId;
    m_Origin = m_Finger = p;
    return true;
}

void UITouchForm::PointerMove(int pointerId, const Vector2& p) {
    if (pointerId == m_Pointer) m_Finger = p;
}

void UITouchForm::PointerUp(int pointerId) {
    if (pointerId == m_Pointer) m_Pointer = -1;
}

void UITouchForm::SetKeyDirection(const Vector2& direction) { m_Keys = direction; }

void UITouchForm::BackKey() { Log::Info("back key pressed"); }

Vector2 UITouchForm::Stick() const {
    if (m_Pointer >= 0) {
        // A 45 unit drag gives length 0.5; a 180 unit drag gives 2 and is cut to 1.
        Vector2 d = (m_Finger - m_Origin) / StickRadius;
        float len = d.Length();
        return len > 1 ? d / len : d;
    }
    // Keys have no half deflection: (1, 1) becomes about (0.71, 0.71), so diagonals are no faster.
    float len = m_Keys.Length();
    return len > 1e-4f ? m_Keys / len : Vector2{};
}

void UITouchForm::Update() {
    Vector2 stick = Stick();
    // With a radius of 90, a drag of 4.5 units or less counts as not held.
    bool held = stick.Length() > 0.05f;
    if (held) {
        Joystick::Get().Hold(stick);
    } else if (m_WasHeld) {
        Joystick::Get().Release();
    }
    // Remembering this frame's state makes Release run once, on the frame the hold ends.
    m_WasHeld = held;

    // The drawn stick follows the finger only; keys move the player unseen.
    ShowStick(m_Pointer >= 0);
    if (m_Pointer >= 0) {
        if (JoystickBase)
            if (auto* rt = JoystickBase->GetComponent<RectTransform>()) rt->AnchoredPosition = m_Origin;
        if (JoystickKnob)
            if (auto* rt = JoystickKnob->GetComponent<RectTransform>()) rt->AnchoredPosition = m_Origin + stick * StickRadius;
    }
}

}  // namespace sk::game
