#pragma once
// A simple emitter of sprite particles, stepped in game time. Particles live
// in world space (they stay where they were emitted when the object moves);
// the renderer draws each as a soft, camera-facing square. Runs are
// deterministic: every Play from a stopped state starts from `Seed`.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Reflect.h"

namespace sk {

struct Particle {
    Vector3 Position;
    Vector3 Velocity;
    float Age = 0;
    float Lifetime = 1;
    float Size = 1;
    ::sk::Color Color;
};

class ParticleSystem : public Component {
public:
    bool Loop = true;
    bool PlayOnAwake = true;  // starts by itself on its first frame and when re-enabled
    float Duration = 1;        // seconds of one emission cycle
    float EmissionRate = 10;   // particles per second while emitting
    int BurstCount = 0;        // particles at the start of every cycle
    float StartSpeed = 2;      // units per second
    float StartSize = 0.2f;    // world units
    float EndSizeScale = 1;    // size at the end of a life, as a share of the start size
    float StartLifetime = 1;   // seconds
    ::sk::Color StartColor = ::sk::Color::White();
    ::sk::Color EndColor{1, 1, 1, 0};  // colour at the end of a life
    float GravityModifier = 0;  // share of 9.81 pulling down
    float ConeAngle = 25;       // degrees around the object's up
    float ShapeRadius = 0;      // particles start within this radius
    int MaxParticles = 256;
    uint32_t Seed = 1;

    // Called once when a run has ended: a non-looping system after its last
    // particle died, or a stopped one once its particles are gone.
    std::function<void()> OnStopped;

    // Starts emitting (a running system keeps running). With children, every
    // particle system below this object does the same.
    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives.
    void Stop(bool withChildren = true);
    // Removes every live particle at once.
    void Clear(bool withChildren = true);
    // True while it emits.
    bool IsPlaying() const { return m_Emitting; }
    // True while it emits or live particles remain.
    bool IsAlive() const { return m_Emitting || !m_Particles.empty(); }
    // Seconds into the current emission cycle.
    float CycleTime() const { return m_CycleTime; }
    const std::vector<Particle>& Particles() const { return m_Particles; }

    // Advances the simulation by `dt` seconds; Update calls it with the frame's game time.
    void Simulate(float dt);

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    const char* TypeName() const override { return "ParticleSystem"; }
    static void Reflect(FieldList<ParticleSystem>& f);

private:
    void PlayOne();
    void StopOne();
    void Emit(int count);
    float Random01();

    std::vector<Particle> m_Particles;
    bool m_Emitting = false;
    bool m_RunPending = false;  // a run started and OnStopped has not been called yet
    float m_CycleTime = 0;
    float m_EmitCarry = 0;
    uint64_t m_Rng = 0;
    bool m_Started = false;
    bool m_Controlled = false;  // Play or Stop was called before the first Start
};

}  // namespace sk
