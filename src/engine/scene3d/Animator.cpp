/*
 * Tracks by name which state plays on each layer, the one before it, and the clocks for state time
 * and cross-fade. Play and CrossFade go through At, which creates missing layers, while the
 * getters go through Find and answer with defaults for a layer nobody has used. Update moves the
 * clocks forward once per call.
 */
#include "engine/scene3d/Animator.h"

#include "engine/core/Engine.h"

namespace sk {

namespace {
const std::string kNone;
}

Animator::Layer& Animator::At(int layer) {
    size_t i = layer < 0 ? 0 : static_cast<size_t>(layer);
    // Growing the vector can move the layers, so a reference from an earlier call must not be kept
    // across this one.
    if (m_Layers.size() <= i) m_Layers.resize(i + 1);
    return m_Layers[i];
}

const Animator::Layer* Animator::Find(int layer) const {
    size_t i = layer < 0 ? 0 : static_cast<size_t>(layer);
    return i < m_Layers.size() ? &m_Layers[i] : nullptr;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    Layer& l = At(layer);
    if (l.state == state && normalizedTime < 0) return;
    if (l.state != state) {
        l.previous = l.state;
        l.state = state;
        ++l.plays;
    }
    // With StateLength 2, a normalised time of 0.5 starts the state at 1 second.
    l.time = normalizedTime < 0 ? 0 : normalizedTime * StateLength;
    l.fade = l.fadeLength = 0;
}

void Animator::CrossFade(const std::string& state, float seconds, int layer) {
    Layer& l = At(layer);
    if (l.state == state) return;
    l.previous = l.state;
    l.state = state;
    l.time = 0;
    l.fade = 0;
    l.fadeLength = seconds > 0 ? seconds : 0;
    ++l.plays;
}

void Animator::Update() {
    float dt = Engine::Get().clock().DeltaTime() * Speed;
    for (Layer& l : m_Layers) {
        l.time += dt;
        if (l.fadeLength > 0) {
            // Speed is left out here, so a Speed of 0 freezes the state but the blend still
            // finishes.
            l.fade += Engine::Get().clock().DeltaTime();
            // A zero fadeLength means no fade, which FadeWeight reports as 1.
            if (l.fade >= l.fadeLength) l.fade = l.fadeLength = 0;
        }
    }
}

const std::string& Animator::CurrentState(int layer) const {
    const Layer* l = Find(layer);
    return l ? l->state : kNone;
}
const std::string& Animator::PreviousState(int layer) const {
    const Layer* l = Find(layer);
    return l ? l->previous : kNone;
}
float Animator::StateTime(int layer) const {
    const Layer* l = Find(layer);
    return l ? l->time : 0;
}
float Animator::NormalizedTime(int layer) const { return StateLength > 0 ? StateTime(layer) / StateLength : 0; }
float Animator::FadeWeight(int layer) const {
    const Layer* l = Find(layer);
    return (l && l->fadeLength > 0) ? l->fade / l->fadeLength : 1;
}
int Animator::PlayCount(int layer) const {
    const Layer* l = Find(layer);
    return l ? l->plays : 0;
}

}  // namespace sk
