#pragma once
// The animation controller of a figure: which state it plays, how fast, and
// a cross-fade in progress. The renderer and the state dump read the current
// state to pose figures; the game asks for states by name ("Ani_NPCStand1").
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace sk {

class Animator : public Component {
public:
    // Plays `state` on `layer` (-1: the base layer). A normalised time in
    // [0, 1] starts it there; a negative one keeps a state that already plays
    // where it is, so asking for the running state does not restart it.
    void Play(const std::string& state, int layer = -1, float normalizedTime = -1.0f);
    // Blends to `state` over `seconds` of game time; no restart if it already plays.
    void CrossFade(const std::string& state, float seconds, int layer = -1);

    const std::string& CurrentState(int layer = 0) const;
    // Seconds the current state of the layer has played, at this speed.
    float StateTime(int layer = 0) const;
    float NormalizedTime(int layer = 0) const;
    // 0 to 1 while a cross-fade runs, else 1.
    float FadeWeight(int layer = 0) const;
    const std::string& PreviousState(int layer = 0) const;
    int PlayCount(int layer = 0) const;  // how often a state was (re)started

    float Speed = 1;
    // Length of one loop of a state, for normalised times.
    float StateLength = 1;

    void Update() override;
    const char* TypeName() const override { return "Animator"; }
    static void Reflect(FieldList<Animator>& f) {
        f("Speed", &Animator::Speed)("StateLength", &Animator::StateLength).Custom(
            "State", [](Animator& a, const nlohmann::json& j, ReadContext& c) {
                std::string s;
                if (!ReadValue(j, s, c)) return false;
                a.Play(s);
                return true;
            });
    }

private:
    struct Layer {
        std::string state, previous;
        float time = 0;
        float fade = 0, fadeLength = 0;
        int plays = 0;
    };
    Layer& At(int layer);
    const Layer* Find(int layer) const;
    std::vector<Layer> m_Layers;
};

}  // namespace sk
