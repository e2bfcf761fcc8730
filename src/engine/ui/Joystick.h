#pragma once
// The on-screen joystick: while held it reports a unit direction and a
// deflection in (0, 1] every frame, and a release when let go. The window's
// drag and keys and the headless script both drive it; any number of
// listeners hear it.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace sk {

class Engine;

class Joystick {
public:
    using MoveFn = std::function<void(const Vector2& direction, float deflection)>;
    using ReleaseFn = std::function<void()>;

    static Joystick& Get();

    int AddListener(MoveFn onMove, ReleaseFn onRelease);
    void RemoveListener(int token);

    // Held this frame with a raw stick vector (length = deflection, capped at 1).
    void Hold(const Vector2& stick);
    void Release();
    bool Held() const { return m_Held; }
    Vector2 Direction() const { return m_Direction; }
    float Deflection() const { return m_Deflection; }

    // Reports the held state once a frame (Update phase, before components).
    void AttachTo(Engine& engine);
    void Detach();
    void Report();
    void Reset();

private:
    struct Listener {
        int token;
        MoveFn move;
        ReleaseFn release;
    };
    std::vector<Listener> m_Listeners;
    int m_Next = 1;
    bool m_Held = false;
    bool m_ReleasePending = false;
    Vector2 m_Direction{};
    float m_Deflection = 0;
    Engine* m_Engine = nullptr;
    int m_System = 0;
};

}  // namespace sk
