/*
 * Keeps the stick's state between input and listeners. Hold and Release only record what happened;
 * Report, which AttachTo schedules in the Update phase, passes it on, repeating the move while
 * held and sending a release once.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sk {

Joystick& Joystick::Get() {
    static Joystick j;
    return j;
}

int Joystick::AddListener(MoveFn onMove, ReleaseFn onRelease) {
    m_Listeners.push_back({m_Next, std::move(onMove), std::move(onRelease)});
    return m_Next++;
}

void Joystick::RemoveListener(int token) {
    m_Listeners.erase(std::remove_if(m_Listeners.begin(), m_Listeners.end(), [&](auto& l) { return l.token == token; }),
                      m_Listeners.end());
}

void Joystick::Hold(const Vector2& stick) {
    float len = stick.Length();
    // A stick this close to the centre has no usable direction to divide out. The call is ignored,
    // so an earlier hold stays in force until Release.
    if (len < 1e-4f) return;
    m_Held = true;
    // Grabbing the stick again before the next Report cancels the release, so listeners see one
    // unbroken hold.
    m_ReleasePending = false;
    m_Direction = stick / len;
    m_Deflection = std::min(len, 1.0f);
}

void Joystick::Release() {
    if (!m_Held) return;
    m_Held = false;
    m_ReleasePending = true;
    m_Deflection = 0;
}

void Joystick::Report() {
    // Nothing to tell: no copy of the listeners either.
    if (!m_Held && !m_ReleasePending) return;
    // Listeners may add or remove listeners while being called; the copy keeps this loop's
    // iterators valid.
    auto snapshot = m_Listeners;
    if (m_Held) {
        for (auto& l : snapshot)
            if (l.move) l.move(m_Direction, m_Deflection);
    } else if (m_ReleasePending) {
        m_ReleasePending = false;
        for (auto& l : snapshot)
            if (l.release) l.release();
    }
}

void Joystick::AttachTo(Engine& engine) {
    Detach();
    m_Engine = &engine;
    m_System = engine.AddSystem(FramePhase::Update, [this] { Report(); }, "joystick");
}

void Joystick::Detach() {
    // The pointer is compared with the running engine first, so an engine that is already gone is
    // not called.
    if (m_Engine && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_System);
    m_Engine = nullptr;
}

void Joystick::Reset() {
    Detach();
    m_Listeners.clear();
    m_Held = m_ReleasePending = false;
    m_Deflection = 0;
}

}  // namespace sk
