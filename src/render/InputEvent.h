#pragma once
// What the window reports of the user, in plain values. Positions are in
// drawable pixels with x to the right and y UP from the bottom-left corner,
// the same convention as Camera::WorldToScreenPoint, so the game can compare
// a touch with a projected world point directly.
namespace sk::render {

// FocusLost and FocusGained: the window lost or regained the user (the
// application going to the background and coming back).
enum class InputEventType { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Resize, Quit, FocusLost, FocusGained };

enum class Key { Unknown, W, A, S, D, Up, Down, Left, Right, Escape, F11 };

struct InputEvent {
    InputEventType Type = InputEventType::Quit;
    // Pointer events: 0 is the mouse, touches count from 1.
    int PointerId = 0;
    float X = 0, Y = 0;
    Key KeyCode = Key::Unknown;
    bool Repeat = false;  // key held down long enough to auto-repeat
    // Resize: the new drawable size.
    int Width = 0, Height = 0;
};

}  // namespace sk::render
