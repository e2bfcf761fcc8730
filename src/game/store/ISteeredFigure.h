#pragma once
// A figure the user steers with the joystick, as the furniture sees it: the
// unlock zones only take payment while it stands still.
namespace sk::game {

class ISteeredFigure {
public:
    virtual ~ISteeredFigure() = default;
    virtual bool IsMoving() const = 0;
};

}  // namespace sk::game
