#pragma once
// The touch form under the HUD. It hosts the on-screen joystick: a press
// and drag in the lower part of the screen makes a floating stick drawn
// where the finger went down, and the movement keys drive the same stick.
// Positions are canvas units (y up from the bottom-left of the screen).
#include "engine/core/Math.h"
#include "game/ui/GuiForm.h"

namespace sk::game {

class UITouchForm : public GuiForm {
public:
    // How far the knob travels from the base at full deflection, canvas units.
    static constexpr float StickRadius = 90;
    // Presses below this fraction of the screen height grab the stick.
    static constexpr float StickAreaTop = 0.75f;

    // The drawn stick: the base ring and the knob (found by name when absent).
    Ref<GameObject> JoystickBase;
    Ref<GameObject> JoystickKnob;

    // A press at `p`; true when it grabbed the stick.
    bool PointerDown(int pointerId, const Vector2& p, const Vector2& screenSize);
    void PointerMove(int pointerId, const Vector2& p);
    void PointerUp(int pointerId);
    // The keys held now as a direction (x right, y up = forward); zero for none.
    void SetKeyDirection(const Vector2& direction);
    // The back key. The host handles it once it is there; now it is logged.
    void BackKey();

    bool Dragging() const { return m_Pointer >= 0; }
    Vector2 StickOrigin() const { return m_Origin; }
    // The stick as the finger or keys hold it now, length up to 1.
    Vector2 Stick() const;

    void OnInit(const UserData& userData) override;
    void OnClose(bool isShutdown, const UserData& userData) override;
    void Update() override;
    const char* TypeName() const override { return "UITouchForm"; }
    static void Reflect(FieldList<UITouchForm>& f);

private:
    void ShowStick(bool shown);
    int m_Pointer = -1;
    Vector2 m_Origin{}, m_Finger{}, m_Keys{};
    bool m_WasHeld = false;
};

}  // namespace sk::game
